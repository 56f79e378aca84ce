// The report at "ANALYSIS FINISHED": the echo buffer of the run and the V key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "headless_screen.h"
#include "platform/screen.h"
#include "recording_terminal.h"
#include "report/report.h"
#include "report/report_header.h"

namespace zk {
namespace {

using platform::keys::ch;
namespace k = platform::keys;

std::string tempPath(const std::string& name) {
  return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) + name;
}

void setDestination(int destination) {
  settings().outputDestination = static_cast<int16_t>(destination);
  settings().recomputeDerived();
}

class ReportView : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    platform::screen().attach(&rec);
    runState().currentAnalysis = analysis::Diversity;
    platform::screen().setWindow(1, 5, 80, 25);
  }
  void keys(std::initializer_list<platform::Key> ks) {
    for (auto key : ks) rec.push(key);
  }
  // The small diversity table, echoed or not by the destination.
  static void writeTable(Report& r) {
    reportOnlyLine(r, "HEADER ONLY IN THE REPORT STREAM");
    reportLine(r, "Sample         Index   Evenness  Number of species");
    reportLine(r, "    MILL         1.816      0.873          8");
    reportLine(r, "    WOOD         1.631      0.910          6");
  }
  testing::RecordingTerminal rec;
};

TEST_F(ReportView, EchoBufferKeepsTheLastTenThousandLinesOfTheRun) {
  setDestination(1);  // File: nothing on the screen, yet the text is kept
  std::string out;
  Report r;
  r.open(makeStringSink(out));
  for (std::size_t i = 1; i <= kEchoLineLimit + 5; ++i) reportLine(r, "line " + std::to_string(i));
  reportOnlyLine(r, "report stream only");
  reportText(r, "unfinished ");
  reportNumber(r, 2.0, 4, 0);
  const std::vector<std::string> lines = echoedLines();
  ASSERT_EQ(lines.size(), kEchoLineLimit + 2);
  EXPECT_EQ(lines.front(),
            "(5 earlier lines are not kept: the last 10000 lines of the screen output follow)");
  EXPECT_EQ(lines[1], "line 6");
  EXPECT_EQ(lines[kEchoLineLimit], "line 10005");
  EXPECT_EQ(lines.back(), "unfinished   2 ");
  EXPECT_EQ(row(5), "");

  // A new run starts with an empty buffer; within the bound there is no note.
  r.open(makeStringSink(out));
  EXPECT_TRUE(echoedLines().empty());
  reportLine(r, "a");
  reportBlankLine(r);
  EXPECT_EQ(echoedLines(), (std::vector<std::string>{"a", "", ""}));  // two line ends
}

TEST_F(ReportView, VShowsTheReportFileAndReturnsToTheFinishedScreen) {
  setDestination(3);  // File & Screen
  const std::string path = tempPath("view_report.out");
  int rc = -1;
  Report r;
  r.open(createFileSink(path, rc), path);
  ASSERT_EQ(rc, 0);
  writeTable(r);
  keys({ch('v'), k::PgUp, k::Esc, ch('V'), ch('q'), ch('x')});
  finishAnalysis(r);
  EXPECT_EQ(rec.pending(), 0u);
  // Snapshot 0: the wait at "ANALYSIS FINISHED", with the V line between the
  // two lines that were there before (no more lines, so nothing more scrolls).
  const testing::Snapshot& wait = rec.snapshots.at(0);
  const int finished = wait.rowOf("ANALYSIS FINISHED");
  ASSERT_GT(finished, 0);
  EXPECT_EQ(wait.row(finished + 1), "Press V to view the report");  // the blank line before
  EXPECT_EQ(wait.row(finished + 2), "Press any key to continue...");
  // Snapshot 1: the viewer on the file, its header line included.
  const testing::Snapshot& viewer = rec.snapshots.at(1);
  EXPECT_EQ(viewer.row(1), "HEADER ONLY IN THE REPORT STREAM");
  EXPECT_EQ(viewer.rowOf("    WOOD         1.631"), 4);
  EXPECT_EQ(viewer.rowOf("Analysis finished at - "), 6);
  EXPECT_EQ(viewer.row(25).rfind(" view_report.out  Lines 1-7 of 7", 0), 0u);
  // Snapshot 3: back at the same wait, screen and all; V opens it again.
  EXPECT_EQ(rec.snapshots.at(3).text(), wait.text());
  EXPECT_EQ(rec.snapshots.at(4).row(1), "HEADER ONLY IN THE REPORT STREAM");
  EXPECT_EQ(rec.snapshots.at(5).text(), wait.text());
  std::remove(path.c_str());
}

TEST_F(ReportView, WithoutAFileVShowsTheScreenTextOfTheRun) {
  for (int destination : {2, 4, 5}) {  // Printer, Printer & Screen, Screen Only
    SCOPED_TRACE(destination);
    setDestination(destination);
    std::string out;
    Report r;
    r.open(makeStringSink(out));
    writeTable(r);
    rec.snapshots.clear();
    keys({ch('V'), k::Esc, k::Enter});
    finishAnalysis(r);
    EXPECT_EQ(rec.pending(), 0u);
    const testing::Snapshot& viewer = rec.snapshots.at(1);
    EXPECT_EQ(viewer.row(1), "Sample         Index   Evenness  Number of species");
    EXPECT_EQ(viewer.row(3), "    WOOD         1.631      0.910          6");
    EXPECT_EQ(viewer.rowOf("HEADER ONLY"), 0);
    EXPECT_EQ(viewer.row(25).rfind(" Screen output of the last run  Lines 1-3 of 3", 0), 0u);
  }
}

TEST_F(ReportView, AnyOtherKeyGoesOnAndNoReportMeansNoVLine) {
  setDestination(1);
  const std::string path = tempPath("view_other_key.out");
  int rc = -1;
  Report r;
  r.open(createFileSink(path, rc), path);
  writeTable(r);
  keys({ch('x')});
  finishAnalysis(r);
  EXPECT_EQ(rec.pending(), 0u);
  EXPECT_EQ(rec.snapshots.size(), 1u);

  std::remove(path.c_str());

  // Nothing to view: a report never opened, or data manipulation's screen
  // report with nothing printed. The wait is as before and V is any key.
  runState().currentAnalysis = analysis::ManipulateData;
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened);
    rec.snapshots.clear();
    platform::screen().clearWindow();
    setDestination(3);
    Report quiet;
    if (opened) quiet.open(makeNullSink());
    keys({ch('v')});
    finishAnalysis(quiet);
    EXPECT_EQ(rec.pending(), 0u);
    ASSERT_EQ(rec.snapshots.size(), 1u);
    const testing::Snapshot& wait = rec.snapshots.at(0);
    const int finished = wait.rowOf("ANALYSIS FINISHED");
    ASSERT_GT(finished, 0);
    EXPECT_EQ(wait.row(finished + 2), "Press any key to continue...");
    EXPECT_FALSE(wait.contains("Press V"));
  }
}

TEST_F(ReportView, AReportFileThatIsGoneIsNamedAndTheWaitGoesOn) {
  setDestination(1);
  const std::string path = tempPath("view_gone.out");
  int rc = -1;
  Report r;
  r.open(createFileSink(path, rc), path);
  writeTable(r);
  keys({ch('v'), ch('x')});
  // The file disappears before the user asks for it.
  std::remove(path.c_str());
  finishAnalysis(r);
  std::remove(path.c_str());
  EXPECT_EQ(rec.pending(), 0u);
  const testing::Snapshot& after = rec.snapshots.at(1);
  EXPECT_NE(after.rowOf("view_gone.out cannot be read (I/O error 2)"), 0);
  EXPECT_EQ(after.row(after.rowOf("cannot be read") + 1), "Press any key to continue...");
}

}  // namespace
}  // namespace zk
