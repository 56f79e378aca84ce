/*
 * Checks the exact bytes DeviceDriver produces for each plotter type chosen by the PL parameter,
 * and the start and end codes for each printer type chosen by PR. It also checks how RasterPrinter
 * encodes its bands, and runs runKlados end to end to produce a raster printout. Rig turns
 * parameter lines into PlotParameters and fixes a TreeExtent. Its routes point the destination at
 * a string stream and the console at string streams. Most tests call startDevice, then movePen and
 * selectPen, then endDevice, and empty rig.out between steps so that each expectation holds only
 * the bytes of the call before it. splitPostScript separates PostScript output into its header and
 * first page.
 */
#include "plotter/device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "drawing_test_support.h"
#include "platform/graphics_screen.h"
#include "platform/printer.h"
#include "plotter/board.h"
#include "plotter/console.h"
#include "plotter/drawing.h"
#include "plotter/font.h"
#include "plotter/main_flow.h"
#include "plotter/plot_backend.h"
#include "plotter/raster.h"
#include "plotter_test_support.h"

namespace klados {
namespace {

using testing::parametersFrom;
using testing::ScratchDir;

// Builds expected outputs from a repeated unit; an n of zero or less gives the empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A driver writing into a string, with a console on strings.
struct Rig {
  // The extent is fixed so expected numbers can be traced. The height of 100 sets where endDevice
  // parks the incremental plotter (y = 150), and line widths 2 and 1 appear as the PostScript
  // setlinewidth values.
  explicit Rig(const std::string& parameterLines) : p(parametersFrom(parameterLines)) {
    extent.height = 100;
    extent.labelHeight = 10;
    extent.lineWidth1 = 2;
    extent.lineWidth2 = 1;
    // The routes hold addresses of this Rig's own members, so they stay valid only while the Rig
    // lives at its address.
    routes.destination = &out;
    routes.console = &console;
  }
  // Each call builds a new driver over the current p, extent and routes, so a test can change
  // those first.
  DeviceDriver driver() { return DeviceDriver(p, extent, routes); }

  PlotParameters p;
  TreeExtent extent;
  std::ostringstream out;
  std::istringstream keys;
  std::ostringstream screenText;
  // Members are initialized in declaration order, so keys and screenText are already built when
  // console takes references to them here.
  Console console{keys, screenText, false, false};
  DeviceRoutes routes;
};

TEST(IncrementalPlotter, StepCodesWithAndWithoutRemainders) {
  Rig rig("PL C\n");
  DeviceDriver d = rig.driver();
  // startDevice returns 0 on success; the graphics-screen test below expects kStopRun when the
  // device cannot start.
  ASSERT_EQ(d.startDevice(), 0);
  d.movePen(true, 300, -20);  // two steps of 150 = 9 x 16 + 6 and 10 = 0 x 16 + 10
  EXPECT_EQ(rig.out.str(), "CCCCCCCCCCHT9XC/T9XC/");
  // Emptying the stream here leaves only the next move's bytes for the next expectation.
  rig.out.str("");
  d.movePen(false, 301, -17);  // one step of 1 and 3
  EXPECT_EQ(rig.out.str(), "DPCDCL");
  rig.out.str("");
  d.movePen(true, 301 + 511, -17);  // 511 = 2 x 255 + 1: three steps of 170 and a remainder of 1
  EXPECT_EQ(rig.out.str(), "H" + repeat("T//CC", 3) + "TCDCC");  // 170 = 10 x 16 + 10
  rig.out.str("");
  // Up to x = 0, y = H + 50 = 150: 812 left and 167 up, four steps of
  // 203 = 12 x 16 + 11 and 41 = 2 x 16 + 9 with remainders 0 and 3.
  d.endDevice();
  EXPECT_EQ(rig.out.str(), "D" + repeat("X#=H9", 4) + "XCCCL");
}

TEST(IncrementalPlotter, LongMovesAreSplitIntoEqualParts) {
  Rig rig("PL C\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  rig.out.str("");
  d.movePen(true, 5000, 0);  // two parts of 2500 = 10 steps of 250 = 15 x 16 + 10
  // Each of the two parts starts with its own "H", followed by ten identical steps of 250, for
  // 5000 in all.
  EXPECT_EQ(rig.out.str(), repeat("H" + repeat("T^/CC", 10), 2));
}

TEST(StorageTube, AddressBytesAndLineEnds) {
  Rig rig("PL T\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  EXPECT_EQ(rig.out.str(), "\x1b\x0c");
  rig.out.str("");
  d.movePen(false, 100, 200);
  // The first point after start sends its whole address, and the later moves show that only the
  // parts that changed are sent again.
  EXPECT_EQ(rig.out.str(), (std::string{29, 38, 104, 35, 68}));
  rig.out.str("");
  d.movePen(true, 101, 200);  // only the low X part changes
  EXPECT_EQ(rig.out.str(), std::string{69});
  rig.out.str("");
  d.movePen(true, 140, 200);  // the high X part changes: low Y is sent again
  EXPECT_EQ(rig.out.str(), (std::string{104, 36, 76}));
  rig.out.str("");
  // Counting from the first point, (100,200), (101,200) and (140,200) make three, so these nine
  // repeats bring the count to twelve, and CR LF follows the last of them.
  for (int i = 0; i < 9; ++i) d.movePen(true, 140, 200);  // the twelfth point ends the line
  EXPECT_EQ(rig.out.str(), repeat(std::string{76}, 9) + "\r\n");
}

TEST(Hpgl, CommandsRoundHalvesAwayFromZero) {
  Rig rig("PL H\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  // The values round half away from zero rather than to even: 123.4 gives 123, 56.5 gives 57, -0.5
  // gives -1 and 2.5 gives 3, as the expected text shows.
  d.movePen(false, 123.4, 56.5);
  d.movePen(true, -0.5, 2.5);
  d.selectPen(2);
  d.selectPen(1);
  d.endDevice();
  // Each command ends with CR LF, and endDevice adds a pen-up move to the origin and a bare "SP;".
  EXPECT_EQ(rig.out.str(),
            "IN;SP1;VS10.0;\r\n"
            "PU123,57;\r\n"
            "PD-1,3;\r\n"
            "SP2;\r\n"
            "SP1;\r\n"
            "PU0,0;\r\n"
            "SP;\r\n");
}

TEST(Devices, YIsScaledByTheUnitRatio) {
  Rig rig("PL H\nYU 800\n");
  DeviceDriver d = rig.driver();
  // No startDevice call is made, so the output holds only this move. With YU 800, y is doubled:
  // 10.2 becomes 20.4 and rounds to 20, while x stays 10.
  d.movePen(true, 10, 10.2);
  EXPECT_EQ(rig.out.str(), "PD10,20;\r\n");
}

TEST(DuPlotter, UpDownAndPens) {
  Rig rig("PL B\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  d.movePen(false, 123.4, 56.5);
  d.movePen(true, 1, 2);
  d.selectPen(2);
  d.endDevice();
  // Rounding matches the HPGL case, and endDevice adds nothing for this device.
  EXPECT_EQ(rig.out.str(), "U 123,57\r\nD 1,2\r\nP2\r\n");
}

TEST(Regis, MovesWriteNothingAndEveryThirdDrawEndsTheLine) {
  Rig rig("PL R\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  EXPECT_EQ(rig.out.str(), "\x1b[2J\x1bPpW(I3)S(A[0,0][799,479])\r\n");
  rig.out.str("");
  // A pen-up move writes nothing, and its point is sent later as the P[...] of the next draw. Y is
  // turned over as 479 - y, so 479 becomes 0, 469 becomes 10 and 0 becomes 479.
  d.movePen(false, 10, 479);
  EXPECT_EQ(rig.out.str(), "");
  d.movePen(true, 20, 469);
  d.movePen(true, 30, 459);
  // Each draw repeats its start point as P[...] before its end point as V[...].
  EXPECT_EQ(rig.out.str(), "P[10,0]V[20,10]P[20,10]V[30,20]");
  d.movePen(true, 40, 0);
  // The third draw is followed by CR LF, which ends the line.
  EXPECT_EQ(rig.out.str(), "P[10,0]V[20,10]P[20,10]V[30,20]P[30,20]V[40,479]\r\n");
  rig.out.str("");
  d.selectPen(2);
  d.endDevice();
  EXPECT_EQ(rig.out.str(), "W(I2)\r\n\x1b\r\n");
}

// A PostScript document's header and the first page's drawing after it.
struct PostScriptFile {
  std::string header;              // up to and including "%%EndComments"
  std::string page;                // after "%%Page: 1 1"
  double box[4] = {0, 0, 0, 0};    // %%BoundingBox
  double hiRes[4] = {0, 0, 0, 0};  // %%HiResBoundingBox
};

// Splits at the first page mark. If the mark is missing, the failure is recorded and an empty
// result with all-zero boxes is returned, so the caller's checks fail instead of reading past the
// text.
PostScriptFile splitPostScript(const std::string& text) {
  PostScriptFile f;
  const std::string pageMark = "%%Page: 1 1\r\n";
  const std::size_t at = text.find(pageMark);
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos) return f;
  f.header = text.substr(0, at);
  f.page = text.substr(at + pageMark.size());
  std::istringstream lines(f.header);
  // Header lines end in CR LF and getline leaves the "\r" in place, but >> treats it as
  // whitespace, so the key and the four numbers still parse.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    double* into = key == "%%BoundingBox:"        ? f.box
                   : key == "%%HiResBoundingBox:" ? f.hiRes
                                                  : nullptr;
    if (into != nullptr) {
      for (int i = 0; i < 4; ++i) words >> into[i];
    }
  }
  return f;
}

TEST(PostScript, PenWidthsAroundTheLabels) {
  Rig rig("PL L\nPE Y\n");
  PlotTree tree;
  testing::readTreeText(tree, "(A);");
  // A fixed anchor makes the stroke coordinates below exact. With character height 10 and label
  // height 10, one font unit is one point, so the stroke runs from (100,200) to (100,210) and the
  // width of 10 moves the anchor to x = 110.
  tree.labels.front()->anchorX = 100;
  tree.labels.front()->anchorY = 200;
  tree.extent = rig.extent;
  rig.p.labelAngle = 0;  // upright text keeps the expected numbers simple
  std::istringstream fontText(" A 65 10 10\n-1035 1045 -12035\n");
  StrokeFont font;
  ASSERT_EQ(font.load(fontText).ioResult, 0);
  DeviceDriver d(rig.p, tree.extent, rig.routes);
  ASSERT_EQ(d.startDevice(), 0);
  // The expected page shows the widths: 2.00 is extent.lineWidth1, 1.00 is lineWidth2 for the
  // labels, and 1.50 is 0.75 × 2 after them.
  drawLabels(tree, rig.p, font, d);
  d.endDevice();
  EXPECT_EQ(splitPostScript(rig.out.str()).page,
            " 1 setlinecap 1 setlinejoin \r\n"
            "    2.00 setlinewidth newpath \r\n"
            // labels with width2
            " stroke    1.00 setlinewidth \r\n"
            "1 setlinecap 1 setlinejoin \r\n"
            "stroke   100.00   200.00 moveto \r\n"
            "  100.00   210.00 lineto \r\n"
            "stroke   110.00   200.00 moveto \r\n"
            // then 0.75 x width1
            "stroke     1.50 setlinewidth \r\n"
            " 1 setlinecap 1 setlinejoin \r\n"
            " /#copies 1 def stroke showpage \x04\r\n");
  // The label's anchor has moved to the end of its last character.
  EXPECT_DOUBLE_EQ(tree.labels.front()->anchorX, 110);
}

TEST(PostScript, RectangularStyleUsesSquareCapsAndMitredJoins) {
  Rig rig("PL L\nDR R\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  // Two decimals are printed, so -1234.567 becomes -1234.57 and 0.004 becomes 0.00.
  d.movePen(true, -1234.567, 0.004);
  d.selectPen(1);
  d.endDevice();
  EXPECT_EQ(splitPostScript(rig.out.str()).page,
            " 2 setlinecap 0 setlinejoin \r\n"
            "    2.00 setlinewidth newpath \r\n"
            "-1234.57     0.00 lineto \r\n"
            "stroke     1.50 setlinewidth \r\n"
            " 2 setlinecap 0 setlinejoin \r\n"
            " /#copies 1 def stroke showpage \x04\r\n");
}

TEST(PostScript, WideCoordinatesStaySeparate) {
  Rig rig("PL L\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  // -1005.38 fills the whole eight-character field, and 12345.68 and 10000.00 overflow it, yet a
  // space must still separate each pair of numbers.
  d.movePen(false, 279.8, -1005.38);
  d.movePen(true, 12345.678, 10000);
  d.endDevice();
  const std::string page = splitPostScript(rig.out.str()).page;
  EXPECT_NE(page.find("stroke   279.80 -1005.38 moveto \r\n"), std::string::npos) << page;
  EXPECT_NE(page.find("12345.68 10000.00 lineto \r\n"), std::string::npos) << page;
}

// The header's box holds every point of the drawing with the ink around it.
TEST(PostScript, HeaderBoundingBoxHoldsEveryDrawnPoint) {
  struct Case {
    const char* parameters;
    double width1;
  };
  // Rounded style and rectangular style at width 2, then width 0, where the required ink margin m
  // below is 0.
  for (const Case& c : {Case{"PL L\n", 2}, Case{"PL L\nDR R\n", 2}, Case{"PL L\n", 0}}) {
    SCOPED_TRACE(c.parameters);
    Rig rig(c.parameters);
    rig.extent.lineWidth1 = c.width1;
    DeviceDriver d = rig.driver();
    ASSERT_EQ(d.startDevice(), 0);
    d.movePen(false, 100, 200);
    d.movePen(true, 300, 200);
    d.movePen(true, 300, 10000);
    d.movePen(true, 250, 9900);  // a mitred join of 27 degrees reaches 4.4 widths out
    d.movePen(false, 50, -1000);
    d.movePen(true, 60, -1000);
    d.endDevice();
    const PostScriptFile f = splitPostScript(rig.out.str());
    EXPECT_EQ(f.header.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(f.header.find("%%EndComments\r\n"), std::string::npos);
    // At width 2, m is 1.5, so the box must reach x ≤ 48.5 and y ≤ -1001.5 below, and x ≥ 301.5
    // and y ≥ 10001.5 above.
    const double m = 0.75 * c.width1;
    EXPECT_LE(f.hiRes[0], 50 - m);
    EXPECT_LE(f.hiRes[1], -1000 - m);
    EXPECT_GE(f.hiRes[2], 300 + m);
    EXPECT_GE(f.hiRes[3], 10000 + m);
    // The lower bounds must not lie more than 10 units beyond the lowest drawn point (x 50, y
    // -1000).
    EXPECT_GT(f.hiRes[0], 40);  // and little more
    EXPECT_GT(f.hiRes[1], -1010);
    if (std::string(c.parameters).find("DR R") != std::string::npos) {
      EXPECT_GT(f.hiRes[3], 10000 + 4);  // the join at (300, 10000) is mitred
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_LE(f.box[i], f.hiRes[i]);
      EXPECT_GE(f.box[i + 2], f.hiRes[i + 2]);
      // The integer box must enclose the fractional one, and its lower corner must be a whole
      // number.
      EXPECT_EQ(f.box[i], std::floor(f.box[i]));
    }
  }
}

// Several trees in one file: one header, numbered pages, and a box that
// covers them all when the stream can go back to it.
TEST(PostScript, SeveralPagesShareOneHeader) {
  Rig rig("PL L\n");
  PostScriptDocument document;
  // One document shared by both drivers makes the second tree a second page of the same output
  // instead of a new file.
  rig.routes.postScript = &document;
  for (double top : {100.0, 900.0}) {
    DeviceDriver d = rig.driver();
    ASSERT_EQ(d.startDevice(), 0);
    d.movePen(false, 10, 10);
    d.movePen(true, 20, top);
    d.endDevice();
  }
  const std::string text = rig.out.str();
  // The first and last "%!PS-Adobe" are at the same place only if the header appears once.
  EXPECT_EQ(text.find("%!PS-Adobe"), text.rfind("%!PS-Adobe"));
  EXPECT_NE(text.find("%%Page: 2 2\r\n"), std::string::npos);
  const PostScriptFile f = splitPostScript(text);
  // A string stream can seek back, so the header box read here must cover the second page's top at
  // 900.
  EXPECT_GE(f.hiRes[3], 900);
  EXPECT_EQ(document.pages, 2);
}

TEST(ProcessorBoard, CommandsGoThroughTheRing) {
  std::string board;
  // The sink collects whatever the ring hands on, so the test sees the board's input in order.
  ProcessorBoard ring([&board](std::string_view bytes) {
    board += bytes;
    return true;
  });
  Rig rig("PL P\n");
  rig.routes.board = &ring;
  // With no destination stream, the only route for output is through the ring.
  rig.routes.destination = nullptr;
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  d.movePen(false, 120, 45);
  d.movePen(true, 1.5, 2.4);
  d.selectPen(2);
  d.endDevice();  // the board takes what is left
  // Every command is followed by one space, and coordinates are rounded: the draw to (1.5, 2.4) is
  // sent as "D 2 2".
  EXPECT_EQ(board,
            "CA DI 0 LI 0 RF L 0 0 0 10 L 1 15 15 15 L 2 15 15 15 CLS 0 C 1 "
            "M 120 45 D 2 2 C 2 ");
  // Equal indices show that endDevice left nothing in the ring.
  EXPECT_EQ(ring.readIndex(), ring.writeIndex());
}

TEST(ProcessorBoard, AFullRingWaitsForTheBoard) {
  std::vector<std::size_t> takes;
  std::string board;
  ProcessorBoard ring([&](std::string_view bytes) {
    takes.push_back(bytes.size());
    board += bytes;
    return true;
  });
  std::string sent;
  // A hundred commands come to far more than 255 characters, so the ring fills up several times.
  for (int i = 0; i < 100; ++i) {
    const std::string command = "D " + std::to_string(i) + " " + std::to_string(i * 7);
    ring.send(command);
    sent += command + " ";
  }
  // The ring holds at most 255 characters: the writer waited when it was full.
  ASSERT_FALSE(takes.empty());
  // The first take is a full ring, taken only when the writer had nothing more room for.
  EXPECT_EQ(takes.front(), 255u);
  for (std::size_t t : takes) EXPECT_LE(t, 255u);
  // drain hands on what remains, and the joined takes must equal everything sent, in order.
  ring.drain();
  EXPECT_EQ(board, sent);
}

TEST(ProcessorBoard, CommandsAreAppendedToTheBoardFile) {
  ScratchDir dir;
  // The board file is named by KLADOS_BOARD, and the text of both drains appears in it, joined in
  // order.
  setenv("KLADOS_BOARD", (dir.path() / "board.txt").c_str(), 1);
  ProcessorBoard ring = ProcessorBoard::toFile();
  ring.send("CA");
  ring.drain();
  ring.send("C 1");
  ring.drain();
  unsetenv("KLADOS_BOARD");
  EXPECT_EQ(dir.read("board.txt"), "CA C 1 ");
  // With the variable unset, the board file name falls back to KLADOS.BRD.
  ProcessorBoard byDefault = ProcessorBoard::toFile();
  EXPECT_EQ(byDefault.fileName(), "KLADOS.BRD");
}

TEST(GraphicsScreenDevice, DrawsWithYUpwardsAndWaitsForAKey) {
  Rig rig("PL S\n");
  platform::GraphicsScreen screen;
  screen.openOffscreen(640, 480);
  // The queued key answers endDevice's wait, so the test runs without anyone pressing a key.
  screen.queueKey(platform::keys::ch('x'));
  rig.routes.screen = &screen;
  // A unit ratio of 1 maps y straight to pixels, with y counted up from the bottom row: y 0 is row
  // 479 and y 20 is row 459, so row 458 stays 0.
  rig.p.unitRatio = 1;
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  d.movePen(false, 10, 0);
  d.movePen(true, 10, 20);  // rows 479 up to 459
  EXPECT_EQ(screen.pixel(10, 479), 15);
  EXPECT_EQ(screen.pixel(10, 459), 15);
  EXPECT_EQ(screen.pixel(10, 458), 0);
  d.endDevice();
  EXPECT_FALSE(screen.keyPressed());  // the key was consumed
}

TEST(GraphicsScreenDevice, NoDisplayIsAGraphicsError) {
  // The values are copied before unsetenv, and a null pointer means the variable was unset and is
  // left unset afterwards.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedDisplay = display ? display : "";
  const std::string savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Rig rig("PL S\n");
  platform::GraphicsScreen screen;
  rig.routes.screen = &screen;
  DeviceDriver d = rig.driver();
  // With no display the device cannot start: startDevice returns kStopRun and the console text
  // begins "Graphics error - ".
  EXPECT_EQ(d.startDevice(), kStopRun);
  EXPECT_EQ(rig.screenText.str().rfind("Graphics error - ", 0), 0u) << rig.screenText.str();
  // EXPECT rather than ASSERT is used above, so these restores run even when a check fails.
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

TEST(Devices, NoOutputDeviceWritesNothing) {
  Rig rig("PL O\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  d.movePen(true, 1, 2);
  d.selectPen(2);
  d.endDevice();
  EXPECT_EQ(rig.out.str(), "");
}

TEST(Devices, StartWaitsForEnterWhenAsked) {
  Rig rig("PL H\nST Y\n");
  // One newline in the key stream answers the prompt, and the check below shows it was consumed.
  rig.keys.str("\n");
  DeviceDriver d = rig.driver();
  ASSERT_EQ(d.startDevice(), 0);
  EXPECT_EQ(rig.screenText.str(), "**** HIT ENTER (RETURN) TO BEGIN PLOTTING ***\n");
  EXPECT_TRUE(rig.keys.eof() || rig.keys.peek() == EOF);
}

TEST(Printer, StartAndEndCodesOfEveryType) {
  struct Case {
    const char* type;
    std::string start, end;
  };
  // Each literal is split where the next character could be read as part of a hex escape, and the
  // control bytes are appended as chars.
  const Case cases[] = {
      {"C", "\x1bT16",
       "\x1b"
       "A"},
      {"E",
       std::string("\x1b"
                   "A") +
           '\x08',
       "\x1b"
       "2"},
      {"K", std::string("\x1b%9") + '\x10', ""},
      {"T", "\x1b\x1aI\n\n\x1bL06\n", "\x1b\x1aI\n"},
      {"O", "", ""},
  };
  for (const Case& c : cases) {
    // BI N sends the printer's bytes to the destination stream, which is what this test reads.
    Rig rig(std::string("PR ") + c.type + "\nBI N\n");
    DeviceDriver d = rig.driver();
    ASSERT_EQ(d.startDevice(), 0);
    EXPECT_EQ(rig.out.str(), c.start) << c.type;
    rig.out.str("");
    d.endDevice();
    EXPECT_EQ(rig.out.str(), c.end) << c.type;
  }
}

TEST(Printer, PrinterServiceRouteGoesToThePrinterNotTheDestination) {
  ScratchDir dir;
  setenv("KLADOS_PRINTER", (dir.path() / "printer.out").c_str(), 1);
  {
    platform::Printer printer("KLADOS_PRINTER", "KLADOS.PRN");
    // BI defaults to Y, so with a Printer route the bytes go to the Printer and rig.out stays
    // empty. The Printer is destroyed at the end of the block, before its file is read.
    Rig rig("PR C\n");  // BI is Y by default
    rig.routes.printer = &printer;
    DeviceDriver d = rig.driver();
    ASSERT_EQ(d.startDevice(), 0);
    d.endDevice();
    EXPECT_EQ(rig.out.str(), "");
  }
  unsetenv("KLADOS_PRINTER");
  EXPECT_EQ(dir.read("printer.out"),
            "\x1bT16\x1b"
            "A");
}

// --- Raster printout -------------------------------------------------------

struct RasterRig {
  explicit RasterRig(const std::string& lines)
      : p(parametersFrom(lines)), raster(p, [this](std::string_view b) { sent += b; }) {}
  PlotParameters p;
  std::string sent;
  RasterPrinter raster;
};

TEST(Raster, AnEmptyBandSendsOnlyTheLineFeed) {
  for (const char* type : {"C", "E", "K", "T"}) {
    RasterRig rig(std::string("PR ") + type + "\n");
    rig.raster.startBand(100);
    rig.raster.movePen(false, 10, 10);
    // The line from (10,10) to (50,20) lies below a band that starts at row 100, for any of the
    // four types.
    rig.raster.movePen(true, 50, 20);  // below the band
    EXPECT_TRUE(rig.raster.bandEmpty());
    rig.raster.outputBand();
    EXPECT_EQ(rig.sent, "\n") << type;
  }
}

TEST(Raster, TypeCBandUpToItsLastDot) {
  RasterRig rig("PR C\n");
  rig.raster.startBand(8);
  rig.raster.setDot(538, 8);  // top pin: lowest bit
  rig.raster.setDot(3, 1);    // bottom pin: bit 7
  rig.raster.outputBand();
  // The size is 2 escape bytes, 4 bytes of column count, one byte for each column from 1 to the
  // last dot at 538, and the line feed.
  ASSERT_EQ(rig.sent.size(), 2u + 4u + 538u + 1u);
  EXPECT_EQ(rig.sent.substr(0, 6), std::string("\x1bS") + '\0' + '\5' + '\3' + '\x08');
  // Columns are numbered from 1, so column 3 is at offset 6 + 2. On type C the bottom row, 1, is
  // bit 7 (0x80), and the top row, 8, is bit 0 (0x01).
  EXPECT_EQ(static_cast<uint8_t>(rig.sent[6 + 2]), 0x80);
  EXPECT_EQ(static_cast<uint8_t>(rig.sent[6 + 537]), 0x01);
  EXPECT_EQ(rig.sent.back(), '\n');
}

TEST(Raster, TypesEAndKCountTheColumnsInTwoBytes) {
  RasterRig e("PR E\n");
  e.raster.startBand(8);
  e.raster.setDot(300, 8);  // top pin: highest bit
  e.raster.outputBand();
  // The count is written low byte first: 300 % 256 = 44, then 1, and 44 + 256 = 300.
  EXPECT_EQ(e.sent.substr(0, 4), std::string("\x1bL") + char(300 % 256) + char(1));
  EXPECT_EQ(static_cast<uint8_t>(e.sent[4 + 299]), 0x80);

  RasterRig k("PR K\n");
  k.raster.startBand(8);
  k.raster.setDot(300, 1);
  k.raster.outputBand();
  // Type K writes the count as 2 and then 300 % 128 = 44, since 2 × 128 + 44 = 300.
  EXPECT_EQ(k.sent.substr(0, 5), std::string("\x1b%1") + char(2) + char(300 % 128));
  EXPECT_EQ(static_cast<uint8_t>(k.sent[5 + 299]), 0x01);
}

TEST(Raster, TypeTSpreadsTwentyFourPinsOverFourBytesOfSix) {
  RasterRig rig("PR T\n");
  rig.raster.startBand(24);
  rig.raster.setDot(1, 24);  // the band's top row: bit 5 of the first byte
  rig.raster.setDot(2, 17);  // pin 7: bit 4 of the second byte
  EXPECT_EQ(rig.raster.byteAt(1, 1), 0x20);
  EXPECT_EQ(rig.raster.byteAt(2, 2), 0x10);
  rig.raster.outputBand();
  // The four count bytes give 2 columns. Each data byte has 64 added, so 0x20 is sent as 0x60,
  // 0x10 as 0x50, and empty bytes as 64.
  EXPECT_EQ(rig.sent, std::string("\x1b;") + '\0' + '\0' + '\0' + '\2' + char(0x60) + char(64) +
                          char(64) + char(64) +                          // column 1
                          char(64) + char(0x50) + char(64) + char(64) +  // column 2
                          "\n");
}

TEST(Raster, LinesAreDrawnOnlyWhereTheyCrossTheBand) {
  // A band starting at 16 on type E holds rows 16 down to 9, with row 16 in bit 7 and row 9 in bit
  // 0. The expectations below show that these XU and YU settings leave the test's coordinates as
  // column and row numbers.
  RasterRig rig("PR E\nXU 10\nYU 10\n");
  rig.raster.startBand(16);  // rows 16 down to 9
  rig.raster.movePen(false, 1, 1);
  rig.raster.movePen(true, 1, 30);  // a vertical line through the band
  for (int row = 9; row <= 16; ++row)
    EXPECT_NE(rig.raster.byteAt(1, 1) & (1 << (7 - (16 - row))), 0);
  rig.raster.movePen(false, 5, 12);
  rig.raster.movePen(true, 9, 12);  // a horizontal one inside it, both ends included
  // Row 12 is bit 7 - (16 - 12) = 3, set in each of columns 5 to 9.
  for (int column = 5; column <= 9; ++column) EXPECT_EQ(rig.raster.byteAt(1, column), 1 << 3);
  EXPECT_EQ(rig.raster.byteAt(1, 4), 0);
  EXPECT_EQ(rig.raster.byteAt(1, 10), 0);
}

TEST(Raster, ThePrintoutWithBiNPutsEveryPrinterByteInTheDestinationFile) {
  ScratchDir dir;
  dir.write("FONT1", " A 65 21 20\n-1035 1056 -13035\n   32 21 16\n-12635\n");
  dir.write("tree.kld", "((A:1,A:2):1,A:1);\n");
  dir.write("parm", "PR C\nBI N\n");
  std::istringstream keys;
  std::ostringstream text;
  Console console(keys, text, false, false);
  platform::GraphicsScreen screen;
  DrawingBackend backend(screen);
  RunOptions options;
  options.args = {"tree.kld", "parm", "out.prn"};
  ASSERT_EQ(runKlados(options, console, backend), 0) << text.str();
  const std::string bytes = dir.read("out.prn");
  ASSERT_GT(bytes.size(), 6u);
  // The file starts and ends with the type C start and end codes from the printer table above.
  EXPECT_EQ(bytes.substr(0, 4), "\x1bT16");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x1b") + "A");
  EXPECT_NE(bytes.find("\x1bS"), std::string::npos);
  // 22 cm at 28.346 dots per cm in bands of 8: 78 bands, each ending with a
  // line feed; every fifth band is counted on the console.
  std::size_t feeds = 0;
  // Counts every LF byte. The check is "at least 78" because raster data bytes can also equal
  // 0x0A.
  for (std::size_t at = bytes.find("\n"); at != std::string::npos; at = bytes.find("\n", at + 1)) {
    ++feeds;
  }
  EXPECT_GE(feeds, 78u);
  EXPECT_NE(text.str().find(" writing 78 lines...\n"), std::string::npos);
  EXPECT_NE(text.str().find(" 75\n"), std::string::npos);
  // With BI N, nothing is written to the default printer file.
  EXPECT_FALSE(dir.exists("KLADOS.PRN"));
}

}  // namespace
}  // namespace klados
