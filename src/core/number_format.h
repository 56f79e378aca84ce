// Number texts of the reports and prompts.
//
// Two notations, chosen by the decimals argument:
//   decimals >= 0  fixed: the value rounded to that many decimals, a minus
//                  sign when negative, no point for 0 decimals, right-aligned
//                  in the width; a longer text makes the field grow.
//   decimals <  0  scientific: a minus sign or a space, one digit, the point,
//                  k digits, "E", the exponent's sign and two digits, where
//                  k = width - 7 clamped to 1..10 ( 1.500E-06 in width 10,
//                  1.0E-06 in width 7: the smallest form is 8 wide).
// The report cell rule (reportNumberText) picks between them per value.
// All texts are pure functions of their arguments (no locale, no settings).
#pragma once
#include <string>
#include <utility>

namespace zk {

// A result cell whose value cannot be calculated holds exactly this value;
// the report prints it as a field of asterisks.
inline constexpr double kNotComputable = 9.9E36;

// A whole number in decimal, no leading blanks.
std::string formatInteger(long long value);

// The real in fixed (decimals >= 0) or scientific (decimals < 0) notation,
// right-aligned in `width`. The text is at most 40 characters: a width
// above 40 counts as 40, and a fixed text that would be longer (values beyond
// about 1E36) is written in scientific notation instead, so the figure is
// never cut. Not-a-number and infinite
// values, which no calculation should hand over, come out as asterisks.
std::string formatReal(double value, int width, int decimals);

// One cell of a report table: the value in a field of width - 1 characters
// (any width; the field grows when the text is longer) and one space after it.
//   value == kNotComputable (or not finite)  width - 1 asterisks;
//   a whole number (fraction below 1E-11)     fixed, no decimals;
//   |value| < 10^-decimals                    scientific;
//   otherwise                                 fixed with `decimals`.
std::string reportNumberText(double value, int width, int decimals);

// base to the power n by repeated multiplication (exact for powers of 10 up
// to 1E22; a negative n gives 1 / base^|n|).
double intPower(double base, int n);

// Exchanges two values.
template <typename T>
void exchange(T& a, T& b) {
  std::swap(a, b);
}

}  // namespace zk
