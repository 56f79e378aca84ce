#include "clock.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {
std::optional<DateTime> gFixed;

// A test aid: ZELK_FIXED_CLOCK="1990-01-01 09:05:03" stops the clock at that
// moment for every reading (report headers, work-file names, random seeds),
// so that whole runs of the program give the same files. A value that is
// not a valid date and time in that form is ignored.
std::optional<DateTime> clockFromEnvironment() {
  const char* text = std::getenv("ZELK_FIXED_CLOCK");
  if (!text) return std::nullopt;
  DateTime d;
  char end = 0;
  if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &d.year, &d.month, &d.day, &d.hour, &d.minute,
                  &d.second, &end) != 6)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = 12;
  const bool valid = d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour >= 0 &&
                     d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 &&
                     d.second <= 59;
  if (!valid || timegm(&tm) == static_cast<time_t>(-1) || tm.tm_mday != d.day) return std::nullopt;
  d.dayOfWeek = tm.tm_wday;
  return d;
}
}  // namespace

void setFixedClock(std::optional<DateTime> fixed) { gFixed = fixed; }

DateTime now() {
  if (gFixed) return *gFixed;
  if (auto fixed = clockFromEnvironment()) return *fixed;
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
