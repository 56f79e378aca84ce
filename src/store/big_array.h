// Paged big arrays: two-dimensional arrays of reals cut into rectangular
// pages, of which a bounded number is held in memory (one page per slot) and
// the rest lives in a disk work file, paged in on demand, least recently used
// out first. When the whole work space of an analysis fits in memory
// (`fitsInMemory`), every page has its own slot and no work file exists.
//
// Addressing of element (row, column), both taken as unsigned 16-bit numbers:
//   page row = row div rowsPerPage, row in page = row mod rowsPerPage;
//   page column = column div colsPerPage, column in page = column mod colsPerPage;
//   page number = page column * pagesDown + page row (down the first column of pages first);
//   element offset in the page = row in page + column in page * rowsPerPage
//   (a page holds its elements column by column).
// Indices are not checked: callers stay within rows() x columns(). Data rows
// and columns are numbered from 1; index 0 is free for a caller's own use.
//
// Work file (little-endian; 16-bit integers signed; reals 8-byte IEEE):
//   0 pageBytes, 2 totalPages, 4 rowsPerPage, 6 colsPerPage, 8 pagesDown,
//   10 pagesAcross, 12 elementSize (2 bytes each), 14 next free position (real),
//   22 page positions (one real per page, page-number order, 0 = never written),
//   then the pages, pageBytes each, in the order they were first written.
// A page gets its position the first time it is written and keeps it; the
// header and the whole index are rewritten at every such first write, so the
// file always describes every page written so far.
//
// Every error is fatal (reportBigArrayError): the message is shown and the
// program ends with exit code 1 through its exit procedure, which deletes the
// work files. No function here returns a failure.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "store/big_array_error.h"
#include "store/divide16.h"

namespace zk {

// Size in bytes of one stored real: the element size of every array.
inline constexpr int kRealSize = static_cast<int>(sizeof(double));

namespace bigarray {
inline constexpr uint16_t kNotInMemory = 32767;  // page-map entry of a page not in a slot
inline constexpr int kMaxExtent = 32767;         // rows or columns of an array
inline constexpr int kMaxPageBytes = 32767;
inline constexpr int kMaxPages = 10833;
inline constexpr int kMinSlots = 2;
inline constexpr int kHeaderBytes = 22;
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
[[nodiscard]] int64_t bigArraySlotsForBudget(int64_t budget, int totalPages, int pageBytes);

// What the store did, for tests and benchmarks.
struct BigArrayCounts {
  uint64_t pageReads = 0;   // pages read from the work file
  uint64_t pageWrites = 0;  // pages written to the work file
  uint64_t evictions = 0;   // pages put out of their slot to make room
};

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
  int rows() const { return rowsPerPage() * pagesDown(); }        // rows 0..rows()-1
  int columns() const { return colsPerPage() * pagesAcross(); }  // columns 0..columns()-1
  int slotCount() const { return slotCount_; }

  const std::string& fileName() const { return fileName_; }
  bool fileOpen() const { return fileOpen_; }

  // Paging state, for tests and diagnostics.
  int accessCounter() const { return static_cast<int>(accessCounter_); }
  // The slot holding page `pageNumber`, or bigarray::kNotInMemory.
  int pageSlot(int pageNumber) const { return pageMap_[pageNumber]; }
  // Byte position of the page in the work file; 0 while never written.
  double pagePosition(int pageNumber) const { return positions_[pageNumber]; }
  double nextFreePosition() const { return nextFree_; }
  const BigArrayCounts& counts() const { return counts_; }

  // Element access; getElement and putElement below are the interface.
  double get(int row, int column) { return *locate(row, column, false); }
  void put(int row, int column, double value) { *locate(row, column, true) = value; }

 private:
  friend struct BigArrayAccess;

  struct Slot {
    double* data = nullptr;  // the page's elements, column by column
    uint16_t pageRow = 0;
    uint16_t pageCol = 0;
    uint16_t stamp = 0;  // counter value at the last access
    bool inUse = false;
    bool dirty = false;
  };

  BigArray() = default;

  // The resident path: two multiply-shift divisions, one page-map lookup,
  // the counter step and the stamp; no allocation.
  double* locate(int row, int column, bool write) {
    const uint32_t r = static_cast<uint16_t>(row);
    const uint32_t c = static_cast<uint16_t>(column);
    const uint32_t pageRow = rowDiv_.quotient(r);
    const uint32_t pageCol = colDiv_.quotient(c);
    const uint32_t offset = (r - pageRow * rowsPerPage_) + (c - pageCol * colsPerPage_) * rowsPerPage_;
    uint32_t s = pageMap_[pageCol * pagesDown_ + pageRow];
    if (s == bigarray::kNotInMemory) [[unlikely]]
      s = pageFault(pageRow, pageCol);
    if (accessCounter_ == bigarray::kCounterLimit) [[unlikely]]
      restartCounter();
    else
      ++accessCounter_;
    Slot& slot = slots_[s];
    slot.stamp = static_cast<uint16_t>(accessCounter_);
    if (write) slot.dirty = true;
    return slot.data + offset;
  }

  // Brings page (pageRow, pageCol) into a slot, evicting the least recently
  // used page when none is free; returns the slot.
  uint32_t pageFault(uint32_t pageRow, uint32_t pageCol);
  // Counter reached its limit: every stamp to 0, the counter to 1.
  void restartCounter();

  // Hot fields first.
  Divide16 rowDiv_, colDiv_;
  uint32_t rowsPerPage_ = 1, colsPerPage_ = 1, pagesDown_ = 1, pagesAcross_ = 1;
  uint32_t accessCounter_ = 0;
  std::unique_ptr<uint16_t[]> pageMap_;
  std::unique_ptr<Slot[]> slots_;

  int slotCount_ = 0;
  int totalPages_ = 0;
  int pageBytes_ = 0;
  int elementSize_ = kRealSize;
  std::unique_ptr<double[]> pageData_;   // all page buffers, slot after slot
  std::unique_ptr<double[]> positions_;  // page positions in the work file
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
// Errors, in the order checked: 22, 1, 25, 1, 15, 21, 20, 5, 12/13.
void createBigArray(BigArrayHandle& handle, const std::string& fileName, int rowsPerPage,
                    int colsPerPage, int pagesDown, int pagesAcross, int elementSize,
                    int64_t budget);

// Reloads into `handle` an array that disposeBigArray wrote with flushing,
// with a new budget; the geometry comes from the file's header. Pages are
// read when first touched. Errors: 2, 22, 7, 8, 17, 1, 25, 15, 21, 20, 9, 17.
void openBigArray(BigArrayHandle& handle, const std::string& fileName, int64_t budget);

// The element at (row, column). Costs a few multiplications and a table
// lookup while the page is in memory; a page fault otherwise.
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

// Runs of elements for hot loops. Each has exactly the effect of the same
// getElement or putElement calls made one by one in order (the same values,
// recency, page faults and work file), but pays for the page lookup once per
// page instead of once per element. A run may cross page boundaries.
//   getColumn/putColumn: rows firstRow, firstRow+1, ... of `column`;
//   getRow/putRow: columns firstColumn, firstColumn+1, ... of `row`.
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
