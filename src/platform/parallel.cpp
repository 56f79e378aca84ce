/*
 * Runs indexed work on a number of threads taken from setThreadCount, ZELK_THREADS or the
 * hardware. parallelFor stripes the indices across the caller and short-lived helper threads.
 * orderedParallelFor lets work run out of order within a window but calls finish in index order on
 * the calling thread, coordinated by one mutex and condition variable.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

int gFixedCount = 0;

int environmentCount() {
  if (const char* text = std::getenv("ZELK_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Only a whole positive decimal counts, and it is capped at 256; anything else falls back to
    // hardware_concurrency, whose 0 for unknown becomes 1.
    if (end != text && *end == '\0' && n >= 1) return n > 256 ? 256 : static_cast<int>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores >= 1 ? static_cast<int>(cores) : 1;
}

}  // namespace

int threadCount() {
  // The environment is read once, on the first call. A count set by setThreadCount wins while it
  // is positive, and setting 0 or less restores this figure.
  static const int fromEnvironment = environmentCount();
  return gFixedCount > 0 ? gFixedCount : fromEnvironment;
}

void setThreadCount(int count) { gFixedCount = count > 0 ? count : 0; }

void parallelFor(int count, const std::function<void(int)>& body) {
  // There are never more threads than indices; with one thread, or fewer than two indices, body
  // runs inline in index order.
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

void orderedParallelFor(int count, int window, const std::function<void(int)>& work,
                        const std::function<void(int)>& finish) {
  window = std::max(window, 1);
  const int threads = std::min({threadCount(), count, window});
  if (threads < 2) {
    for (int i = 0; i < count; ++i) {
      work(i);
      finish(i);
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable changed;
  int next = 0;      // the next index to take
  int finished = 0;  // indices handed to finish
  std::vector<char> done(static_cast<std::size_t>(count), 0);
  // Takes the next index when the window allows; -1 when there is none.
  const auto take = [&] {
    // work may run at most window indices ahead of finish: with window 4 and 2 finished, indices
    // up to 5 may be taken.
    if (next >= count || next >= finished + window) return -1;
    return next++;
  };
  const auto compute = [&](std::unique_lock<std::mutex>& lock, int i) {
    // work runs with the mutex released; its done flag is set and the waiting threads are woken
    // under the lock.
    lock.unlock();
    work(i);
    lock.lock();
    done[static_cast<std::size_t>(i)] = 1;
    changed.notify_all();
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        int i = -1;
        // A helper wakes whenever an index completes or the window moves, and it returns once
        // every index has been taken.
        changed.wait(lock, [&] { return next >= count || (i = take()) >= 0; });
        if (i < 0) return;
        compute(lock, i);
      }
    });
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (finished < count) {
      // finish runs only here, unlocked and in index order. When the next index is not done, the
      // caller computes a free index itself or else waits.
      if (done[static_cast<std::size_t>(finished)]) {
        lock.unlock();
        finish(finished);
        lock.lock();
        ++finished;
        changed.notify_all();  // the window moved on
      } else if (const int i = take(); i >= 0) {
        compute(lock, i);
      } else {
        changed.wait(lock);
      }
    }
  }
  for (std::thread& h : helpers) h.join();
}

}  // namespace platform
