/*
 * Reads and writes the configuration text through one ordered table of typed field descriptors
 * that point into a Settings record, so both directions follow the same line order. walkFields
 * builds the table on each call and hands each field, with its 1-based line number, to a visitor;
 * the visitor stops the walk by returning false. Reading parses each line by kind, stops at the
 * first bad integer or code and reports that line, then recomputes the derived flags. Writing
 * emits each field followed by CR LF.
 */
#include "core/settings.h"

#include <climits>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/io_result.h"
#include "platform/number_grammar.h"

namespace zk {

Settings& settings() {
  static Settings s;
  return s;
}

void Settings::recomputeDerived() {
  // Transform 6 and matrix format 6 are the None values; destinations 1 and 2 are File and
  // Printer.
  transformActive = transform != 6;
  screenOutput = outputDestination != 1 && outputDestination != 2;
  matrixOutput = matrixFormat != 6;
}

std::string formatSettingsReal(double value) {
  char buf[40];
  // Gives one digit, ten decimals and a signed exponent: 1e-6 becomes "1.0000000000E-06". The
  // added leading space for a non-negative value makes it 17 characters, the same width as a
  // negative one.
  std::snprintf(buf, sizeof buf, "%.10E", value);
  std::string s = buf;
  if (s[0] != '-') s = " " + s;
  return s;
}

namespace {

// Field kinds of the configuration file.
enum class Kind { Text, Integer, Code, Real, Boolean };

// Only the pointer that matches kind is set; the others stay null.
struct Field {
  Kind kind;
  std::size_t maxLength = 0;  // texts
  std::string* text = nullptr;
  int16_t* integer = nullptr;
  uint8_t* code = nullptr;
  // Codes whose every value is checked: the values that mean something (other
  // codes keep the low eight bits of any number).
  long lowest = LONG_MIN, highest = LONG_MAX;
  double* real = nullptr;
  bool* boolean = nullptr;
};

Field text(std::string& v, std::size_t n) {
  Field f{Kind::Text};
  f.text = &v;
  f.maxLength = n;
  return f;
}
Field integer(int16_t& v) {
  Field f{Kind::Integer};
  f.integer = &v;
  return f;
}
// The default bounds accept any number that fits 16 bits. A code given bounds rejects values
// outside them.
Field code(uint8_t& v, long lowest = LONG_MIN, long highest = LONG_MAX) {
  Field f{Kind::Code};
  f.code = &v;
  f.lowest = lowest;
  f.highest = highest;
  return f;
}
Field real(double& v) {
  Field f{Kind::Real};
  f.real = &v;
  return f;
}
Field boolean(bool& v) {
  Field f{Kind::Boolean};
  f.boolean = &v;
  return f;
}

// The 53 fields in file order; reading and writing both walk this list.
template <typename Visit>
void walkFields(Settings& s, Visit&& visit) {
  // Each entry's position is its line number in the file. The list must hold exactly
  // kSettingsLines entries in the order of the file.
  const Field fields[kSettingsLines] = {text(s.dataPath, 80),
                                        text(s.rawDataExt, 4),
                                        text(s.matrixInputExt, 4),
                                        text(s.outputExt, 4),
                                        text(s.matrixOutputExt, 4),
                                        real(s.minEigenvalue),
                                        integer(s.textColor),
                                        integer(s.backgroundColor),
                                        integer(s.menuTextColor),
                                        integer(s.menuBackgroundColor),
                                        integer(s.menuFrameColor),
                                        integer(s.errorColor),
                                        text(s.workDrive, 80),
                                        text(s.treeDescriptionExt, 4),
                                        text(s.treeOrderExt, 4),
                                        text(s.printerStartCodes, 128),
                                        text(s.printerResetCodes, 128),
                                        real(s.eigenTolerance),
                                        integer(s.pageWidth),
                                        integer(s.resultsColumnWidth),
                                        integer(s.resultsDecimals),
                                        integer(s.dataColumnWidth),
                                        integer(s.dataDecimals),
                                        integer(s.plotsPerPage),
                                        integer(s.plotsPerAnalysis),
                                        code(s.transform),
                                        code(s.caWeighting),
                                        code(s.outputDestination, 1, 5),
                                        code(s.coefficient),
                                        code(s.matrixFormat),
                                        code(s.clusterMethod),
                                        code(s.diversityIndex),
                                        code(s.logBase),
                                        boolean(s.directVideo),
                                        boolean(s.checkSnow),
                                        boolean(s.printData),
                                        boolean(s.printTransformedData),
                                        boolean(s.printSimilarityMatrix),
                                        boolean(s.printSortedData),
                                        boolean(s.centerData),
                                        boolean(s.standardizeData),
                                        boolean(s.graphResults),
                                        boolean(s.graphicScatterplots),
                                        boolean(s.transposeData),
                                        boolean(s.printResultsMatrix),
                                        boolean(s.randomizeInputOrder),
                                        boolean(s.treeDescriptionFile),
                                        boolean(s.treeOrderFile),
                                        boolean(s.constrainedClustering),
                                        boolean(s.userLabels),
                                        boolean(s.wideTextPlots),
                                        boolean(s.graphics400Line),
                                        boolean(s.epsonGraphics)};
  // The visitor gets the 1-based line number, and returning false ends the walk at once.
  for (int i = 0; i < kSettingsLines; ++i)
    if (!visit(i + 1, fields[i])) return;
}

// A decimal integer after optional blanks; the token ends at a blank or the
// line end and must fit a 16-bit field.
bool parseSettingsInteger(const std::string& line, long& out) {
  // An empty or all-blank line is not a number.
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  // The token ends at the first blank, so "12 abc" reads as 12.
  std::size_t end = line.find_first_of(" \t", i);
  long long v = 0;
  // The range is checked here for codes too, so 40000 fails even where only eight bits are kept.
  if (!platform::parseWholeNumber(
          std::string_view(line).substr(i, end == std::string::npos ? std::string::npos : end - i),
          v, -32768, 32767))
    return false;
  out = static_cast<long>(v);
  return true;
}

bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // Dropping a trailing CR lets CR LF and LF files read alike.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

SettingsReadResult readSettingsFrom(std::istream& in, Settings& s) {
  SettingsReadResult result;
  walkFields(s, [&](int lineNo, const Field& f) {
    std::string line;
    // Stopping here leaves the result ok, so a short file is not an error.
    if (!readLine(in, line)) return false;  // end of file: later fields keep their values
    switch (f.kind) {
      case Kind::Text:
        if (line.size() > 128) line.resize(128);
        // Text beyond the field's limit is cut: ".ABCDE" in a 4-character extension field keeps
        // ".ABC".
        if (line.size() > f.maxLength) line.resize(f.maxLength);
        *f.text = line;
        break;
      case Kind::Integer:
      case Kind::Code: {
        long v = 0;
        // A code no menu offers (an output destination outside 1-5) is as
        // bad as no number at all.
        if (!parseSettingsInteger(line, v) ||
            (f.kind == Kind::Code && (v < f.lowest || v > f.highest))) {
          // Fields on earlier lines are already stored; this field and all later ones keep their
          // previous values.
          result = SettingsReadResult{false, lineNo, platform::io::BadNumber};
          return false;
        }
        if (f.kind == Kind::Integer)
          *f.integer = static_cast<int16_t>(v);
        else
          *f.code = static_cast<uint8_t>(v & 0xff);
        break;
      }
      case Kind::Real: {
        // Only the first 40 characters are read, with blanks removed anywhere, so "
        // 1.0000000000E-06" parses. An unparsable real becomes 1.0E-11 instead of failing the
        // read.
        std::string t = line.substr(0, 40), packed;
        for (char c : t)
          if (c != ' ') packed += c;
        double v = 0;
        *f.real = platform::parseDecimal(packed, v) ? v : 1.0E-11;
        break;
      }
      case Kind::Boolean:
        *f.boolean = !line.empty() && (line[0] == 'T' || line[0] == 't');
        break;
    }
    return true;
  });
  // This runs after a failed read as well, so the derived flags match whatever fields were loaded.
  s.recomputeDerived();
  return result;
}

void writeSettingsTo(std::ostream& out, const Settings& constSettings) {
  // The field table needs non-const pointers, and this visitor only reads through them.
  Settings& s = const_cast<Settings&>(constSettings);  // the walker only reads here
  walkFields(s, [&](int, const Field& f) {
    switch (f.kind) {
      case Kind::Text:
        out << *f.text;
        break;
      case Kind::Integer:
        out << *f.integer;
        break;
      case Kind::Code:
        // The cast makes a uint8_t print as a number, not as a character.
        out << static_cast<int>(*f.code);
        break;
      case Kind::Real:
        out << formatSettingsReal(*f.real);
        break;
      case Kind::Boolean:
        // 'T' and 'F' match the reader's first-character test.
        out << (*f.boolean ? 'T' : 'F');
        break;
    }
    out << "\r\n";
    // A failed write stops the walk; the caller sees the failure in the stream's state.
    return static_cast<bool>(out);
  });
}

}  // namespace zk
