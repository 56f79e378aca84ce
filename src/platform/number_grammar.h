// The one grammar of numbers the programs read: data files, typed answers,
// ZELK.CNF and KLADOS's parameter files all follow the same rules, so a
// number that one of them takes, the others take too.
//
//   decimal:  [+|-] (digits [. [digits]] | . digits) [(E|e) [+|-] digits]
//   whole:    [+|-] digits
//
// The whole text must be the number (no blanks). Decimals are converted
// exactly (correctly rounded, independent of the locale); a magnitude too
// large for a double is refused, one too small becomes zero of the sign
// written. Cost: one pass over the text.
#pragma once
#include <string_view>

namespace platform {

[[nodiscard]] bool parseDecimal(std::string_view text, double& value);

// A whole number within [least, most]; false outside it or not whole.
[[nodiscard]] bool parseWholeNumber(std::string_view text, long long& value, long long least,
                                    long long most);

}  // namespace platform
