// The work space of an analysis: before it reads its data, an analysis
// decides whether its matrices live wholly in memory or are paged through
// work files in the work directory (Settings.workDrive, else the data
// directory), checks that directory, and gives each array its memory budget.
//
// Order inside an analysis:
//   1. computePageGeometry from the data's rows and columns;
//   2. workSpaceParameters of the analysis (the one table of page counts,
//      header estimates, reserves and shares);
//   3. the memory test, which sets fitsInMemory (big_array.h);
//   4. setUpWorkSpace: nothing when everything fits in memory; otherwise the
//      work directory must be ready and hold the work files, or the user is
//      told and proceed is cleared;
//   5. createBigArray for each array with workFilePath(i) and arrayBudget;
//   6. at the end disposeBigArray without flushing and deleteWorkFiles.
// prepareWorkSpace runs steps 1 to 4 for an analysis.
//
// The decision itself (decideWorkSpace) is a pure function of the free
// memory, the page geometry, the analysis's parameters and the free space of
// the work directory, so it is tested without full disks.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace zk {

// While every array of an analysis stays within these the pages have the
// classic sides of 11 or 21 values; past them pageGeometryFor picks larger
// pages, so that a square matrix needs no more than about kClassicMaxPages.
inline constexpr int kClassicMaxPages = 10833;
inline constexpr int kClassicMaxExtent = 32767;

struct PageGeometry {
  int pageSide = 11;    // 11, or 21 when rows or columns reach 100; larger past the classic limits
  int pageBytes = 0;    // pageSide * pageSide * kRealSize
  int pagesDown = 0;    // rows div pageSide + 1 (exchanged with pagesAcross when transposing)
  int pagesAcross = 0;  // columns div pageSide + 1
  int maxPages = 0;     // the larger of the two
};

// The geometry for `rows` x `columns` data (as in the file); `transpose`
// exchanges pagesDown and pagesAcross. One page more than strictly needed
// along a side whose count is a multiple of the page side, so that indices
// 1..count fit.
[[nodiscard]] PageGeometry computePageGeometry(int rows, int columns, bool transpose);
// The same with the page side `pageSide`.
[[nodiscard]] PageGeometry computePageGeometry(int rows, int columns, bool transpose, int pageSide);

// The geometry an analysis works with: computePageGeometry while every array
// of `analysis` (as listed at checkStoreLimits) stays within kClassicMaxPages
// pages and kClassicMaxExtent values a side, so that everything that fitted
// the classic store keeps its pages. Past that, an analysis with square
// matrices (over the larger side; for distances over the columns as
// analysed) gets the smallest side, at least the classic one, that keeps
// such a matrix within 104 x 104 pages; the others keep the classic side and
// simply have more pages.
[[nodiscard]] PageGeometry pageGeometryFor(int analysis, int rows, int columns, bool transpose);

// Principal components of more variables than objects, and correspondence
// analysis of more species than sites (rows > columns once oriented), from
// kSmallSideFrom rows on, take the small side: the columns' cross products
// instead of the rows', and arrays no larger than rows x columns. (Below,
// where either way takes milliseconds, small tables print what they always
// printed: the other side's eigenvectors may have the opposite signs.) The
// work-space codes of those runs, in place of the analysis's in the
// functions below.
inline constexpr int kPrincipalComponentsSmallSide = -1, kCorrespondenceSmallSide = -2;
inline constexpr int kSmallSideFrom = 100;
// Rows and columns as in the file, oriented by `transpose`: whether the
// small side is taken (at least kSmallSideFrom rows, more than columns).
[[nodiscard]] bool takesSmallSide(int rows, int columns, bool transpose);
// `analysis`, or its small-side code when it takes the small side.
[[nodiscard]] int workSpaceCode(int analysis, int rows, int columns, bool transpose);

// What an analysis counts and reserves (pd pagesDown, pa pagesAcross,
// mp maxPages):
//   analysis                 pagesCounted            disk count        square arrays reserve shares
//   diversity indices        pd*pa                   same              mp^2   1      0       1
//   data manipulation        pd*pa                   same              mp^2   3      0       1
//   distances/similarities   pa*(pd+pa)              same              mp^2   2      0       2
//   cluster analysis         mp^2 (m = n div side+1) same              mp^2   1      60*n    1
//   principal coordinates    2*mp^2                  same              mp^2   3      10800   2
//   principal components     pd*pa+2*mp^2            max(pd^2+2*pd*pa, 2*pd^2)  mp^2 3 10800 3
//     small side             3*pd*pa+2*pa^2          same              pa^2   4      10800   4
//   correspondence analysis, small side: as principal components'
//   correspondence analysis  2*pd*pa+2*mp^2          max(pd^2+2*pd*pa, 2*pd^2)  mp^2 3 10800 0
// "disk count" is what the disk check counts when the memory test fails.
// Shares 0: the analysis shares the budget among the arrays open at the
// time. Cluster analysis reserves 60 bytes per object (n objects).
struct WorkSpaceParameters {
  int64_t pagesCounted = 0;
  int64_t diskPagesCounted = 0;
  int64_t squarePages = 0;
  int arrayCount = 1;
  int64_t reserve = 0;
  int shares = 1;
};
// The parameters of `analysis` (currentAnalysis codes 1..7) for geometry `g`;
// `objects` is read by cluster analysis only. Other codes get the diversity
// row.
[[nodiscard]] WorkSpaceParameters workSpaceParameters(int analysis, const PageGeometry& g,
                                                      int objects = 0);

// Bytes the counted pages take: (pageBytes + kRealSize) * pagesCounted.
[[nodiscard]] int64_t workSpaceNeed(int pageBytes, int64_t pagesCounted);
// The memory test: workSpaceNeed < freeMemory.
[[nodiscard]] bool memoryTest(int pageBytes, int64_t pagesCounted, uint64_t freeMemory);
// Disk room for the headers and page indexes of the work files:
// ((14 + R + R * squarePages) div 1024 + 1) * 1024 * arrayCount.
[[nodiscard]] int64_t workFileHeaderSpace(int64_t squarePages, int arrayCount);
// The memory budget of one array: (freeMemory - reserve) / shares, cut down
// to a whole multiple of 16 bytes; 0 when the reserve takes everything.
[[nodiscard]] int64_t arrayBudget(uint64_t freeMemory, int64_t reserve, int shares);

enum class WorkSpacePlace {
  Memory,         // everything fits in memory: no files, no disk look-up
  Disk,           // work files in a ready directory with room for them
  DriveNotReady,  // the work directory is missing or not writable
  TooBig,         // its free space is smaller than the need
  NoHeaderSpace,  // it cannot even hold the work files' headers
};

// The disk check alone: `freeDisk` is the work directory's free space, or
// nothing when the directory is not ready.
[[nodiscard]] WorkSpacePlace judgeWorkDirectory(int64_t need, int64_t headerSpace,
                                                std::optional<uint64_t> freeDisk);
// The whole decision. `freeDisk` is looked at only when the memory test
// (with parameters.pagesCounted) fails; the disk check then counts
// parameters.diskPagesCounted.
[[nodiscard]] WorkSpacePlace decideWorkSpace(uint64_t freeMemory, const PageGeometry& g,
                                             const WorkSpaceParameters& parameters,
                                             std::optional<uint64_t> freeDisk);

// Whether the matrix store can hold every array an analysis makes for the
// geometry `g`: each array at most bigarray::kMaxExtent values a side,
// bigarray::kMaxPages pages and pages of at most bigarray::kMaxPageBytes. The arrays per analysis:
// principal components, principal coordinates, correspondence and cluster analysis at most maxPages
// x maxPages pages; diversity and data manipulation pagesDown x pagesAcross; distances pagesDown x
// pagesAcross and pagesAcross x pagesAcross. Checked before any array or output file is made, so
// that a header asking for too much is refused with a message instead of ending the program with
// the store's fatal error.
struct StoreLimitCheck {
  bool fits = true;
  int64_t pages = 0;   // pages of the largest array that does not fit
  int64_t extent = 0;  // its longer side in values
  int pageSide = 0;
};
[[nodiscard]] StoreLimitCheck checkStoreLimits(int analysis, const PageGeometry& g);
// The same against the classic limits (kClassicMaxPages, kClassicMaxExtent).
[[nodiscard]] StoreLimitCheck checkClassicLimits(int analysis, const PageGeometry& g);
// Which limit the data break, for the messages: "a matrix of 2267664400 pages
// of 21 x 21 values (at most 2147483646)."
[[nodiscard]] std::string storeLimitLine(const StoreLimitCheck& check);

// How setUpWorkSpace learns about the machine; tests replace them.
struct WorkSpaceProbes {
  // Free bytes of the file system holding `directory`, or nothing when the
  // directory is not ready (missing, not a directory, not writable).
  std::optional<uint64_t> (*freeDisk)(const std::string& directory) = nullptr;
  // The memory the program could have if other programs gave theirs up
  // (physical memory less the program's own size).
  uint64_t (*obtainableMemory)() = nullptr;
};
// nullptr members mean the real probes.
void setWorkSpaceProbes(const WorkSpaceProbes& probes);
// The real probes.
std::optional<uint64_t> workDirectoryFreeSpace(const std::string& directory);
uint64_t obtainableMemory();

// The work-directory check of an analysis whose arrays do not all fit in
// memory (fitsInMemory false; when it is true this returns at once, showing
// nothing and looking at no disk). Shows "SETTING UP TEMPORARY FILES...";
// while the work directory is not ready, says so and waits for a key (Esc:
// proceed false, return; any other key: look again). Too little free space
// for the need ((pageBytes + R) * pagesCounted) or for the work files'
// headers ends with the program's message, "Aborting..." and proceed false.
void setUpWorkSpace(int64_t pagesCounted, int pageBytes, int64_t squarePages, int arrayCount);

// Whether the work space of `analysis` on `rows` x `columns` data (objects:
// cluster analysis) can be had at all: within the store's limits in one
// orientation or the other (only in `transpose` when it is given: the one
// chosen), and then in memory, or on a disk of `freeDisk`
// bytes (nothing: not known, taken as enough). Memory for the store's own
// pages and tables is left to prepareWorkSpace (and cluster analysis's own
// check), which say so in their words. `need` is what the smaller of the two
// orientations needs on disk.
struct CapacityCheck {
  bool fits = true;
  StoreLimitCheck limits;  // the orientation as read, when no orientation fits the store
  int64_t need = 0;
};
[[nodiscard]] CapacityCheck checkCapacity(int analysis, int rows, int columns, int objects,
                                          uint64_t freeMemory, std::optional<uint64_t> freeDisk,
                                          std::optional<bool> transpose = std::nullopt);
// The free space of the work directory through the installed probe.
[[nodiscard]] std::optional<uint64_t> workLocationFreeSpace();

// Whether a budget of `freeMemory` buys every array of the analysis its two
// slots beside its page tables (bigArraySlotsForBudget); `memoryNeed` is the
// free memory that would.
[[nodiscard]] bool budgetsBuyTwoSlots(int analysis, const PageGeometry& g,
                                      const WorkSpaceParameters& parameters, uint64_t freeMemory,
                                      int64_t* memoryNeed = nullptr);

// The work space of the running analysis.
struct WorkSpace {
  PageGeometry geometry;
  WorkSpaceParameters parameters;
  uint64_t freeMemory = 0;  // measured once at set-up
  // arrayBudget for `shares` shares after the analysis's reserve.
  [[nodiscard]] int64_t budget(int shares) const;
  [[nodiscard]] int64_t budget() const { return budget(parameters.shares); }
};

// Steps 1 to 4 for `analysis` (currentAnalysis code): the geometry of the
// data as in the file (pageGeometryFor), the parameters, the memory test
// (sets fitsInMemory from platform::largestFreeBlock()) and setUpWorkSpace.
// proceed tells whether the analysis can create its arrays. Data the matrix
// store cannot hold (checkStoreLimits), or whose arrays' budgets would not
// buy the store its two pages each, are refused with a message and proceed
// false, before anything is made.
[[nodiscard]] WorkSpace prepareWorkSpace(int analysis, int rows, int columns, int objects = 0);

// At the end of an analysis paged through work files (fitsInMemory false):
// deletes work files `indices` (0..3, workFilePath) that exist, each with
// deleteFile. Nothing when everything was in memory.
void deleteWorkFiles(std::initializer_list<int> indices);

}  // namespace zk
