#include "platform/parallel.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace platform {

namespace {

int gFixedCount = 0;

int environmentCount() {
  if (const char* text = std::getenv("ZELK_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1) return n > 256 ? 256 : static_cast<int>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores >= 1 ? static_cast<int>(cores) : 1;
}

}  // namespace

int threadCount() {
  static const int fromEnvironment = environmentCount();
  return gFixedCount > 0 ? gFixedCount : fromEnvironment;
}

void setThreadCount(int count) { gFixedCount = count > 0 ? count : 0; }

void parallelFor(int count, const std::function<void(int)>& body) {
  const int threads = std::min(threadCount(), count);
  if (threads < 2) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&body, t, threads, count] {
      for (int i = t; i < count; i += threads) body(i);
    });
  for (int i = 0; i < count; i += threads) body(i);
  for (std::thread& h : helpers) h.join();
}

}  // namespace platform
