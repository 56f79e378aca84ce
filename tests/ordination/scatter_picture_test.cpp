// The pictures kept beside the report: their names, the SVG of the plan
// (well-formed, one mark and one label per point, the tick labels and axis
// titles as text) and the PNG of the screen, read back pixel by pixel.
#include "analyses/ordination/scatter_picture.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "analyses/ordination/scatter_raster.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts every match, including overlapping ones, because each search restarts one character past
// the previous match's start: "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Start and end tags balance and nest (a small well-formedness check: no
// stray "<" in text, every element closed in order).
bool tagsBalance(const std::string& xml) {
  // Names of elements opened but not yet closed, innermost last; a closing tag must match the last
  // one.
  std::vector<std::string> open;
  for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) return false;
    const std::string tag = xml.substr(at + 1, end - at - 1);
    if (tag.empty()) return false;
    // Declarations, comments and doctypes ("<?", "<!") open nothing and are skipped.
    if (tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      const std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (tag.back() != '/') {
      // Only the element name is kept, cut at the first blank, tab or newline, so attributes don't
      // affect the match.
      open.push_back(tag.substr(0, tag.find_first_of(" \t\n")));
    }
  }
  // Any element still open at the end fails the check.
  return open.empty();
}

class ScatterPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory per process under the test temp dir, emptied first so files from an earlier run
    // with the same pid can't pass for new ones.
    dir = fs::path(::testing::TempDir()) / ("zk_scatter_pictures_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Each case puts "-a-b" and the extension in place of the report's text after its last dot. Dots
// in directory names and a file name that starts with a dot ("out/.out") are kept whole. A series
// above 1 adds "_n" to the stem: "POND.OUT", series 2 gives "POND_2-1-2.png".
TEST(PictureNames, ReportStemAxesAndExtension) {
  struct Case {
    const char* report;
    int a, b;
    const char* ext;
    int series;
    const char* picture;
  } cases[] = {
      {"POND.OUT", 1, 2, ".png", 1, "POND-1-2.png"},
      {"/data/run 1/pond.report.out", 2, 3, ".svg", 1, "/data/run 1/pond.report-2-3.svg"},
      {"/data/v1.0/REPORT", 1, 10, ".png", 1, "/data/v1.0/REPORT-1-10.png"},
      {"out/.out", 3, 4, ".svg", 1, "out/.out-3-4.svg"},
      {"plain", 1, 2, ".svg", 1, "plain-1-2.svg"},
      {"POND.OUT", 1, 2, ".png", 2, "POND_2-1-2.png"},
      {"dir/POND.OUT", 2, 3, ".svg", 12, "dir/POND_12-2-3.svg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pictureName(c.report, c.a, c.b, c.ext, c.series), c.picture);
}

TEST_F(ScatterPictures, SvgHoldsThePlanAsVectorsAndText) {
  std::vector<ScatterPoint> points = {{-1, -2, 'A', "Quercus"},
                                      {3, 2, 'B', "Fagus & Co"},
                                      {0, 0, 'C', " "},
                                      {1, 0.5, 'D', "<Alnus>"}};
  const ScatterPlan plan = planScatterplot(points, 1, 2, 639, 479);
  const fs::path path = dir / "plot.svg";
  ASSERT_EQ(writePlanPicture(plan, path.string()), 0);
  const std::string svg = readText(path);
  EXPECT_TRUE(tagsBalance(svg));
  // The plan was made with 639 by 479, yet the picture is expected to be 640 wide.
  EXPECT_NE(svg.find("width=\"640"), std::string::npos);
  EXPECT_EQ(count(svg, "<circle"), 4) << "one mark per point";
  // Point labels (a blank label shows the symbol), escaped as XML wants.
  for (const char* label : {">Quercus<", ">Fagus &amp; Co<", ">C<", ">&lt;Alnus&gt;<"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  // 12 + 10 tick labels, 2 titles, 4 point labels.
  EXPECT_EQ(count(svg, "<text"), 28);
  EXPECT_NE(svg.find(">Axis 1<"), std::string::npos);
  EXPECT_NE(svg.find(">Axis 2<"), std::string::npos);
  EXPECT_NE(svg.find("rotate(-90"), std::string::npos) << "the y title reads upwards";
  EXPECT_NE(svg.find(">-0.64<"), std::string::npos);
  EXPECT_NE(svg.find(">-1.56<"), std::string::npos);
}

TEST_F(ScatterPictures, PngIsTheScreenAsSeen) {
  platform::GraphicsScreen screen;
  screen.openOffscreen(640, 480);
  screen.setColour(14);
  screen.setBackground(1);
  // Two points drawn in colour 14 on background 1 give the screen some non-background pixels to
  // check.
  drawPlanOnScreen(planScatterplot({{0, 0, 'A', {}}, {1, 1, 'B', {}}}, 1, 2, 639, 479), screen);
  const fs::path path = dir / "plot.png";
  ASSERT_EQ(writeScreenPng(screen, path.string()), 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(png), 640);
  ASSERT_EQ(cairo_image_surface_get_height(png), 480);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  const auto& palette = platform::graphicsPalette();
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Only the low 24 bits of each 32-bit pixel are kept, which drops cairo's alpha byte and
      // leaves the RGB. That value must equal the palette colour of the screen's index at the same
      // row-major position.
      const uint32_t v = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFFu;
      if (v != palette[screen.pixels()[static_cast<std::size_t>(y) * 640 + x]]) ++wrong;
    }
  cairo_surface_destroy(png);
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScatterPictures, AFailedPictureIsNamedWithItsReason) {
  platform::GraphicsScreen screen;
  screen.openOffscreen(640, 480);
  // Axes 1 and 3, so both picture names carry "-1-3".
  const ScatterPlan plan = planScatterplot({{0, 0, 'A', {}}, {1, 1, 'B', {}}}, 1, 3, 639, 479);
  std::string out;
  Report report;
  // The report is placed in a directory that is never created, so both pictures fail. The failure
  // lines go to the report text, naming only the file and the reason.
  report.open(makeStringSink(out), (dir / "missing" / "RUN.OUT").string());
  keepScatterPictures(report, plan, screen);
  EXPECT_EQ(out,
            "Scatterplot of axis 1 against axis 3 not written to RUN-1-3.png: Path not found\n"
            "Scatterplot of axis 1 against axis 3 not written to RUN-1-3.svg: Path not found\n");
  out.clear();
  // Reopening in the existing directory writes both pictures beside the report, PNG first, then
  // SVG.
  report.close();
  report.open(makeStringSink(out), (dir / "RUN.OUT").string());
  keepScatterPictures(report, plan, screen);
  EXPECT_EQ(out,
            "Scatterplot of axis 1 against axis 3 written to RUN-1-3.png\n"
            "Scatterplot of axis 1 against axis 3 written to RUN-1-3.svg\n");
  EXPECT_TRUE(fs::exists(dir / "RUN-1-3.png"));
  EXPECT_TRUE(fs::exists(dir / "RUN-1-3.svg"));
}

}  // namespace
}  // namespace zk
