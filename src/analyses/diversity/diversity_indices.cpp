#include "analyses/diversity/diversity_indices.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/diversity/diversity_indices_internal.h"

namespace zk {

namespace {

constexpr double kLn10 = 2.302585092994046;
constexpr double kLn2 = 0.6931471805599453;
// Stirling's constants as stored: the square root of 2 pi and e, eight digits.
constexpr double kSqrtTwoPi = 2.5066283;
constexpr double kE = 2.7182818;
constexpr double kStirlingFrom = 1000;

}  // namespace

DiversityIndex diversityIndexOf(uint8_t code) {
  return code >= 1 && code <= 3 ? static_cast<DiversityIndex>(code) : DiversityIndex::Simpson;
}

LogBase logBaseOf(uint8_t code) {
  return code >= 1 && code <= 3 ? static_cast<LogBase>(code) : LogBase::Base10;
}

double logInBase(double x, LogBase base) {
  if (!(x > 0)) return 0;
  const double ln = std::log(x);
  switch (base) {
    case LogBase::BaseE:
      return ln;
    case LogBase::Base2:
      return ln / kLn2;
    case LogBase::Base10:
      break;
  }
  return ln / kLn10;
}

double summedLogFactorial(double x, LogBase base) {
  double sum = 0;
  while (x >= 1) {  // at most 999 terms when x < 1000
    sum += logInBase(x, base);
    x -= 1;
  }
  return sum;
}

double plainLogFactorial(double x, LogBase base) {
  if (x >= kStirlingFrom)
    return logInBase(kSqrtTwoPi, base) + (x + 0.5) * logInBase(x, base) - x * logInBase(kE, base);
  return summedLogFactorial(x, base);
}

namespace {

std::size_t baseSlot(LogBase base) {
  return base == LogBase::BaseE ? 1 : base == LogBase::Base2 ? 2 : 0;
}

// The sums for the whole numbers 0..999, made the first time each is asked
// for and kept: Brillouin asks for them for every count of every sample, and
// a lookup gives the very bits of the sum. (The program is single-threaded.)
double wholeLogFactorial(int x, LogBase base) {
  static std::array<std::array<double, 1000>, 3> sums;
  static std::array<std::array<bool, 1000>, 3> known{};
  const std::size_t b = baseSlot(base);
  const std::size_t i = static_cast<std::size_t>(x);
  if (!known[b][i]) {
    sums[b][i] = summedLogFactorial(x, base);
    known[b][i] = true;
  }
  return sums[b][i];
}

// The sums for other values (fractional abundances: proportions, cover,
// biomass), kept by the exact bits of the value in an open-addressed table
// per base: a value seen again costs a lookup with the very bits of its sum.
// The table has a fixed size; when half of it is taken it is emptied and
// filled anew, so a table of many distinct values costs no more memory. One
// set of tables per thread, each made on first use.
constexpr int kFractionalBits = 14;
constexpr std::size_t kFractionalSlots = std::size_t{1} << kFractionalBits;

struct FractionalEntry {
  uint64_t key = 0;  // the bits of the value; 0 (the value +0, never kept) marks a free slot
  double sum = 0;
};

struct FractionalTable {
  std::vector<FractionalEntry> slots;
  std::size_t used = 0;
};

double fractionalLogFactorial(double x, LogBase base) {
  thread_local std::array<FractionalTable, 3> tables;
  FractionalTable& t = tables[baseSlot(base)];
  if (t.slots.empty()) t.slots.resize(kFractionalSlots);
  const uint64_t key = std::bit_cast<uint64_t>(x);
  std::size_t slot =
      static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kFractionalBits));
  while (t.slots[slot].key != 0) {
    if (t.slots[slot].key == key) return t.slots[slot].sum;
    slot = (slot + 1) & (kFractionalSlots - 1);
  }
  const double sum = summedLogFactorial(x, base);
  if (t.used == kFractionalSlots / 2) {
    std::fill(t.slots.begin(), t.slots.end(), FractionalEntry{});
    t.used = 0;
    slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kFractionalBits));
  }
  t.slots[slot] = FractionalEntry{key, sum};
  ++t.used;
  return sum;
}

}  // namespace

double logFactorial(double x, LogBase base) {
  if (x >= kStirlingFrom) return plainLogFactorial(x, base);
  if (x >= 0 && x == std::floor(x)) return wholeLogFactorial(static_cast<int>(x), base);
  if (x < 2) return summedLogFactorial(x, base);  // no term or one: nothing to keep
  return fractionalLogFactorial(x, base);
}

double sampleTotal(std::span<const double> abundances) {
  double total = 0;
  for (double n : abundances) total += n;
  return total;
}

int speciesPresent(std::span<const double> abundances) {
  int s = 0;
  for (double n : abundances)
    if (n > 0) ++s;
  return s;
}

double simpsonIndex(std::span<const double> abundances, double total) {
  double sum = 0;
  for (double n : abundances) sum += n * (n - 1);
  return 1 - sum * (1 / (total * (total - 1)));
}

double shannonIndex(std::span<const double> abundances, double total, LogBase base) {
  double sum = 0;
  for (double n : abundances) {
    if (n == 0) continue;
    const double p = n / total;
    sum += p * logInBase(p, base);
  }
  return sum == 0 ? 0 : -sum;  // a sum of exactly 0 stays 0, never -0
}

double brillouinIndex(std::span<const double> abundances, double total, LogBase base) {
  double sum = 0;
  for (double n : abundances) sum += logFactorial(n, base);
  return (logFactorial(total, base) - sum) * (1 / total);
}

double evenness(double index, int species, LogBase base) {
  if (species == 1) return index;
  return index / logInBase(species, base);
}

SampleResult evaluateSample(std::span<const double> abundances, DiversityIndex index,
                            LogBase base) {
  SampleResult r;
  r.total = sampleTotal(abundances);
  const double n = r.total;
  // Simpson needs N (N - 1) > 0 to mean anything: N = 0 and N = 1 would
  // divide by zero, and a total below 1 (fractional or negative data) turns
  // the index into a figure without meaning.
  const bool undefined = index == DiversityIndex::Simpson ? !(n >= 1) || n == 1 : n == 0;
  if (undefined) {
    r.outcome = SampleOutcome::TotalUndefined;
    return r;
  }
  r.species = speciesPresent(abundances);
  if (r.species == 0) {
    r.outcome = SampleOutcome::NoSpecies;
    return r;
  }
  switch (index) {
    case DiversityIndex::Simpson:
      r.index = simpsonIndex(abundances, n);
      break;
    case DiversityIndex::Shannon:
      r.index = shannonIndex(abundances, n, base);
      break;
    case DiversityIndex::Brillouin:
      r.index = brillouinIndex(abundances, n, base);
      break;
  }
  r.evenness = evenness(r.index, r.species, base);
  return r;
}

std::string diversityIndexText(DiversityIndex index) {
  switch (index) {
    case DiversityIndex::Shannon:
      return "Shannon";
    case DiversityIndex::Brillouin:
      return "Brillouin";
    case DiversityIndex::Simpson:
      break;
  }
  return "Simpson";
}

std::string logBaseText(LogBase base) {
  switch (base) {
    case LogBase::BaseE:
      return "Base e";
    case LogBase::Base2:
      return "Base 2";
    case LogBase::Base10:
      break;
  }
  return "Base 10";
}

std::string indexReportName(DiversityIndex index) {
  switch (index) {
    case DiversityIndex::Shannon:
      return "SHANNON";
    case DiversityIndex::Brillouin:
      return "BRILLOUIN";
    case DiversityIndex::Simpson:
      break;
  }
  return "SIMPSON";
}

std::string logBaseReportLine(LogBase base) {
  switch (base) {
    case LogBase::BaseE:
      return "Log base e";
    case LogBase::Base2:
      return "Log base 2";
    case LogBase::Base10:
      break;
  }
  return "Log base 10";
}

}  // namespace zk
