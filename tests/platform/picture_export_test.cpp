/*
 * Tests Picture, which draws paths, marks and text on a page measured in points and writes it as
 * SVG, PDF or PNG, chosen by the file's extension. writeIndexedPng, which writes a palette raster,
 * is tested too. The Pictures fixture gives each test a fresh temporary directory, and names()
 * lists it so each test can check that only finished files remain. A picture goes to a temporary
 * file and takes its name only on finish. abandon, destruction and discardUnfinishedPictures
 * remove that file instead. Output is checked from the SVG text, from Ghostscript's text
 * extraction for PDF when gs is present, and from PNG pixels read through cairo.
 */
#include "platform/picture_export.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/io_result.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-pictures-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  std::string text(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Names in the directory: no temporary file may be left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Sorting makes the comparisons independent of directory order.
    std::sort(out.begin(), out.end());
    return out;
  }
  // A page with a little of everything, 200 x 100 points.
  static void drawSample(Picture& pic) {
    pic.setColour({0, 0, 0});
    pic.setLineWidth(2);
    pic.moveTo(20, 50);
    pic.lineTo(180, 50);
    pic.stroke();
    pic.setColour({200, 0, 0});
    // The mark size is the full width, centred on the point: the circle gets radius 4, and the
    // square at (60, 20) spans 56 to 64.
    pic.mark(40, 20, 8, MarkShape::Circle, true);
    pic.mark(60, 20, 8, MarkShape::Square, false);
    pic.setColour({0, 0, 255});
    pic.text(100, 80, "Axis & 1", 10, TextAnchor::Centre, TextBaseline::Middle);
    // The last argument turns the text by 90 degrees; the SVG writes it as rotate(-90), so the
    // text reads upwards on a page whose y grows downward.
    pic.text(10, 90, "Vertical", 8, TextAnchor::Left, TextBaseline::Baseline, 90);
  }
  std::string dir;
};

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // Gives the command's exit code, or -1 if it could not run or did not exit normally.
  return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}
bool haveGhostscript() { return shell("command -v gs >/dev/null 2>&1") == 0; }

// A PNG read back: its size and the colour of a pixel.
struct PngImage {
  cairo_surface_t* surface = nullptr;
  explicit PngImage(const std::string& path)
      : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~PngImage() { cairo_surface_destroy(surface); }
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  Rgb at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Each row starts at y * stride, and each pixel is a 32-bit word with red in bits 16 to 23,
    // green in 8 to 15 and blue in 0 to 7; alpha is not read.
    const uint32_t v = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
               static_cast<uint8_t>(v)};
  }
};

TEST(PictureFormats, ChosenByTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    std::optional<PictureFormat> format;
  };
  // Only .pdf, .svg and .png are accepted, in any case, and only after a non-empty stem. ".pdf"
  // and "dir/.png" are hidden names, and ".d" after "pdf" in a directory name does not count.
  const Case cases[] = {
      {"tree.pdf", PictureFormat::Pdf},
      {"TREE.PDF", PictureFormat::Pdf},
      {"a/b/c.Svg", PictureFormat::Svg},
      {"x.png", PictureFormat::Png},
      {"x.PnG", PictureFormat::Png},
      {"tree.ps", std::nullopt},
      {"tree.pdfx", std::nullopt},
      {"tree", std::nullopt},
      {".pdf", std::nullopt},
      {"dir/.png", std::nullopt},
      {"pdf.d/tree", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pictureFormatFor(c.name), c.format) << c.name;
}

TEST_F(Pictures, SvgHoldsPathsMarksAndRealText) {
  Picture pic;
  ASSERT_EQ(pic.create(at("page.svg"), 200, 100), 0);
  EXPECT_EQ(pic.format(), PictureFormat::Svg);
  drawSample(pic);
  EXPECT_FALSE(pic.newPage());  // one page only
  ASSERT_EQ(pic.finish(), 0);
  EXPECT_FALSE(pic.isOpen());
  const std::string svg = text("page.svg");
  // rfind at position 0 checks that the file starts with the XML declaration.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  // Sizes and coordinates are written in points with two decimals.
  EXPECT_NE(svg.find("width=\"200.00pt\" height=\"100.00pt\" viewBox=\"0 0 200.00 100.00\""),
            std::string::npos);
  EXPECT_NE(svg.find("<path d=\"M20.00 50.00 L180.00 50.00\" fill=\"none\" stroke=\"#000000\" "
                     "stroke-width=\"2.00\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<circle cx=\"40.00\" cy=\"20.00\" r=\"4.00\" fill=\"#c80000\""),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"56.00\" y=\"16.00\" width=\"8.00\" height=\"8.00\" fill=\"none\""),
            std::string::npos);
  // The & in the text is written as &amp;, and the Centre anchor becomes text-anchor middle.
  EXPECT_NE(svg.find("text-anchor=\"middle\" fill=\"#0000ff\">Axis &amp; 1</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("transform=\"rotate(-90.00 10.00 90.00)\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_EQ(names(), (std::vector<std::string>{"page.svg"}));
}

TEST_F(Pictures, PdfPagesRenderAndKeepTheirText) {
  Picture pic;
  ASSERT_EQ(pic.create(at("two.PDF"), 200, 100), 0);
  drawSample(pic);
  // A PDF takes more pages, so newPage succeeds here, unlike for SVG.
  EXPECT_TRUE(pic.newPage());
  pic.text(100, 50, "Second page", 12, TextAnchor::Centre, TextBaseline::Middle);
  ASSERT_EQ(pic.finish(), 0);
  const std::string pdf = text("two.PDF");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // Only the finished file remains, keeping the extension's case as given.
  EXPECT_EQ(names(), (std::vector<std::string>{"two.PDF"}));
  if (!haveGhostscript()) GTEST_SKIP() << "gs (Ghostscript) is not installed";
  // Text stays text: Ghostscript's text extraction finds it on both pages.
  const std::string out = at("text.txt");
  // -dSAFER restricts what the document may do, and the txtwrite device writes its text to out;
  // both paths are quoted for the shell.
  ASSERT_EQ(shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile='" + out + "' '" +
                  at("two.PDF") + "' 2>&1"),
            0);
  const std::string extracted = text("text.txt");
  EXPECT_NE(extracted.find("Axis & 1"), std::string::npos) << extracted;
  EXPECT_NE(extracted.find("Second page"), std::string::npos) << extracted;
}

TEST_F(Pictures, PngIsRenderedOnWhiteAtTheResolutionAsked) {
  Picture pic;
  // Options{144} asks for 144 dots per inch; at 72 points to the inch that is 2 pixels per point,
  // so 200 by 100 points become 400 by 200 pixels.
  ASSERT_EQ(pic.create(at("page.png"), 200, 100, Picture::Options{144}), 0);
  drawSample(pic);
  ASSERT_EQ(pic.finish(), 0);
  PngImage png(at("page.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 400);  // 144 dots per inch: 2 pixels per point
  EXPECT_EQ(png.height(), 200);
  // Each pixel coordinate is twice the point: (200, 100) lies on the 2-point line at (100, 50),
  // (80, 40) is the centre of the circle at (40, 20), and (120, 40) is the centre of the open
  // square at (60, 20).
  EXPECT_EQ(png.at(200, 100), (Rgb{0, 0, 0}));       // on the line at y = 50 points
  EXPECT_EQ(png.at(200, 60), (Rgb{255, 255, 255}));  // the white ground
  EXPECT_EQ(png.at(80, 40), (Rgb{200, 0, 0}));       // inside the filled circle
  EXPECT_EQ(png.at(120, 40), (Rgb{255, 255, 255}));  // inside the open square
}

TEST_F(Pictures, NothingIsLeftOfAPictureThatDoesNotFinish) {
  std::ofstream(at("kept.svg")) << "old";
  {
    Picture pic;
    ASSERT_EQ(pic.create(at("kept.svg"), 100, 100), 0);
    drawSample(pic);
    EXPECT_EQ(names().size(), 2u);  // the name and a temporary file
    // abandon deletes the temporary and leaves the old content of kept.svg untouched.
    pic.abandon();
  }
  EXPECT_EQ(text("kept.svg"), "old");
  {
    Picture pic;
    ASSERT_EQ(pic.create(at("kept.svg"), 100, 100), 0);
    // Destroyed unfinished.
  }
  // An unfinished picture's destructor removes its temporary just as abandon does.
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.svg"}));
  // The temporary files of unfinished pictures go at a signal's exit.
  Picture pending;
  ASSERT_EQ(pending.create(at("pending.pdf"), 100, 100), 0);
  // The pending picture's temporary is removed, and pending.pdf never appears.
  discardUnfinishedPictures();
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.svg"}));
  pending.abandon();

  // Failures: a missing directory, a directory of that name, a bad name or size.
  Picture pic;
  EXPECT_EQ(pic.create(at("no/such/dir.pdf"), 100, 100), io::PathNotFound);
  fs::create_directory(at("adir.png"));
  EXPECT_EQ(pic.create(at("adir.png"), 100, 100), io::AccessDenied);
  // An unknown extension and a zero size both give InvalidAccessCode.
  EXPECT_EQ(pic.create(at("picture.eps"), 100, 100), io::InvalidAccessCode);
  EXPECT_EQ(pic.create(at("zero.pdf"), 0, 100), io::InvalidAccessCode);
  EXPECT_FALSE(pic.isOpen());
  // finish on a picture that never opened gives NotOpen.
  EXPECT_EQ(pic.finish(), io::NotOpen);

  // The directory vanishes before the picture is finished.
  fs::create_directory(at("sub"));
  ASSERT_EQ(pic.create(at("sub/late.svg"), 100, 100), 0);
  fs::remove_all(at("sub"));
  // finish fails once the directory is gone, and no file appears at the name.
  EXPECT_NE(pic.finish(), 0);
  EXPECT_FALSE(fs::exists(at("sub/late.svg")));
}

TEST_F(Pictures, FinishedFilesGetOrdinaryPermissions) {
  // The umask is fixed at 022 for a known result and restored afterwards; the finished file is
  // expected to have mode 0644.
  const mode_t mask = umask(022);
  Picture pic;
  ASSERT_EQ(pic.create(at("perm.pdf"), 10, 10), 0);
  ASSERT_EQ(pic.finish(), 0);
  umask(mask);
  const auto perms = fs::status(at("perm.pdf")).permissions();
  EXPECT_EQ(perms, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::others_read);
}

TEST_F(Pictures, IndexedRasterAsPng) {
  std::array<Rgb, 16> palette{};
  for (int i = 0; i < 16; ++i) {
    // Entry i is (16i, 255 - 16i, 7), so no two entries are alike.
    palette[i] = Rgb{static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), 7};
  }
  // Twelve indices fill the 4 by 3 raster row by row, and the last, 31, lies beyond the palette.
  const std::vector<uint8_t> pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15 + 16};
  ASSERT_EQ(writeIndexedPng(at("raster.png"), 4, 3, pixels, palette), 0);
  PngImage png(at("raster.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 4);
  EXPECT_EQ(png.height(), 3);
  EXPECT_EQ(png.at(0, 0), palette[0]);
  EXPECT_EQ(png.at(3, 0), palette[3]);
  // (1, 2) is index 2 * 4 + 1 = 9.
  EXPECT_EQ(png.at(1, 2), palette[9]);
  EXPECT_EQ(png.at(3, 2), palette[15]);  // index 31 takes its low four bits
  // A 4 by 4 raster needs 16 pixels but only 12 are given, so the call fails with
  // InvalidAccessCode and, as the final listing shows, leaves no file.
  EXPECT_EQ(writeIndexedPng(at("bad.png"), 4, 4, pixels, palette), io::InvalidAccessCode);
  EXPECT_EQ(writeIndexedPng(at("none/bad.png"), 4, 3, pixels, palette), io::PathNotFound);
  EXPECT_EQ(names(), (std::vector<std::string>{"raster.png"}));
}

}  // namespace
