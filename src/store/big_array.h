// Paged big arrays: two-dimensional arrays of reals cut into rectangular
// pages, of which a bounded number is held in memory (one page per slot) and
// the rest lives in a disk work file, paged in on demand, least recently used
// out first. When the whole work space of an analysis fits in memory
// (`fitsInMemory`), every page has its own slot and no work file exists.
//
// Addressing of element (row, column), both taken as unsigned 32-bit numbers
// below 2^24 (kMaxExtent):
//   page row = row div rowsPerPage, row in page = row mod rowsPerPage;
//   page column = column div colsPerPage, column in page = column mod colsPerPage;
//   page number = page column * pagesDown + page row (down the first column of pages first);
//   element offset in the page = row in page + column in page * rowsPerPage
//   (a page holds its elements column by column).
// Indices are not checked: callers stay within rows() x columns(). Data rows
// and columns are numbered from 1; index 0 is free for a caller's own use.
//
// Work file (little-endian; integers signed; reals 8-byte IEEE). While every
// header field fits in 16 bits the header is the classic one of 22 bytes:
//   0 pageBytes, 2 totalPages, 4 rowsPerPage, 6 colsPerPage, 8 pagesDown,
//   10 pagesAcross, 12 elementSize (2 bytes each), 14 next free position (real).
// A larger array gets the wide header of 40 bytes:
//   0 -1 (2 bytes, the mark of the wide header), 2 elementSize (2 bytes),
//   4 pageBytes, 8 rowsPerPage, 12 colsPerPage, 16 pagesDown, 20 pagesAcross
//   (4 bytes each), 24 totalPages (8 bytes), 32 next free position (real).
// Then the page positions (one real per page, page-number order, 0 = never
// written), then the pages, pageBytes each, in the order they were first
// written. A page gets its position the first time it is written and keeps
// it; the header and the page's index entry are rewritten at every such first
// write, so the file always describes every page written so far.
//
// Replacement: every access steps a 16-bit counter (after 32767 it restarts
// at 1 and every stamp is cleared) and stamps the slot of its page. A page
// fault takes the first free slot, else the first slot with the smallest
// stamp, writing that slot's page out first when it was changed. A page never
// written reads as zeros.
//
// Cost: an access to the page of the previous access is a few integer
// operations; another page in memory adds two multiply-shift divisions and a
// table lookup; a page fault adds at most one page write and one page read.
// Hot loops over a row or column use the run visitors (readColumn and the
// like, in place) or the run copies (getColumn and the like), which look a
// page up once per page rather than once per element.
//
// Every error is fatal (reportBigArrayError): the message is shown and the
// program ends with exit code 1 through its exit procedure, which deletes the
// work files. No function here returns a failure.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "store/big_array_error.h"
#include "store/divide24.h"

namespace zk {

// Size in bytes of one stored real: the element size of every array.
inline constexpr int kRealSize = static_cast<int>(sizeof(double));

namespace bigarray {
inline constexpr int kNotInMemory = 0x7FFFFFFF;  // page-map entry of a page not in a slot
// Rows or columns of an array: the page addressing divides numbers below 2^24.
inline constexpr int kMaxExtent = static_cast<int>(Divide24::kMaxNumerator);
inline constexpr int kMaxPageSide = static_cast<int>(Divide24::kMaxDivisor);
inline constexpr int kMaxPageBytes = 1 << 30;
inline constexpr int kMaxPages = 0x7FFFFFFE;  // page numbers and slots fit a signed 32-bit number
inline constexpr int kMinSlots = 2;
inline constexpr int kHeaderBytes = 22;           // the classic header
inline constexpr int kWideHeaderBytes = 40;       // the header of an array past 16-bit fields
inline constexpr uint16_t kCounterLimit = 32767;  // the access counter restarts at 1 here
// The slot-count rule charges these whatever the real sizes of the structures.
inline constexpr int64_t kRecordAllowance = 230;
inline constexpr int64_t kPerPageAllowance = 8;
inline constexpr int64_t kPerSlotAllowance = 12;
}  // namespace bigarray

// Set by the work-space decision of each analysis before it creates arrays:
// true when every array of the analysis is held wholly in memory.
extern bool fitsInMemory;

// Slots a budget buys: floor((budget - (230 + 8 * totalPages)) / (pageBytes + 12)),
// negative when the budget does not even cover the fixed allowance.
[[nodiscard]] int64_t bigArraySlotsForBudget(int64_t budget, int64_t totalPages, int64_t pageBytes);

// What the store did, for tests and benchmarks.
struct BigArrayCounts {
  uint64_t pageReads = 0;   // pages read from the work file
  uint64_t pageWrites = 0;  // pages written to the work file
  uint64_t evictions = 0;   // pages put out of their slot to make room
};

// A piece of a row or column run that lies in one page: `count` elements
// at data[0], data[stride], ..., the first being element `first` of the run.
// Down a column the stride is 1; along a row it is rowsPerPage.
template <typename T>
struct PageRunOf {
  T* data;
  std::ptrdiff_t stride;
  int first;
  int count;
  T& operator[](int i) const { return data[i * stride]; }
};
using PageRun = PageRunOf<double>;             // may be changed
using ConstPageRun = PageRunOf<const double>;  // read only

class BigArray {
 public:
  ~BigArray();  // closes the work file without writing anything
  BigArray(const BigArray&) = delete;
  BigArray& operator=(const BigArray&) = delete;

  // Geometry, fixed at creation.
  int rowsPerPage() const { return static_cast<int>(rowsPerPage_); }
  int colsPerPage() const { return static_cast<int>(colsPerPage_); }
  int pagesDown() const { return static_cast<int>(pagesDown_); }
  int pagesAcross() const { return static_cast<int>(pagesAcross_); }
  int elementSize() const { return elementSize_; }
  int totalPages() const { return totalPages_; }
  int pageBytes() const { return pageBytes_; }
  int rows() const { return rowsPerPage() * pagesDown(); }       // rows 0..rows()-1
  int columns() const { return colsPerPage() * pagesAcross(); }  // columns 0..columns()-1
  int slotCount() const { return slotCount_; }

  const std::string& fileName() const { return fileName_; }
  bool fileOpen() const { return fileOpen_; }

  // Paging state, for tests and diagnostics.
  int accessCounter() const;
  // The slot holding page `pageNumber`, or bigarray::kNotInMemory.
  int pageSlot(int pageNumber) const { return static_cast<int>(pageMap_[pageNumber]); }
  // Byte position of the page in the work file; 0 while never written.
  double pagePosition(int pageNumber) const { return positions_[pageNumber]; }
  double nextFreePosition() const { return nextFree_; }
  const BigArrayCounts& counts() const { return counts_; }

  // Element access; getElement and putElement below are the interface.
  double get(int row, int column) { return *locate(row, column, false); }
  void put(int row, int column, double value) { *locate(row, column, true) = value; }

  // Run visitors; readColumn, updateColumn, readRow and updateRow below are
  // the interface. With `Write` every page visited is marked changed.
  template <bool Write, typename Visit>
  void visitColumn(int firstRow, int column, int count, Visit&& visit) {
    using Run = PageRunOf<std::conditional_t<Write, double, const double>>;
    const uint32_t c = static_cast<uint32_t>(column);
    const uint32_t pageCol = colDiv_.quotient(c);
    const uint32_t colInPage = c - pageCol * colsPerPage_;
    for (int done = 0; done < count;) {
      const uint32_t r = static_cast<uint32_t>(firstRow + done);
      const uint32_t pageRow = rowDiv_.quotient(r);
      const uint32_t rowInPage = r - pageRow * rowsPerPage_;
      const int n = std::min(static_cast<int>(rowsPerPage_ - rowInPage), count - done);
      double* data = touchPage(pageRow, pageCol, static_cast<uint32_t>(n), Write);
      visit(Run{data + rowInPage + colInPage * rowsPerPage_, 1, done, n});
      done += n;
    }
  }

  template <bool Write, typename Visit>
  void visitRow(int row, int firstColumn, int count, Visit&& visit) {
    using Run = PageRunOf<std::conditional_t<Write, double, const double>>;
    const uint32_t r = static_cast<uint32_t>(row);
    const uint32_t pageRow = rowDiv_.quotient(r);
    const uint32_t rowInPage = r - pageRow * rowsPerPage_;
    for (int done = 0; done < count;) {
      const uint32_t c = static_cast<uint32_t>(firstColumn + done);
      const uint32_t pageCol = colDiv_.quotient(c);
      const uint32_t colInPage = c - pageCol * colsPerPage_;
      const int n = std::min(static_cast<int>(colsPerPage_ - colInPage), count - done);
      double* data = touchPage(pageRow, pageCol, static_cast<uint32_t>(n), Write);
      visit(Run{data + rowInPage + colInPage * rowsPerPage_,
                static_cast<std::ptrdiff_t>(rowsPerPage_), done, n});
      done += n;
    }
  }

 private:
  friend struct BigArrayAccess;

  struct Slot {
    double* data = nullptr;  // the page's elements, column by column
    uint32_t pageRow = 0;
    uint32_t pageCol = 0;
    uint16_t stamp = 0;  // counter value at the last access
    bool inUse = false;
    bool dirty = false;
  };

  BigArray() = default;

  // No current page: every index lands outside this base.
  static constexpr uint32_t kNoPage = UINT32_C(0x80000000);

  // The resident path. The page of the last access is remembered, so an
  // access to the same page costs two subtractions, two comparisons and one
  // multiplication. Its counter steps are tallied in `pending_` and handed
  // to the counter and the page's stamp when another page is entered: the
  // same outcome as stepping each time, since no other stamp changes in
  // between. Another page in memory costs two multiply-shift divisions and
  // a page-map lookup more; only a page fault or a counter restart leaves
  // the inline code.
  double* locate(int row, int column, bool write) {
    const uint32_t r = static_cast<uint32_t>(row);
    const uint32_t c = static_cast<uint32_t>(column);
    uint32_t inRow = r - rowBase_;
    uint32_t inCol = c - colBase_;
    if (!(inRow < rowsPerPage_ && inCol < colsPerPage_)) [[unlikely]] {
      enterPage(rowDiv_.quotient(r), colDiv_.quotient(c));
      inRow = r - rowBase_;
      inCol = c - colBase_;
    }
    ++pending_;
    if (write) current_->dirty = true;
    return currentData_ + inRow + inCol * rowsPerPage_;
  }

  // `accesses` accesses to page (pageRow, pageCol), which becomes the
  // current page; returns its buffer.
  double* touchPage(uint32_t pageRow, uint32_t pageCol, uint32_t accesses, bool write) {
    if (pageRow * rowsPerPage_ != rowBase_ || pageCol * colsPerPage_ != colBase_)
      enterPage(pageRow, pageCol);
    pending_ += accesses;
    if (write) current_->dirty = true;
    return currentData_;
  }

  // Makes page (pageRow, pageCol) current: settles the tallied accesses and
  // looks the page up; a page fault or a counter restart goes out of line.
  void enterPage(uint32_t pageRow, uint32_t pageCol) {
    const uint32_t s = pageMap_[pageCol * pagesDown_ + pageRow];
    const uint64_t counter = accessCounter_ + pending_;
    if (s == static_cast<uint32_t>(bigarray::kNotInMemory) || counter > bigarray::kCounterLimit)
        [[unlikely]] {
      enterPageSlowly(pageRow, pageCol);
      return;
    }
    if (pending_ != 0) current_->stamp = static_cast<uint16_t>(counter);
    accessCounter_ = static_cast<uint32_t>(counter);
    pending_ = 0;
    makeCurrent(s, pageRow, pageCol);
  }

  void makeCurrent(uint32_t slot, uint32_t pageRow, uint32_t pageCol) {
    current_ = &slots_[slot];
    currentData_ = current_->data;
    rowBase_ = pageRow * rowsPerPage_;
    colBase_ = pageCol * colsPerPage_;
  }

  // enterPage with a page fault or a counter restart. Declared cold so that
  // callers keep the call off their inner loop's registers; it passes
  // straight on to enterPageWithFault.
  [[gnu::cold]] void enterPageSlowly(uint32_t pageRow, uint32_t pageCol);
  void enterPageWithFault(uint32_t pageRow, uint32_t pageCol);
  // Hands the tallied accesses to the counter and the current page's stamp.
  void settleAccesses();
  // Brings page (pageRow, pageCol) into a slot, evicting the least recently
  // used page when none is free; returns the slot. Accesses are settled.
  uint32_t pageFault(uint32_t pageRow, uint32_t pageCol);
  // Counter reached its limit: every stamp to 0, the counter to 1.
  void restartCounter();

  // Hot fields first.
  uint32_t rowBase_ = kNoPage, colBase_ = kNoPage;  // first row and column of the current page
  uint32_t rowsPerPage_ = 1, colsPerPage_ = 1;
  double* currentData_ = nullptr;
  Slot* current_ = nullptr;
  uint64_t pending_ = 0;  // accesses to the current page not yet counted

  Divide24 rowDiv_, colDiv_;
  uint32_t pagesDown_ = 1, pagesAcross_ = 1;
  uint32_t accessCounter_ = 0;
  std::unique_ptr<uint32_t[]> pageMap_;
  std::unique_ptr<Slot[]> slots_;

  int slotCount_ = 0;
  // Slots are taken in order and only given up all together (reset), so
  // those in use are always slots 0 .. usedSlots_ - 1.
  int usedSlots_ = 0;
  // No slot before this one has stamp 0. Between restarts a stamp only goes
  // from 0 to the counter, so the first slot of stamp 0 (the choice of a
  // page fault while there is one) is found by moving this on, not by
  // looking at every slot at every fault.
  int unstampedFrom_ = 0;
  int totalPages_ = 0;
  int pageBytes_ = 0;
  int elementSize_ = kRealSize;
  int headerBytes_ = bigarray::kHeaderBytes;  // classic or wide header
  std::unique_ptr<double[]> pageData_;        // all page buffers, slot after slot
  std::unique_ptr<double[]> positions_;       // page positions in the work file
  double nextFree_ = 0;
  std::unique_ptr<uint8_t[]> headerBuffer_;  // header and index as written
  std::string fileName_;
  int fd_ = -1;
  bool fileOpen_ = false;
  BigArrayCounts counts_;
};

// The variable through which an analysis owns an array; empty when none exists.
using BigArrayHandle = std::unique_ptr<BigArray>;

// Builds a new array in `handle` (an array already there is disposed of
// without flushing). Geometry: `rowsPerPage` x `colsPerPage` elements per
// page, `pagesDown` x `pagesAcross` pages; `elementSize` must be kRealSize.
// `budget` is the memory in bytes granted to the array; with a work file it
// decides the slot count (bigArraySlotsForBudget, at most one slot per page).
// When `fitsInMemory` is false the work file `fileName` is created (mode
// 0600, an existing file overwritten, a symbolic link at the name not
// followed) and its header and index are written; when it is true every page
// gets its own slot and no file is made. Elements read 0 until written.
// Limits: kMaxExtent rows and columns, kMaxPages pages, kMaxPageBytes a page.
// Errors, in the order checked: 22, 1, 25, 1, 15, 21, 20, 5, 12/13.
void createBigArray(BigArrayHandle& handle, const std::string& fileName, int rowsPerPage,
                    int colsPerPage, int pagesDown, int pagesAcross, int elementSize,
                    int64_t budget);

// Reloads into `handle` an array that disposeBigArray wrote with flushing,
// with a new budget; the geometry comes from the file's header. Pages are
// read when first touched. Errors: 2, 22, 7, 8, 17, 1, 25, 15, 21, 20, 9, 17.
void openBigArray(BigArrayHandle& handle, const std::string& fileName, int64_t budget);

// The element at (row, column). On the page of the previous access: two
// comparisons and a multiplication; on another page in memory: two
// multiply-shift divisions and a table lookup; otherwise a page fault.
inline double getElement(BigArray& array, int row, int column) { return array.get(row, column); }
inline double getElement(const BigArrayHandle& array, int row, int column) {
  return array->get(row, column);
}

// Stores `value` at (row, column) and marks its page changed.
inline void putElement(BigArray& array, int row, int column, double value) {
  array.put(row, column, value);
}
inline void putElement(const BigArrayHandle& array, int row, int column, double value) {
  array->put(row, column, value);
}

// Runs for hot loops. Each has exactly the effect of the same getElement or
// putElement calls made one by one in order (the same values, recency, page
// faults and work file), but pays for the page lookup once per page instead
// of once per element. A run may cross page boundaries.
//
// readColumn and updateColumn visit rows firstRow .. firstRow+count-1 of
// `column`; readRow and updateRow visit columns firstColumn ..
// firstColumn+count-1 of `row`. `visit` is called with each page's piece in
// order and works on the page buffer in place: a ConstPageRun when reading,
// a PageRun whose elements it may change when updating (every page visited
// then counts as changed, as after putElement). `visit` must not use `array`
// itself: a piece stays valid only until the next access to the array.
template <typename Visit>
void readColumn(BigArray& array, int firstRow, int column, int count, Visit&& visit) {
  array.visitColumn<false>(firstRow, column, count, std::forward<Visit>(visit));
}
template <typename Visit>
void updateColumn(BigArray& array, int firstRow, int column, int count, Visit&& visit) {
  array.visitColumn<true>(firstRow, column, count, std::forward<Visit>(visit));
}
template <typename Visit>
void readRow(BigArray& array, int row, int firstColumn, int count, Visit&& visit) {
  array.visitRow<false>(row, firstColumn, count, std::forward<Visit>(visit));
}
template <typename Visit>
void updateRow(BigArray& array, int row, int firstColumn, int count, Visit&& visit) {
  array.visitRow<true>(row, firstColumn, count, std::forward<Visit>(visit));
}

// Copies of runs: out[i] = element (firstRow + i, column) and so on.
void getColumn(BigArray& array, int firstRow, int column, std::span<double> out);
void putColumn(BigArray& array, int firstRow, int column, std::span<const double> values);
void getRow(BigArray& array, int row, int firstColumn, std::span<double> out);
void putRow(BigArray& array, int row, int firstColumn, std::span<const double> values);

// Releases the array in `handle` and empties it. When the array has an open
// work file the file is closed first; with `flush` every changed page and
// then the header and index are written, so that openBigArray can reload it.
// An empty handle is left alone. The work file stays on disk.
void disposeBigArray(BigArrayHandle& handle, bool flush);

// Writes every changed page to the work file (nothing without a file).
void flushBigArray(BigArray& array);

// For work that holds a matrix in memory in its own way for a while: the
// changed pages are written to the work file and the array keeps `slots`
// empty slots (at least 2, at most one per page), so that the memory of the
// others is free; called again with the former slotCount() it takes it
// back. Pages come back from the work file as they are touched. An array
// without a work file is left alone.
void resizeBigArraySlots(BigArray& array, int slots);

// With `flush`: flushBigArray, then header and index. Then closes the work
// file (error 4 when that fails) and clears fileOpen. No-op without a file.
void closeBigArrayFile(BigArray& array, bool flush);

// The fatal error path: shows the error through the error sink, releases
// `array` when given (its buffers and tables, and its work file closed
// unwritten; the record itself stays, empty) and ends the program through
// platform::halt with exit code 1. `ioCode` is the numeric I/O result of the
// failed operation, 0 when there is none.
[[noreturn]] void reportBigArrayError(BigArrayError code, int ioCode, BigArray* array);

}  // namespace zk
