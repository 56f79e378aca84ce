/*
 * Formats a platform::DateTime as the reports' date text (month name, day, year) and 12-hour time
 * text, and applies both to the current clock.
 */
#include "report/date_time_text.h"

#include <cstdio>

namespace zk {

namespace {
constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
}

std::string dateText(const platform::DateTime& when) {
  // A month outside 1..12 falls back to index 0, so month 0 or 13 prints as January.
  const int m = when.month >= 1 && when.month <= 12 ? when.month - 1 : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %2d, %4d", kMonths[m], when.day, when.year);
  return buf;
}

std::string timeText(const platform::DateTime& when) {
  // Hour 0 and hour 12 both show as 12, and hour 13 shows as 1; the am/pm choice below still uses
  // the 24-hour value.
  const int hour = when.hour % 12 == 0 ? 12 : when.hour % 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d:%2d:%2d%s", hour, when.minute, when.second,
                when.hour < 12 ? "am" : "pm");
  // From index 2 on, every blank left by %2d is zeroed, so 9:5:7 becomes " 9:05:07"; the hour's
  // blank at index 0 stays.
  std::string text = buf;
  // Blanks behind the hour become zeros.
  for (std::size_t i = 2; i < text.size(); ++i)
    if (text[i] == ' ') text[i] = '0';
  return text;
}

std::string currentDateText() { return dateText(platform::now()); }
std::string currentTimeText() { return timeText(platform::now()); }

}  // namespace zk
