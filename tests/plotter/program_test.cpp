// The built program as scripts run it: from another directory, without a
// terminal, ended by signals, and drawing pictures for papers.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/io_result.h"
#include "plotter/main_flow.h"
#include "plotter_test_support.h"

#ifdef KLADOS_BINARY
namespace klados {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

const char* const kTree =
    "((Oak:0.50,Elm:0.50):0.75,(Ash:0.30,'Birch tree':0.40,Willow:1.0E0):0.20);\n";

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

bool haveGhostscript() { return shell("command -v gs >/dev/null 2>&1") == 0; }

// Runs the program in the scratch directory (the current one) with
// `arguments` and standard input from /dev/null; returns its exit status.
int klados(const ScratchDir& dir, const std::string& arguments) {
  return shell(std::string("'") + KLADOS_BINARY + "' " + arguments + " < /dev/null > '" +
               (dir.path() / "transcript").string() + "' 2>&1");
}

TEST(KladosScripts, FromAnotherDirectoryWithoutATerminal) {
  ScratchDir dir;  // no font here: the one beside the program is used
  dir.write("tree.kld", kTree);
  dir.write("parm", "PL H\n");
  ASSERT_EQ(klados(dir, "tree parm out.hpgl"), kExitDone) << dir.read("transcript");
  const std::string plot = dir.read("out.hpgl");
  EXPECT_EQ(plot.rfind("IN;SP1;VS10.0;\r\n", 0), 0u);
  EXPECT_NE(plot.find("SP2;\r\n"), std::string::npos);            // the labels were drawn
  EXPECT_GE(plot.size() - plot.rfind("PU0,0;\r\nSP;\r\n"), 13u);  // and the plot ended
  EXPECT_NE(dir.read("transcript").find("not waiting: input is not a terminal"), std::string::npos);
}

TEST(KladosScripts, FailuresExitNonZeroAndLeaveNoEmptyFile) {
  ScratchDir dir;
  dir.write("tree.kld", kTree);
  struct Case {
    const char* parameters;
    const char* arguments;
    int status;
  };
  const Case cases[] = {
      {"PL H\nFO 9\n", "tree parm out.hpgl", kExitStopped},  // no FONT9
      {"PL H\nSE Y\n", "tree parm out.hpgl", kExitStopped},  // no tree number: nothing drawn
      {"PL H\nXX 1\n", "tree parm out.hpgl", kExitStopped},  // a rejected parameter
      {"PL H\nTR Y\n", "tree parm out.hpgl", platform::io::BadNumber},  // no translation table
      {"PL H\n", "nosuchtree parm out.hpgl", kExitStopped},             // input ends at the prompt
      {"PL H\nTH x\n", "tree parm out.hpgl", platform::io::BadNumber},  // an input error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    dir.write("parm", c.parameters);
    EXPECT_EQ(klados(dir, c.arguments), c.status) << dir.read("transcript");
    EXPECT_FALSE(dir.exists("out.hpgl"));
  }
  // A bad tree number typed by a script.
  dir.write("parm", "PL H\nSE Y\n");
  dir.write("answers", "3\n");
  EXPECT_EQ(shell(std::string("'") + KLADOS_BINARY + "' tree parm out.hpgl < answers > /dev/null"),
            kExitStopped);
  EXPECT_FALSE(dir.exists("out.hpgl"));
}

// Ctrl-C, SIGTERM and SIGHUP end the program at once with 255, also while it
// waits for an answer; the destination it had just created goes too.
TEST(KladosScripts, SignalsEndTheRunAtOnce) {
  ScratchDir dir;
  dir.write("tree.kld", kTree);
  dir.write("parm", "PL H\nSE Y\n");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(input[0], STDIN_FILENO);
      close(input[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execl(KLADOS_BINARY, "klados", "tree", "parm", "out.hpgl", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    // It asks for the tree number and waits for the answer, which never comes.
    for (int i = 0; i < 200 && !dir.exists("out.hpgl"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, sig);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(input[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitUserBreak);
    EXPECT_FALSE(dir.exists("out.hpgl"));
  }
}

// --- Pictures -------------------------------------------------------------

// An image read back: whether a pixel is dark.
class Image {
 public:
  explicit Image(const std::string& png) : s_(cairo_image_surface_create_from_png(png.c_str())) {}
  ~Image() { cairo_surface_destroy(s_); }
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  bool dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return false;
    const unsigned char* data = cairo_image_surface_get_data(s_);
    const uint32_t v = reinterpret_cast<const uint32_t*>(
        data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s_))[x];
    const int sum = ((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff);
    return sum < 3 * 128;
  }
  bool darkNear(int x, int y, int r) const {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (dark(x + dx, y + dy)) return true;
      }
    }
    return false;
  }

 private:
  cairo_surface_t* s_;
};

// The first "x y lineto" of a PostScript page, as numbers.
bool firstLineto(const std::string& ps, double& x, double& y) {
  std::smatch m;
  if (!std::regex_search(ps, m, std::regex(R"(\n\s*(-?[0-9.]+)\s+(-?[0-9.]+) lineto)"))) {
    return false;
  }
  x = std::stod(m[1]);
  y = std::stod(m[2]);
  return true;
}

// The same tree, with the scale bar, as PostScript, PDF, SVG and PNG: the
// pictures hold the PostScript drawing on its letter-sized page.
TEST(KladosPictures, PdfSvgAndPngHoldThePostScriptDrawing) {
  ScratchDir dir;
  dir.write("tree.kld", kTree);
  // Parameters written for the HP-GL plotter: the pictures use the
  // PostScript page all the same.
  dir.write("parm", "PL H\nVE G\nHO N\nDR R\nSC Y\n");
  dir.write("parm.ps", "PL L\nVE G\nHO N\nDR R\nSC Y\n");
  ASSERT_EQ(klados(dir, "tree parm.ps tree.ps"), kExitDone) << dir.read("transcript");
  for (const char* name : {"tree.pdf", "TREE.SVG", "tree.png"}) {
    ASSERT_EQ(klados(dir, std::string("tree parm ") + name), kExitDone) << dir.read("transcript");
    EXPECT_TRUE(dir.exists(name)) << name;
  }
  const std::string ps = dir.read("tree.ps");
  // The scale bar: ticks numbered from the tips (0) towards the root.
  EXPECT_NE(ps.find("moveto"), std::string::npos);

  // SVG: the PostScript's points with y turned down the page.
  const std::string svg = dir.read("TREE.SVG");
  double x = 0, y = 0;
  ASSERT_TRUE(firstLineto(ps, x, y));
  char point[64];
  std::snprintf(point, sizeof point, "L%.2f %.2f", x, 792 - y);
  EXPECT_NE(svg.find(point), std::string::npos) << point;
  EXPECT_NE(svg.find("viewBox=\"0 0 612.00 792.00\""), std::string::npos);

  // PDF: a letter page.
  const std::string pdf = dir.read("tree.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);

  // PNG: 300 dots per inch of a letter page, with ink wherever the
  // PostScript, rendered by Ghostscript at the same resolution, has it.
  Image png((dir.path() / "tree.png").string());
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 2550);
  EXPECT_EQ(png.height(), 3300);
  if (!haveGhostscript()) GTEST_SKIP() << "gs (Ghostscript) is not installed";
  const std::string gsPng = (dir.path() / "ps.png").string();
  ASSERT_EQ(shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 "
                  "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA "
                  "-sOutputFile='" +
                  gsPng + "' '" + (dir.path() / "tree.ps").string() + "' > /dev/null 2>&1"),
            0);
  Image rendered(gsPng);
  ASSERT_TRUE(rendered.ok());
  ASSERT_EQ(rendered.width(), png.width());
  long inked = 0, matched = 0, inkedPng = 0, matchedPng = 0;
  for (int py = 0; py < png.height(); py += 2) {
    for (int px = 0; px < png.width(); px += 2) {
      if (rendered.dark(px, py)) {
        ++inked;
        if (png.darkNear(px, py, 2)) ++matched;
      }
      if (png.dark(px, py)) {
        ++inkedPng;
        if (rendered.darkNear(px, py, 2)) ++matchedPng;
      }
    }
  }
  EXPECT_GT(inked, 1000);
  EXPECT_GE(matched, inked * 99 / 100) << matched << " of " << inked;
  EXPECT_GE(matchedPng, inkedPng * 99 / 100) << matchedPng << " of " << inkedPng;
  // And the PDF renders without a word from Ghostscript.
  EXPECT_EQ(shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" +
                  (dir.path() / "tree.pdf").string() + "' 2>&1 | grep -q ."),
            1);
}

TEST(KladosPictures, SeveralTreesAndFailures) {
  ScratchDir dir;
  dir.write("trees.kld", std::string(kTree) + "(A,B);\n");
  dir.write("parm", "PL L\n");
  ASSERT_EQ(klados(dir, "trees parm many.svg"), kExitDone) << dir.read("transcript");
  EXPECT_TRUE(dir.exists("many.svg"));
  EXPECT_TRUE(dir.exists("many-2.svg"));
  ASSERT_EQ(klados(dir, "trees parm many.pdf"), kExitDone);
  const std::string pdf = dir.read("many.pdf");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  // A picture that cannot be written: an I/O error status, nothing left.
  EXPECT_EQ(klados(dir, "trees parm no/such/dir.png"), 3) << dir.read("transcript");
  EXPECT_NE(
      dir.read("transcript").find(" I/O ERROR 3 (path not found) IN FILE \"no/such/dir.png\""),
      std::string::npos)
      << dir.read("transcript");
  // A missing font: the picture is not made and no temporary file stays.
  dir.write("parm", "PL L\nFO 9\n");
  const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_EQ(klados(dir, "trees parm nofont.pdf"), kExitStopped);
  EXPECT_FALSE(dir.exists("nofont.pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);
}

}  // namespace
}  // namespace klados
#endif
