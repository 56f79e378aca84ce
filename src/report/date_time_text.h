// Date and time as the reports write them.
#pragma once
#include <string>

#include "platform/clock.h"

namespace zk {

// "March  5, 1990": month name, the day right-aligned in 2, ", ", the year in 4.
std::string dateText(const platform::DateTime& when);
// 12-hour clock, " 9:05:07am", "12:07:03am", " 1:00:00pm": hour right-aligned
// in 2, minutes and seconds in 2 with leading zeros, then "am" or "pm".
std::string timeText(const platform::DateTime& when);

// The same for the clock now (platform::now, which tests can fix).
std::string currentDateText();
std::string currentTimeText();

}  // namespace zk
