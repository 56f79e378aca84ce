#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zk {

namespace {

constexpr std::size_t kMaxText = 40;

std::string padLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Negative zero prints as 0.
double unsignedZero(double v) { return v == 0.0 ? 0.0 : v; }

std::string scientific(double value, int width) {
  const int digits = std::clamp(width - 7, 1, 10);
  char buf[64];
  // %E gives d.dddE-06: at least two exponent digits, C rounding of the
  // exact binary value, the same on every machine.
  std::snprintf(buf, sizeof buf, "%.*E", digits, unsignedZero(value));
  std::string text = buf;
  if (text[0] != '-') text.insert(0, 1, ' ');
  return padLeft(std::move(text), width);
}

std::string fixed(double value, int width, int decimals) {
  // to_chars' fixed notation is printf's "%.*f" (the exact binary value,
  // correctly rounded), without printf's cost in large tables.
  char buf[400];  // the largest double has 309 digits before the point
  const auto result =
      std::to_chars(buf, buf + sizeof buf, unsignedZero(value), std::chars_format::fixed, decimals);
  return padLeft(std::string(buf, result.ptr), width);
}

// Either notation without the 40-character limit of formatReal.
std::string notation(double value, int width, int decimals) {
  if (decimals < 0) return scientific(value, width);
  return fixed(value, width, std::min(decimals, 30));
}

}  // namespace

std::string formatInteger(long long value) { return std::to_string(value); }

std::string formatReal(double value, int width, int decimals) {
  width = std::clamp(width, 0, static_cast<int>(kMaxText));
  if (!std::isfinite(value)) return std::string(std::max(width, 1), '*');
  std::string text = notation(value, width, decimals);
  if (text.size() > kMaxText) return scientific(value, width);
  return text;
}

std::string reportNumberText(double value, int width, int decimals) {
  const int field = std::max(width - 1, 0);
  if (value == kNotComputable || !std::isfinite(value)) return std::string(field, '*') + " ";
  const double fraction = value - std::trunc(value);
  if (std::fabs(fraction) < 1E-11) return notation(value, field, 0) + " ";
  if (std::fabs(value) < intPower(10.0, -decimals)) return notation(value, field, -1) + " ";
  return notation(value, field, decimals) + " ";
}

double intPower(double base, int n) {
  double result = 1.0;
  for (int i = 0; i < (n < 0 ? -n : n); ++i) result *= base;
  return n < 0 ? 1.0 / result : result;
}

}  // namespace zk
