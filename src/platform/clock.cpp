#include "clock.h"

#include <sys/time.h>

#include <ctime>

namespace platform {
namespace {
std::optional<DateTime> gFixed;
}

void setFixedClock(std::optional<DateTime> fixed) { gFixed = fixed; }

DateTime now() {
  if (gFixed) return *gFixed;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.dayOfWeek = tm.tm_wday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return d;
}

}  // namespace platform

#include <chrono>
#include <thread>

namespace platform {
void delay(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace platform
