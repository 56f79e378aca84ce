/*
 * Checks the text form of the settings file through writeSettingsTo and readSettingsFrom. A
 * default file is 53 CR LF lines and reads back to the same text, a short file keeps defaults for
 * the lines it lacks, and each line kind has its own parse rules. A bad line fails with its line
 * number and an I/O result code. A damaged file met by readSettings at startup ends the process
 * with a report on screen and exit code 0.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/run_state.h"
#include "headless_screen.h"
#include "platform/process.h"
#include "tui/settings_file.h"

namespace zk {
namespace {

// Splits on CR LF only. Text after the last CR LF is dropped, so "a\r\nb" gives just {"a"}.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST(SettingsFile, DefaultsRoundTripWithTheExactRealForms) {
  Settings s;
  s.dataPath = "/home/field/dune";
  std::ostringstream out;
  writeSettingsTo(out, s);
  std::vector<std::string> lines = linesOf(out.str());
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[0], "/home/field/dune");
  // Reals are written in a fixed exponent form, with a blank where a positive value has no sign.
  EXPECT_EQ(lines[5], "-9.9997000000E+04");
  EXPECT_EQ(lines[17], " 1.0000000000E-06");
  EXPECT_EQ(lines[12], "");    // work directory: empty
  EXPECT_EQ(lines[24], "-1");  // plots per analysis: ask
  EXPECT_EQ(lines[33], "T");
  EXPECT_EQ(lines[34], "F");

  Settings back;
  // The value is set so the round trip proves reading overwrites every field.
  back.pageWidth = 1;  // must be overwritten
  std::istringstream in(out.str());
  ASSERT_TRUE(readSettingsFrom(in, back).ok);
  std::ostringstream again;
  writeSettingsTo(again, back);
  EXPECT_EQ(again.str(), out.str());
  EXPECT_EQ(back.minEigenvalue, kEigenAll);
  EXPECT_EQ(back.eigenTolerance, 1.0E-6);
}

TEST(SettingsFile, ShortFileKeepsLaterDefaultsAndLoneLineFeedsWork) {
  // Lone LF line ends are accepted, and the twelve lines set only the first twelve fields.
  std::string text = "/data\n.DAT\n.MAT\n.TXT\n.MOX\n-99999\n14\n0\n7\n4\n11\n12\n";
  Settings s;
  std::istringstream in(text);
  ASSERT_TRUE(readSettingsFrom(in, s).ok);
  EXPECT_EQ(s.dataPath, "/data");
  EXPECT_EQ(s.rawDataExt, ".DAT");
  EXPECT_EQ(s.matrixOutputExt, ".MOX");
  EXPECT_EQ(s.minEigenvalue, kEigenKaiser);
  EXPECT_EQ(s.textColor, 14);
  EXPECT_EQ(s.errorColor, 12);
  // Everything after line 12 keeps its default.
  EXPECT_EQ(s.treeDescriptionExt, ".KLD");
  EXPECT_EQ(s.eigenTolerance, 1.0E-6);
  EXPECT_EQ(s.pageWidth, 80);
  EXPECT_TRUE(s.screenOutput);
  EXPECT_TRUE(s.printData);
}

// Builds a file of default lines with some lines replaced (1-based).
std::string withLines(std::initializer_list<std::pair<int, std::string>> changes) {
  std::ostringstream out;
  writeSettingsTo(out, Settings{});
  std::vector<std::string> lines = linesOf(out.str());
  for (auto& [n, text] : changes) lines[n - 1] = text;
  std::string joined;
  for (auto& l : lines) joined += l + "\r\n";
  return joined;
}

TEST(SettingsFile, FieldFormsAsRead) {
  struct Case {
    const char* what;
    int line;
    std::string text;
    std::function<bool(const Settings&)> check;
  };
  // On real lines, blanks are ignored, and letters give 1.0E-11 instead of failing. Booleans are
  // true only for "true" or "t". Code lines keep the low eight bits, so 262 - 256 = 6. An integer
  // line reads its leading number past blanks and ignores the rest. Text is cut to its field, so
  // ".ZKSXYZ" becomes ".ZKS".
  const Case cases[] = {
      {"real with blanks", 18, "1 . 0E - 4",
       [](const Settings& s) { return s.eigenTolerance == 1.0E-4; }},
      {"plain real", 18, "1.0E-4", [](const Settings& s) { return s.eigenTolerance == 1.0E-4; }},
      {"real of letters", 18, "abc", [](const Settings& s) { return s.eigenTolerance == 1.0E-11; }},
      {"integer real", 6, "2", [](const Settings& s) { return s.minEigenvalue == 2.0; }},
      {"boolean true", 36, "true", [](const Settings& s) { return s.printData; }},
      {"boolean t", 40, "t", [](const Settings& s) { return s.centerData; }},
      {"boolean yes is false", 36, "yes", [](const Settings& s) { return !s.printData; }},
      {"boolean empty is false", 34, "", [](const Settings& s) { return !s.directVideo; }},
      {"code low eight bits", 26, "262", [](const Settings& s) { return s.transform == 6; }},
      {"code changes derived flag", 28, "1", [](const Settings& s) { return !s.screenOutput; }},
      {"matrix none", 30, "6", [](const Settings& s) { return !s.matrixOutput; }},
      {"integer with blanks and a rest", 19, "  132 columns",
       [](const Settings& s) { return s.pageWidth == 132; }},
      {"negative integer", 25, "-1", [](const Settings& s) { return s.plotsPerAnalysis == -1; }},
      {"long text cut to its field", 2, ".ZKSXYZ",
       [](const Settings& s) { return s.rawDataExt == ".ZKS"; }},
  };
  for (const Case& c : cases) {
    Settings s;
    std::istringstream in(withLines({{c.line, c.text}}));
    SettingsReadResult r = readSettingsFrom(in, s);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_TRUE(c.check(s)) << c.what;
  }
}

TEST(SettingsFile, BadIntegerLinesFail) {
  for (std::string bad : {"x", "12a", "", "99999"}) {
    Settings s;
    std::istringstream in(withLines({{20, bad}}));
    SettingsReadResult r = readSettingsFrom(in, s);
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_EQ(r.line, 20) << bad;
    EXPECT_EQ(r.ioResult, 106) << bad;
  }
}

TEST(SettingsFile, AnOutputDestinationOutsideOneToFiveFails) {
  constexpr int kDestinationLine = 28;
  for (const char* bad : {"0", "6", "255", "-1"}) {
    Settings s;
    std::istringstream in(withLines({{kDestinationLine, bad}}));
    SettingsReadResult r = readSettingsFrom(in, s);
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_EQ(r.line, kDestinationLine) << bad;
    EXPECT_EQ(r.ioResult, 106) << bad;
  }
  for (int good = 1; good <= 5; ++good) {
    Settings s;
    std::istringstream in(withLines({{kDestinationLine, std::to_string(good)}}));
    EXPECT_TRUE(readSettingsFrom(in, s).ok) << good;
    EXPECT_EQ(s.outputDestination, good);
  }
}

class ConfigurationError : public testing::HeadlessScreenTest {};

TEST_F(ConfigurationError, DamagedFileEndsWithTheReportAndExitCodeZero) {
  // The damaged file has a word where the text colour, an integer, belongs.
  std::string path = ::testing::TempDir() + "zk_bad_ZELK.CNF";
  {
    std::ofstream f(path, std::ios::binary);
    f << withLines({{7, "white"}});
  }
  runState().configPath = path;
  // The child shows the screen it leaves behind on stderr, then the exit code.
  static std::vector<std::string> shown;
  shown.clear();
  // The exit procedure keeps the non-blank screen rows with trailing blanks removed, then the exit
  // code.
  platform::setExitProcedure([](int code, const platform::FaultLocation*) {
    for (int r = 1; r <= 25; ++r) {
      std::string t = platform::screen().rowText(r);
      t.erase(t.find_last_not_of(' ') + 1);
      if (!t.empty()) shown.push_back(t);
    }
    shown.push_back("exit " + std::to_string(code));
  });
  EXPECT_EXIT(
      {
        platform::setShutdownHook([] {
          for (auto& l : shown) std::fprintf(stderr, "%s\n", l.c_str());
        });
        readSettings();
      },
      ::testing::ExitedWithCode(0),
      "Error found in configuration file\\.\nDelete file .*zk_bad_ZELK\\.CNF and restart "
      "program\\.\nexit 0");
  // Restores the parent's exit procedure for the tests that follow.
  platform::setExitProcedure(nullptr);
}

}  // namespace
}  // namespace zk
