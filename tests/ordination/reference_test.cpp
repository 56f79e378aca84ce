// The three ordinations against stored references: small tables whose
// results were computed apart from this program (eigenpairs from LAPACK, by
// tools/ordination_references.py) and kept in data/reference. Each case runs
// the whole analysis on the headless screen at the default settings but for
// the options its reference names, chosen through the Analytical Defaults
// menu, and every number of its report's result tables that the reference
// holds (the matrix handed to the eigenanalysis, the eigenvalue table,
// loadings, scores, coordinates, canonical correlations, the sum of the
// negative eigenvalues) must equal the stored value to the digits printed.
//
// A printed cell may differ from the reference by half a unit of its last
// digit (of the mantissa in scientific notation; a whole number is printed
// only within 1E-11 of the value), plus 1E-9 of the largest reference
// magnitude of its table (of its column in the eigenvalue table and the
// negative-eigenvalue line) for values that lie on a rounding boundary.
// Eigenvectors carry no sign: each axis may be reversed as a whole, in every
// table of that axis at once (on a 0-100 scale a reversed x reads 100 - x).
//
// Reference file (<case>.ref), line by line:
//   analysis pca | pco | ca         input <file>        option <name> <value>
//   table <kind> <rows> <cols> <sign>, then "title <text>", then one line per
//   row: its label and its values ("-" for a value not compared).
// options: center, standardize (yes, no) for pca; weighting (1-4) for ca;
// min-eigenvalue <number> for any (Minimum Eigenvalue set to the number, so
// the tables show only the axes it keeps; unset, All).
// kinds: matrix, eigenvalues, axes, correlations, negative; sign: none,
// negate, complement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/ordination/correspondence_analysis.h"
#include "analyses/ordination/eigen_analysis.h"
#include "analyses/ordination/ordination_state.h"
#include "analyses/ordination/principal_components.h"
#include "analyses/ordination/principal_coordinates.h"
#include "analysis_run.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/memory.h"
#include "store/big_array.h"

namespace zk {
namespace {

using namespace zk::testing;

const std::string kReferenceDir = ZK_FIXTURE_DIR "/reference/";

// A whole number is printed only when the value's fraction is below this.
constexpr double kWholeNumberLimit = 1E-11;
// Of the largest reference magnitude of a table: values on a rounding
// boundary may round either way.
constexpr double kBoundarySlack = 1E-9;

// ------------------------------------------------------------ references ---

struct ReferenceTable {
  std::string kind, sign, title;
  std::vector<std::string> rowLabels;
  std::vector<std::vector<double>> values;  // NaN: not compared
  int rows() const { return static_cast<int>(values.size()); }
  int columns() const { return values.empty() ? 0 : static_cast<int>(values[0].size()); }
};

struct Reference {
  std::string name, analysis, input, error;
  std::map<std::string, std::string> options;
  std::vector<ReferenceTable> tables;
  const ReferenceTable* find(const std::string& kind) const {
    for (const ReferenceTable& t : tables)
      if (t.kind == kind) return &t;
    return nullptr;
  }
};

Reference loadReference(const std::string& name) {
  Reference ref;
  ref.name = name;
  std::ifstream in(kReferenceDir + name + ".ref");
  if (!in) {
    ref.error = "cannot read " + kReferenceDir + name + ".ref";
    return ref;
  }
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    ref.error = name + ".ref line " + std::to_string(lineNo) + ": " + why;
    return ref;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "analysis") {
      words >> ref.analysis;
    } else if (key == "input") {
      words >> ref.input;
    } else if (key == "option") {
      std::string option, value;
      words >> option >> value;
      ref.options[option] = value;
    } else if (key == "table") {
      ReferenceTable t;
      int rows = 0, cols = 0;
      if (!(words >> t.kind >> rows >> cols >> t.sign)) return fail("bad table line");
      if (!std::getline(in, line) || line.rfind("title ", 0) != 0) return fail("no title");
      ++lineNo;
      t.title = line.substr(6);
      for (int r = 0; r < rows; ++r) {
        if (!std::getline(in, line)) return fail("table ends early");
        ++lineNo;
        std::istringstream cells(line);
        std::string label, cell;
        cells >> label;
        t.rowLabels.push_back(label);
        std::vector<double> row;
        while (cells >> cell) {
          if (cell == "-") {
            row.push_back(std::nan(""));
          } else {
            char* end = nullptr;
            row.push_back(std::strtod(cell.c_str(), &end));
            if (*end != '\0') return fail("bad number " + cell);
          }
        }
        if (static_cast<int>(row.size()) != cols) return fail("wrong number of values");
        t.values.push_back(std::move(row));
      }
      ref.tables.push_back(std::move(t));
    } else {
      return fail("unknown line");
    }
  }
  if (ref.analysis.empty() || ref.input.empty()) ref.error = name + ".ref: no analysis or input";
  return ref;
}

// ---------------------------------------------------------- the report ---

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(" \r") + 1);
  return s;
}
std::string trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : rtrim(s.substr(first));
}
std::vector<std::string> splitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::vector<std::string> reportLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(rtrim(line));
  return lines;
}

// The printed texts of a table, [row][column], or why they could not be read.
struct PrintedTable {
  std::vector<std::vector<std::string>> cells;
  std::string error;
};

// A table of printMatrix under `title`, in blocks of columns: a header line
// (9 blanks, PLOT when plotted, a field per column), a blank line, a line
// per row (label in 8, a blank, "  s " when plotted, the numbers), a blank
// line. `columnLabels` are the expected headings.
PrintedTable readLabelledTable(const std::vector<std::string>& lines, const ReferenceTable& ref,
                               const std::vector<std::string>& columnLabels) {
  PrintedTable out;
  const int width = settings().resultsColumnWidth;
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != rtrim(ref.title)) ++at;
  if (at == lines.size()) {
    out.error = "no table titled \"" + ref.title + "\"";
    return out;
  }
  out.cells.assign(static_cast<std::size_t>(ref.rows()), {});
  int done = 0;
  ++at;
  while (done < ref.columns()) {
    while (at < lines.size() && lines[at].empty()) ++at;
    if (at >= lines.size() || lines[at].rfind("         ", 0) != 0) {
      out.error = "no heading of column " + std::to_string(done + 1);
      return out;
    }
    const std::string& heading = lines[at];
    const bool plot = heading.compare(9, 4, "PLOT") == 0;
    const std::size_t prefix = plot ? 13 : 9;
    int blockColumns = 0;
    for (std::size_t f = prefix; f < heading.size(); f += static_cast<std::size_t>(width)) {
      const std::string label = trim(heading.substr(f, static_cast<std::size_t>(width)));
      const std::string& want = columnLabels[static_cast<std::size_t>(done + blockColumns)];
      if (label != want.substr(0, static_cast<std::size_t>(width - 1))) {
        out.error = "heading \"" + label + "\" where \"" + want + "\" was expected";
        return out;
      }
      ++blockColumns;
      if (done + blockColumns > ref.columns()) {
        out.error = "more columns printed than the reference has";
        return out;
      }
    }
    at += 2;
    for (int r = 0; r < ref.rows(); ++r, ++at) {
      const std::string& want = ref.rowLabels[static_cast<std::size_t>(r)];
      if (at >= lines.size() || trim(lines[at].substr(0, 8)) != want.substr(0, 8)) {
        out.error = "row " + want + " missing in the block of column " + std::to_string(done + 1);
        return out;
      }
      const std::vector<std::string> cells = splitWords(lines[at].substr(prefix));
      if (static_cast<int>(cells.size()) != blockColumns) {
        out.error = "row " + want + " has " + std::to_string(cells.size()) + " cells, not " +
                    std::to_string(blockColumns);
        return out;
      }
      auto& row = out.cells[static_cast<std::size_t>(r)];
      row.insert(row.end(), cells.begin(), cells.end());
    }
    done += blockColumns;
  }
  return out;
}

// The eigenvalue table: under its dashes, a line per axis with the axis
// number, the eigenvalue, the percent and the cumulative percent.
PrintedTable readEigenvalueTable(const std::vector<std::string>& lines, const ReferenceTable& ref) {
  PrintedTable out;
  const auto dashes =
      std::find(lines.begin(), lines.end(), "----     ----------        --------    ----------");
  if (dashes == lines.end()) {
    out.error = "no eigenvalue table";
    return out;
  }
  auto line = dashes + 1;
  for (int k = 1; k <= ref.rows(); ++k, ++line) {
    std::vector<std::string> words =
        line == lines.end() ? std::vector<std::string>{} : splitWords(*line);
    if (words.size() != 4 || words[0] != std::to_string(k)) {
      out.error = "no line for axis " + std::to_string(k);
      return out;
    }
    out.cells.emplace_back(words.begin() + 1, words.end());
  }
  if (line != lines.end() && !line->empty())
    out.error = "more axes printed than the reference has: " + *line;
  return out;
}

// "AXIS  k:  0.780" lines under their heading, up to a blank line.
PrintedTable readCorrelations(const std::vector<std::string>& lines, const ReferenceTable& ref) {
  PrintedTable out;
  auto line = std::find(lines.begin(), lines.end(), rtrim(ref.title));
  if (line == lines.end()) {
    out.error = "no canonical correlations";
    return out;
  }
  line += 2;
  int k = 0;
  for (; line != lines.end() && !line->empty(); ++line) {
    ++k;
    const std::size_t colon = line->find(':');
    if (line->rfind("AXIS ", 0) != 0 || colon == std::string::npos ||
        trim(line->substr(5, colon - 5)) != std::to_string(k)) {
      out.error = "unexpected line \"" + *line + "\"";
      return out;
    }
    out.cells.push_back({trim(line->substr(colon + 1))});
  }
  if (k != ref.rows())
    out.error =
        std::to_string(k) + " correlations printed, " + std::to_string(ref.rows()) + " expected";
  return out;
}

// "NEGATIVE EIGENVALUES SUM TO s (p% OF THE POSITIVE SUM)".
PrintedTable readNegativeLine(const std::vector<std::string>& lines, const ReferenceTable& ref) {
  PrintedTable out;
  const std::string lead = ref.title + " ";
  for (const std::string& line : lines) {
    if (line.rfind(lead, 0) != 0) continue;
    const std::size_t open = line.find('('), percent = line.find('%');
    if (open == std::string::npos || percent == std::string::npos || percent < open) break;
    out.cells.push_back({trim(line.substr(lead.size(), open - lead.size())),
                         trim(line.substr(open + 1, percent - open - 1))});
    return out;
  }
  out.error = "no line \"" + ref.title + " ...\"";
  return out;
}

// ------------------------------------------------------------ comparing ---

struct PrintedNumber {
  double value, halfUnit;
};

// The value of a printed cell and half a unit of its last digit.
std::optional<PrintedNumber> readPrinted(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  const std::size_t e = text.find_first_of("Ee"), point = text.find('.');
  if (e != std::string::npos) {
    const int digits = point == std::string::npos ? 0 : static_cast<int>(e - point - 1);
    const int exponent = std::atoi(text.c_str() + e + 1);
    return PrintedNumber{value, 0.5 * std::pow(10.0, exponent - digits)};
  }
  if (point != std::string::npos) {
    const int digits = static_cast<int>(text.size() - point - 1);
    return PrintedNumber{value, 0.5 * std::pow(10.0, -digits)};
  }
  return PrintedNumber{value, kWholeNumberLimit};
}

// One printed cell and what it is compared with.
struct Cell {
  const ReferenceTable* table;
  int row, column;
  std::string text;
  double reference, slack;
};

bool cellMatches(const Cell& c, bool reversed) {
  if (std::isnan(c.reference)) return readPrinted(c.text).has_value();
  double want = c.reference;
  if (reversed) want = c.table->sign == "complement" ? 100.0 - want : -want;
  const std::optional<PrintedNumber> p = readPrinted(c.text);
  return p && std::fabs(p->value - want) <= p->halfUnit + c.slack;
}

std::string columnName(const ReferenceTable& t, int column) {
  if (t.kind == "axes") return "AXIS " + std::to_string(column + 1);
  if (t.kind == "eigenvalues")
    return std::vector<std::string>{"eigenvalue", "percent", "cumulative"}[column];
  if (t.kind == "negative") return column == 0 ? "sum" : "percent";
  if (t.kind == "matrix") return t.rowLabels[static_cast<std::size_t>(column)];
  return "value";
}

// The failures of a group of cells, at most a few per table with the count
// of the rest.
std::string describeFailures(const std::string& caseName, const std::vector<Cell>& cells,
                             bool reversed) {
  std::ostringstream s;
  std::map<const ReferenceTable*, int> shown;
  for (const Cell& c : cells) {
    if (cellMatches(c, reversed)) continue;
    const int n = ++shown[c.table];
    if (n > 6) continue;
    double want = c.reference;
    if (reversed) want = c.table->sign == "complement" ? 100.0 - want : -want;
    s << "\n  " << caseName << ", " << c.table->title << ", row "
      << c.table->rowLabels[static_cast<std::size_t>(c.row)] << ", "
      << columnName(*c.table, c.column) << ": printed \"" << c.text << "\", reference "
      << std::setprecision(12) << want << (reversed ? " [axis reversed]" : "");
  }
  for (const auto& [table, n] : shown)
    if (n > 6) s << "\n  " << caseName << ", " << table->title << ": " << (n - 6) << " more";
  return s.str();
}

double largestMagnitude(const ReferenceTable& t, int column) {
  double m = 0;
  for (const auto& row : t.values)
    for (int c = 0; c < t.columns(); ++c)
      if (column < 0 || c == column)
        if (!std::isnan(row[static_cast<std::size_t>(c)]))
          m = std::max(m, std::fabs(row[static_cast<std::size_t>(c)]));
  return m;
}

// ------------------------------------------------------------- the test ---

int analysisCode(const std::string& name) {
  if (name == "pca") return analysis::PrincipalComponents;
  if (name == "pco") return analysis::PrincipalCoordinates;
  return analysis::Correspondence;
}

class OrdinationReference : public AnalysisRunTest,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ref = loadReference(GetParam());
    startAnalysis(analysisCode(ref.analysis), platform::DateTime{1990, 1, 1, 1, 9, 5, 3, 0},
                  "090503", "reference");
    settings().outputDestination = 1;  // File
    settings().recomputeDerived();
    // The tables are tested here; the scatterplots have tests of their own.
    settings().plotsPerAnalysis = 0;
  }

  // The menu keys that give the case's options from the defaults.
  std::string menuKeys() const {
    std::string keys;
    if (ref.analysis == "pca") {
      if (ref.options.at("center") == "no") keys += "C";
      if (ref.options.at("standardize") == "yes") keys += "D";
    } else if (ref.analysis == "ca") {
      keys += std::string("W") + "NPRC"[std::stoi(ref.options.at("weighting")) - 1];
    }
    // Minimum Eigenvalue, "Enter A Number": Escape clears the number shown.
    if (const auto minimum = ref.options.find("min-eigenvalue"); minimum != ref.options.end())
      keys += "EE\x1b" + minimum->second + "\r";
    return keys;
  }

  void expectOptionsTookEffect() const {
    const Settings& s = settings();
    if (ref.analysis == "pca") {
      EXPECT_EQ(s.centerData, ref.options.at("center") == "yes");
      EXPECT_EQ(s.standardizeData, ref.options.at("standardize") == "yes");
    } else if (ref.analysis == "ca") {
      EXPECT_EQ(s.caWeighting, std::stoi(ref.options.at("weighting")));
    }
    // The numbers of the references are exact in binary, so read either way
    // they are the same double.
    const auto minimum = ref.options.find("min-eigenvalue");
    EXPECT_EQ(s.minEigenvalue,
              minimum == ref.options.end() ? kEigenAll : std::stod(minimum->second));
    EXPECT_EQ(s.eigenTolerance, 1E-6) << "the default accuracy";
  }

  // Runs the analysis of the case; returns its report.
  std::string runCase() {
    fs::copy_file(kReferenceDir + ref.input, dir / ref.input);
    type((dir / ref.input).string() + "\r");
    type(menuKeys() + "R\x1b" + (dir / "REF.OUT").string() + "\r");
    // A key for "ANALYSIS FINISHED" and spares for the warnings that wait
    // for one (the trace check); those not used are taken back below.
    type("    ");
    runState().proceed = true;
    if (ref.analysis == "pca")
      runPrincipalComponents();
    else if (ref.analysis == "pco")
      runPrincipalCoordinates();
    else
      runCorrespondenceAnalysis();
    while (terminal.pending() > 0) (void)terminal.readKey();
    EXPECT_TRUE(terminal.sawText("ANALYSIS FINISHED"));
    return readFile(dir / "REF.OUT");
  }

  Reference ref;
};

TEST_P(OrdinationReference, EveryPrintedNumberAgreesWithTheReference) {
  ASSERT_TRUE(ref.error.empty()) << ref.error;
  const std::string caseName = ref.name;
  const std::vector<std::string> lines = reportLines(runCase());
  expectOptionsTookEffect();
  ASSERT_FALSE(lines.empty()) << caseName << ": no report";
  // A case of kTridiagonalFrom rows or more is there for the tridiagonal
  // method, which serves only a working copy in memory.
  const int order = ordinationState().order();
  if (order >= kTridiagonalFrom) {
    EXPECT_TRUE(chooseEigenStorage(order, fitsInMemory, platform::freeMemory()))
        << caseName << ": the eigenanalysis did not work on a copy in memory";
  }

  const ReferenceTable* eigenvalues = ref.find("eigenvalues");
  ASSERT_NE(eigenvalues, nullptr);
  const int axes = eigenvalues->rows();
  std::vector<std::string> axisLabels;
  for (int k = 1; k <= axes; ++k) axisLabels.push_back("AXIS " + std::to_string(k));

  // Cells whose reference carries no sign, and those of each axis.
  std::vector<Cell> fixed;
  std::vector<std::vector<Cell>> ofAxis(static_cast<std::size_t>(axes));
  for (const ReferenceTable& t : ref.tables) {
    PrintedTable printed;
    if (t.kind == "matrix")
      printed = readLabelledTable(lines, t, t.rowLabels);
    else if (t.kind == "axes")
      printed = readLabelledTable(lines, t, axisLabels);
    else if (t.kind == "eigenvalues")
      printed = readEigenvalueTable(lines, t);
    else if (t.kind == "correlations")
      printed = readCorrelations(lines, t);
    else if (t.kind == "negative")
      printed = readNegativeLine(lines, t);
    else
      printed.error = "unknown kind " + t.kind;
    if (!printed.error.empty()) {
      ADD_FAILURE() << caseName << ", " << t.title << ": " << printed.error;
      continue;
    }
    const bool byColumn = t.kind == "eigenvalues" || t.kind == "negative";
    const double tableLargest = largestMagnitude(t, -1);
    for (int r = 0; r < t.rows(); ++r) {
      for (int c = 0; c < t.columns(); ++c) {
        const double largest = byColumn ? largestMagnitude(t, c) : tableLargest;
        const std::size_t i = static_cast<std::size_t>(r), j = static_cast<std::size_t>(c);
        const Cell cell{&t, r, c, printed.cells[i][j], t.values[i][j], kBoundarySlack * largest};
        if (t.sign == "none")
          fixed.push_back(cell);
        else
          ofAxis[static_cast<std::size_t>(c)].push_back(cell);
      }
    }
  }
  // A principal coordinates analysis with negative eigenvalues says so
  // beside the table; without them it has nothing to say.
  if (ref.analysis == "pco" && ref.find("negative") == nullptr) {
    for (const std::string& line : lines)
      EXPECT_EQ(line.rfind("NEGATIVE EIGENVALUES", 0), std::string::npos)
          << caseName << ": " << line;
  }

  const std::string fixedFailures = describeFailures(caseName, fixed, false);
  EXPECT_TRUE(fixedFailures.empty()) << fixedFailures;
  for (int k = 0; k < axes; ++k) {
    const std::vector<Cell>& cells = ofAxis[static_cast<std::size_t>(k)];
    auto failures = [&cells](bool reversed) {
      return std::count_if(cells.begin(), cells.end(),
                           [reversed](const Cell& c) { return !cellMatches(c, reversed); });
    };
    // An axis of eigenvalue 0 has no direction to reverse.
    const bool zeroAxis = eigenvalues->values[static_cast<std::size_t>(k)][0] == 0;
    const bool reversed = !zeroAxis && failures(true) < failures(false);
    const std::string axisFailures = describeFailures(caseName, cells, reversed);
    EXPECT_TRUE(axisFailures.empty()) << "axis " << k + 1 << ":" << axisFailures;
  }
}

// Principal components of two tables (7 variables at 12 objects; 9 variables
// at 6 objects, so with zero eigenvalues), each at a spread of 1E-3 and of
// 1E4, of 24 variables at 5 objects (19 axes of eigenvalue 0 or more) and
// of 120 variables at 6 objects (through the objects' cross products, the
// small side), in the four centre/standardize forms; principal coordinates of
// city-block distances (negative eigenvalues) and of Euclidean similarities,
// each with centred entries near 1E-6 and near 1E8, and of 100 similarities
// (the order from which a matrix in memory is reduced to tridiagonal form)
// made from a chosen spectrum: seven large eigenvalues from 1E8 down, 70
// small positive and 22 negative ones, with Minimum Eigenvalue 8000000 so
// that only the seven large axes are shown; correspondence analysis of
// densities near 1E-3 (8 species, 12 sites), of counts in the millions
// (12 species, 7 sites, zero eigenvalues) and of counts of 110 species at 8
// sites (the small side) in the four weightings. The tables of 100 rows or
// more leave out their cross-product table and keep, by a minimum
// eigenvalue, only the axes that are not 0.
const char* const kCases[] = {
    "pca_7x12_small_cov", "pca_7x12_small_cor", "pca_7x12_small_ucov", "pca_7x12_small_ucor",
    "pca_7x12_large_cov", "pca_7x12_large_cor", "pca_7x12_large_ucov", "pca_7x12_large_ucor",
    "pca_9x6_small_cov",  "pca_9x6_small_cor",  "pca_9x6_small_ucov",  "pca_9x6_small_ucor",
    "pca_9x6_large_cov",  "pca_9x6_large_cor",  "pca_9x6_large_ucov",  "pca_9x6_large_ucor",
    "pca_24x5_cov",       "pca_24x5_cor",       "pca_24x5_ucov",       "pca_24x5_ucor",
    "pca_120x6_cov",      "pca_120x6_cor",      "pca_120x6_ucov",      "pca_120x6_ucor",
    "pco_city10_small",   "pco_city10_large",   "pco_sim8_small",      "pco_sim8_large",
    "pco_sim100",  // solved by the tridiagonal method
    "ca_8x12_small_w1",   "ca_8x12_small_w2",   "ca_8x12_small_w3",    "ca_8x12_small_w4",
    "ca_12x7_large_w1",   "ca_12x7_large_w2",   "ca_12x7_large_w3",    "ca_12x7_large_w4",
    "ca_110x8_w1",        "ca_110x8_w2",        "ca_110x8_w3",         "ca_110x8_w4",
};

INSTANTIATE_TEST_SUITE_P(Cases, OrdinationReference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace zk
