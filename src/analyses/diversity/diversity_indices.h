// The three diversity indices of one sample (a column of abundances), their
// evenness and the number of species present.
//
// For one sample: n(r) is the abundance of species r (row r), N the sample
// total (the sum over every row, zero and negative entries included), S the
// number of rows with n(r) > 0 (strictly positive), b the chosen log base.
//
//   Simpson    D  = 1 - [sum over all rows of n(n - 1)] x (1 / (N (N - 1)))
//   Shannon    H  = -(sum over rows with n != 0 of p log_b(p)),  p = n / N
//   Brillouin  HB = (logFactorial(N) - sum over all rows of logFactorial(n)) x (1 / N)
//   evenness   the index itself when S = 1, else index / log_b(S)
//              (the same rule for all three, Simpson included)
//
// Every sum runs over the rows in ascending order and every formula is
// evaluated in the order written above (a multiplication by the reciprocal
// where one is written), so the printed figures are the same on every machine.
//
// When a sample cannot be given an index (see SampleOutcome) the result says
// why instead of dividing by zero. Everything here is a pure function of its
// arguments.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace zk {

// Settings.diversityIndex.
enum class DiversityIndex : uint8_t { Simpson = 1, Shannon, Brillouin };
// Settings.logBase.
enum class LogBase : uint8_t { Base10 = 1, BaseE, Base2 };

// The setting codes as enumerations; a code outside the range (a hand-edited
// ZELK.CNF) counts as the default, Simpson and base 10.
[[nodiscard]] DiversityIndex diversityIndexOf(uint8_t code);
[[nodiscard]] LogBase logBaseOf(uint8_t code);

// ln(x) / 2.302585092994046 (base 10), ln(x) (base e), ln(x) /
// 0.6931471805599453 (base 2) for x > 0; 0 for x <= 0 (no error).
[[nodiscard]] double logInBase(double x, LogBase base);

// The logarithm of x! in the base.
//  x < 1000: log_b(x) + log_b(x - 1) + ... while the term is >= 1, added in
//            that order from 0 (so 0, fractions below 1 and negative values
//            give 0, and a non-integer x gives the sum down to its last term
//            >= 1). At most 999 terms; the sums of the whole numbers 0..999
//            are made once per base and kept, and those of fractional values
//            are kept by their exact value in a table of fixed size, so a
//            repeated abundance costs a lookup (with the same bits).
//  x >= 1000: Stirling's form with the constants stored to eight digits,
//            log_b(2.5066283) + (x + 0.5) log_b(x) - x log_b(2.7182818).
[[nodiscard]] double logFactorial(double x, LogBase base);

// Sum of the abundances in row order.
[[nodiscard]] double sampleTotal(std::span<const double> abundances);
// Number of strictly positive abundances.
[[nodiscard]] int speciesPresent(std::span<const double> abundances);

// The bare formulas (the caller has checked that the index is defined).
[[nodiscard]] double simpsonIndex(std::span<const double> abundances, double total);
[[nodiscard]] double shannonIndex(std::span<const double> abundances, double total, LogBase base);
[[nodiscard]] double brillouinIndex(std::span<const double> abundances, double total, LogBase base);
// Index / log_b(S), or the index itself when S = 1. S must not be 0.
[[nodiscard]] double evenness(double index, int species, LogBase base);

// What one sample gives.
enum class SampleOutcome : uint8_t {
  Computed,        // index, evenness and species are set
  TotalUndefined,  // the total makes the index undefined: Simpson with N = 0,
                   // N = 1, N negative or 0 < N < 1; Shannon and Brillouin
                   // with N = 0
  NoSpecies,       // a non-zero total but no positive abundance (negative
                   // data): S = 0 leaves the evenness without a divisor
};

struct SampleResult {
  SampleOutcome outcome = SampleOutcome::Computed;
  double total = 0;
  double index = 0;
  double evenness = 0;
  int species = 0;
};

// The index, evenness and S of one sample (abundances in row order).
// Cost: one pass over the sample; Brillouin adds up to 999 logarithms for
// each non-integer value (whole counts below 1000 are looked up).
[[nodiscard]] SampleResult evaluateSample(std::span<const double> abundances, DiversityIndex index,
                                          LogBase base);

// Texts of the settings: "Simpson", "Shannon", "Brillouin"; "Base 10",
// "Base e", "Base 2"; the report's index name "SIMPSON", "SHANNON",
// "BRILLOUIN"; its log base line "Log base 10", "Log base e", "Log base 2".
[[nodiscard]] std::string diversityIndexText(DiversityIndex index);
[[nodiscard]] std::string logBaseText(LogBase base);
[[nodiscard]] std::string indexReportName(DiversityIndex index);
[[nodiscard]] std::string logBaseReportLine(LogBase base);

}  // namespace zk
