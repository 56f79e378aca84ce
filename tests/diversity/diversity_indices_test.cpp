#include "analyses/diversity/diversity_indices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "analyses/diversity/diversity_indices_internal.h"

namespace zk {
namespace {

constexpr LogBase kBases[] = {LogBase::Base10, LogBase::BaseE, LogBase::Base2};

double lnOfBase(LogBase b) {
  return b == LogBase::BaseE ? 1.0 : b == LogBase::Base2 ? std::log(2.0) : std::log(10.0);
}

TEST(LogInBase, DividesTheNaturalLogarithmByTheStoredConstants) {
  EXPECT_EQ(logInBase(100, LogBase::Base10), std::log(100.0) / 2.302585092994046);
  EXPECT_EQ(logInBase(8, LogBase::Base2), std::log(8.0) / 0.6931471805599453);
  EXPECT_EQ(logInBase(5, LogBase::BaseE), std::log(5.0));
  EXPECT_NEAR(logInBase(1000, LogBase::Base10), 3.0, 1e-15);
  EXPECT_NEAR(logInBase(1024, LogBase::Base2), 10.0, 1e-14);
  for (LogBase b : kBases) {
    EXPECT_EQ(logInBase(1, b), 0.0);
    // Zero and negative arguments give 0 without an error.
    EXPECT_EQ(logInBase(0, b), 0.0);
    EXPECT_EQ(logInBase(-7.5, b), 0.0);
  }
}

TEST(LogInBase, UnknownSettingCodesCountAsTheDefaults) {
  EXPECT_EQ(logBaseOf(0), LogBase::Base10);
  EXPECT_EQ(logBaseOf(3), LogBase::Base2);
  EXPECT_EQ(logBaseOf(200), LogBase::Base10);
  EXPECT_EQ(diversityIndexOf(2), DiversityIndex::Shannon);
  EXPECT_EQ(diversityIndexOf(9), DiversityIndex::Simpson);
}

TEST(LogFactorial, SumsTheLogarithmsBelowOneThousand) {
  for (LogBase b : kBases) {
    SCOPED_TRACE(static_cast<int>(b));
    // 0, fractions below 1 and negative values give 0.
    for (double x : {0.0, 0.5, 0.999, -1.0, -2000.0}) EXPECT_EQ(logFactorial(x, b), 0.0) << x;
    EXPECT_NEAR(logFactorial(1, b), 0.0, 0.0);
    EXPECT_NEAR(logFactorial(5, b), std::log(120.0) / lnOfBase(b), 1e-13);
    EXPECT_NEAR(logFactorial(100, b), std::lgamma(101.0) / lnOfBase(b), 1e-10);
    // A non-integer x: log(x) + log(x - 1) + ... down to the last term >= 1.
    EXPECT_NEAR(logFactorial(3.5, b), std::log(3.5 * 2.5 * 1.5) / lnOfBase(b), 1e-14);
    EXPECT_NEAR(logFactorial(999, b), std::lgamma(1000.0) / lnOfBase(b), 1e-9);
  }
}

TEST(LogFactorial, WholeNumbersGiveTheBitsOfTheDescendingSum) {
  // The kept sums of whole numbers must be the sums themselves, added from
  // log_b(x) down to log_b(1), whatever was asked for before.
  for (LogBase b : kBases) {
    for (int x : {999, 2, 998, 0, 1, 500, 3, 500, 17}) {
      double sum = 0;
      for (double k = x; k >= 1; k -= 1) sum += logInBase(k, b);
      EXPECT_EQ(logFactorial(x, b), sum) << x;
    }
  }
}

TEST(LogFactorial, SwitchesToStirlingsFormAtOneThousand) {
  for (LogBase b : kBases) {
    SCOPED_TRACE(static_cast<int>(b));
    const double l = lnOfBase(b);
    // The step from 999 to 1000 is still about log_b(1000): the two forms meet.
    const double step = logFactorial(1000, b) - logFactorial(999, b);
    EXPECT_NEAR(step, std::log(1000.0) / l, 2e-4 / l);
    EXPECT_GT(std::fabs(step - std::log(1000.0) / l), 1e-7 / l)
        << "1000 must go through the approximate form, not the sum";
    // The stored eight-digit constants leave an error in the last digits only.
    for (double x : {1000.0, 1500.5, 54321.0, 1e9}) {
      const double exact = std::lgamma(x + 1) / l;
      EXPECT_NEAR(logFactorial(x, b), exact, std::fabs(exact) * 2e-7) << x;
    }
  }
}

TEST(LogFactorial, HugeArgumentsEndWithoutLooping) {
  EXPECT_TRUE(std::isfinite(logFactorial(1e300, LogBase::BaseE)));
}

// One case of a sample and the index it must give.
struct SampleCase {
  const char* name;
  std::vector<double> abundances;
  DiversityIndex index;
  LogBase base;
  SampleOutcome outcome;
  double value;     // expected index (Computed only)
  double evenness;  // expected evenness
  int species;
};

class Samples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Samples, GiveTheirIndexEvennessAndSpecies) {
  const SampleCase& c = GetParam();
  const SampleResult r = evaluateSample(c.abundances, c.index, c.base);
  double total = 0;
  for (double n : c.abundances) total += n;
  EXPECT_EQ(r.total, total);
  ASSERT_EQ(r.outcome, c.outcome);
  if (c.outcome != SampleOutcome::Computed) return;
  EXPECT_NEAR(r.index, c.value, 1e-12);
  EXPECT_NEAR(r.evenness, c.evenness, 1e-12);
  EXPECT_EQ(r.species, c.species);
  EXPECT_FALSE(std::signbit(r.index)) << "an index of 0 is never printed as -0";
}

const double kLn2 = std::log(2.0);
using D = DiversityIndex;
using B = LogBase;
using O = SampleOutcome;

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Samples,
    ::testing::Values(
        // A single positive species: every index 0, evenness = index, S = 1.
        SampleCase{"single_simpson", {0, 7, 0}, D::Simpson, B::Base10, O::Computed, 0, 0, 1},
        SampleCase{"single_shannon", {0, 7, 0}, D::Shannon, B::BaseE, O::Computed, 0, 0, 1},
        SampleCase{"single_brillouin", {7, 0}, D::Brillouin, B::Base2, O::Computed, 0, 0, 1},
        // One individual: Simpson has no index, the others give 0.
        SampleCase{"n1_simpson", {0, 1, 0}, D::Simpson, B::Base10, O::TotalUndefined, 0, 0, 0},
        SampleCase{"n1_shannon", {0, 1, 0}, D::Shannon, B::Base10, O::Computed, 0, 0, 1},
        SampleCase{"n1_brillouin", {1, 0}, D::Brillouin, B::BaseE, O::Computed, 0, 0, 1},
        // A column of zeros has no index whichever is chosen.
        SampleCase{"zero_simpson", {0, 0, 0}, D::Simpson, B::Base10, O::TotalUndefined, 0, 0, 0},
        SampleCase{"zero_shannon", {0, 0, 0}, D::Shannon, B::Base10, O::TotalUndefined, 0, 0, 0},
        SampleCase{"zero_brillouin", {0, 0}, D::Brillouin, B::Base2, O::TotalUndefined, 0, 0, 0},
        // Two equally abundant species: H = log_b 2, evenness 1 in every base.
        SampleCase{"equal_e", {3, 3}, D::Shannon, B::BaseE, O::Computed, kLn2, 1, 2},
        SampleCase{"equal_2", {3, 0, 3}, D::Shannon, B::Base2, O::Computed, 1, 1, 2},
        SampleCase{"equal_10", {3, 3}, D::Shannon, B::Base10, O::Computed, std::log10(2.0), 1, 2},
        // Simpson's evenness is D / log_b(S), not D over its maximum.
        SampleCase{"simpson_even",
                   {1, 1, 1, 1},
                   D::Simpson,
                   B::Base10,
                   O::Computed,
                   1,
                   1 / std::log10(4.0),
                   4},
        SampleCase{"simpson_2_2",
                   {2, 2},
                   D::Simpson,
                   B::Base2,
                   O::Computed,
                   1 - 4.0 / 12,
                   1 - 4.0 / 12,
                   2},
        // Brillouin by hand: (ln 6! - ln 3! - ln 2! - ln 1!) / 6 = ln 60 / 6.
        SampleCase{"brillouin_321",
                   {3, 2, 1},
                   D::Brillouin,
                   B::BaseE,
                   O::Computed,
                   std::log(60.0) / 6,
                   std::log(60.0) / 6 / std::log(3.0),
                   3},
        // Non-integer abundances are accepted.
        SampleCase{"fraction_shannon",
                   {0.5, 1.5},
                   D::Shannon,
                   B::BaseE,
                   O::Computed,
                   -(0.25 * std::log(0.25) + 0.75 * std::log(0.75)),
                   -(0.25 * std::log(0.25) + 0.75 * std::log(0.75)) / kLn2,
                   2},
        SampleCase{"fraction_brillouin",
                   {2.5, 1.5},
                   D::Brillouin,
                   B::BaseE,
                   O::Computed,
                   (std::log(4.0 * 3 * 2) - std::log(2.5 * 1.5) - std::log(1.5)) / 4,
                   (std::log(4.0 * 3 * 2) - std::log(2.5 * 1.5) - std::log(1.5)) / 4 / kLn2,
                   2},
        // Simpson with a total below 1: no index rather than a meaningless figure.
        SampleCase{"simpson_half", {0.25, 0.25}, D::Simpson, B::Base10, O::TotalUndefined, 0, 0, 0},
        SampleCase{"simpson_negative", {3, -5}, D::Simpson, B::Base10, O::TotalUndefined, 0, 0, 0},
        // A non-zero total without a positive abundance: S = 0, no evenness.
        SampleCase{"no_species_shannon", {-1, 0, -2}, D::Shannon, B::BaseE, O::NoSpecies, 0, 0, 0},
        SampleCase{"no_species_brillouin", {-4}, D::Brillouin, B::Base10, O::NoSpecies, 0, 0, 0},
        // Shannon: a negative n has log_b(p) = 0 and adds nothing.
        SampleCase{
            "negative_entry_shannon", {4, 4, -4}, D::Shannon, B::BaseE, O::Computed, 0, 0, 2}),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

TEST(Brillouin, CountsAroundTheStirlingSwitchGiveNearlyTheSameIndex) {
  // 999 + 1 = 1000 individuals: the total goes through Stirling's form, the
  // counts through the sum; the plain lgamma reference agrees closely.
  for (LogBase b : kBases) {
    const double l = lnOfBase(b);
    const std::vector<double> sample = {999, 1};
    const SampleResult r = evaluateSample(sample, DiversityIndex::Brillouin, b);
    ASSERT_EQ(r.outcome, SampleOutcome::Computed);
    const double reference = (std::lgamma(1001.0) - std::lgamma(1000.0)) / 1000 / l;
    EXPECT_NEAR(r.index, reference, 2e-7 / l);
    // Both counts at 1000 and above: every term through Stirling's form.
    const std::vector<double> big = {1000, 2000};
    const SampleResult rb = evaluateSample(big, DiversityIndex::Brillouin, b);
    const double exact =
        (std::lgamma(3001.0) - std::lgamma(1001.0) - std::lgamma(2001.0)) / 3000 / l;
    EXPECT_NEAR(rb.index, exact, 1e-6 / l);
  }
}

// Brillouin of a sample from the log-factorials evaluated afresh every time.
double plainBrillouin(const std::vector<double>& sample, double total, LogBase base) {
  double sum = 0;
  for (double n : sample) sum += plainLogFactorial(n, base);
  return (plainLogFactorial(total, base) - sum) * (1 / total);
}

// Seeded random tables of 120 samples x 300 species, each filled by one kind
// of abundance: the kept sums (whole numbers and fractional values alike)
// must give the index and every log-factorial with the bits of the plain
// evaluation, whichever base and order the values come in. Tables of many
// distinct values (more than 8192 per base) fill the table of kept sums
// past its limit, which empties it, and make values probe past each other.
TEST(Brillouin, KeptLogFactorialsGiveTheBitsOfThePlainEvaluation) {
  struct Table {
    const char* name;
    std::function<double(std::mt19937&)> value;
  };
  const std::vector<Table> tables = {
      {"whole counts",
       [](std::mt19937& g) { return g() % 3 == 0 ? 0.0 : static_cast<double>(g() % 1200); }},
      {"halves", [](std::mt19937& g) { return (g() % 2000) / 2.0; }},
      {"tenths, few distinct",
       [](std::mt19937& g) { return static_cast<double>(g() % 300) / 10 + 1; }},
      {"reals, all distinct",
       [](std::mt19937& g) { return std::uniform_real_distribution<double>(0, 300)(g); }},
      {"proportions and negatives",
       [](std::mt19937& g) { return std::uniform_real_distribution<double>(-3, 4)(g); }},
      {"mixed",
       [](std::mt19937& g) {
         const uint32_t k = g() % 4;
         return k == 0   ? static_cast<double>(g() % 999)
                : k == 1 ? (g() % 999) + 0.25
                : k == 2 ? std::nextafter(static_cast<double>(g() % 999 + 2), 0.0)
                         : std::uniform_real_distribution<double>(0, 50)(g);
       }},
  };
  std::mt19937 gen(19750321);
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    for (int s = 0; s < 120; ++s) {
      std::vector<double> sample(300);
      for (double& n : sample) n = t.value(gen);
      const LogBase base = kBases[s % 3];
      const double total = sampleTotal(sample);
      if (total == 0) continue;
      const double kept = brillouinIndex(sample, total, base);
      const double plain = plainBrillouin(sample, total, base);
      ASSERT_EQ(std::bit_cast<uint64_t>(kept), std::bit_cast<uint64_t>(plain))
          << "sample " << s << ": " << kept << " against " << plain;
      for (double n : sample)
        ASSERT_EQ(std::bit_cast<uint64_t>(logFactorial(n, base)),
                  std::bit_cast<uint64_t>(plainLogFactorial(n, base)))
            << n;
    }
  }
}

TEST(Shannon, OfEquallyAbundantSpeciesIsTheLogarithmOfTheirNumber) {
  // Property check over seeded random sizes and counts.
  const unsigned seed = 20240611;
  std::mt19937 gen(seed);
  for (int trial = 0; trial < 50; ++trial) {
    const int s = std::uniform_int_distribution<int>(2, 300)(gen);
    const double count = std::uniform_int_distribution<int>(1, 5000)(gen);
    std::vector<double> sample(static_cast<std::size_t>(s), count);
    for (LogBase b : kBases) {
      const SampleResult r = evaluateSample(sample, DiversityIndex::Shannon, b);
      EXPECT_NEAR(r.index, std::log(static_cast<double>(s)) / lnOfBase(b), 1e-11)
          << "seed " << seed << " trial " << trial;
      EXPECT_NEAR(r.evenness, 1.0, 1e-12) << "seed " << seed << " trial " << trial;
      EXPECT_EQ(r.species, s);
    }
  }
}

TEST(Simpson, MatchesTheFormulaOnRandomCounts) {
  const unsigned seed = 77;
  std::mt19937 gen(seed);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<double> sample(40);
    for (double& n : sample) n = std::uniform_int_distribution<int>(0, 50)(gen);
    sample[0] = 5;
    double total = 0, pairs = 0;
    for (double n : sample) total += n, pairs += n * (n - 1);
    const SampleResult r = evaluateSample(sample, DiversityIndex::Simpson, LogBase::Base10);
    EXPECT_NEAR(r.index, 1 - pairs / (total * (total - 1)), 1e-14) << "seed " << seed;
    EXPECT_GE(r.index, 0);
    EXPECT_LT(r.index, 1);
  }
}

TEST(SettingTexts, NameTheIndicesAndBases) {
  EXPECT_EQ(diversityIndexText(DiversityIndex::Brillouin), "Brillouin");
  EXPECT_EQ(logBaseText(LogBase::BaseE), "Base e");
  EXPECT_EQ(indexReportName(DiversityIndex::Shannon), "SHANNON");
  EXPECT_EQ(logBaseReportLine(LogBase::Base2), "Log base 2");
  EXPECT_EQ(logBaseReportLine(LogBase::Base10), "Log base 10");
}

}  // namespace
}  // namespace zk
