// Date and time of day from the local clock, through one function so tests can fix them.
#pragma once
#include <optional>

namespace platform {

struct DateTime {
  int year = 1990, month = 1, day = 1;
  int dayOfWeek = 1;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

DateTime now();
// Tests: every later now() returns `fixed` (nullopt: the real clock again).
void setFixedClock(std::optional<DateTime> fixed);

}  // namespace platform

namespace platform {
// Waits `ms` milliseconds (screen effects only; never used to time work).
void delay(int ms);
}  // namespace platform
