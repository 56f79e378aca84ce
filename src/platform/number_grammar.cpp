/*
 * Checks number text against the grammar by hand, then converts it. Decimals go through
 * std::from_chars once the sign is stripped; whole numbers go through a bounded digit loop. Both
 * refuse any character outside the grammar.
 */
#include "platform/number_grammar.h"

#include <charconv>
#include <system_error>

namespace platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parseDecimal(std::string_view text, double& value) {
  const char* const s = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  // from_chars is given only the text after the sign, since it would not take a leading '+'; the
  // sign is applied at the end.
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t numberStart = i;
  std::size_t digits = 0;
  while (i < n && isDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++digits;
  }
  // The count covers digits on both sides of the point, so "5." and ".5" pass but "." and "-" are
  // refused.
  if (digits == 0) return false;
  bool negativeExponent = false;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    const std::size_t exponentStart = i;
    while (i < n && isDigit(s[i])) ++i;
    // An E needs at least one digit after its optional sign, so "1E" and "1E+" fail.
    if (i == exponentStart) return false;
  }
  if (i != n) return false;
  double magnitude = 0;
  const auto [end, error] = std::from_chars(s + numberStart, s + n, magnitude);
  if (error == std::errc::result_out_of_range) {
    // The grammar above leaves only the exponent to carry a number out of
    // range: a negative one towards 0, a positive one past the largest double.
    if (!negativeExponent) return false;
    // With the sign applied afterwards, "-1E-999" gives -0.0.
    magnitude = 0;
  } else if (error != std::errc() || end != s + n) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

bool parseWholeNumber(std::string_view text, long long& value, long long least, long long most) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Accumulated as a magnitude that stops growing past the range, so no
  // length of digits overflows.
  const unsigned long long limit =
      negative ? (least < 0 ? static_cast<unsigned long long>(-(least + 1)) + 1 : 0)
               : static_cast<unsigned long long>(most < 0 ? 0 : most);
  unsigned long long v = 0;
  bool over = false;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return false;
    if (!over) {
      v = v * 10 + static_cast<unsigned>(text[i] - '0');
      over = v > limit;
    }
  }
  if (over) return false;
  const long long signedValue =
      negative ? (v == 0 ? 0 : -static_cast<long long>(v - 1) - 1) : static_cast<long long>(v);
  // The limit bounds only the side the sign points to. With the range [10, 20], "5" stays under
  // the limit and is refused here.
  if (signedValue < least || signedValue > most) return false;
  value = signedValue;
  return true;
}

}  // namespace platform
