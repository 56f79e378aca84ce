// The matrix file writer, byte for byte against golden files: every layout,
// left-out objects, the label lines, the title cut; and the files read back
// by the matrix reader in the same layout.
#include "analyses/distance/matrix_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/distance/coefficient_matrix.h"
#include "core/number_format.h"
#include "data/big_array_matrix.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "headless_screen.h"
#include "platform/files.h"
#include "report/report.h"
#include "store/big_array.h"
#include "store/work_space.h"
#include "tui/file_prompts.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A symmetric matrix whose entries say where they stand: (i, j) holds
// 10 * min + max + 0.5, so (2, 4) is 24.5 and (3, 3) is 33.5.
double positional(int i, int j) { return 10.0 * std::min(i, j) + std::max(i, j) + 0.5; }

std::vector<std::string> labels(int n, const std::string& stem) {
  std::vector<std::string> out;
  for (int c = 1; c <= n; ++c) out.push_back(stem + std::to_string(c));
  return out;
}

struct GoldenCase {
  const char* golden;
  int format;
  int objects;
  std::vector<int> leftOut;
  CoefficientKind kind;
  const char* title;
  int width = 9;
  int decimals = 3;
};

class MatrixFile : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    dir_ = fs::path(::testing::TempDir()) / ("h11_matrix_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    (void)inputFile().close();
    fs::remove_all(dir_);
    HeadlessScreenTest::TearDown();
  }

  // Writes the file through writeMatrixFile (settings, status, checkIo) and
  // returns its bytes.
  std::string write(const GoldenCase& c, const std::vector<std::string>& names,
                    const MatrixFileElement& element, const std::string& file = "out.zkd") {
    settings().matrixFormat = static_cast<uint8_t>(c.format);
    settings().resultsColumnWidth = static_cast<int16_t>(c.width);
    settings().resultsDecimals = static_cast<int16_t>(c.decimals);
    settings().recomputeDerived();
    NotComputableFlags flags;
    flags.clear(c.objects);
    for (int o : c.leftOut) flags.flag(o);
    MatrixFileContent content;
    content.objects = c.objects;
    content.labels = &names;
    content.title = c.title;
    content.kind = c.kind;
    content.flags = &flags;
    content.element = element;
    const std::string path = (dir_ / file).string();
    platform::OutputFile out;
    EXPECT_EQ(out.create(path), 0);
    runState().proceed = true;
    writeMatrixFile(out, content);
    EXPECT_TRUE(runState().proceed);
    EXPECT_EQ(out.close(), 0);
    return readFile(path);
  }

  fs::path dir_;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.golden; }

class MatrixFileGolden : public MatrixFile, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(MatrixFileGolden, MatchesTheGoldenFile) {
  const GoldenCase& c = GetParam();
  const std::string text = write(c, labels(c.objects, "OBJ"), positional);
  const std::string goldenPath = std::string(ZK_GOLDEN_DIR "/") + c.golden;
  const std::string golden = readFile(goldenPath);
  if (text != golden)
    std::ofstream(::testing::TempDir() + c.golden + ".actual", std::ios::binary) << text;
  EXPECT_TRUE(text == golden) << c.golden << " differs; written to "
                              << ::testing::TempDir() + c.golden + ".actual";
  bool status = false;
  for (int r = 1; r <= 25; ++r) status = status || row(r) == "WRITING MATRIX TO DISK...";
  EXPECT_TRUE(status) << "no status line";
}

const char* const kTitle = "Pond survey";
// 73 characters: the file keeps the first 68 ("... the summe") before the tag.
const char* const kLongTitle =
    "Littoral invertebrates of twelve ponds, spring and autumn, the summer dry";

INSTANTIATE_TEST_SUITE_P(
    Layouts, MatrixFileGolden,
    ::testing::Values(
        GoldenCase{"upper.zkd", 1, 5, {}, CoefficientKind::Euclidean, kTitle},
        GoldenCase{"lower.zkd", 2, 5, {}, CoefficientKind::Euclidean, kTitle},
        GoldenCase{"upper_diagonal.zkd", 3, 5, {}, CoefficientKind::Euclidean, kTitle},
        GoldenCase{"lower_diagonal.zkd", 4, 5, {}, CoefficientKind::Euclidean, kTitle},
        GoldenCase{"full.zkd", 5, 5, {}, CoefficientKind::Euclidean, kTitle},
        // Object 2 left out: its entries vanish, its row keeps its line end
        // (and, in the upper halves, its indentation).
        GoldenCase{"upper_left_out.zkd", 1, 5, {2}, CoefficientKind::Cosine, kTitle},
        GoldenCase{"lower_left_out.zkd", 2, 5, {2}, CoefficientKind::Cosine, kTitle},
        GoldenCase{"upper_diagonal_left_out.zkd", 3, 5, {2}, CoefficientKind::Cosine, kTitle},
        GoldenCase{"lower_diagonal_left_out.zkd", 4, 5, {2}, CoefficientKind::Cosine, kTitle},
        GoldenCase{"full_left_out.zkd", 5, 5, {2}, CoefficientKind::Cosine, kTitle},
        // Eight labels fill the line: an empty line follows.
        GoldenCase{"eight_objects.zkd", 4, 8, {}, CoefficientKind::SquaredEuclidean, kTitle},
        // Object 8 left out: the label line breaks after object 9 instead.
        GoldenCase{"ten_objects_eighth_left_out.zkd", 2, 10, {8}, CoefficientKind::Pearson, kTitle},
        // The title cut to 68 before the tag (with the tag's own trailing
        // blanks); wider columns indent by the wider width.
        GoldenCase{"long_title.zkd", 3, 4, {}, CoefficientKind::Pearson, kLongTitle, 12, 5},
        // No title at all: the tag follows "SIM " directly.
        GoldenCase{"no_title.zkd", 4, 3, {}, CoefficientKind::Gower, ""}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
      std::string name = info.param.golden;
      return name.substr(0, name.find('.'));
    });

TEST_F(MatrixFile, NumbersWiderThanTheColumnWidenTheirField) {
  const GoldenCase c{"", 4, 2, {}, CoefficientKind::Manhattan, "wide"};
  const std::string text =
      write(c, {"A", "B"}, [](int i, int j) { return i == j ? 0.0 : -123456.78949; });
  EXPECT_EQ(text,
            "*L 2 DIS wide - MANHAT\n"
            "A B \n"
            "    0.000 \n"
            "-123456.789     0.000 \n");
}

// Each entry is formatReal's text of the value, for values that round
// half-way, negative zero and tiny negatives, huge values, and every width
// and decimals the settings allow.
TEST_F(MatrixFile, EntriesAreTheFixedNotationOfTheReport) {
  const std::vector<double> values = {
      0.0,  -0.0, 0.0005,  0.0015, 2.5,    -2.5, 1e-300, -1e-9, 0.125, 1.0 / 3, 123456.5, -999.9995,
      1e15, 1e22, -1.5e30, 1e36,   9.9e37, 4.35, 0.045,  1e-5,  -7.0,  100.0,   1.0005,   2.675};
  const int n = static_cast<int>(values.size());
  for (int width : {1, 6, 9, 12, 40, 45}) {
    for (int decimals : {0, 1, 3, 5, 17, 30, 31}) {
      SCOPED_TRACE("width " + std::to_string(width) + ", decimals " + std::to_string(decimals));
      MatrixFileContent content;
      content.objects = n;
      content.element = [&](int i, int j) {
        return values[static_cast<size_t>((i + j) % n)] * (i > j ? -1 : 1);
      };
      std::string got;
      emitMatrixFile(content, 5, width, decimals, [&got](std::string_view bytes) {
        got += bytes;
        return true;
      });
      std::string expected;
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
          expected += formatReal(content.element(i, j), width, decimals) + " ";
        expected += "\n";
      }
      ASSERT_GE(got.size(), expected.size());
      EXPECT_EQ(got.substr(got.size() - expected.size()), expected);
    }
  }
}

TEST_F(MatrixFile, EveryObjectLeftOutLeavesHeaderAndRowEnds) {
  const GoldenCase c{"", 1, 3, {1, 2, 3}, CoefficientKind::Spearman, "t"};
  const std::string text = write(c, labels(3, "X"), positional);
  EXPECT_EQ(text, std::string("*L 0 SIM t - SPEAR \n\n\n") + std::string(9, ' ') + "\n" +
                      std::string(18, ' '));
}

// The written file read back by the matrix reader in the same layout gives
// the matrix of the objects kept (each value as rounded to the decimals).
TEST_F(MatrixFile, ReadBackInTheSameLayoutGivesTheSameMatrix) {
  const unsigned seed = 20261212;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const int n = 11;
  std::vector<double> values(static_cast<size_t>(n * n));
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      const double v = static_cast<double>(random() % 2000001) / 1000.0 - 1000.0;
      values[static_cast<size_t>((i - 1) * n + j - 1)] = v;
      values[static_cast<size_t>((j - 1) * n + i - 1)] = v;
    }
  const auto element = [&](int i, int j) {
    return values[static_cast<size_t>((i - 1) * n + j - 1)];
  };
  const std::vector<std::string> names = labels(n, "SITE");

  for (const std::vector<int>& leftOut : {std::vector<int>{}, std::vector<int>{1, 8}}) {
    for (int format = 1; format <= 5; ++format) {
      SCOPED_TRACE("format " + std::to_string(format) + ", left out " +
                   std::to_string(leftOut.size()));
      const GoldenCase c{"", format, n, leftOut, CoefficientKind::PercentSimilarity, "Round trip"};
      (void)write(c, names, element, "round.zkd");

      std::vector<int> kept;
      for (int o = 1; o <= n; ++o)
        if (std::find(leftOut.begin(), leftOut.end(), o) == leftOut.end()) kept.push_back(o);
      const int k = static_cast<int>(kept.size());

      runState().currentAnalysis = analysis::PrincipalCoordinates;
      runState().proceed = true;
      ASSERT_EQ(inputFile().open((dir_ / "round.zkd").string()), 0);
      DataSet data;
      parseDataHeader(data);
      ASSERT_TRUE(runState().proceed);
      EXPECT_EQ(data.objects, k);
      EXPECT_TRUE(data.holdsSimilarities);
      EXPECT_EQ(data.title, "Round trip - PERCENT");
      fitsInMemory = true;
      BigArrayHandle target;
      createBigArray(target, "unused.tmp", 11, 11, k / 11 + 1, k / 11 + 1, kRealSize, 1 << 20);
      settings().printData = false;
      std::string reportText;
      Report report;
      report.open(makeStringSink(reportText));
      readMatrixData(data, *target, report);
      ASSERT_TRUE(runState().proceed);
      (void)inputFile().close();

      for (int a = 1; a <= k; ++a) {
        EXPECT_EQ(data.columnLabels[static_cast<size_t>(a - 1)],
                  names[static_cast<size_t>(kept[static_cast<size_t>(a - 1)] - 1)]);
        for (int b = 1; b <= k; ++b) {
          if (a == b && format <= 2) continue;  // no diagonal in the file
          const double written = std::strtod(
              formatReal(
                  element(kept[static_cast<size_t>(a - 1)], kept[static_cast<size_t>(b - 1)]), 9, 3)
                  .c_str(),
              nullptr);
          EXPECT_EQ(getElement(target, a, b), written) << "cell " << a << ", " << b;
        }
      }
      disposeBigArray(target, false);
    }
  }
}

// The matrix file of the end-to-end run (percent similarity of the pond
// fixture, lower half with diagonal) read back by the matrix reader in that
// layout is the matrix the coefficients give for the fixture, rounded to the
// file's three decimals.
TEST_F(MatrixFile, TheEndToEndMatrixFileReadsBackAsTheComputedMatrix) {
  settings().printData = false;
  settings().matrixFormat = 4;
  std::string reportText;
  Report report;
  report.open(makeStringSink(reportText));

  runState().currentAnalysis = analysis::Distances;
  runState().proceed = true;
  ASSERT_EQ(inputFile().open(ZK_FIXTURE_DIR "/ponds.zks"), 0);
  DataSet raw;
  parseDataHeader(raw);
  ASSERT_TRUE(runState().proceed);
  fitsInMemory = true;
  const PageGeometry g = computePageGeometry(raw.rows, raw.columns, false);
  BigArrayHandle data;
  createBigArray(data, "unused.tmp", g.pageSide, g.pageSide, g.pagesDown, g.pagesAcross, kRealSize,
                 1 << 20);
  readRawData(raw, *data, nullptr, &report);
  ASSERT_TRUE(runState().proceed);
  (void)inputFile().close();
  const int n = raw.columns;
  BigArrayMatrix access(*data);
  const CoefficientWork work = prepareCoefficientWork(CoefficientKind::PercentSimilarity, access,
                                                      raw.rows, n, raw.rowLabels);
  NotComputableFlags flags;
  flags.clear(n);
  std::vector<double> computed(static_cast<size_t>(n * n));
  computeCoefficientMatrix(work, access, flags, [&](int j, int k, double v) {
    computed[static_cast<size_t>((j - 1) * n + k - 1)] = v;
    computed[static_cast<size_t>((k - 1) * n + j - 1)] = v;
  });

  runState().currentAnalysis = analysis::Cluster;
  ASSERT_EQ(inputFile().open(ZK_GOLDEN_DIR "/ponds_percent.zkd"), 0);
  DataSet matrix;
  parseDataHeader(matrix);
  ASSERT_TRUE(runState().proceed);
  ASSERT_EQ(matrix.objects, n);
  EXPECT_TRUE(matrix.holdsSimilarities);
  EXPECT_EQ(matrix.title, "Pond survey 1989 - PERCENT");
  BigArrayHandle read;
  createBigArray(read, "unused.tmp", 11, 11, 1, 1, kRealSize, 1 << 20);
  readMatrixData(matrix, *read, report);
  ASSERT_TRUE(runState().proceed);
  EXPECT_EQ(matrix.columnLabels, raw.columnLabels);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      EXPECT_EQ(
          getElement(read, i, j),
          std::strtod(formatReal(computed[static_cast<size_t>((i - 1) * n + j - 1)], 9, 3).c_str(),
                      nullptr))
          << i << ", " << j;
  disposeBigArray(data, false);
  disposeBigArray(read, false);
}

}  // namespace
}  // namespace zk
