// The scatterplot plan and its raster: frame, zero lines, ticks and their
// labels and point positions for known point sets, worked out by hand from
// the layout rules; the Epson dump bytes of tiny rasters.
#include "analyses/ordination/scatter_plan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analyses/ordination/scatter_raster.h"
#include "headless_screen.h"

namespace zk {
namespace {

using platform::GraphicsScreen;

std::vector<ScatterPoint> points(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<ScatterPoint> v;
  char symbol = 'A';
  for (auto [x, y] : xy) v.push_back(ScatterPoint{x, y, symbol++, {}});
  return v;
}

// On 640 x 480 (X = 639, Y = 479), bitmap font: tw = th = 8,
// top = 23, right = 624, left = 56 + 8 = 64, bottom = 479 - 24 = 455,
// il = 72, ir = 616, it = 31, ib = 447, iw = 544, ih = 416.
TEST(ScatterPlan, FrameAreaAndTitlesOnTheBestScreen) {
  const ScatterPlan p = planScatterplot(points({{-1, -2}, {3, 2}}), 1, 3, 639, 479);
  EXPECT_EQ(p.font, platform::TextFont::Bitmap8x8);
  EXPECT_EQ(p.magnification, 1);
  EXPECT_EQ(std::vector<int>({p.left, p.top, p.right, p.bottom}),
            std::vector<int>({64, 23, 624, 455}));
  EXPECT_EQ(std::vector<int>({p.il, p.it, p.ir, p.ib, p.iw, p.ih}),
            std::vector<int>({72, 31, 616, 447, 544, 416}));
  const std::array<std::array<int, 2>, 5> frame = {
      {{64, 23}, {64, 455}, {624, 455}, {624, 23}, {64, 23}}};
  EXPECT_EQ(p.frame, frame);
  EXPECT_EQ(p.titleX.text, "Axis 1");
  EXPECT_EQ(p.titleX.x, 344);  // left + (right - left) div 2
  EXPECT_EQ(p.titleX.y, 475);  // Y - height("Axis") div 2
  EXPECT_EQ(p.titleX.h, platform::HorizontalJustify::Center);
  EXPECT_EQ(p.titleY.text, "Axis 3");
  EXPECT_EQ(p.titleY.x, 8);
  EXPECT_EQ(p.titleY.y, 239);  // top + (bottom - top) div 2
  EXPECT_EQ(p.titleY.direction, platform::TextDirection::Vertical);
  EXPECT_EQ(p.titleY.h, platform::HorizontalJustify::Left);
  EXPECT_EQ(p.titleY.v, platform::VerticalJustify::Center);
}

// x in -1..3 (sx = 136), y in -2..2 (sy = 104).
TEST(ScatterPlan, ZeroLinesTicksAndPoints) {
  const ScatterPlan p =
      planScatterplot(points({{-1, -2}, {3, 2}, {0, 0}, {1, 0.5}}), 1, 2, 639, 479);
  EXPECT_DOUBLE_EQ(p.sx, 136.0);
  EXPECT_DOUBLE_EQ(p.sy, 104.0);
  ASSERT_TRUE(p.zeroX.has_value());
  EXPECT_EQ(std::vector<int>({p.zeroX->x1, p.zeroX->y1, p.zeroX->x2, p.zeroX->y2}),
            std::vector<int>({208, 23, 208, 455}));  // il + round(|-1 * 136|)
  ASSERT_TRUE(p.zeroY.has_value());
  EXPECT_EQ(std::vector<int>({p.zeroY->x1, p.zeroY->y1, p.zeroY->x2, p.zeroY->y2}),
            std::vector<int>({64, 239, 624, 239}));  // ib - round(|-2 * 104|)

  // Twelve x ticks at the rounded step 49 (544 / 11 = 49.45), labelled by the
  // exact step: the last tick stands at 611, not at ir = 616, yet reads maxX.
  ASSERT_EQ(p.ticksX.size(), 12u);
  const char* xLabels[12] = {"-1.00", "-0.64", "-0.27", " 0.09", " 0.45", " 0.82",
                             " 1.18", " 1.55", " 1.91", " 2.27", " 2.64", " 3.00"};
  for (int t = 0; t < 12; ++t) {
    SCOPED_TRACE(t);
    const PlanTick& k = p.ticksX[t];
    EXPECT_EQ(k.mark.x1, 72 + 49 * t);
    EXPECT_EQ(k.mark.x2, k.mark.x1);
    EXPECT_EQ(k.mark.y1, 455);
    EXPECT_EQ(k.mark.y2, 459);  // bottom + th div 2
    EXPECT_EQ(k.label.text, xLabels[t]);
    EXPECT_EQ(k.label.x, k.mark.x1);
    EXPECT_EQ(k.label.y, 465);  // bottom + (4 * 8) div 3
  }
  // Ten y ticks at the rounded step 46 (416 / 9 = 46.2).
  ASSERT_EQ(p.ticksY.size(), 10u);
  const char* yLabels[10] = {"-2.00", "-1.56", "-1.11", "-0.67", "-0.22",
                             " 0.22", " 0.67", " 1.11", " 1.56", " 2.00"};
  for (int t = 0; t < 10; ++t) {
    SCOPED_TRACE(t);
    const PlanTick& k = p.ticksY[t];
    EXPECT_EQ(k.mark.y1, 447 - 46 * t);
    EXPECT_EQ(k.mark.y2, k.mark.y1);
    EXPECT_EQ(k.mark.x1, 64);
    EXPECT_EQ(k.mark.x2, 60);  // left - tw div 2
    EXPECT_EQ(k.label.text, yLabels[t]);
    EXPECT_EQ(k.label.x, 34);  // left - (40 div 4) * 3
    EXPECT_EQ(k.label.y, k.mark.y1);
  }

  // px = round((x - minX) sx + 1), py = ih - round((y - minY) sy + 1).
  ASSERT_EQ(p.points.size(), 4u);
  const int expected[4][4] = {
      {1, 415, 73, 446}, {545, -1, 617, 30}, {137, 207, 209, 238}, {273, 155, 345, 186}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const PlanPoint& pt = p.points[k];
    EXPECT_EQ(std::vector<int>({pt.px, pt.py, pt.x, pt.y}),
              std::vector<int>(std::begin(expected[k]), std::end(expected[k])));
    EXPECT_EQ(pt.symbol, 'A' + k);
  }
}

TEST(ScatterPlan, NoZeroLinesForPositiveDataOrOutsideTheFrame) {
  const ScatterPlan positive = planScatterplot(points({{1, 2}, {3, 4}}), 1, 2, 639, 479);
  EXPECT_FALSE(positive.zeroX.has_value());
  EXPECT_FALSE(positive.zeroY.has_value());
  // All negative: 0 lies far beyond the right and top edges.
  const ScatterPlan negative = planScatterplot(points({{-3, -4}, {-1, -2}}), 1, 2, 639, 479);
  EXPECT_FALSE(negative.zeroX.has_value());
  EXPECT_FALSE(negative.zeroY.has_value());
}

TEST(ScatterPlan, EqualValuesGetARangeOfOneAroundThem) {
  const std::vector<ScatterPoint> same = points({{2, -1}, {2, 5}, {2, 3}});
  const AxisRange r = xRange(same);
  EXPECT_DOUBLE_EQ(r.min, 1.5);
  EXPECT_DOUBLE_EQ(r.max, 2.5);
  const ScatterPlan p = planScatterplot(same, 1, 2, 639, 479);
  EXPECT_DOUBLE_EQ(p.sx, 544.0);
  for (const PlanPoint& pt : p.points) EXPECT_EQ(pt.px, 273);  // the middle, plus one
  EXPECT_EQ(p.ticksX.front().label.text, " 1.50");
  EXPECT_EQ(p.ticksX.back().label.text, " 2.50");
  // A single point and no points at all.
  const AxisRange one = yRange(points({{0, -7}}));
  EXPECT_DOUBLE_EQ(one.min, -7.5);
  EXPECT_DOUBLE_EQ(one.max, -6.5);
  const AxisRange none = xRange({});
  EXPECT_DOUBLE_EQ(none.min, -0.5);
  EXPECT_DOUBLE_EQ(none.max, 0.5);
}

TEST(ScatterPlan, LowResolutionScreensUseTheStrokeFont) {
  const ScatterPlan p = planScatterplot(points({{0, 0}, {1, 1}}), 1, 2, 319, 199);
  EXPECT_EQ(p.font, platform::TextFont::SmallStroke);
  EXPECT_EQ(p.magnification, 4);
  GraphicsScreen metrics;
  metrics.setTextStyle(platform::TextFont::SmallStroke, platform::TextDirection::Horizontal, 4);
  EXPECT_EQ(p.charWidth, metrics.textWidth("A"));
  EXPECT_EQ(p.charHeight, metrics.textHeight("A"));
  EXPECT_EQ(p.top, 9);
  EXPECT_EQ(p.left, metrics.textWidth(" -0.00 ") + metrics.textHeight("Axis"));
}

// Counts drawn pixels in a box around (x, y).
int inkAround(const GraphicsScreen& g, int x, int y, int radius) {
  int n = 0;
  for (int yy = y - radius; yy <= y + radius; ++yy)
    for (int xx = x - radius; xx <= x + radius; ++xx)
      if (g.pixel(xx, yy) != g.background()) ++n;
  return n;
}

TEST(ScatterRaster, DrawsThePlan) {
  GraphicsScreen g;
  g.openOffscreen(640, 480);
  g.setColour(15);
  g.setBackground(1);
  const ScatterPlan p =
      planScatterplot(points({{-1, -2}, {3, 2}, {0, 0}, {1, 0.5}}), 1, 2, 639, 479);
  drawPlanOnScreen(p, g);
  EXPECT_EQ(g.pixel(0, 0), 1);  // cleared to the background
  // Frame corners and edges.
  for (auto [x, y] : {std::pair{64, 23}, {64, 455}, {624, 455}, {624, 23}, {300, 23}, {64, 300}})
    EXPECT_EQ(g.pixel(x, y), 15) << x << "," << y;
  // Zero lines, ticks.
  EXPECT_EQ(g.pixel(208, 100), 15);
  EXPECT_EQ(g.pixel(400, 239), 15);
  EXPECT_EQ(g.pixel(611, 459), 15);
  EXPECT_EQ(g.pixel(60, 447 - 46 * 9), 15);
  // Inside the area away from lines and points nothing is drawn.
  EXPECT_EQ(inkAround(g, 500, 400, 10), 0);
  // Every point's symbol is drawn around its position.
  for (const PlanPoint& pt : p.points) EXPECT_GT(inkAround(g, pt.x, pt.y, 4), 0) << pt.symbol;
  // Tick labels under the frame and the titles.
  EXPECT_GT(inkAround(g, 72, 465, 4), 0);
  EXPECT_GT(inkAround(g, 344, 475, 4), 0);
  EXPECT_GT(inkAround(g, 12, 239, 4), 0);
}

// A 10 x 9 raster: X = 9, Y = 8, so density 1 (ESC "L") and bands 0 and 1.
TEST(EpsonDump, BandsColumnsAndLineSpacing) {
  GraphicsScreen g;
  g.openOffscreen(10, 9);
  g.setBackground(0);
  g.putPixel(0, 0, 15);  // band 0, column 0, bit 128
  g.putPixel(3, 7, 4);   // band 0, column 3, bit 1 (any colour but the background)
  g.putPixel(3, 1, 2);   // band 0, column 3, bit 64
  g.putPixel(9, 8, 1);   // band 1, column 9, bit 128
  ASSERT_EQ(dumpDensity(g), 1);
  std::string band0 = {27, 'L', 10, 0, char(128), 0, 0, char(65), 0, 0, 0, 0, 0, 0, 10};
  std::string band1 = {27, 'L', 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(128), 10};
  EXPECT_EQ(epsonDumpBytes(g, 1), std::string({27, '3', 24}) + band0 + band1 +
                                      "\x1b"
                                      "2");
}

TEST(EpsonDump, DensityCodesAndColumnCountLowByteFirst) {
  GraphicsScreen g;
  g.openOffscreen(300, 8);  // one band of 300 = 256 + 44 columns
  struct Case {
    int density;
    std::string mode;
  } cases[] = {{1, {27, 'L'}},    {4, {27, '*', 4}}, {5, {27, '*', 4}}, {6, {27, '*', 6}},
               {7, {27, '*', 4}}, {8, {27, 'L'}},    {3, {27, '*', 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    const std::string bytes = epsonDumpBytes(g, c.density);
    ASSERT_EQ(bytes.size(), 3 + c.mode.size() + 2 + 300 + 1 + 2);
    EXPECT_EQ(bytes.substr(3, c.mode.size()), c.mode);
    EXPECT_EQ(static_cast<uint8_t>(bytes[3 + c.mode.size()]), 44);
    EXPECT_EQ(static_cast<uint8_t>(bytes[4 + c.mode.size()]), 1);
  }
  struct Screen {
    int w, h, density;
  } screens[] = {{640, 480, 5}, {640, 400, 5}, {320, 200, 1}, {640, 201, 1}, {800, 600, 6}};
  for (const Screen& s : screens) {
    g.openOffscreen(s.w, s.h);
    EXPECT_EQ(dumpDensity(g), s.density) << s.w << "x" << s.h;
  }
  // 480 rows: bands 0..59, each 5 + 640 + 1 bytes.
  g.openOffscreen(640, 480);
  EXPECT_EQ(epsonDumpBytes(g, 5).size(), 3u + 60u * 646u + 2u);
}

class EpsonPrinterTest : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    file = std::filesystem::path(::testing::TempDir()) /
           ("zk_scatter_dump_" + std::to_string(::getpid()) + ".prn");
    std::filesystem::remove(file);
  }
  void TearDown() override {
    ::unsetenv("ZK_TEST_SCATTER_PRINTER");
    std::filesystem::remove(file);
    HeadlessScreenTest::TearDown();
  }
  std::filesystem::path file;
};

TEST_F(EpsonPrinterTest, DumpGoesToThePrinterOrRingsTheBell) {
  GraphicsScreen g;
  g.openOffscreen(64, 20);
  g.line(0, 0, 63, 19);
  {
    ::setenv("ZK_TEST_SCATTER_PRINTER", file.c_str(), 1);
    platform::Printer printer("ZK_TEST_SCATTER_PRINTER", "unused.prn");
    EXPECT_TRUE(dumpScreenToPrinter(g, printer));
    (void)printer.close();
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), epsonDumpBytes(g, dumpDensity(g)));
  EXPECT_EQ(terminal.bells(), 0);

  // A printer that cannot be opened is not ready: a bell, nothing sent.
  ::setenv("ZK_TEST_SCATTER_PRINTER", "/nonexistent-dir/zk.prn", 1);
  platform::Printer absent("ZK_TEST_SCATTER_PRINTER", "unused.prn");
  EXPECT_FALSE(dumpScreenToPrinter(g, absent));
  EXPECT_EQ(terminal.bells(), 1);
}

}  // namespace
}  // namespace zk
