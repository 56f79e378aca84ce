#include "tui/report_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/io_result.h"
#include "platform/screen.h"
#include "tui_fixture.h"

namespace zk {
namespace {

using platform::keys::ch;
namespace k = platform::keys;

// "line 1" ... "line n".
std::vector<std::string> numberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(FileReportLines, IndexesEveryKindOfLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    std::size_t widest;
  };
  const Case cases[] = {
      {"", {}, 0},
      {"\n", {""}, 0},
      {"a\nbc\n", {"a", "bc"}, 2},
      {"a\nbcd", {"a", "bcd"}, 3},  // a last line without its line end
      {"a\r\n\r\nxy\r\n", {"a", "", "xy"}, 3},
      {"\n\nlast", {"", "", "last"}, 4},
      {"\f\n", {"\f"}, 1},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    dir.file("R.OUT", c.bytes);
    FileReportLines lines;
    ASSERT_EQ(lines.open(dir / "R.OUT"), 0);
    ASSERT_EQ(lines.count(), c.lines.size()) << c.bytes;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(lines.line(i), c.lines[i]) << c.bytes;
    EXPECT_EQ(lines.line(c.lines.size()), "");  // past the end
    EXPECT_GE(lines.widest(), c.widest);
    EXPECT_LE(lines.widest(), c.widest + 1);  // a "\r" may count
  }
}

TEST(FileReportLines, LinesAcrossReadBlocksComeBackWholeInAnyOrder) {
  // Over 3 MB of lines of varying length (one of 200,000 characters), so line
  // starts fall on and across the indexer's 1 MB blocks and the 64 KB line blocks.
  testing::ScratchDir dir;
  std::vector<std::string> expect;
  {
    std::ofstream out(dir / "BIG.OUT", std::ios::binary);
    for (int i = 0; i < 60000; ++i) {
      std::string l = std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
      if (i == 30000) l = std::string(200000, 'w');
      out << l << '\n';
      expect.push_back(l);
    }
  }
  FileReportLines lines;
  ASSERT_EQ(lines.open(dir / "BIG.OUT"), 0);
  ASSERT_EQ(lines.count(), expect.size());
  EXPECT_EQ(lines.widest(), 200000u);
  for (std::size_t i : {59999u, 0u, 30000u, 29999u, 30001u, 12345u, 12344u, 45000u})
    EXPECT_EQ(lines.line(i), expect[i]) << i;
  for (std::size_t i = 0; i < expect.size(); i += 7) ASSERT_EQ(lines.line(i), expect[i]) << i;
}

TEST(FileReportLines, MissingFileGivesItsIoResult) {
  testing::ScratchDir dir;
  FileReportLines lines;
  EXPECT_EQ(lines.open(dir / "NONE.OUT"), platform::io::FileNotFound);
  EXPECT_EQ(lines.count(), 0u);
}

TEST(ViewerText, ControlCharactersShowAsBlanksAndSearchIgnoresCase) {
  EXPECT_EQ(viewerText("\fA\tB"), " A B");
  EXPECT_EQ(findIgnoringCase("    WOOD   1.631", "wood"), 4u);
  EXPECT_EQ(findIgnoringCase("abc", "ABC"), 0u);
  EXPECT_EQ(findIgnoringCase("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(findIgnoringCase("abc", ""), std::string_view::npos);
}

class ReportViewer : public testing::TuiTest {
 protected:
  // Shows `lines`, pressing `ks` and then Esc.
  void view(const std::vector<std::string>& lines, std::initializer_list<platform::Key> ks) {
    keys(ks);
    keys({k::Esc});
    viewReport(MemoryReportLines(lines), "TEST.OUT");
    EXPECT_EQ(rec.pending(), 0u);
  }
  static std::string statusOf(const testing::Snapshot& s) { return s.row(25); }
};

TEST_F(ReportViewer, OpensOnTheLastPageAndStopsAtBothEnds) {
  view(numberedLines(100),
       {k::Down, k::PgDn, k::Home, k::Up, k::PgUp, k::PgDn, k::Down, k::End, k::PgUp, k::Up});
  struct Expect {
    int key;  // snapshot index: the screen before that key
    const char* firstRow;
    const char* lines;
  };
  for (const Expect& e : {Expect{0, "line 77", "Lines 77-100 of 100"},
                          Expect{1, "line 77", "Lines 77-100 of 100"},  // Down at the end
                          Expect{2, "line 77", "Lines 77-100 of 100"},  // PgDn at the end
                          Expect{3, "line 1", "Lines 1-24 of 100"},     // Home
                          Expect{4, "line 1", "Lines 1-24 of 100"},     // Up at the top
                          Expect{5, "line 1", "Lines 1-24 of 100"},     // PgUp at the top
                          Expect{6, "line 25", "Lines 25-48 of 100"},   // PgDn
                          Expect{7, "line 26", "Lines 26-49 of 100"},   // Down
                          Expect{8, "line 77", "Lines 77-100 of 100"},  // End
                          Expect{9, "line 53", "Lines 53-76 of 100"},   // PgUp
                          Expect{10, "line 52", "Lines 52-75 of 100"}}) {
    EXPECT_EQ(at(e.key).row(1), e.firstRow) << e.key;
    EXPECT_NE(statusOf(at(e.key)).find(std::string(" TEST.OUT  ") + e.lines), std::string::npos)
        << statusOf(at(e.key));
    EXPECT_NE(statusOf(at(e.key)).find("F1 Keys  / Find  n Next  Esc Quit"), std::string::npos);
  }
  EXPECT_EQ(at(0).row(24), "line 100");
}

TEST_F(ReportViewer, ShortAndEmptyReportsFillNoMoreThanTheyHave) {
  view(numberedLines(5), {k::PgDn, k::End});
  for (int i = 0; i <= 2; ++i) {
    EXPECT_EQ(at(i).row(1), "line 1");
    EXPECT_EQ(at(i).row(5), "line 5");
    EXPECT_EQ(at(i).row(6), "");
    EXPECT_NE(statusOf(at(i)).find("Lines 1-5 of 5"), std::string::npos);
  }
  rec.snapshots.clear();
  view({}, {k::Down, k::End, k::Right, ch('n'), ch('/'), ch('x'), k::Enter});
  EXPECT_EQ(at(0).row(1), "The report is empty.");
  EXPECT_NE(statusOf(at(0)).find("No lines"), std::string::npos);
  EXPECT_NE(statusOf(at(-1)).find("\"x\" not found"), std::string::npos);
}

TEST_F(ReportViewer, WideLinesScrollSidewaysAsFarAsTheWidestLine) {
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += std::to_string(i % 10) + "bcdefghij";  // 200 characters
  std::vector<std::string> lines = {"narrow", wide};
  view(lines, {k::Right, k::Right, k::Right, k::Right, k::Right, k::Right, k::Right, k::Right,
               k::Right, k::Right, k::Right, k::Right, k::Right, k::Right, k::Left, k::Home});
  EXPECT_EQ(at(0).row(2), wide.substr(0, 80));
  EXPECT_EQ(at(1).row(2), wide.substr(10, 80));
  EXPECT_EQ(at(1).row(1), "");  // the narrow line is off to the left
  EXPECT_NE(statusOf(at(1)).find("Lines 1-2 of 2  Columns 11-90"), std::string::npos);
  // 200 characters: the last step shows columns 121-200 and Right stops there.
  EXPECT_EQ(at(12).row(2), wide.substr(120, 80));
  EXPECT_EQ(at(14).row(2), wide.substr(120, 80));
  EXPECT_EQ(at(15).row(2), wide.substr(110, 80));  // Left
  EXPECT_EQ(at(16).row(2), wide.substr(0, 80));    // Home
  EXPECT_EQ(statusOf(at(16)).find("Columns"), std::string::npos);
  // Nothing narrower than the screen moves sideways.
  rec.snapshots.clear();
  view(numberedLines(3), {k::Right});
  EXPECT_EQ(at(1).row(1), "line 1");
}

TEST_F(ReportViewer, SearchFindsForwardIgnoringCaseAndGoesOnFromTheTop) {
  std::vector<std::string> lines = numberedLines(200);
  lines[149] = "    WOOD         1.631      0.910          6";
  lines[9] = "             MILL   CHURCH    HEATH     FARM     WOOD";
  keys({k::Home, ch('/')});
  type("wood\r");
  keys({ch('n'), ch('n')});
  view(lines, {});
  // Snapshots: Home, "/", the four letters and Enter of the prompt, n, n, Esc.
  // "/" from the top: the first match (line 10, on the page already).
  const testing::Snapshot& first = at(7);
  EXPECT_EQ(first.row(1), "line 1");  // line 10 was on the page already
  EXPECT_EQ(first.row(10), lines[9]);
  EXPECT_TRUE(statusOf(first).find("not found") == std::string::npos);
  // "n": the next match, off the page, becomes the top line.
  EXPECT_EQ(at(8).row(1), lines[149]);
  EXPECT_NE(statusOf(at(8)).find("Lines 150-173 of 200"), std::string::npos);
  // "n" again: past the last line the search goes on from the first.
  EXPECT_EQ(at(9).row(1), lines[9]);
  EXPECT_NE(statusOf(at(9)).find("Search went on from the first line"), std::string::npos);
  // The prompt stood on the status line.
  EXPECT_EQ(at(2).row(25), "Find:");
}

TEST_F(ReportViewer, TheMatchIsShownInReverseColoursAndBroughtIntoViewSideways) {
  std::vector<std::string> lines = {"short",
                                    std::string(150, '.') + "TARGET" + std::string(20, '.')};
  keys({ch('/')});
  type("target\r");
  keys({k::F1});  // a key read while the match is on the screen, then F1's own key
  keys({ch(' ')});
  view(lines, {});
  // Snapshots: "/", the six letters and Enter, F1, the key after the list, Esc.
  const testing::Snapshot& found = at(8);
  // Columns 101-180 are shown: the match at 151-156 is on the screen.
  EXPECT_NE(statusOf(found).find("Columns"), std::string::npos);
  const std::size_t col = found.row(2).find("TARGET");
  ASSERT_NE(col, std::string::npos);
  // F1 listed the keys over the page and the page came back after a key.
  EXPECT_NE(statusOf(found).find("Columns 101-180"), std::string::npos);
  EXPECT_EQ(col, 50u);
  EXPECT_TRUE(at(9).contains("Keys of the report viewer"));
  EXPECT_TRUE(at(9).contains("Esc, Q        leave the report"));
  EXPECT_FALSE(at(10).contains("Keys of the report viewer"));
  EXPECT_NE(at(10).row(2).find("TARGET"), std::string::npos);
}

TEST_F(ReportViewer, MatchCellsAreReverseColours) {
  std::vector<std::string> lines = {"one WOOD two"};
  // Look at the cells while the viewer waits after the search: a terminal
  // that checks them at the key read.
  struct CellCheck : testing::RecordingTerminal {
    std::vector<platform::Cell> row1;
    platform::Key readKey() override {
      row1.clear();
      for (int c = 1; c <= 12; ++c) row1.push_back(platform::screen().cell(c, 1));
      return RecordingTerminal::readKey();
    }
  } term;
  term.push(ch('/'));
  term.type("wood\r");
  term.push(k::Esc);
  platform::screen().attach(&term);
  viewReport(MemoryReportLines(lines), "T");
  platform::screen().attach(&rec);
  const Settings& st = settings();
  ASSERT_EQ(term.row1.size(), 12u);
  EXPECT_EQ(term.row1[0].fg, st.textColor);
  EXPECT_EQ(term.row1[4].fg, st.backgroundColor);  // W, reversed
  EXPECT_EQ(term.row1[7].fg, st.backgroundColor);  // D
  EXPECT_EQ(term.row1[8].fg, st.textColor);
}

TEST_F(ReportViewer, AMissingTextBeepsAndLeavesThePageWhereItWas) {
  keys({ch('/')});
  type("zzz\r");
  keys({ch('n'), ch('/'), k::Enter});  // an empty answer finds nothing new
  const int bellsBefore = rec.bells();
  view(numberedLines(50), {});
  // Snapshots: "/", z, z, z, Enter, n, "/", Enter, Esc.
  EXPECT_EQ(at(5).row(1), "line 27");
  EXPECT_NE(statusOf(at(5)).find("\"zzz\" not found"), std::string::npos);
  EXPECT_NE(statusOf(at(6)).find("\"zzz\" not found"), std::string::npos);  // n repeats it
  EXPECT_EQ(at(8).row(1), "line 27");
  EXPECT_EQ(statusOf(at(8)).find("not found"), std::string::npos);
  EXPECT_GE(rec.bells() - bellsBefore, 2);
}

TEST_F(ReportViewer, NextWithoutATextSaysHowToFind) {
  view(numberedLines(3), {ch('n')});
  EXPECT_NE(statusOf(at(1)).find("/ asks for a text"), std::string::npos);
}

TEST_F(ReportViewer, LeavingGivesTheScreenBackAsItWas) {
  auto& s = platform::screen();
  s.setWindow(1, 5, 80, 25);
  setNormal(settings().errorColor, settings().backgroundColor);
  s.writeLine("ANALYSIS FINISHED");
  s.write("Press any key to continue...");
  const auto before = [&] {
    std::vector<platform::Cell> cells;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) cells.push_back(s.cell(c, r));
    return cells;
  };
  const std::vector<platform::Cell> cells = before();
  const platform::TextWindow win = s.window();
  const int x = s.whereX(), y = s.whereY(), attr = s.textAttr();
  for (platform::Key quit : {k::Esc, ch('q'), ch('Q')}) {
    keys({k::PgUp, quit});
    viewReport(MemoryReportLines(numberedLines(60)), "X");
    EXPECT_EQ(before(), cells);
    EXPECT_EQ(s.window(), win);
    EXPECT_EQ(s.whereX(), x);
    EXPECT_EQ(s.whereY(), y);
    EXPECT_EQ(s.textAttr(), attr);
  }
  EXPECT_EQ(rec.pending(), 0u);
}

TEST_F(ReportViewer, AReportFileIsShownUnderItsBaseName) {
  testing::ScratchDir dir;
  dir.file("POND.OUT", "first\n\fsecond\n");
  keys({k::Esc});
  EXPECT_EQ(viewReportFile(dir / "POND.OUT"), 0);
  EXPECT_EQ(at(0).row(1), "first");
  EXPECT_EQ(at(0).row(2), " second");  // the form feed shows as a blank
  EXPECT_EQ(at(0).row(25).substr(0, 30), " POND.OUT  Lines 1-2 of 2     ");
  // A file that is not there: the message names it, and no key is read.
  const std::size_t reads = rec.snapshots.size();
  EXPECT_EQ(viewReportFile(dir / "GONE.OUT"), platform::io::FileNotFound);
  EXPECT_EQ(rec.snapshots.size(), reads);
  bool told = false;
  for (int r = 1; r <= 25; ++r)
    told =
        told || platform::screen().rowText(r).find("GONE.OUT cannot be read") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace zk
