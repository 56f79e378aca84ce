// The diversity table of the report: the heading, one result row per sample
// and the error line of a sample whose index cannot be calculated.
//
//   (blank line)
//   SHANNON DIVERSITY INDEX
//   (line end)
//   Sample         Index   Evenness  Number of species
//       PLOT1        1.234      0.876          4
//   Total abundance for sample PLOT2 = 0, index cannot be calculated
//
// A result row is the label right-aligned in 8 and a space, two spaces, the
// index and the evenness in 11 characters each with the report's decimals,
// a space and S in 10 characters. The error lines name the whole stored label:
//   Simpson with N = 0 or 1:    "... = " + N in 2 characters + ", index cannot be calculated"
//   Shannon, Brillouin, N = 0:  "... = 0, index cannot be calculated"
//   Simpson with N below 1 (fractional or negative data): as for N = 0 or 1,
//     the total written with the report's decimals when it is not whole;
//   a non-zero total without any positive abundance (negative data):
//     "... = " + N + ", no species present, index cannot be calculated".
// Every line goes through the echoing report primitives.
#pragma once
#include <string>

#include "analyses/diversity/diversity_indices.h"
#include "report/report.h"

namespace zk {

// "Sample         Index   Evenness  Number of species"
inline constexpr const char* kDiversityColumnHeader =
    "Sample         Index   Evenness  Number of species";

// The blank line, "<NAME> DIVERSITY INDEX", a line end and the column header.
void writeDiversityHeading(Report& report, DiversityIndex index);

// The result row of a computed sample (report primitives: reportField,
// reportText, reportLine).
void writeDiversityRow(Report& report, const std::string& label, const SampleResult& result,
                       int decimals);

// The error line of a sample that has no index (outcome not Computed).
[[nodiscard]] std::string diversityErrorLine(const std::string& label, const SampleResult& result,
                                             DiversityIndex index, int decimals);

// Row or error line, whichever the outcome asks for.
void writeDiversitySample(Report& report, const std::string& label, const SampleResult& result,
                          DiversityIndex index, int decimals);

}  // namespace zk
