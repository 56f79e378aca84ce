// The one program-wide record of user defaults and its file ZELK.CNF.
// The file holds 53 lines, one field per line in the order of Settings'
// fields, ended by CR LF; one field walker serves reading and writing so the
// two can never disagree on the order.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace zk {

enum class OutputDestination : uint8_t {
  File = 1,
  Printer,
  FileAndScreen,
  PrinterAndScreen,
  ScreenOnly
};
enum class MatrixFormat : uint8_t {
  UpperNoDiagonal = 1,
  LowerNoDiagonal,
  UpperWithDiagonal,
  LowerWithDiagonal,
  Full,
  None
};
enum class TransformKind : uint8_t { Log10 = 1, LogE, Log2, SquareRoot, CentredLogRatio, None };

// Special values of minEigenvalue.
inline constexpr double kEigenAll = -99997.0;
inline constexpr double kEigenKaiser = -99999.0;
inline constexpr double kEigenJolliffe = -99998.0;

struct Settings {
  std::string dataPath;                  // 1  <= 80, the active data directory
  std::string rawDataExt = ".ZKS";       // 2  <= 4
  std::string matrixInputExt = ".ZKD";   // 3
  std::string outputExt = ".OUT";        // 4
  std::string matrixOutputExt = ".OT2";  // 5
  double minEigenvalue = kEigenAll;      // 6
  int16_t textColor = 15;                // 7
  int16_t backgroundColor = 1;           // 8
  int16_t menuTextColor = 15;            // 9
  int16_t menuBackgroundColor = 1;       // 10
  int16_t menuFrameColor = 15;           // 11
  int16_t errorColor = 14;               // 12
  std::string workDrive;                 // 13 <= 80, work-file directory; empty: the data directory
  std::string treeDescriptionExt = ".KLD";  // 14
  std::string treeOrderExt = ".ORD";        // 15
  std::string printerStartCodes;            // 16 <= 128, typed form ("\27\69")
  std::string printerResetCodes;            // 17
  double eigenTolerance = 1.0E-6;           // 18
  int16_t pageWidth = 80;                   // 19
  int16_t resultsColumnWidth = 9;           // 20
  int16_t resultsDecimals = 3;              // 21
  int16_t dataColumnWidth = 9;              // 22
  int16_t dataDecimals = 3;                 // 23
  int16_t plotsPerPage = 2;                 // 24
  int16_t plotsPerAnalysis = -1;            // 25 negative: ask every time
  uint8_t transform = 6;                    // 26 TransformKind
  uint8_t caWeighting = 2;                  // 27
  uint8_t outputDestination = 3;            // 28 OutputDestination
  uint8_t coefficient = 1;                  // 29
  uint8_t matrixFormat = 4;                 // 30 MatrixFormat
  uint8_t clusterMethod = 1;                // 31
  uint8_t diversityIndex = 1;               // 32
  uint8_t logBase = 1;                      // 33
  bool directVideo = true;                  // 34
  bool checkSnow = false;                   // 35
  bool printData = true;                    // 36
  bool printTransformedData = false;        // 37
  bool printSimilarityMatrix = true;        // 38
  bool printSortedData = false;             // 39
  bool centerData = true;                   // 40
  bool standardizeData = false;             // 41
  bool graphResults = true;                 // 42
  bool graphicScatterplots = true;          // 43
  bool transposeData = false;               // 44
  bool printResultsMatrix = true;           // 45
  bool randomizeInputOrder = false;         // 46
  bool treeDescriptionFile = true;          // 47
  bool treeOrderFile = false;               // 48
  bool constrainedClustering = false;       // 49
  bool userLabels = false;                  // 50
  bool wideTextPlots = false;               // 51
  bool graphics400Line = false;             // 52
  bool epsonGraphics = false;               // 53

  // Derived flags, never written to the file.
  bool transformActive = false;  // transform != 6
  bool screenOutput = true;      // destination is neither File nor Printer
  bool matrixOutput = true;      // matrixFormat != 6

  void recomputeDerived();
};

inline constexpr int kSettingsLines = 53;

// The program's settings.
Settings& settings();

// Text form of a real in ZELK.CNF: 17 characters, " 1.0000000000E-06".
std::string formatSettingsReal(double value);

// Result of reading the configuration text.
struct SettingsReadResult {
  bool ok = true;
  int line = 0;      // the line that failed (1-based), when !ok
  int ioResult = 0;  // the I/O code recorded for it (106: bad number)
};

// Reads the configuration text from `in` into `s` (pure: no screen, no exit).
// Missing trailing lines leave their fields unchanged. Lone-LF lines are accepted.
[[nodiscard]] SettingsReadResult readSettingsFrom(std::istream& in, Settings& s);
// Writes the 53 lines with CR LF line ends.
void writeSettingsTo(std::ostream& out, const Settings& s);

}  // namespace zk
