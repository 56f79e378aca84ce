// The fatal path: every error shows its message over the screen and ends the
// program through the exit procedure with exit code 1. Each case runs in a
// child process whose exit procedure copies the screen to stderr.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "store/big_array.h"
#include "store_test_support.h"

namespace {

using namespace zk;
using store_test::appendInt16;
using store_test::appendReal;
using store_test::budgetFor;
using store_test::writeBytes;

// Element size in bytes, written into saved-file headers and passed as the element size of every
// created array.
constexpr int R = kRealSize;
// Budget of 2^30 bytes, enough that these cases fail on something other than the number of slots.
constexpr int64_t kLargeBudget = int64_t{1} << 30;

// The terminal attached in each child; its bell count is part of what the child reports.
platform::HeadlessTerminal gTerminal;

// The exit procedure of the child: each non-blank screen row as
// "<colour of its first cell>:<text>", then the colour left behind and the
// bells rung.
void copyScreenToStderr(int, const platform::FaultLocation*) {
  rlimit limit{};
  // limitFileSize lowers the file-size limit for some cases, and stderr is a file under the death
  // test, so the soft limit is raised back to the hard one before the screen is written out.
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {  // stderr is a file under the test
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  const platform::Screen& s = platform::screen();
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string text = s.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    // The number before each row is the foreground colour of the row's first cell, so the expected
    // "14:" lines check the colour of the message.
    if (!text.empty()) std::fprintf(stderr, "%d:%s\n", s.cell(1, row).fg, text.c_str());
  }
  std::fprintf(stderr, "colour after %d, bells %d\n", s.textColor(), gTerminal.bells());
}

void startChild() {
  // A fresh screen wired to the headless terminal, with the exit procedure that reports it, before
  // the case's action runs.
  platform::screen().reset();
  platform::screen().attach(&gTerminal);
  platform::setExitProcedure(copyScreenToStderr);
}

// Writes beyond `bytes` fail with "file too large" instead of a signal.
void limitFileSize(rlim_t bytes) {
  // Ignoring SIGXFSZ turns a write past the limit into a failed write that the store must report,
  // instead of killing the child.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

std::string escapeRegex(const std::string& text) {
  std::string out;
  for (char c : text) {
    // EXPECT_EXIT matches stderr as a regular expression, so metacharacters in messages are
    // escaped to match literally.
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A header of a saved work file, then `indexEntries` page positions of 0.
std::vector<uint8_t> savedFile(int pageBytes, int totalPages, int rowsPerPage, int colsPerPage,
                               int pagesDown, int pagesAcross, int indexEntries,
                               double nextFree = -1) {
  // Seven 16-bit fields, then the position of the first free byte. By default that is 22 + 8 per
  // index entry, so 54 for four entries. Callers pass a different value to disagree with the index
  // actually written.
  std::vector<uint8_t> b;
  for (int v : {pageBytes, totalPages, rowsPerPage, colsPerPage, pagesDown, pagesAcross, R})
    appendInt16(b, v);
  appendReal(b, nextFree >= 0 ? nextFree : 22.0 + 8.0 * indexEntries);
  for (int i = 0; i < indexEntries; ++i) appendReal(b, 0);
  return b;
}

// The wide header of a saved work file and an index of zeros.
std::vector<uint8_t> wideFile(int rowsPerPage, int colsPerPage, int pagesDown, int pagesAcross) {
  std::vector<uint8_t> b;
  auto append = [&b](int64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  };
  // Little-endian fields: -1 in the two bytes where the classic header holds the page size, then
  // the element size, 32-bit page bytes, four 32-bit dimensions and a 64-bit page count. The
  // header is 40 bytes, followed by 8 per page, but at most four index entries are written.
  const int64_t pages = int64_t{pagesDown} * pagesAcross;
  append(-1, 2);
  append(R, 2);
  append(int64_t{rowsPerPage} * colsPerPage * R, 4);
  for (int v : {rowsPerPage, colsPerPage, pagesDown, pagesAcross}) append(v, 4);
  append(pages, 8);
  appendReal(b, 40.0 + 8.0 * static_cast<double>(pages));
  for (int64_t i = 0; i < pages && i < 4; ++i) appendReal(b, 0);
  return b;
}

// Global so the capture-free case actions can share it with writeAndEvictPageA.
BigArrayHandle gArray;  // the array a case works on (in the child)

void create(const std::string& dir, int rpp, int cpp, int pd, int pa, int64_t budget,
            int elementSize = R) {
  createBigArray(gArray, dir + "/w", rpp, cpp, pd, pa, elementSize, budget);
}

// Three pages of 11 x 11 side by side in two slots; page A (columns 0..10)
// written and pushed out by touching B and C.
void writeAndEvictPageA(const std::string& dir) {
  // budgetFor(2, 3, 968) gives room for two 968-byte pages of 11 x 11. Reading columns 11 and 22
  // loads pages B and C, so the written page A must go out to the file.
  create(dir, 11, 11, 1, 3, budgetFor(2, 3, 968));
  putElement(gArray, 0, 0, 1.0);
  (void)getElement(gArray, 0, 11);
  (void)getElement(gArray, 0, 22);
}

struct DeathCase {
  const char* name;
  // Runs in the parent before the child starts, so files it makes exist when the child acts.
  void (*prepare)(const std::string& dir);  // in the test process, may be null
  void (*act)(const std::string& dir);      // in the child
  BigArrayError code;
  // The expected line under the message is matched literally after escaping.
  const char* ioText;  // the line under the message, or null
};

const DeathCase kCases[] = {
    // 798916 pages of 21 rows are 16777236 rows, past bigarray::kMaxExtent.
    {"RowsAboveTheExtentLimit", nullptr,
     [](const std::string& d) { create(d, 21, 21, 798916, 1, kLargeBudget); },
     BigArrayError::SizeLimits, nullptr},
    {"ColumnsAboveTheExtentLimit", nullptr,
     [](const std::string& d) { create(d, 21, 21, 1, 798916, kLargeBudget); },
     BigArrayError::SizeLimits, nullptr},
    {"RowsCheckedBeforePages", nullptr,
     [](const std::string& d) { create(d, 21, 21, 798916, 7, kLargeBudget); },
     BigArrayError::SizeLimits, nullptr},
    // 65536 x 32768 pages of one value: 2^31 pages.
    {"PagesAboveTheLimit", nullptr,
     [](const std::string& d) { create(d, 1, 1, 65536, 32768, kLargeBudget); },
     BigArrayError::TooManyPages, nullptr},
    {"PageSideAboveTheLimit", nullptr,
     [](const std::string& d) { create(d, 65536, 1, 1, 1, kLargeBudget); },
     BigArrayError::SizeLimits, nullptr},
    {"PageAboveTheByteLimit", nullptr,
     [](const std::string& d) { create(d, 16384, 16384, 1, 1, kLargeBudget); },
     BigArrayError::SizeLimits, nullptr},
    {"ElementOtherThanAReal", nullptr,
     [](const std::string& d) { create(d, 11, 11, 1, 1, kLargeBudget, 4); },
     BigArrayError::SizeLimits, nullptr},
    {"BudgetBelowTwoSlots", nullptr,
     [](const std::string& d) { create(d, 11, 11, 2, 2, budgetFor(2, 4, 968) - 1); },
     BigArrayError::TooFewSlots, nullptr},
    {"NoMemoryForTheRecord", nullptr,
     [](const std::string& d) {
       // Set inside the child, so the parent's environment is untouched.
       setenv("ZELK_MEMORY", "229", 1);
       create(d, 11, 11, 2, 2, kLargeBudget);
     },
     BigArrayError::NoMemoryForRecord, nullptr},
    {"NoMemoryForThePageMap", nullptr,
     [](const std::string& d) {
       setenv("ZELK_MEMORY", "1000", 1);
       create(d, 11, 11, 30, 20, kLargeBudget);
     },
     BigArrayError::NoMemoryForTables, nullptr},
    {"NoMemoryForAPage", nullptr,
     [](const std::string& d) {
       setenv("ZELK_MEMORY", "3000", 1);
       create(d, 21, 21, 2, 2, kLargeBudget);
     },
     BigArrayError::NoMemoryForPages, nullptr},
    {"CreateInAMissingDirectory", nullptr,
     [](const std::string& d) {
       // The parent directory does not exist, so the create itself fails.
       createBigArray(gArray, d + "/missing/w", 11, 11, 2, 2, R, kLargeBudget);
     },
     BigArrayError::CreateFailed, "File not found"},
    {"CreateOverASymbolicLink",
     [](const std::string& d) {
       std::ofstream(d + "/target") << "keep";
       // A link at the array's name must be refused, not followed.
       ASSERT_EQ(symlink((d + "/target").c_str(), (d + "/w").c_str()), 0);
     },
     [](const std::string& d) { create(d, 11, 11, 2, 2, kLargeBudget); },
     BigArrayError::CreateFailed, "File access denied, file may be read-only"},
    {"CreateOverAFileThisRunDidNotMake",
     [](const std::string& d) { std::ofstream(d + "/w") << "a user's own file"; },
     [](const std::string& d) { create(d, 11, 11, 2, 2, kLargeBudget); },
     BigArrayError::CreateFailed, "File access denied, file may be read-only"},
    {"CreateOverAFifo",
     [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/w").c_str(), 0600), 0); },
     [](const std::string& d) { create(d, 11, 11, 2, 2, kLargeBudget); },
     BigArrayError::CreateFailed, "File access denied, file may be read-only"},
    {"OpenAMissingFile", nullptr,
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::FileNotFound, nullptr},
    {"OpenASymbolicLink",
     [](const std::string& d) {
       // A valid saved file behind a link: the open is refused because of the link, not the
       // contents.
       writeBytes(d + "/target", savedFile(968, 4, 11, 11, 2, 2, 4));
       ASSERT_EQ(symlink((d + "/target").c_str(), (d + "/w").c_str()), 0);
     },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::OpenFailed, "File access denied, file may be read-only"},
    {"OpenADirectory", [](const std::string& d) { ASSERT_EQ(mkdir((d + "/w").c_str(), 0700), 0); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::OpenFailed, "File access denied, file may be read-only"},
    {"OpenAShortHeader",
     [](const std::string& d) { writeBytes(d + "/w", std::vector<uint8_t>(21, 0)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::HeaderRead, nullptr},
    {"OpenAWrongPageSize",
     [](const std::string& d) { writeBytes(d + "/w", savedFile(960, 4, 11, 11, 2, 2, 4)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::InconsistentFile, nullptr},
    {"OpenAWrongPageCount",
     [](const std::string& d) { writeBytes(d + "/w", savedFile(968, 5, 11, 11, 2, 2, 5)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::InconsistentFile, nullptr},
    {"OpenNegativePageCounts",
     [](const std::string& d) { writeBytes(d + "/w", savedFile(968, 1, 11, 11, -1, -1, 1)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::InconsistentFile, nullptr},
    {"OpenZeroRowsPerPage",
     [](const std::string& d) { writeBytes(d + "/w", savedFile(0, 4, 0, 11, 2, 2, 4)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::InconsistentFile, nullptr},
    {"OpenAShortIndex",
     [](const std::string& d) {
       // The next-free position of 54 claims four index entries, but only two are in the file.
       std::vector<uint8_t> b = savedFile(968, 4, 11, 11, 2, 2, 2, 22 + 32);
       writeBytes(d + "/w", b);
     },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::IndexRead, nullptr},
    {"OpenAPositionOffThePages",
     [](const std::string& d) {
       // No index from savedFile. The four positions are appended by hand, and 55 lies one byte
       // past 54, where the first page starts.
       std::vector<uint8_t> b = savedFile(968, 4, 11, 11, 2, 2, 0, 54 + 968);
       for (double pos : {54.0, 55.0, 0.0, 0.0}) appendReal(b, pos);
       writeBytes(d + "/w", b);
     },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::InconsistentFile, nullptr},
    {"OpenRowsAboveTheExtentLimit",
     [](const std::string& d) { writeBytes(d + "/w", wideFile(21, 21, 798916, 1)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::SizeLimits, nullptr},
    // A wide header for an array whose fields fit the classic one.
    {"OpenAWideHeaderOfASmallArray",
     [](const std::string& d) { writeBytes(d + "/w", wideFile(11, 11, 2, 2)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", kLargeBudget); },
     BigArrayError::InconsistentFile, nullptr},
    {"OpenWithBudgetBelowTwoSlots",
     [](const std::string& d) { writeBytes(d + "/w", savedFile(968, 4, 11, 11, 2, 2, 4)); },
     [](const std::string& d) { openBigArray(gArray, d + "/w", budgetFor(1, 4, 968)); },
     BigArrayError::TooFewSlots, nullptr},
    {"PageReadShort", nullptr,
     [](const std::string& d) {
       writeAndEvictPageA(d);
       // The file keeps the 22-byte header, the three 8-byte index entries and 500 bytes, less
       // than the 968-byte page A that is read back.
       ASSERT_EQ(truncate((d + "/w").c_str(), 22 + 24 + 500), 0);
       (void)getElement(gArray, 0, 0);
     },
     BigArrayError::PageRead, nullptr},
    {"PageWriteFails", nullptr,
     [](const std::string& d) {
       // The header and index fit under the limit, so the failing write is the first page pushed
       // out.
       limitFileSize(22 + 24);
       writeAndEvictPageA(d);
     },
     BigArrayError::PageWrite, "Disk write error, disk may be full"},
    {"FlushWriteFails", nullptr,
     [](const std::string& d) {
       limitFileSize(22 + 24);
       create(d, 11, 11, 1, 3, kLargeBudget);
       putElement(gArray, 0, 0, 1.0);
       // Disposing with true writes the one dirty page, which goes past the file-size limit.
       disposeBigArray(gArray, true);
     },
     BigArrayError::PageWrite, "Disk write error, disk may be full"},
    {"HeaderWriteFails", nullptr,
     [](const std::string& d) {
       // Ten bytes is less than the 22-byte header.
       limitFileSize(10);
       create(d, 11, 11, 1, 3, kLargeBudget);
     },
     BigArrayError::HeaderWrite, "Disk write error, disk may be full"},
    {"IndexWriteFails", nullptr,
     [](const std::string& d) {
       // Thirty bytes holds the 22-byte header but not the 24-byte index of three pages.
       limitFileSize(30);
       create(d, 11, 11, 1, 3, kLargeBudget);
     },
     BigArrayError::IndexWrite, "Disk write error, disk may be full"},
};

// Names each case in gtest's failure messages.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class BigArrayDeath : public store_test::WorkDirTest,
                      public ::testing::WithParamInterface<DeathCase> {};

TEST_P(BigArrayDeath, ShowsTheMessageAndEndsWithExitCodeOne) {
  const DeathCase& c = GetParam();
  if (c.prepare) c.prepare(dir_);
  // The message and the I/O line are drawn in colour 14. The text colour goes back to 7
  // afterwards, and exactly one bell rings.
  std::string expected =
      "14:Bigarray Error!\n14:" + escapeRegex(std::string(bigArrayErrorMessage(c.code))) + "\n";
  if (c.ioText) expected += "14:" + escapeRegex(c.ioText) + "\n";
  expected += "colour after 7, bells 1\n";
  const std::string dir = dir_;
  EXPECT_EXIT(
      {
        startChild();
        c.act(dir);
        std::fprintf(stderr, "no error\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BigArrayDeath, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeathCase>& info) {
                           return std::string(info.param.name);
                         });

class StoreFiles : public store_test::WorkDirTest {};

// A sink installed by the program sees the code and the I/O result; the
// program still ends with exit code 1 after it, with the array released.
TEST_F(StoreFiles, InstalledSinkIsToldAndTheProgramStillEnds) {
  const std::string dir = dir_;
  EXPECT_EXIT(
      {
        startChild();
        setBigArrayErrorSink([](BigArrayError code, int ioCode) {
          std::fprintf(stderr, "sink %d %d\n", static_cast<int>(code), ioCode);
        });
        limitFileSize(22 + 24);
        writeAndEvictPageA(dir);
      },
      ::testing::ExitedWithCode(1), "^sink 11 101\ncolour after 7, bells 0\n");
}

// The symbolic link was refused, not followed: what it points at is intact.
TEST_F(StoreFiles, SymbolicLinkTargetSurvivesARefusedCreate) {
  // The target is made in the parent, and its contents are checked there after the child has
  // exited.
  std::ofstream(file("target")) << "keep";
  ASSERT_EQ(symlink(file("target").c_str(), file("w").c_str()), 0);
  const std::string name = file("w");
  EXPECT_EXIT(
      {
        startChild();
        createBigArray(gArray, name, 11, 11, 2, 2, R, kLargeBudget);
      },
      ::testing::ExitedWithCode(1), "Could not create");
  std::ifstream in(file("target"));
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");
}

// A hard link planted at the name is never written through: the file it
// links to (outside the work directory) keeps its contents.
TEST_F(StoreFiles, HardLinkTargetSurvivesARefusedCreate) {
  std::ofstream(file("victim")) << "keep";
  // The hard link gives the name a second link to the same file, and the create must fail without
  // changing that file's contents.
  ASSERT_EQ(::link(file("victim").c_str(), file("w").c_str()), 0);
  const std::string name = file("w");
  EXPECT_EXIT(
      {
        startChild();
        createBigArray(gArray, name, 11, 11, 2, 2, R, kLargeBudget);
      },
      ::testing::ExitedWithCode(1), "Could not create");
  std::ifstream in(file("victim"));
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");
}

}  // namespace
