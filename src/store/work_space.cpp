/*
 * Decides how one analysis pages its matrices and whether the pages stay in memory or go to work
 * files, and tells the user when the data cannot be handled. computePageGeometry and
 * pageGeometryFor turn rows and columns into pages; kRules turns that geometry into page counts,
 * header estimates, reserves and shares. prepareWorkSpace chains the steps: store limits, the
 * two-slot memory check, the memory test that sets the shared fitsInMemory flag, and
 * setUpWorkSpace. setUpWorkSpace loops on the work directory's state until it is usable or the
 * user gives up. Each refusal prints its message, clears runState().proceed and waits for a key.
 * Disk and memory probes go through gProbes so that tests can replace them.
 */
#include "store/work_space.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/run_state.h"
#include "core/settings.h"
#include "core/work_files.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "report/report.h"
#include "store/big_array.h"
#include "tui/colours.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// The per-page overhead added in workSpaceNeed and the unit of the work-file header estimate.
constexpr int64_t R = kRealSize;

// The page counts of the table below, as functions of the geometry.
enum class Count : uint8_t {
  DownTimesAcross,               // pd * pa
  AcrossTimesDownPlusAcross,     // pa * (pd + pa)
  MaxSquared,                    // mp^2
  TwiceMaxSquared,               // 2 * mp^2
  DownAcrossPlusTwiceMax,        // pd * pa + 2 * mp^2
  TwiceDownAcrossPlusTwiceMax,   // 2 * pd * pa + 2 * mp^2
  LargerOfDownSquaredForms,      // max(pd^2 + 2 * pd * pa, 2 * pd^2)
  ThreeDownAcrossPlusTwoAcross,  // 3 * pd * pa + 2 * pa^2
  AcrossSquared,                 // pa^2
};

// Page counts are widened to int64 before multiplying. Example: pd 5, pa 3, mp 5 gives
// LargerOfDownSquaredForms = max(25 + 30, 2 * 25) = 55.
int64_t countPages(Count count, const PageGeometry& g) {
  const int64_t pd = g.pagesDown, pa = g.pagesAcross, mp = g.maxPages;
  switch (count) {
    case Count::DownTimesAcross:
      return pd * pa;
    case Count::AcrossTimesDownPlusAcross:
      return pa * (pd + pa);
    case Count::MaxSquared:
      return mp * mp;
    case Count::TwiceMaxSquared:
      return 2 * mp * mp;
    case Count::DownAcrossPlusTwiceMax:
      return pd * pa + 2 * mp * mp;
    case Count::TwiceDownAcrossPlusTwiceMax:
      return 2 * pd * pa + 2 * mp * mp;
    case Count::LargerOfDownSquaredForms:
      return std::max(pd * pd + 2 * pd * pa, 2 * pd * pd);
    case Count::ThreeDownAcrossPlusTwoAcross:
      return 3 * pd * pa + 2 * pa * pa;
    case Count::AcrossSquared:
      return pa * pa;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

// The per-analysis parameters: one row per analysis.
struct WorkSpaceRule {
  int analysis;
  Count counted;      // the memory test
  Count diskCounted;  // the disk check when the memory test fails
  Count square;       // squarePages of the header estimate
  int arrayCount;
  int64_t reserve;
  int64_t reservePerObject;
  int shares;  // 0: shared by the arrays open at the time
};

// Looked up by analysis code, with the last matching row winning. A code with no row gets the
// first (diversity) row.
constexpr WorkSpaceRule kRules[] = {
    {analysis::Diversity, Count::DownTimesAcross, Count::DownTimesAcross, Count::MaxSquared, 1, 0,
     0, 1},
    {analysis::ManipulateData, Count::DownTimesAcross, Count::DownTimesAcross, Count::MaxSquared, 3,
     0, 0, 1},
    {analysis::Distances, Count::AcrossTimesDownPlusAcross, Count::AcrossTimesDownPlusAcross,
     Count::MaxSquared, 2, 0, 0, 2},
    // The matrix file of n objects has m = n div pageSide + 1 = maxPages pages a side.
    {analysis::Cluster, Count::MaxSquared, Count::MaxSquared, Count::MaxSquared, 1, 0, 60, 1},
    {analysis::PrincipalCoordinates, Count::TwiceMaxSquared, Count::TwiceMaxSquared,
     Count::MaxSquared, 3, 10800, 0, 2},
    {analysis::PrincipalComponents, Count::DownAcrossPlusTwiceMax, Count::LargerOfDownSquaredForms,
     Count::MaxSquared, 3, 10800, 0, 3},
    {analysis::Correspondence, Count::TwiceDownAcrossPlusTwiceMax, Count::LargerOfDownSquaredForms,
     Count::MaxSquared, 3, 10800, 0, 0},
    // X and V (variables x objects), X transposed, and two of the objects'
    // square matrices (cross products, eigenvectors, scores) at a time.
    {kPrincipalComponentsSmallSide, Count::ThreeDownAcrossPlusTwoAcross,
     Count::ThreeDownAcrossPlusTwoAcross, Count::AcrossSquared, 4, 10800, 0, 4},
    // X, X0 and V (species x sites) and two of the sites' square matrices, or
    // X transposed in place of one of them.
    {kCorrespondenceSmallSide, Count::ThreeDownAcrossPlusTwoAcross,
     Count::ThreeDownAcrossPlusTwoAcross, Count::AcrossSquared, 4, 10800, 0, 4},
};

// Null members mean the real probes; replaced as a whole by setWorkSpaceProbes.
WorkSpaceProbes gProbes;

// Right-aligned in ten characters; a longer number still prints whole, because the buffer holds
// any long long.
std::string bytesField(int64_t bytes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%10lld", static_cast<long long>(bytes));
  return buffer;
}

void programDefaultsLines() {
  auto& s = platform::screen();
  s.writeLine("A different disk drive for temporary storage may be also designated through");
  s.writeLine("  the Program Defaults menu, Option P on the main menu.");
}

// Error colour, two line ends, a beep, the two heading lines, normal colour,
// a line end.
void errorHeading(const char* problem) {
  auto& s = platform::screen();
  toggleErrorColour();
  s.write("\n\n");
  beep();
  s.writeLine("Error...");
  s.writeLine(problem);
  toggleErrorColour();
  s.writeLine();
}

void diskLines(const std::string& drive, uint64_t freeBytes, int64_t required) {
  auto& s = platform::screen();
  s.writeLine("Disk " + drive + ": has " + bytesField(static_cast<int64_t>(freeBytes)) +
              " bytes free while analysis of");
  s.writeLine("  these data require " + bytesField(required) + " bytes of disk space");
  s.writeLine("  for temporary storage of matrices.");
  s.writeLine();
}

// Clearing proceed is what stops the analysis; the key wait lets the user read the message first.
void abortSetUp() {
  auto& s = platform::screen();
  s.writeLine();
  s.writeLine("Aborting...");
  runState().proceed = false;
  s.writeLine();
  pressAnyKey();
}

// Waits for the work directory; false when the user gave up with Esc.
bool driveNotReady(const std::string& drive) {
  auto& s = platform::screen();
  toggleErrorColour();
  s.write("\n\n");
  beep();
  s.writeLine("You must have a disk in drive " + drive + " for temporary storage of arrays.");
  s.writeLine("  Please place a disk in the drive and press any key.");
  toggleErrorColour();
  s.writeLine();
  programDefaultsLines();
  s.writeLine("  Press ESC to return to main menu.");
  if (readKey() == platform::keys::Esc) {
    runState().proceed = false;
    return false;
  }
  return true;
}

}  // namespace

// Example: 150 rows and 40 columns not transposed gives 150 variables, at least kSmallSideFrom and
// more than 40 objects, so true. Transposed, there are only 40 variables, so false.
bool takesSmallSide(int rows, int columns, bool transpose) {
  const int variables = transpose ? columns : rows;
  const int objects = transpose ? rows : columns;
  return variables >= kSmallSideFrom && variables > objects;
}

// Only principal components and correspondence analysis have small-side codes; every other
// analysis keeps its own code.
int workSpaceCode(int analysis, int rows, int columns, bool transpose) {
  if (!takesSmallSide(rows, columns, transpose)) return analysis;
  if (analysis == analysis::PrincipalComponents) return kPrincipalComponentsSmallSide;
  if (analysis == analysis::Correspondence) return kCorrespondenceSmallSide;
  return analysis;
}

PageGeometry computePageGeometry(int rows, int columns, bool transpose) {
  // The page side is 21 as soon as either side reaches 100. Example: 100 x 5 data gets 21; 99 x 99
  // gets 11.
  return computePageGeometry(rows, columns, transpose, rows >= 100 || columns >= 100 ? 21 : 11);
}

PageGeometry computePageGeometry(int rows, int columns, bool transpose, int pageSide) {
  PageGeometry g;
  // Clamped to at least 1 so that the divisions below never divide by zero.
  g.pageSide = std::max(pageSide, 1);
  // Past the store's largest page the size is left to checkStoreLimits.
  g.pageBytes =
      static_cast<int>(std::min<int64_t>(int64_t{g.pageSide} * g.pageSide * kRealSize, INT32_MAX));
  // Always one page more than rows / pageSide. Example: 22 rows with side 11 gives 22 / 11 + 1 = 3
  // pages, so index 22 falls in page 2.
  g.pagesDown = std::max(rows, 0) / g.pageSide + 1;
  g.pagesAcross = std::max(columns, 0) / g.pageSide + 1;
  if (transpose) std::swap(g.pagesDown, g.pagesAcross);
  g.maxPages = std::max(g.pagesDown, g.pagesAcross);
  return g;
}

PageGeometry pageGeometryFor(int analysis, int rows, int columns, bool transpose) {
  const PageGeometry classic = computePageGeometry(rows, columns, transpose);
  // Anything within the classic limits keeps the classic page side unchanged.
  if (checkClassicLimits(analysis, classic).fits) return classic;
  int64_t squareSide = 0;  // values along a side of the analysis's square matrices
  switch (analysis) {
    case analysis::PrincipalComponents:
    case kPrincipalComponentsSmallSide:
    case kCorrespondenceSmallSide:
    case analysis::PrincipalCoordinates:
    case analysis::Correspondence:
    case analysis::Cluster:
      squareSide = std::max(rows, columns);
      break;
    case analysis::Distances:
      squareSide = transpose ? rows : columns;
      break;
    default:
      break;
  }
  // m = side div pageSide + 1 pages a side, at most kSquarePagesPerSide.
  constexpr int64_t kSquarePagesPerSide = 104;  // 104^2 = 10816 <= kClassicMaxPages
  // The side is at least the classic one, and large enough that side / s + 1 stays at most 104
  // pages. Example: squareSide 5000 gives s = 5000 / 104 + 1 = 49, and 5000 / 49 + 1 = 103 pages a
  // side.
  const int64_t side = std::max<int64_t>(classic.pageSide, squareSide / kSquarePagesPerSide + 1);
  // Analyses without square matrices have squareSide 0, so s = 1, and they keep the classic
  // geometry.
  if (side == classic.pageSide) return classic;
  return computePageGeometry(rows, columns, transpose, static_cast<int>(side));
}

WorkSpaceParameters workSpaceParameters(int analysis, const PageGeometry& g, int objects) {
  const WorkSpaceRule* rule = &kRules[0];
  // The whole table is scanned, so a later duplicate code would override an earlier one.
  for (const WorkSpaceRule& r : kRules)
    if (r.analysis == analysis) rule = &r;
  WorkSpaceParameters p;
  p.pagesCounted = countPages(rule->counted, g);
  p.diskPagesCounted = countPages(rule->diskCounted, g);
  p.squarePages = countPages(rule->square, g);
  p.arrayCount = rule->arrayCount;
  // Example: cluster analysis of 200 objects reserves 0 + 60 * 200 = 12000 bytes.
  p.reserve = rule->reserve + rule->reservePerObject * objects;
  p.shares = rule->shares;
  return p;
}

// Each counted page costs its own bytes plus R more.
int64_t workSpaceNeed(int pageBytes, int64_t pagesCounted) {
  return (pageBytes + R) * pagesCounted;
}

bool memoryTest(int pageBytes, int64_t pagesCounted, uint64_t freeMemory) {
  // The comparison is strict, so a need equal to the free memory does not fit.
  return static_cast<uint64_t>(workSpaceNeed(pageBytes, pagesCounted)) < freeMemory;
}

int64_t workFileHeaderSpace(int64_t squarePages, int arrayCount) {
  // The result is rounded up to the next whole 1024 even at an exact multiple. A header estimate
  // of 1024 bytes takes 2048 per array, times arrayCount.
  const int64_t h = (14 + R) + R * squarePages;
  return (h / 1024 + 1) * 1024 * arrayCount;
}

int64_t arrayBudget(uint64_t freeMemory, int64_t reserve, int shares) {
  // Shares below 1 count as 1, and a negative reserve as none.
  if (shares < 1) shares = 1;
  const uint64_t kept = reserve > 0 ? static_cast<uint64_t>(reserve) : 0;
  if (freeMemory <= kept) return 0;
  const uint64_t share = (freeMemory - kept) / static_cast<uint64_t>(shares);
  const uint64_t capped = std::min<uint64_t>(share, static_cast<uint64_t>(INT64_MAX));
  // Example: 100000 free bytes, reserve 10800 and 3 shares gives 89200 / 3 = 29733, cut to 29728.
  return static_cast<int64_t>(capped / 16 * 16);
}

WorkSpacePlace judgeWorkDirectory(int64_t need, int64_t headerSpace,
                                  std::optional<uint64_t> freeDisk) {
  // An unready directory comes first, then the need, then the headers. A need or header space of 0
  // or less skips its check.
  if (!freeDisk) return WorkSpacePlace::DriveNotReady;
  if (need > 0 && *freeDisk < static_cast<uint64_t>(need)) return WorkSpacePlace::TooBig;
  if (headerSpace > 0 && *freeDisk < static_cast<uint64_t>(headerSpace))
    return WorkSpacePlace::NoHeaderSpace;
  return WorkSpacePlace::Disk;
}

WorkSpacePlace decideWorkSpace(uint64_t freeMemory, const PageGeometry& g,
                               const WorkSpaceParameters& parameters,
                               std::optional<uint64_t> freeDisk) {
  // Memory is tried first, so freeDisk is not looked at when the counted pages fit.
  if (memoryTest(g.pageBytes, parameters.pagesCounted, freeMemory)) return WorkSpacePlace::Memory;
  return judgeWorkDirectory(workSpaceNeed(g.pageBytes, parameters.diskPagesCounted),
                            workFileHeaderSpace(parameters.squarePages, parameters.arrayCount),
                            freeDisk);
}

namespace {

struct ArrayShape {
  int64_t down = 0, across = 0;  // pages
};

// The arrays of `analysis` that bound its work space: the largest is first.
int arrayShapes(int analysis, const PageGeometry& g, ArrayShape (&shapes)[2]) {
  const int64_t pd = g.pagesDown, pa = g.pagesAcross, mp = g.maxPages;
  shapes[0] = {pd, pa};
  switch (analysis) {
    case kPrincipalComponentsSmallSide:
    case kCorrespondenceSmallSide:
      shapes[1] = {pa, pa};
      return 2;
    case analysis::PrincipalComponents:
    case analysis::PrincipalCoordinates:
    case analysis::Correspondence:
    case analysis::Cluster:
      shapes[0] = {mp, mp};
      return 1;
    case analysis::Distances:
      shapes[1] = {pa, pa};
      if (pa > pd) std::swap(shapes[0], shapes[1]);
      return 2;
    default:
      return 1;
  }
}

// Records the array with the most pages among those that break any limit. fits stays true only
// when every array passes. The page bytes are recomputed in 64 bits, because g.pageBytes is
// capped.
StoreLimitCheck checkLimits(int analysis, const PageGeometry& g, int64_t maxPages,
                            int64_t maxExtent, int64_t maxPageBytes) {
  ArrayShape shapes[2];
  const int count = arrayShapes(analysis, g, shapes);
  StoreLimitCheck check;
  check.pageSide = g.pageSide;
  const int64_t pageBytes = int64_t{g.pageSide} * g.pageSide * kRealSize;
  for (int i = 0; i < count; ++i) {
    const ArrayShape& shape = shapes[i];
    const int64_t pages = shape.down * shape.across;  // each below 2^31
    const int64_t extent = std::max(shape.down, shape.across) * g.pageSide;
    if (pages <= maxPages && extent <= maxExtent && pageBytes <= maxPageBytes) continue;
    // The first failing array is always taken, since fits is still true; later ones replace it
    // only with more pages.
    if (check.fits || pages > check.pages) {
      check.fits = false;
      check.pages = pages;
      check.extent = extent;
    }
  }
  return check;
}

}  // namespace

StoreLimitCheck checkStoreLimits(int analysis, const PageGeometry& g) {
  return checkLimits(analysis, g, bigarray::kMaxPages, bigarray::kMaxExtent,
                     bigarray::kMaxPageBytes);
}

StoreLimitCheck checkClassicLimits(int analysis, const PageGeometry& g) {
  return checkLimits(analysis, g, kClassicMaxPages, kClassicMaxExtent, INT32_MAX);
}

std::string storeLimitLine(const StoreLimitCheck& check) {
  // The extent message wins when the extent limit is broken; otherwise the page count is shown.
  if (check.extent > bigarray::kMaxExtent)
    return "a matrix of " + std::to_string(check.extent) + " rows or columns (at most " +
           std::to_string(bigarray::kMaxExtent) + ").";
  return "a matrix of " + std::to_string(check.pages) + " pages of " +
         std::to_string(check.pageSide) + " x " + std::to_string(check.pageSide) +
         " values (at most " + std::to_string(bigarray::kMaxPages) + ").";
}

bool budgetsBuyTwoSlots(int analysis, const PageGeometry& g, const WorkSpaceParameters& parameters,
                        uint64_t freeMemory, int64_t* memoryNeed) {
  ArrayShape shapes[2];
  (void)arrayShapes(analysis, g, shapes);
  const int64_t pages = shapes[0].down * shapes[0].across;
  // Correspondence analysis shares among the arrays open at the time: four at most.
  const int shares = parameters.shares > 0 ? parameters.shares : 4;
  // Per array: its record, one table entry per page, and kMinSlots page buffers, each with its
  // slot overhead.
  const int64_t perArray =
      bigarray::kRecordAllowance + bigarray::kPerPageAllowance * pages +
      bigarray::kMinSlots * (int64_t{g.pageBytes} + bigarray::kPerSlotAllowance);
  const int64_t reserve = std::max<int64_t>(parameters.reserve, 0);
  // Each share is cut down to 16 bytes: 16 more per share covers that.
  const int64_t need = reserve + (perArray + 16) * shares;
  if (memoryNeed) *memoryNeed = need;
  // Fails when the per-share budget after the reserve cannot buy kMinSlots slots for the largest
  // array.
  return bigArraySlotsForBudget(arrayBudget(freeMemory, parameters.reserve, shares), pages,
                                g.pageBytes) >= bigarray::kMinSlots;
}

CapacityCheck checkCapacity(int analysis, int rows, int columns, int objects, uint64_t freeMemory,
                            std::optional<uint64_t> freeDisk, std::optional<bool> orientation) {
  CapacityCheck result;
  result.fits = false;
  result.need = INT64_MAX;
  // The orientation as read is tried first and then the transposed one; when orientation is given,
  // only that one is tried. The first that fits returns at once.
  for (bool transpose : {false, true}) {
    if (orientation && transpose != *orientation) continue;
    const int code = workSpaceCode(analysis, rows, columns, transpose);
    const PageGeometry g = pageGeometryFor(code, rows, columns, transpose);
    const StoreLimitCheck limits = checkStoreLimits(code, g);
    if (!limits.fits) {
      // Limits are kept from the as-read orientation, or from the chosen one, for the message when
      // nothing fits.
      if (!transpose || orientation) result.limits = limits;
      continue;
    }
    const WorkSpaceParameters p = workSpaceParameters(code, g, objects);
    const int64_t need = workSpaceNeed(g.pageBytes, p.diskPagesCounted);
    // need is the smaller disk need over the orientations within the store's limits, and stays
    // INT64_MAX when none is.
    result.need = std::min(result.need, need);
    if (memoryTest(g.pageBytes, p.pagesCounted, freeMemory)) {
      result.fits = true;
      result.limits = limits;
      return result;
    }
    // An unknown free space counts as enough disk.
    if (!freeDisk || static_cast<uint64_t>(need) <= *freeDisk) {
      result.fits = true;
      result.limits = limits;
      return result;
    }
  }
  return result;
}

void setWorkSpaceProbes(const WorkSpaceProbes& probes) { gProbes = probes; }

std::optional<uint64_t> workLocationFreeSpace() {
  const std::string directory =
      workDirectory().empty() ? platform::currentDirectory() : workDirectory();
  // The installed disk probe, or the real one when none is set.
  return (gProbes.freeDisk ? gProbes.freeDisk : &workDirectoryFreeSpace)(directory);
}

std::optional<uint64_t> workDirectoryFreeSpace(const std::string& directory) {
  if (!platform::isWritableDirectory(directory)) return std::nullopt;
  return platform::freeSpace(directory);
}

uint64_t obtainableMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  // Falls back to platform::freeMemory when the system will not report its physical memory.
  if (pages <= 0 || size <= 0) return platform::freeMemory();
  const uint64_t total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  const uint64_t own = platform::programMemory();
  // Returns 0 when the program's own size reaches the physical total.
  return total > own ? total - own : 0;
}

void setUpWorkSpace(int64_t pagesCounted, int pageBytes, int64_t squarePages, int arrayCount) {
  // The need comes from the count passed in; prepareWorkSpace passes the disk count when the
  // memory test fails.
  const int64_t need = workSpaceNeed(pageBytes, pagesCounted);
  // Checked before anything is shown, so an in-memory analysis never touches a disk.
  if (fitsInMemory) return;
  showStatus("SETTING UP TEMPORARY FILES...");
  // An empty work location is the current (data) directory.
  const std::string directory =
      workDirectory().empty() ? platform::currentDirectory() : workDirectory();
  auto freeDisk = gProbes.freeDisk ? gProbes.freeDisk : &workDirectoryFreeSpace;
  const int64_t headers = workFileHeaderSpace(squarePages, arrayCount);
  // Only an unready directory followed by a non-Esc key loops. Every other outcome returns.
  for (;;) {
    const std::optional<uint64_t> space = freeDisk(directory);
    const WorkSpacePlace place = judgeWorkDirectory(need, headers, space);
    auto& s = platform::screen();
    switch (place) {
      case WorkSpacePlace::DriveNotReady:
        if (!driveNotReady(directory)) return;
        continue;
      case WorkSpacePlace::TooBig: {
        errorHeading("Problem too big for available disk space.");
        // The free space has a value here, because TooBig is only judged from a known amount.
        diskLines(directory, *space, need);
        s.writeLine("Reduce size of data matrix or use disk with more free space.");
        programDefaultsLines();
        const uint64_t obtainable =
            gProbes.obtainableMemory ? gProbes.obtainableMemory() : obtainableMemory();
        // The advice to free memory is shown only when freeing it could cover the whole need.
        if (static_cast<uint64_t>(need) < obtainable) {
          s.writeLine();
          s.writeLine("You may be able to analyze these data by freeing up more system memory.");
          s.writeLine(
              "  This can be done by removing some of your memory resident programs (such as");
          s.writeLine("  disk caches or pop-up programs)");
        }
        abortSetUp();
        return;
      }
      case WorkSpacePlace::NoHeaderSpace:
        errorHeading("Not enough disk space for setting up arrays.");
        diskLines(directory, *space, headers);
        s.writeLine("Use a disk with more free space.");
        programDefaultsLines();
        abortSetUp();
        return;
      // judgeWorkDirectory never returns Memory; it is listed so that the switch covers every
      // place.
      case WorkSpacePlace::Memory:
      case WorkSpacePlace::Disk:
        return;
    }
  }
}

int64_t WorkSpace::budget(int shares) const {
  return arrayBudget(freeMemory, parameters.reserve, shares);
}

// The orientation comes from settings().transposeData. On a refusal, geometry and parameters are
// still filled, and freeMemory stays 0 when the store's limits refuse.
WorkSpace prepareWorkSpace(int analysisCode, int rows, int columns, int objects) {
  const int analysis = workSpaceCode(analysisCode, rows, columns, settings().transposeData);
  WorkSpace w;
  w.geometry = pageGeometryFor(analysis, rows, columns, settings().transposeData);
  w.parameters = workSpaceParameters(analysis, w.geometry, objects);
  const StoreLimitCheck limits = checkStoreLimits(analysis, w.geometry);
  if (!limits.fits) {
    // Refused before anything is made: no array, no work file.
    errorHeading("Problem too big for the matrix store.");
    auto& s = platform::screen();
    s.writeLine("  These data need");
    s.writeLine("  " + storeLimitLine(limits));
    s.writeLine();
    s.writeLine("Reduce size of data matrix.");
    abortSetUp();
    return w;
  }
  // Measured once and kept, so the memory test and every later budget use the same figure.
  w.freeMemory = platform::largestFreeBlock();
  int64_t memoryNeed = 0;
  if (!budgetsBuyTwoSlots(analysis, w.geometry, w.parameters, w.freeMemory, &memoryNeed)) {
    // Even paged, the store needs two pages of each matrix and its page
    // tables in memory.
    errorHeading("Problem too big for available memory.");
    auto& s = platform::screen();
    s.writeLine("Memory has " + bytesField(static_cast<int64_t>(w.freeMemory)) +
                " bytes free while analysis of");
    s.writeLine("  these data require " + bytesField(memoryNeed) + " bytes of memory");
    s.writeLine("  for the page tables and buffers of its matrices.");
    s.writeLine();
    s.writeLine("Reduce size of data matrix or free up more system memory.");
    abortSetUp();
    return w;
  }
  // Sets the shared flag that setUpWorkSpace and deleteWorkFiles read.
  fitsInMemory = memoryTest(w.geometry.pageBytes, w.parameters.pagesCounted, w.freeMemory);
  // The memory count when everything fits, otherwise the disk count that the work files must hold.
  setUpWorkSpace(fitsInMemory ? w.parameters.pagesCounted : w.parameters.diskPagesCounted,
                 w.geometry.pageBytes, w.parameters.squarePages, w.parameters.arrayCount);
  return w;
}

void deleteWorkFiles(std::initializer_list<int> indices) {
  if (fitsInMemory) return;
  for (int i : indices) {
    // Indices outside 0..3 are skipped without a word.
    if (i < 0 || i > 3) continue;
    const std::string path = workFilePath(i);
    // Only a file this run made: never one that merely has the name.
    if (!isWorkFileOfThisRun(path)) continue;
    deleteFile(path);
    // After deletion the path is dropped from this run's work files.
    forgetWorkFile(path);
  }
}

}  // namespace zk
