/*
 * Tests the work-space planning of the matrix store, in four groups. The pure arithmetic comes
 * first: page geometry, per-analysis page counts, need and header sizes, budgets, store limits and
 * the memory-or-disk decision. Next are the on-screen paths of prepareWorkSpace and
 * setUpWorkSpace. These run with fake probes installed through setWorkSpaceProbes, reading the
 * globals gFreeDisk, gFreeDiskSequence and gObtainable, with free memory set through the
 * ZELK_MEMORY variable. After that come real temporary directories for readiness, deletion, naming
 * and stale-file removal. Last are the larger pages and capacity checks past the classic limits.
 * The fixtures reset the shared settings(), runState() and fitsInMemory state before and after
 * each test, because these outlive a single test.
 */
#include "store/work_space.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "core/work_files.h"
#include "headless_screen.h"
#include "platform/screen.h"
#include "store/big_array.h"

namespace zk {
namespace {

// --- Pure parts ------------------------------------------------------------

TEST(PageGeometry, SideAndPagesFollowTheDimensions) {
  // In these cases the side is 11 when both dimensions are below 100 and 21 otherwise. Each page
  // count is the dimension divided by the side plus one, so 22 rows of side 11 give 22 / 11 + 1 =
  // 3 pages, and 21 rows give 2. maxPages is the larger of the two counts.
  const struct {
    int rows, columns;
    bool transpose;
    int side, down, across, maxPages;
  } cases[] = {
      {99, 99, false, 11, 10, 10, 10},
      {100, 5, false, 21, 5, 1, 5},
      {22, 3, false, 11, 3, 1, 3},  // indices up to 32 available
      {21, 3, false, 11, 2, 1, 2},
      {40, 200, true, 21, 10, 2, 10},  // exchanged after the division
      {5, 100, false, 21, 1, 5, 5},
      {32767, 1, false, 21, 1561, 1, 1561},
  };
  for (const auto& c : cases) {
    const PageGeometry g = computePageGeometry(c.rows, c.columns, c.transpose);
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
    EXPECT_EQ(g.pageSide, c.side);
    // pageBytes is side squared times kRealSize. Side 11 gives the 968 bytes used below, so
    // kRealSize is 8.
    EXPECT_EQ(g.pageBytes, c.side * c.side * kRealSize);
    EXPECT_EQ(g.pagesDown, c.down);
    EXPECT_EQ(g.pagesAcross, c.across);
    EXPECT_EQ(g.maxPages, c.maxPages);
  }
}

// The table expects these counts, with pd = 3, pa = 5 and mp = 5. Diversity counts pd*pa = 15,
// Distances pd*pa + mp^2 = 40, Cluster mp^2 = 25, and Principal coordinates 2 mp^2 = 50.
// squarePages is always mp^2 = 25.
TEST(WorkSpaceParameters, OneRowPerAnalysis) {
  PageGeometry g;
  g.pageSide = 11;
  g.pageBytes = 968;
  g.pagesDown = 3;    // pd
  g.pagesAcross = 5;  // pa
  g.maxPages = 5;     // mp
  const struct {
    int analysis;
    int64_t counted, disk, square;
    int arrays;
    int64_t reserve;
    int shares;
  } cases[] = {
      {analysis::Diversity, 15, 15, 25, 1, 0, 1},
      {analysis::ManipulateData, 15, 15, 25, 3, 0, 1},
      {analysis::Distances, 40, 40, 25, 2, 0, 2},
      {analysis::Cluster, 25, 25, 25, 1, 60 * 50, 1},
      {analysis::PrincipalCoordinates, 50, 50, 25, 3, 10800, 2},
      // pd*pa + 2 mp^2; on disk max(pd^2 + 2 pd pa, 2 pd^2) = max(39, 18)
      {analysis::PrincipalComponents, 65, 39, 25, 3, 10800, 3},
      // 2 pd*pa + 2 mp^2
      {analysis::Correspondence, 80, 39, 25, 3, 10800, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analysis);
    // The third argument only shows up in the Cluster reserve, which is 60 times it (60 * 50 =
    // 3000). The other analyses reserve either 10800 or nothing.
    const WorkSpaceParameters p = workSpaceParameters(c.analysis, g, 50);
    EXPECT_EQ(p.pagesCounted, c.counted);
    EXPECT_EQ(p.diskPagesCounted, c.disk);
    EXPECT_EQ(p.squarePages, c.square);
    EXPECT_EQ(p.arrayCount, c.arrays);
    EXPECT_EQ(p.reserve, c.reserve);
    EXPECT_EQ(p.shares, c.shares);
  }
  // When the down pages dominate, 2 pd^2 is the larger disk count.
  g.pagesDown = 9;
  g.pagesAcross = 1;
  g.maxPages = 9;
  // With pd = 9 and pa = 1, pd^2 + 2 pd pa = 99 and 2 pd^2 = 162, so the disk count takes 162.
  // This call omits the third argument.
  EXPECT_EQ(workSpaceParameters(analysis::PrincipalComponents, g).diskPagesCounted, 162);
}

TEST(WorkSpaceArithmetic, NeedHeadersAndBudgets) {
  // The need is pages times page bytes plus 8 per page: (968 + 8) * 100 = 97600.
  EXPECT_EQ(workSpaceNeed(968, 100), 97600);
  // The test is strict: a need equal to the free memory does not fit.
  EXPECT_TRUE(memoryTest(968, 100, 97601));
  EXPECT_FALSE(memoryTest(968, 100, 97600));
  // h = 22 + 8 * squarePages, rounded up to whole kilobytes, per array.
  EXPECT_EQ(workFileHeaderSpace(100, 3), 1024 * 3);
  EXPECT_EQ(workFileHeaderSpace(125, 1), 1024 * 1);  // h = 1022
  EXPECT_EQ(workFileHeaderSpace(126, 1), 1024 * 2);  // h = 1030
  EXPECT_EQ(workFileHeaderSpace(200, 2), 2048 * 2);
  // (free - reserve) / shares, cut down to 16 bytes.
  EXPECT_EQ(arrayBudget(100000, 10800, 3), 29728);
  EXPECT_EQ(arrayBudget(100000, 0, 1), 100000);
  EXPECT_EQ(arrayBudget(100015, 0, 1), 100000);
  // A reserve larger than the free memory yields a budget of 0, not a negative one.
  EXPECT_EQ(arrayBudget(10000, 10800, 2), 0);
}

// The classic limits: up to them the page sides stay 11 and 21.
TEST(StoreLimits, EveryArrayOfTheAnalysisMustFitTheStore) {
  // pages and extent hold what went over the limit. The cases that fit expect both to be 0.
  struct Case {
    int analysis, rows, columns;
    bool transpose, fits;
    int64_t pages, extent;
  };
  const Case cases[] = {
      // 10000 x 1000: 477 x 48 pages of 21, more than 10833 pages either way.
      {analysis::Diversity, 10000, 1000, false, false, 22896, 10017},
      {analysis::Diversity, 10000, 1000, true, false, 22896, 10017},
      // One side beyond 32767 values: 1561 pages of 21.
      {analysis::Distances, 32767, 1, false, false, 1561, 32781},
      {analysis::ManipulateData, 1, 32759, false, true, 0, 0},
      {analysis::ManipulateData, 1, 32760, false, false, 1561, 32781},
      // 3000 objects: 143 x 143 pages.
      {analysis::Cluster, 3000, 3000, false, false, 20449, 3003},
      {analysis::PrincipalCoordinates, 2000, 2000, false, true, 0, 0},
      // Square arrays over the larger side: 5000 x 50 fits as data, not as 239^2 pages.
      {analysis::Diversity, 5000, 50, false, true, 0, 0},
      {analysis::PrincipalComponents, 5000, 50, false, false, 57121, 5019},
      // Distances also make pagesAcross x pagesAcross: the orientation decides.
      {analysis::Distances, 50, 5000, false, false, 57121, 5019},
      {analysis::Distances, 50, 5000, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.analysis) + ": " + std::to_string(c.rows) + " x " +
                 std::to_string(c.columns) + (c.transpose ? " transposed" : ""));
    // The check takes only the geometry from computePageGeometry. The transpose flag therefore
    // changes the outcome only through which side counts as down.
    const StoreLimitCheck check =
        checkClassicLimits(c.analysis, computePageGeometry(c.rows, c.columns, c.transpose));
    EXPECT_EQ(check.fits, c.fits);
    EXPECT_EQ(check.pages, c.pages);
    EXPECT_EQ(check.extent, c.extent);
  }
  // The fields are fits, pages, extent and side. Here the page count is what is too large: 1000000
  // / 21 + 1 = 47620, and 47620^2 = 2267664400, so the line reports pages.
  StoreLimitCheck pages{false, 2267664400, 1000020, 21};
  EXPECT_EQ(storeLimitLine(pages),
            "a matrix of 2267664400 pages of 21 x 21 values (at most 2147483646).");
  // Here 798916 pages are within the limit, but 798916 * 21 = 16777236 rows exceeds 16777215, so
  // the line reports the extent instead.
  StoreLimitCheck side{false, 798916, 16777236, 21};
  EXPECT_EQ(storeLimitLine(side), "a matrix of 16777236 rows or columns (at most 16777215).");
}

TEST(WorkSpaceDecision, MemoryFirstThenTheWorkDirectory) {
  // Both sides give 200 / 21 + 1 = 10 pages. The page bytes are 21 * 21 * 8 = 3528, so the need is
  // (3528 + 8) * 100.
  const PageGeometry g = computePageGeometry(200, 200, false);  // side 21, 10 x 10 pages
  const WorkSpaceParameters diversity = workSpaceParameters(analysis::Diversity, g);
  const int64_t need = workSpaceNeed(g.pageBytes, diversity.pagesCounted);  // 353600
  ASSERT_EQ(need, 353600);
  // When memory fits, the disk argument is nullopt. That shows the decision never needs a disk
  // figure in that case.
  const uint64_t big = 1ull << 40;
  const struct {
    const char* name;
    uint64_t freeMemory;
    std::optional<uint64_t> freeDisk;
    // Memory must exceed the need strictly, whereas a disk holding exactly the need is enough.
    // Compare the second and third rows.
    WorkSpacePlace place;
  } cases[] = {
      {"fits: the disk is never looked at", big, std::nullopt, WorkSpacePlace::Memory},
      {"fits by one byte", 353601, std::nullopt, WorkSpacePlace::Memory},
      {"disk with room", 353600, 353600, WorkSpacePlace::Disk},
      {"directory not ready", 1000, std::nullopt, WorkSpacePlace::DriveNotReady},
      {"disk too small", 1000, 353599, WorkSpacePlace::TooBig},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decideWorkSpace(c.freeMemory, g, diversity, c.freeDisk), c.place) << c.name;
  }
  // Headers larger than the need: 1 page counted, 3 arrays.
  EXPECT_EQ(judgeWorkDirectory(976, 3072, 2000), WorkSpacePlace::NoHeaderSpace);
  EXPECT_EQ(judgeWorkDirectory(976, 3072, 3072), WorkSpacePlace::Disk);

  // Principal components: the memory test counts pd*pa + 2 mp^2 pages, the
  // disk check the larger of pd^2 + 2 pd*pa and 2 pd^2, which is what the
  // work directory must hold.
  const PageGeometry tall = computePageGeometry(200, 20, false);  // 10 x 1 pages, side 21
  // A 200 x 20 table gives 10 x 1 pages, so mp is 10. The memory count is 10 + 2 * 100 = 210. The
  // disk count is max(100 + 20, 200) = 200.
  const WorkSpaceParameters pca = workSpaceParameters(analysis::PrincipalComponents, tall);
  ASSERT_EQ(pca.pagesCounted, 210);
  ASSERT_EQ(pca.diskPagesCounted, 200);
  const uint64_t diskNeed = static_cast<uint64_t>(workSpaceNeed(tall.pageBytes, 200));
  // Memory of 1000 bytes is far below the need, so the outcome depends only on the disk against
  // 200 * 3536 = 707200 bytes.
  EXPECT_EQ(decideWorkSpace(1000, tall, pca, diskNeed), WorkSpacePlace::Disk);
  EXPECT_EQ(decideWorkSpace(1000, tall, pca, diskNeed - 1), WorkSpacePlace::TooBig);
}

// --- On the screen ---------------------------------------------------------

int gDiskLookups = 0;
// The value gFreeDisk returns once gFreeDiskSequence is used up. nullopt stands for a directory
// that is not ready.
std::optional<uint64_t> gFreeDisk;
// Each lookup takes one entry from the front, so a test can script a series such as not ready,
// then ready.
std::vector<std::optional<uint64_t>> gFreeDiskSequence;  // consumed first, when not empty
uint64_t gObtainable = 0;

// Counts every lookup in gDiskLookups, so tests can check whether the disk was consulted and how
// often.
std::optional<uint64_t> fakeFreeDisk(const std::string&) {
  ++gDiskLookups;
  if (!gFreeDiskSequence.empty()) {
    const std::optional<uint64_t> v = gFreeDiskSequence.front();
    gFreeDiskSequence.erase(gFreeDiskSequence.begin());
    return v;
  }
  return gFreeDisk;
}
uint64_t fakeObtainable() { return gObtainable; }

using Rows = std::vector<std::string>;

// Index 0 stays empty, so rows[r] matches the screen's 1-based row r.
Rows screenRows() {
  Rows rows(platform::kScreenRows + 1);
  for (int r = 1; r <= platform::kScreenRows; ++r) {
    std::string t = platform::screen().rowText(r);
    // Trailing blanks are trimmed so that expectations can be written without padding. For a row
    // of only blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, which erases the
    // whole row.
    t.erase(t.find_last_not_of(' ') + 1);
    rows[r] = t;
  }
  return rows;
}

// Empty when `block` stands on consecutive rows, else what differs.
std::string findBlock(const Rows& rows, const Rows& block) {
  // Only the first row equal to block.front() is tried. A mismatch after it returns that
  // difference rather than searching on for a later match.
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r] != block.front()) continue;
    for (size_t k = 0; k < block.size(); ++k)
      if (r + k >= rows.size() || rows[r + k] != block[k])
        return "row " + std::to_string(r + k) + ": \"" + (r + k < rows.size() ? rows[r + k] : "") +
               "\" expected \"" + block[k] + "\"";
    return {};
  }
  std::string all;
  for (size_t r = 1; r < rows.size(); ++r) all += "\n  |" + rows[r];
  // On failure the whole screen is dumped, with each row prefixed by "|" so its trailing text
  // stays visible.
  return "\"" + block.front() + "\" not found:" + all;
}

bool blankScreen() {
  for (const std::string& r : screenRows())
    if (!r.empty()) return false;
  return true;
}

// Fixture for the on-screen paths. SetUp installs the fakes and resets their globals, and TearDown
// removes them along with ZELK_MEMORY, so no later test sees a fake probe or a forced memory size.
class WorkSpaceScreen : public testing::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    platform::screen().clearWindow();
    gDiskLookups = 0;
    gFreeDisk = std::nullopt;
    gFreeDiskSequence.clear();
    gObtainable = 0;
    setWorkSpaceProbes({&fakeFreeDisk, &fakeObtainable});
    // This path is what the error screens print after "Disk". Nothing is created there, because
    // the free-space probe is fake.
    settings().workDrive = "/work/zk";
    // Starting from true lets each test see a refusal turn it to false.
    runState().proceed = true;
    runState().currentAnalysis = analysis::Diversity;
  }
  void TearDown() override {
    setWorkSpaceProbes({});
    unsetenv("ZELK_MEMORY");
    fitsInMemory = false;
    HeadlessScreenTest::TearDown();
  }
};

TEST_F(WorkSpaceScreen, WhenEverythingFitsNothingIsShownAndNoDiskAsked) {
  // "1G" is read as 1024^3 bytes, as the freeMemory expectation shows.
  setenv("ZELK_MEMORY", "1G", 1);
  const WorkSpace w = prepareWorkSpace(analysis::PrincipalComponents, 200, 200);
  EXPECT_TRUE(fitsInMemory);
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(gDiskLookups, 0);
  EXPECT_TRUE(blankScreen());
  EXPECT_EQ(w.freeMemory, 1024ull * 1024 * 1024);
  EXPECT_EQ(w.geometry.pageSide, 21);
  // The budget is (1G - 10800) / 3 shares, cut to 16 bytes, which is Principal components' reserve
  // and share count.
  EXPECT_EQ(w.budget(), (1024ll * 1024 * 1024 - 10800) / 3 / 16 * 16);
}

TEST_F(WorkSpaceScreen, TooBigWhenTheWorkDirectoryIsSmallerThanTheNeed) {
  // 64K is below the 353600-byte need, so the disk is consulted. Because gObtainable is above the
  // need, the screen adds the hint about freeing memory.
  setenv("ZELK_MEMORY", "64K", 1);
  gFreeDisk = 100000;
  gObtainable = 1ull << 30;
  keys({platform::Key{' ', 0}});
  (void)prepareWorkSpace(analysis::Diversity, 200, 200);  // need (3528 + 8) * 100
  EXPECT_FALSE(fitsInMemory);
  EXPECT_FALSE(runState().proceed);
  // Only one lookup happens: a disk that is ready but too small is refused without asking again.
  EXPECT_EQ(gDiskLookups, 1);
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_EQ(
      findBlock(screenRows(),
                {"Error...", "Problem too big for available disk space.", "",
                 "Disk /work/zk: has     100000 bytes free while analysis of",
                 "  these data require     353600 bytes of disk space",
                 "  for temporary storage of matrices.", "",
                 "Reduce size of data matrix or use disk with more free space.",
                 "A different disk drive for temporary storage may be also designated through",
                 "  the Program Defaults menu, Option P on the main menu.", "",
                 "You may be able to analyze these data by freeing up more system memory.",
                 "  This can be done by removing some of your memory resident programs (such as",
                 "  disk caches or pop-up programs)", "", "Aborting...", "", "",
                 "Press any key to continue..."}),
      "");
  // The test only checks that at least one bell rang, not how many.
  EXPECT_GT(terminal.bells(), 0);
}

TEST_F(WorkSpaceScreen, DataBeyondTheStoreAreRefusedBeforeAnythingIsMade) {
  setenv("ZELK_MEMORY", "1G", 1);
  keys({platform::Key{' ', 0}});
  (void)prepareWorkSpace(analysis::ManipulateData, 1000000, 1000000);
  EXPECT_FALSE(runState().proceed);
  // The store limits are checked before any disk lookup. The message line comes from
  // storeLimitLine.
  EXPECT_EQ(gDiskLookups, 0);
  EXPECT_EQ(terminal.pending(), 0u);
  EXPECT_EQ(findBlock(screenRows(),
                      {"Error...", "Problem too big for the matrix store.", "", "  These data need",
                       "  a matrix of 2267664400 pages of 21 x 21 values (at most 2147483646).", "",
                       "Reduce size of data matrix.", "", "Aborting...", "", "",
                       "Press any key to continue..."}),
            "");
}

TEST_F(WorkSpaceScreen, NoMemoryHintWhenEvenAllMemoryWouldNotDo) {
  fitsInMemory = false;
  gFreeDisk = 100000;
  // Because the obtainable memory equals the need rather than exceeding it, the block jumps from
  // the Option P line straight to Aborting, with no hint about freeing memory.
  gObtainable = 353600;  // not more than the need
  keys({platform::Key{' ', 0}});
  // The arguments line up with workSpaceNeed(3528, 100) for the need and workFileHeaderSpace(100,
  // 1) for the headers.
  setUpWorkSpace(100, 3528, 100, 1);
  EXPECT_FALSE(runState().proceed);
  EXPECT_EQ(findBlock(screenRows(), {"  the Program Defaults menu, Option P on the main menu.", "",
                                     "Aborting...", "", "", "Press any key to continue..."}),
            "");
}

TEST_F(WorkSpaceScreen, NotEnoughRoomForTheHeaders) {
  fitsInMemory = false;
  gFreeDisk = 2000;
  keys({platform::Key{' ', 0}});
  setUpWorkSpace(1, 968, 100, 3);  // need 976, headers 3072
  EXPECT_FALSE(runState().proceed);
  EXPECT_EQ(
      findBlock(screenRows(),
                {"Error...", "Not enough disk space for setting up arrays.", "",
                 "Disk /work/zk: has       2000 bytes free while analysis of",
                 "  these data require       3072 bytes of disk space",
                 "  for temporary storage of matrices.", "", "Use a disk with more free space.",
                 "A different disk drive for temporary storage may be also designated through",
                 "  the Program Defaults menu, Option P on the main menu.", "", "Aborting...", "",
                 "", "Press any key to continue..."}),
      "");
}

TEST_F(WorkSpaceScreen, ADirectoryNotReadyIsAskedForAgainUntilEscape) {
  fitsInMemory = false;
  // Both scripted lookups report not ready, so the ready value in gFreeDisk is never reached
  // before Esc.
  gFreeDiskSequence = {std::nullopt, std::nullopt};
  gFreeDisk = 1u << 30;
  // Another key looks again; it is still not ready, and Esc gives up.
  keys({platform::Key{'x', 0}, platform::keys::Esc});
  setUpWorkSpace(100, 3528, 100, 1);
  EXPECT_FALSE(runState().proceed);
  // That is one lookup at first and one after the 'x' key. Esc ends the loop without a third
  // lookup.
  EXPECT_EQ(gDiskLookups, 2);
  EXPECT_EQ(
      findBlock(screenRows(),
                {"You must have a disk in drive /work/zk for temporary storage of arrays.",
                 "  Please place a disk in the drive and press any key.", "",
                 "A different disk drive for temporary storage may be also designated through",
                 "  the Program Defaults menu, Option P on the main menu.",
                 "  Press ESC to return to main menu."}),
      "");
  // No abort message after the Escape.
  for (const std::string& r : screenRows()) EXPECT_NE(r, "Aborting...");
}

TEST_F(WorkSpaceScreen, ADirectoryThatBecomesReadyLetsTheAnalysisGoOn) {
  fitsInMemory = false;
  // The second lookup falls through to gFreeDisk, with 1 GiB free, so the set-up goes on.
  gFreeDiskSequence = {std::nullopt};
  gFreeDisk = 1u << 30;
  keys({platform::Key{'x', 0}});
  setUpWorkSpace(100, 3528, 100, 1);
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(gDiskLookups, 2);
  EXPECT_EQ(terminal.pending(), 0u);
}

TEST_F(WorkSpaceScreen, TheStatusLineAnnouncesTheFiles) {
  fitsInMemory = false;
  gFreeDisk = 1u << 30;
  setUpWorkSpace(100, 3528, 100, 1);
  EXPECT_TRUE(runState().proceed);
  // The announcement appears on row 4 of the screen.
  EXPECT_EQ(screenRows()[4], "SETTING UP TEMPORARY FILES...");
}

// --- The real work directory ----------------------------------------------

class WorkDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-ws-XXXXXX";
    // The template is edited in place by mkdtemp, and dir_ keeps the created path.
    dir_ = ::mkdtemp(tmpl);
    settings() = Settings{};
    settings().workDrive = dir_;
    // workFilePath(i) resolves to the i-th of these names inside the work drive. Index 0, for
    // example, becomes 090503a.tmp, as the existence checks below confirm.
    runState().workFileNames = {"090503a.tmp", "090503b.tmp", "090503c.tmp", "090503d.tmp"};
  }
  void TearDown() override {
    fitsInMemory = false;
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(WorkDirectory, ReadyMeansAnExistingWritableDirectory) {
  EXPECT_TRUE(workDirectoryFreeSpace(dir_).has_value());
  EXPECT_FALSE(workDirectoryFreeSpace(dir_ + "/missing").has_value());
  std::ofstream(dir_ + "/file") << "x";
  EXPECT_FALSE(workDirectoryFreeSpace(dir_ + "/file").has_value());
}

TEST_F(WorkDirectory, DeletesOnlyTheWorkFilesThisRunMade) {
  fitsInMemory = false;
  BigArrayHandle a, c, d;
  // A budget of 1 << 20 with fitsInMemory false makes the array a file on disk. Index 1 is
  // deliberately left uncreated.
  createBigArray(a, workFilePath(0), 11, 11, 1, 1, kRealSize, 1 << 20);
  createBigArray(c, workFilePath(2), 11, 11, 1, 1, kRealSize, 1 << 20);
  createBigArray(d, workFilePath(3), 11, 11, 1, 1, kRealSize, 1 << 20);
  disposeBigArray(a, false);
  disposeBigArray(c, false);
  disposeBigArray(d, false);
  // A file under index 1's name that this run did not create. deleteWorkFiles must leave it alone
  // even though index 1 is in its list.
  std::ofstream(dir_ + "/090503b.tmp") << "a user's own file";
  fitsInMemory = true;
  // While fitsInMemory is true, nothing is removed, not even this run's files.
  deleteWorkFiles({0, 1, 2});  // nothing while everything was in memory
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/090503a.tmp"));
  fitsInMemory = false;
  deleteWorkFiles({0, 1, 2});
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/090503a.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/090503b.tmp"));  // not made by this run
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/090503c.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/090503d.tmp"));  // not one of this analysis's
  removeWorkFilesOfThisRun();                                   // the exit
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/090503d.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/090503b.tmp"));
}

TEST(WorkFileNames, PrefixProcessAndARandomPart) {
  // Two calls with the same letter must differ, so each name carries a random part besides the
  // pid.
  const std::string a = newWorkFileName('a');
  const std::string again = newWorkFileName('a');
  EXPECT_NE(a, again);
  EXPECT_EQ(a.rfind("zelk-" + std::to_string(::getpid()) + "-", 0), 0u) << a;
  EXPECT_EQ(a.substr(a.size() - 5), "a.tmp");
  EXPECT_EQ(workFileNameProcess(a), ::getpid());
  // The cases show what is rejected: the old fixed-name style, a final letter e, text after .tmp,
  // an empty or zero pid, and uppercase in the random part.
  for (const char* other : {"090503a.tmp", "zelk-12-0123abcde.tmp", "zelk-12-0123abcda.tmpx",
                            "zelk--0123abcda.tmp", "zelk-12-0123ABCDa.tmp", "zelk-0-0123abcda.tmp"})
    EXPECT_EQ(workFileNameProcess(other), -1) << other;
  // A final letter d is accepted, and the pid 12 is read back.
  EXPECT_EQ(workFileNameProcess("zelk-12-0123abcdd.tmp"), 12);
}

TEST_F(WorkDirectory, StaleWorkFilesOfDeadRunsAreRemovedAtStart) {
  // A process that has ended: its pid names no process now.
  const pid_t child = ::fork();
  // The child exits at once, and waitpid reaps it, so its pid no longer names a running process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  // Only this name should go. The live init pid, this process's own name and the old-style file
  // must all stay.
  const std::string dead = "zelk-" + std::to_string(child) + "-0123abcda.tmp";
  const std::string live = "zelk-1-0123abcda.tmp";  // init is always running
  const std::string own = newWorkFileName('b');
  for (const std::string& name : {dead, live, own, std::string("090503a.tmp")})
    std::ofstream(dir_ + "/" + name) << "page";
  // A symlink carrying a dead pid's name that points at a file outside the naming scheme.
  ASSERT_EQ(::symlink((dir_ + "/090503a.tmp").c_str(),
                      (dir_ + "/zelk-" + std::to_string(child) + "-0123abcdb.tmp").c_str()),
            0);
  // A count of 1 shows the symlink is not counted among the removed files, and the check below
  // confirms its target survives.
  EXPECT_EQ(removeStaleWorkFiles(dir_), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + dead));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + live));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + own));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/090503a.tmp"));
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Past the classic limits the square matrices get larger pages; everything
// within them keeps its sides of 11 and 21.
TEST(PageGeometryFor, LargerPagesOnlyPastTheClassicLimits) {
  // Every expected case must also pass checkStoreLimits. The larger pages are exactly what bring
  // square matrices within the store.
  struct Case {
    int analysis, rows, columns;
    bool transpose;
    int side, pagesDown, pagesAcross;
  };
  const Case cases[] = {
      {analysis::Cluster, 99, 99, false, 11, 10, 10},
      {analysis::Cluster, 2183, 2183, false, 21, 104, 104},  // 10816 pages: classic
      {analysis::Cluster, 2184, 2184, false, 22, 100, 100},
      {analysis::Cluster, 5000, 5000, false, 49, 103, 103},
      {analysis::PrincipalCoordinates, 5000, 5000, false, 49, 103, 103},
      // Narrow tables keep side 21 and simply have more pages.
      {analysis::Diversity, 40000, 5, false, 21, 1905, 1},
      {analysis::ManipulateData, 5, 40000, true, 21, 1905, 1},
      {analysis::Diversity, 10000, 1000, false, 21, 477, 48},
      // Distances square the columns as analysed.
      {analysis::Distances, 10, 5000, false, 49, 1, 103},
      {analysis::Distances, 10, 5000, true, 21, 239, 1},
      {analysis::Distances, 40000, 3, false, 21, 1905, 1},
      {analysis::PrincipalComponents, 40000, 5, false, 385, 104, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.analysis) + ": " + std::to_string(c.rows) + " x " +
                 std::to_string(c.columns) + (c.transpose ? " transposed" : ""));
    // In these cases the side grows only when the square pages would exceed the classic count. For
    // 2183 objects, 104^2 = 10816 pages stay at side 21. For 2184 objects, 105^2 = 11025 would
    // not, and side 22 gives 2184 / 22 + 1 = 100. For Principal components with 40000 rows, side
    // 385 gives 40000 / 385 + 1 = 104 pages and 104^2 = 10816, while side 384 would give 105.
    const PageGeometry g = pageGeometryFor(c.analysis, c.rows, c.columns, c.transpose);
    EXPECT_EQ(g.pageSide, c.side);
    EXPECT_EQ(g.pageBytes, c.side * c.side * kRealSize);
    EXPECT_EQ(g.pagesDown, c.pagesDown);
    EXPECT_EQ(g.pagesAcross, c.pagesAcross);
    // Only the square matrices drive the growth. Narrow tables keep side 21 and a long run of
    // pages, such as 40000 / 21 + 1 = 1905.
    EXPECT_TRUE(checkStoreLimits(c.analysis, g).fits);
  }
  // 1,000,000 x 1,000,000 as a table: more pages than the store numbers.
  const PageGeometry huge = pageGeometryFor(analysis::Diversity, 1000000, 1000000, false);
  EXPECT_FALSE(checkStoreLimits(analysis::Diversity, huge).fits);
}

TEST(Capacity, MemoryOrDiskMustHoldTheMatrices) {
  const uint64_t gigabyte = uint64_t{1} << 30;
  // 5000 objects: 103^2 pages of 49^2 values, about 204 MB.
  EXPECT_TRUE(checkCapacity(analysis::Cluster, 5000, 5000, 5000, gigabyte, 0).fits);
  // The need of 103^2 pages at 19216 bytes each comes to 203862544. That exceeds 64 MiB of memory,
  // so the disk decides: 300 MiB holds it and 100 MiB does not.
  const CapacityCheck paged =
      checkCapacity(analysis::Cluster, 5000, 5000, 5000, 64u << 20, uint64_t{300} << 20);
  EXPECT_TRUE(paged.fits);
  const CapacityCheck tooBig =
      checkCapacity(analysis::Cluster, 5000, 5000, 5000, 64u << 20, uint64_t{100} << 20);
  EXPECT_FALSE(tooBig.fits);
  EXPECT_TRUE(tooBig.limits.fits);
  // tooBig fails on space alone, since limits.fits stays true; the failing table below fails on
  // the store limits too.
  EXPECT_EQ(tooBig.need, int64_t{103} * 103 * (49 * 49 * 8 + 8));
  // An unknown disk is left to the work-space set-up.
  EXPECT_TRUE(checkCapacity(analysis::Cluster, 5000, 5000, 5000, 64u << 20, std::nullopt).fits);
  // 1,000,000 objects: 8 TB.
  EXPECT_FALSE(
      checkCapacity(analysis::Cluster, 1000000, 1000000, 1000000, gigabyte, 1ull << 40).fits);
  const CapacityCheck table =
      checkCapacity(analysis::Diversity, 1000000, 1000000, 0, gigabyte, std::nullopt);
  EXPECT_FALSE(table.fits);
  EXPECT_FALSE(table.limits.fits);
  // Too little memory for even the store's two pages is for the set-up to say.
  EXPECT_TRUE(checkCapacity(analysis::Cluster, 5000, 5000, 5000, 300000, 1ull << 40).fits);
  // Distances between the three columns of a million rows fit; between the
  // million rows (transposed) they do not. Either will do until the
  // orientation is chosen.
  EXPECT_TRUE(checkCapacity(analysis::Distances, 1000000, 3, 0, gigabyte, 1ull << 40).fits);
  // The final argument chooses the orientation. Without it the check passes if either orientation
  // fits.
  EXPECT_TRUE(checkCapacity(analysis::Distances, 1000000, 3, 0, gigabyte, 1ull << 40, false).fits);
  EXPECT_FALSE(checkCapacity(analysis::Distances, 1000000, 3, 0, gigabyte, 1ull << 40, true).fits);
}

TEST_F(WorkSpaceScreen, AMatrixTooBigForMemoryAndDiskIsRefused) {
  setenv("ZELK_MEMORY", "64M", 1);
  // The 100 MiB printed as 104857600 falls short of the 203862544 need computed in the Capacity
  // test, so the disk refusal screen shows both numbers.
  gFreeDisk = uint64_t{100} << 20;
  keys({platform::Key{' ', 0}});
  (void)prepareWorkSpace(analysis::Cluster, 5000, 5000, 5000);
  EXPECT_FALSE(runState().proceed);
  EXPECT_FALSE(fitsInMemory);
  EXPECT_EQ(findBlock(screenRows(), {"Error...", "Problem too big for available disk space.", "",
                                     "Disk /work/zk: has  104857600 bytes free while analysis of",
                                     "  these data require  203862544 bytes of disk space"}),
            "");
}

TEST_F(WorkSpaceScreen, TooLittleMemoryForTwoPagesIsRefusedBeforeTheDisk) {
  // 300000 bytes cannot hold what the store needs in memory. The refusal therefore comes before
  // any disk lookup, even with a terabyte free.
  setenv("ZELK_MEMORY", "300000", 1);
  gFreeDisk = uint64_t{1} << 40;
  keys({platform::Key{' ', 0}});
  (void)prepareWorkSpace(analysis::Cluster, 5000, 5000, 5000);
  EXPECT_FALSE(runState().proceed);
  // The memory error comes first, so the fake disk probe is never called.
  EXPECT_EQ(gDiskLookups, 0);
  EXPECT_EQ(findBlock(screenRows(), {"Error...", "Problem too big for available memory.", "",
                                     "Memory has     300000 bytes free while analysis of"}),
            "");
  EXPECT_EQ(findBlock(screenRows(), {"Aborting..."}), "");
}
}  // namespace
}  // namespace zk
