#include "analyses/diversity/diversity_table.h"

#include <cmath>

#include "core/number_format.h"

namespace zk {

namespace {

// The total of an error line: a whole total in a field of 2 without
// decimals (" 0", " 1", "-3"); any other total with the report's decimals,
// so that a total such as 0.4 is not shown rounded to a whole number.
std::string totalText(double total, int decimals) {
  const bool whole = std::fabs(total - std::trunc(total)) < 1E-11;
  return whole ? formatReal(total, 2, 0) : formatReal(total, 1, decimals);
}

}  // namespace

void writeDiversityHeading(Report& report, DiversityIndex index) {
  reportBlankLine(report);
  reportLine(report, indexReportName(index) + " DIVERSITY INDEX");
  reportNewLine(report);
  reportLine(report, kDiversityColumnHeader);
}

void writeDiversityRow(Report& report, const std::string& label, const SampleResult& result,
                       int decimals) {
  reportField(report, label, 9);
  reportText(report, "  " + formatReal(result.index, 11, decimals));
  reportLine(report, formatReal(result.evenness, 11, decimals) + " " +
                         formatReal(static_cast<double>(result.species), 10, 0));
}

std::string diversityErrorLine(const std::string& label, const SampleResult& result,
                               DiversityIndex index, int decimals) {
  const std::string head = "Total abundance for sample " + label + " = ";
  const std::string tail = ", index cannot be calculated";
  if (result.outcome == SampleOutcome::NoSpecies)
    return head + totalText(result.total, decimals) + ", no species present" + tail;
  if (index == DiversityIndex::Simpson) return head + totalText(result.total, decimals) + tail;
  return head + "0" + tail;
}

void writeDiversitySample(Report& report, const std::string& label, const SampleResult& result,
                          DiversityIndex index, int decimals) {
  if (result.outcome == SampleOutcome::Computed)
    writeDiversityRow(report, label, result, decimals);
  else
    reportLine(report, diversityErrorLine(label, result, index, decimals));
}

}  // namespace zk
