// One small labelled tree drawn through the whole program on the HP-GL
// plotter and in PostScript, in both drawing styles, compared byte for byte
// with tests/golden/plotter/. Set KLADOS_UPDATE_GOLDEN=1 to rewrite the files
// after a deliberate change. The PostScript is also rendered by Ghostscript
// when it is installed.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics_screen.h"
#include "plotter/console.h"
#include "plotter/drawing.h"
#include "plotter/main_flow.h"
#include "plotter_test_support.h"

namespace klados {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

const char* const kTree =
    "((Oak:0.50,Elm:0.50):0.75,(Ash:0.30,Birch:0.40,Willow_tree:1.00):0.20);\n";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void copyFont(const ScratchDir& dir) {
  fs::copy_file(fs::path(KLADOS_FONT_DIR) / "FONT1", dir.path() / "FONT1");
}

// Runs the whole program in-process on tree, parameter lines and output name.
std::string plot(const ScratchDir& dir, const std::string& parameters, const std::string& out) {
  dir.write("tree.kld", kTree);
  dir.write("parm.kld", parameters);
  std::istringstream keys("\n");  // the plotters wait for the operator
  std::ostringstream transcript;
  Console console(keys, transcript, false, false);
  platform::GraphicsScreen screen;
  DrawingBackend backend(screen);
  RunOptions options;
  options.args = {"tree.kld", "parm.kld", out};
  options.probe = [](char) { return ScreenProbe{false, 0, 0, "no display"}; };
  EXPECT_EQ(runKlados(options, console, backend), 0) << transcript.str();
  EXPECT_NE(transcript.str().find(" LOADING OF FONT COMPLETED"), std::string::npos)
      << transcript.str();
  return dir.read(out);
}

void compareWithGolden(const std::string& produced, const std::string& name) {
  const fs::path golden = fs::path(KLADOS_GOLDEN_DIR) / name;
  const char* update = std::getenv("KLADOS_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << produced;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_TRUE(produced == fileText(golden)) << "differs from " << golden;
}

// Runs a shell command; returns its exit status (-1 when it did not run).
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

bool haveGhostscript() { return shell("command -v gs >/dev/null 2>&1") == 0; }

// Renders `ps` with Ghostscript: no error output, a PNG, and the bounding box
// of what was drawn (points) in `box`.
void renderWithGhostscript(const ScratchDir& dir, const std::string& ps, double box[4]) {
  const std::string png = (dir.path() / (ps + ".png")).string();
  const std::string err = (dir.path() / (ps + ".err")).string();
  const std::string file = (dir.path() / ps).string();
  EXPECT_EQ(shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -sOutputFile='" + png +
                  "' '" + file + "' >'" + err + "' 2>&1"),
            0)
      << fileText(err);
  EXPECT_EQ(fileText(err), "");
  EXPECT_GT(fs::file_size(png), 0u);
  // The bbox device reports the extent of the marks on the page.
  const std::string bbox = (dir.path() / (ps + ".bbox")).string();
  EXPECT_EQ(
      shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + file + "' >'" + bbox + "' 2>&1"),
      0);
  std::smatch m;
  const std::string text = fileText(bbox);
  ASSERT_TRUE(
      std::regex_search(text, m, std::regex(R"(%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+))")))
      << text;
  for (int i = 0; i < 4; ++i) box[i] = std::stod(m[i + 1]);
}

TEST(GoldenPlots, HpglAndPostScriptInBothStyles) {
  struct Case {
    const char* parameters;
    const char* golden;
  };
  const Case cases[] = {
      {"PL H\nVE G\nDR S\n", "tree_hpgl_straight.plt"},
      {"PL H\nVE G\nHO N\nDR R\n", "tree_hpgl_rectangular.plt"},
      {"PL L\nVE G\nDR S\n", "tree_ps_straight.ps"},
      {"PL L\nVE G\nHO N\nDR R\n", "tree_ps_rectangular.ps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ScratchDir dir;
    copyFont(dir);
    compareWithGolden(plot(dir, c.parameters, "out"), c.golden);
  }
}

TEST(GoldenPlots, PostScriptRendersInGhostscriptInsideThePaper) {
  if (!haveGhostscript()) GTEST_SKIP() << "gs (Ghostscript) is not installed: render check skipped";
  for (const char* name : {"tree_ps_straight.ps", "tree_ps_rectangular.ps"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    fs::copy_file(fs::path(KLADOS_GOLDEN_DIR) / name, dir.path() / name);
    double box[4] = {0, 0, 0, 0};
    renderWithGhostscript(dir, name, box);
    // The preset's paper: 15.24 x 22.86 cm centred on (11.43, 13.97) cm,
    // that is 108 .. 540 by 72 .. 720 points; line caps may stick out a little.
    EXPECT_GT(box[0], 100);
    EXPECT_GT(box[1], 64);
    EXPECT_LT(box[2], 548);
    EXPECT_LT(box[3], 728);
    // The drawing fills the paper's width or height.
    EXPECT_TRUE(box[2] - box[0] > 420 || box[3] - box[1] > 636)
        << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
  }
}

// The header's %%HiResBoundingBox of a PostScript file.
std::vector<double> headerBox(const std::string& ps) {
  std::smatch m;
  std::vector<double> box;
  if (std::regex_search(ps, m, std::regex(R"(%%HiResBoundingBox: +(\S+) +(\S+) +(\S+) +(\S+))"))) {
    for (int i = 1; i <= 4; ++i) box.push_back(std::stod(m[i]));
  }
  return box;
}

// A tall drawing off the paper: y from about -1000 to beyond 10000 points,
// coordinates nine characters wide. Ghostscript reads it without error and
// the header's box holds everything it finds drawn.
TEST(GoldenPlots, PostScriptWithWideCoordinatesRenders) {
  ScratchDir dir;
  copyFont(dir);
  const std::string ps =
      plot(dir, "PL L\nVE G\nSI N\nTH 390\nYO O\nYP -35\nXO O\nXP 2\n", "tall.ps");
  EXPECT_NE(ps.find("-992.13 moveto"), std::string::npos);
  EXPECT_NE(ps.find(" 1018"), std::string::npos);  // y beyond 10000 points
  const std::vector<double> header = headerBox(ps);
  ASSERT_EQ(header.size(), 4u);
  EXPECT_LT(header[1], -990);
  EXPECT_GT(header[3], 10000);
  if (!haveGhostscript()) GTEST_SKIP() << "gs (Ghostscript) is not installed: render check skipped";
  double box[4];
  renderWithGhostscript(dir, "tall.ps", box);
  // Ghostscript sees only the part on its page; that part lies in the box.
  EXPECT_GE(box[0], header[0] - 0.01);
  EXPECT_GE(box[1], header[1] - 0.01);
  EXPECT_LE(box[2], header[2] + 0.01);
  EXPECT_LE(box[3], header[3] + 0.01);
}

#ifdef KLADOS_BINARY
TEST(KladosProgram, HandWrittenTreeToPostScriptWithLabels) {
  ScratchDir dir;
  copyFont(dir);
  dir.write("tree.kld",
            "(\n"
            "  (Quercus_robur:0.40, Fagus:0.40):0.35,\n"
            "  ((Alnus:0.20, Betula:0.25):0.30, Salix:0.55):0.20\n"
            ")Woodland;\n");
  dir.write("parm.kld",
            "* PostScript, rectangular branches\nPLOTTER L\nVE G\nHO N\nDR R\nLH 0.4\n");
  const std::string command =
      std::string("'") + KLADOS_BINARY + "' tree.kld parm.kld out.ps < /dev/null > transcript 2>&1";
  ASSERT_EQ(shell(command), 0) << dir.read("transcript");
  const std::string ps = dir.read("out.ps");
  ASSERT_FALSE(ps.empty());
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
  EXPECT_NE(ps.find("%%Page: 1 1\r\n 2 setlinecap 0 setlinejoin \r\n"), std::string::npos);
  EXPECT_NE(ps.find(" /#copies 1 def stroke showpage \x04\r\n"), std::string::npos);
  // Labels are drawn with the second pen after the branches.
  const std::size_t labels = ps.find(" stroke    ");
  ASSERT_NE(labels, std::string::npos);
  std::size_t strokes = 0;
  for (std::size_t at = ps.find("lineto", labels); at != std::string::npos;
       at = ps.find("lineto", at + 1)) {
    ++strokes;
  }
  EXPECT_GT(strokes, 100u);  // the characters of seven labels
  EXPECT_NE(dir.read("transcript").find("  FONT REQUIRES 1569 INTEGERS OUT OF 4000 AVAILABLE"),
            std::string::npos);
  if (haveGhostscript()) {
    double box[4];
    renderWithGhostscript(dir, "out.ps", box);
    const std::vector<double> header = headerBox(ps);
    ASSERT_EQ(header.size(), 4u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_LE(header[i], box[i] + 0.01);
      EXPECT_GE(header[i + 2], box[i + 2] - 0.01);
    }
  }
}
#endif

}  // namespace
}  // namespace klados
