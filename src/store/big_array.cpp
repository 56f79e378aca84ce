#include "store/big_array.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "core/work_files.h"
#include "platform/io_result.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace zk {

bool fitsInMemory = false;

namespace {

using namespace bigarray;

// ---- Little-endian fields of the work file ----

void putInt16(uint8_t* p, int value) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(value));
  p[0] = static_cast<uint8_t>(u & 0xff);
  p[1] = static_cast<uint8_t>(u >> 8);
}

int getInt16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void putInt(uint8_t* p, int64_t value, int bytes) {
  const auto u = static_cast<uint64_t>(value);
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A signed little-endian integer of `bytes` bytes (4 or 8).
int64_t getInt(const uint8_t* p, int bytes) {
  uint64_t u = 0;
  for (int i = 0; i < bytes; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  if (bytes < 8 && (u >> (8 * bytes - 1)) != 0) u |= ~UINT64_C(0) << (8 * bytes);
  return static_cast<int64_t>(u);
}

bool fitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

void putReal(uint8_t* p, double value) {
  const auto u = std::bit_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

double getReal(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  return std::bit_cast<double>(u);
}

// Page buffers hold native doubles; the file holds little-endian ones.
void swapToLittleEndian(double* values, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      uint8_t bytes[8];
      putReal(bytes, values[i]);
      std::memcpy(&values[i], bytes, 8);
    }
  } else {
    (void)values;
    (void)count;
  }
}

void swapFromLittleEndian(double* values, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      uint8_t bytes[8];
      std::memcpy(bytes, &values[i], 8);
      values[i] = getReal(bytes);
    }
  } else {
    (void)values;
    (void)count;
  }
}

// ---- Whole reads and writes at a position ----

struct Transfer {
  std::size_t done = 0;
  int ioCode = 0;  // I/O result of the failing call; 0 for end of file or a short write
};

Transfer readAt(int fd, void* buffer, std::size_t size, off_t position) {
  Transfer t;
  auto* p = static_cast<uint8_t*>(buffer);
  while (t.done < size) {
    const ssize_t n = ::pread(fd, p + t.done, size - t.done, position + static_cast<off_t>(t.done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      t.ioCode = platform::ioResultFromErrno(errno);
      break;
    }
    if (n == 0) break;
    t.done += static_cast<std::size_t>(n);
  }
  return t;
}

Transfer writeAt(int fd, const void* buffer, std::size_t size, off_t position) {
  Transfer t;
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (t.done < size) {
    const ssize_t n =
        ::pwrite(fd, p + t.done, size - t.done, position + static_cast<off_t>(t.done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      t.ioCode = platform::ioResultFromErrno(errno);
      break;
    }
    if (n == 0) break;
    t.done += static_cast<std::size_t>(n);
  }
  return t;
}

// The largest page position a valid file can hold, and the test that a
// stored real is a whole byte position.
bool isWholeNumber(double v) { return std::isfinite(v) && v >= 0 && std::floor(v) == v; }

}  // namespace

int64_t bigArraySlotsForBudget(int64_t budget, int64_t totalPages, int64_t pageBytes) {
  const int64_t fixed = kRecordAllowance + kPerPageAllowance * totalPages;
  if (budget < fixed) return -1;
  return (budget - fixed) / (pageBytes + kPerSlotAllowance);
}

// Everything below the public functions: allocation, the work file, paging.
struct BigArrayAccess {
  [[noreturn]] static void fail(BigArrayError code, int ioCode, BigArray* a) {
    reportBigArrayError(code, ioCode, a);
  }

  static std::size_t pageElements(const BigArray& a) {
    return static_cast<std::size_t>(a.rowsPerPage_) * a.colsPerPage_;
  }

  // Frees buffers and tables and closes the file without writing anything.
  static void release(BigArray& a) {
    if (a.fd_ >= 0) ::close(a.fd_);
    a.fd_ = -1;
    a.fileOpen_ = false;
    a.pageMap_.reset();
    a.slots_.reset();
    a.pageData_.reset();
    a.positions_.reset();
    a.headerBuffer_.reset();
    a.slotCount_ = 0;
    a.usedSlots_ = 0;
    a.unstampedFrom_ = 0;
    forgetCurrentPage(a);
  }

  // The limits, the slot count and the allocation of tables and page buffers.
  // `inMemory`: every page gets its own slot (no work file behind the array).
  // Each product is formed in 64 bits from factors checked positive and below
  // 2^31, so none overflows before its limit is compared.
  static void allocate(BigArray& a, int64_t rowsPerPage, int64_t colsPerPage, int64_t pagesDown,
                       int64_t pagesAcross, int64_t elementSize, int64_t budget, bool inMemory) {
    if (rowsPerPage < 1 || colsPerPage < 1 || pagesDown < 1 || pagesAcross < 1 ||
        rowsPerPage > INT32_MAX || colsPerPage > INT32_MAX || pagesDown > INT32_MAX ||
        pagesAcross > INT32_MAX || elementSize != kRealSize ||
        rowsPerPage * pagesDown > kMaxExtent || colsPerPage * pagesAcross > kMaxExtent)
      fail(BigArrayError::SizeLimits, 0, &a);
    const int64_t totalPages = pagesDown * pagesAcross;  // below 2^48
    if (totalPages > kMaxPages) fail(BigArrayError::TooManyPages, 0, &a);
    const int64_t pageBytes = elementSize * rowsPerPage * colsPerPage;  // below 2^51
    if (pageBytes > kMaxPageBytes || rowsPerPage > kMaxPageSide || colsPerPage > kMaxPageSide)
      fail(BigArrayError::SizeLimits, 0, &a);
    const int64_t slots = bigArraySlotsForBudget(budget, totalPages, pageBytes);
    if (slots < kMinSlots) fail(BigArrayError::TooFewSlots, 0, &a);

    a.rowsPerPage_ = static_cast<uint32_t>(rowsPerPage);
    a.colsPerPage_ = static_cast<uint32_t>(colsPerPage);
    a.pagesDown_ = static_cast<uint32_t>(pagesDown);
    a.pagesAcross_ = static_cast<uint32_t>(pagesAcross);
    a.rowDiv_ = Divide24(a.rowsPerPage_);
    a.colDiv_ = Divide24(a.colsPerPage_);
    a.elementSize_ = static_cast<int>(elementSize);
    a.totalPages_ = static_cast<int>(totalPages);
    a.pageBytes_ = static_cast<int>(pageBytes);
    a.headerBytes_ = fitsInt16(pageBytes) && fitsInt16(totalPages) && fitsInt16(rowsPerPage) &&
                             fitsInt16(colsPerPage) && fitsInt16(pagesDown) &&
                             fitsInt16(pagesAcross)
                         ? kHeaderBytes
                         : kWideHeaderBytes;
    // More slots than pages would never be used.
    a.slotCount_ = static_cast<int>(inMemory ? totalPages : std::min(slots, totalPages));

    const uint64_t largest = platform::largestFreeBlock();
    const auto T = static_cast<std::size_t>(totalPages);
    const auto S = static_cast<std::size_t>(a.slotCount_);
    auto tablesFit = [&](std::size_t bytes) {
      if (bytes > largest) fail(BigArrayError::NoMemoryForTables, 0, &a);
    };
    tablesFit(T * sizeof(uint32_t));
    a.pageMap_.reset(new (std::nothrow) uint32_t[T]);
    if (!a.pageMap_) fail(BigArrayError::NoMemoryForTables, 0, &a);
    tablesFit(T * sizeof(double));
    a.positions_.reset(new (std::nothrow) double[T]());
    a.headerBuffer_.reset(new (std::nothrow) uint8_t[kWideHeaderBytes + 8 * T]);
    if (!a.positions_ || !a.headerBuffer_) fail(BigArrayError::NoMemoryForTables, 0, &a);
    tablesFit(S * sizeof(BigArray::Slot));
    a.slots_.reset(new (std::nothrow) BigArray::Slot[S]);
    if (!a.slots_) fail(BigArrayError::NoMemoryForTables, 0, &a);

    // Every page buffer must fit; they are taken in one block, zero-filled.
    const std::size_t elements = pageElements(a);
    if (static_cast<uint64_t>(pageBytes) + sizeof(BigArray::Slot) > largest ||
        S > SIZE_MAX / sizeof(double) / elements)
      fail(BigArrayError::NoMemoryForPages, 0, &a);
    a.pageData_.reset(new (std::nothrow) double[S * elements]());
    if (!a.pageData_) fail(BigArrayError::NoMemoryForPages, 0, &a);
    for (std::size_t s = 0; s < S; ++s) a.slots_[s].data = a.pageData_.get() + s * elements;
  }

  static void forgetCurrentPage(BigArray& a) {
    a.rowBase_ = a.colBase_ = BigArray::kNoPage;
    a.currentData_ = nullptr;
    a.current_ = nullptr;
    a.pending_ = 0;
  }

  // Access counter 0, no page in memory, every slot empty.
  static void reset(BigArray& a) {
    forgetCurrentPage(a);
    a.accessCounter_ = 0;
    std::fill_n(a.pageMap_.get(), a.totalPages_, static_cast<uint32_t>(kNotInMemory));
    for (int s = 0; s < a.slotCount_; ++s) {
      BigArray::Slot& slot = a.slots_[s];
      slot.pageRow = slot.pageCol = slot.stamp = 0;
      slot.inUse = slot.dirty = false;
    }
    a.usedSlots_ = 0;
    a.unstampedFrom_ = 0;
  }

  static std::size_t headerAndIndexBytes(const BigArray& a) {
    return static_cast<std::size_t>(a.headerBytes_) + 8 * static_cast<std::size_t>(a.totalPages_);
  }

  // The header fields into the start of the header buffer.
  static void fillHeader(BigArray& a) {
    uint8_t* b = a.headerBuffer_.get();
    if (a.headerBytes_ == kHeaderBytes) {
      putInt16(b + 0, a.pageBytes_);
      putInt16(b + 2, a.totalPages_);
      putInt16(b + 4, a.rowsPerPage());
      putInt16(b + 6, a.colsPerPage());
      putInt16(b + 8, a.pagesDown());
      putInt16(b + 10, a.pagesAcross());
      putInt16(b + 12, a.elementSize_);
      putReal(b + 14, a.nextFree_);
      return;
    }
    putInt16(b + 0, -1);
    putInt16(b + 2, a.elementSize_);
    putInt(b + 4, a.pageBytes_, 4);
    putInt(b + 8, a.rowsPerPage(), 4);
    putInt(b + 12, a.colsPerPage(), 4);
    putInt(b + 16, a.pagesDown(), 4);
    putInt(b + 20, a.pagesAcross(), 4);
    putInt(b + 24, a.totalPages_, 8);
    putReal(b + 32, a.nextFree_);
  }

  // Header then index at the start of the file: error 12 when the header is
  // not written whole, 13 when the index is not.
  static void writeHeaderAndIndex(BigArray& a) {
    fillHeader(a);
    uint8_t* b = a.headerBuffer_.get();
    for (int p = 0; p < a.totalPages_; ++p) putReal(b + a.headerBytes_ + 8 * p, a.positions_[p]);
    const std::size_t size = headerAndIndexBytes(a);
    const Transfer t = writeAt(a.fd_, b, size, 0);
    if (t.done < static_cast<std::size_t>(a.headerBytes_))
      fail(BigArrayError::HeaderWrite, t.ioCode, &a);
    if (t.done < size) fail(BigArrayError::IndexWrite, t.ioCode, &a);
  }

  // The header and the index entry of `page`, after the page got its
  // position: the file then holds what writeHeaderAndIndex would write, at
  // the cost of one entry instead of the whole index. Errors as there.
  static void writeHeaderAndEntry(BigArray& a, uint32_t page) {
    fillHeader(a);
    uint8_t* b = a.headerBuffer_.get();
    const Transfer h = writeAt(a.fd_, b, static_cast<std::size_t>(a.headerBytes_), 0);
    if (h.done < static_cast<std::size_t>(a.headerBytes_))
      fail(BigArrayError::HeaderWrite, h.ioCode, &a);
    uint8_t* entry = b + a.headerBytes_ + 8 * static_cast<std::size_t>(page);
    putReal(entry, a.positions_[page]);
    const Transfer e = writeAt(a.fd_, entry, 8, a.headerBytes_ + 8 * static_cast<off_t>(page));
    if (e.done < 8) fail(BigArrayError::IndexWrite, e.ioCode, &a);
  }

  // Writes the page in `slot`, giving it a position first if it has none.
  static void writePage(BigArray& a, BigArray::Slot& slot) {
    const uint32_t page = slot.pageCol * a.pagesDown_ + slot.pageRow;
    if (a.positions_[page] == 0) {
      a.positions_[page] = a.nextFree_;
      a.nextFree_ += a.pageBytes_;
      writeHeaderAndEntry(a, page);
    }
    const std::size_t elements = pageElements(a);
    swapToLittleEndian(slot.data, elements);
    const Transfer t = writeAt(a.fd_, slot.data, static_cast<std::size_t>(a.pageBytes_),
                               static_cast<off_t>(a.positions_[page]));
    swapFromLittleEndian(slot.data, elements);
    if (t.done < static_cast<std::size_t>(a.pageBytes_))
      fail(BigArrayError::PageWrite, t.ioCode, &a);
    ++a.counts_.pageWrites;
  }

  static void create(BigArrayHandle& handle, const std::string& fileName, int rowsPerPage,
                     int colsPerPage, int pagesDown, int pagesAcross, int elementSize,
                     int64_t budget) {
    disposeBigArray(handle, false);
    if (platform::freeMemory() < static_cast<uint64_t>(kRecordAllowance))
      fail(BigArrayError::NoMemoryForRecord, 0, nullptr);
    std::unique_ptr<BigArray> a(new (std::nothrow) BigArray);
    if (!a) fail(BigArrayError::NoMemoryForRecord, 0, nullptr);
    const bool inMemory = fitsInMemory;
    allocate(*a, rowsPerPage, colsPerPage, pagesDown, pagesAcross, elementSize, budget, inMemory);
    a->fileName_ = fileName;
    if (!inMemory) {
      // Private to this run: always a new file, owner-only. A file of this
      // run's own making under the name goes first; anything else there (a
      // planted link, FIFO or file) is never opened, let alone written.
      if (isWorkFileOfThisRun(fileName)) {
        ::unlink(fileName.c_str());
        forgetWorkFile(fileName);
      }
      a->fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (a->fd_ < 0)
        fail(BigArrayError::CreateFailed,
             errno == EEXIST ? platform::io::AccessDenied : platform::ioResultFromErrno(errno),
             a.get());
      struct stat st {};
      if (::fstat(a->fd_, &st) != 0 || !S_ISREG(st.st_mode))
        fail(BigArrayError::CreateFailed, platform::io::AccessDenied, a.get());
      noteWorkFileCreated(fileName, st.st_dev, st.st_ino);
      // The umask may have taken the owner's rights.
      if ((st.st_mode & 07777) != 0600) (void)::fchmod(a->fd_, 0600);
    }
    a->nextFree_ = static_cast<double>(headerAndIndexBytes(*a));
    a->fileOpen_ = !inMemory;
    if (!inMemory) writeHeaderAndIndex(*a);
    reset(*a);
    handle = std::move(a);
  }

  static void open(BigArrayHandle& handle, const std::string& fileName, int64_t budget) {
    disposeBigArray(handle, false);
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
      fail(BigArrayError::FileNotFound, 0, nullptr);
    if (platform::freeMemory() < static_cast<uint64_t>(kRecordAllowance))
      fail(BigArrayError::NoMemoryForRecord, 0, nullptr);
    std::unique_ptr<BigArray> a(new (std::nothrow) BigArray);
    if (!a) fail(BigArrayError::NoMemoryForRecord, 0, nullptr);
    a->fileName_ = fileName;
    a->fd_ = ::open(fileName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (a->fd_ < 0) fail(BigArrayError::OpenFailed, platform::ioResultFromErrno(errno), a.get());
    if (::fstat(a->fd_, &st) != 0 || !S_ISREG(st.st_mode))
      fail(BigArrayError::OpenFailed, platform::io::AccessDenied, a.get());
    a->fileOpen_ = true;

    uint8_t header[kWideHeaderBytes];
    const Transfer h = readAt(a->fd_, header, kHeaderBytes, 0);
    if (h.done < static_cast<std::size_t>(kHeaderBytes))
      fail(BigArrayError::HeaderRead, h.ioCode, a.get());
    const bool wide = getInt16(header + 0) == -1;
    if (wide) {
      const Transfer w =
          readAt(a->fd_, header + kHeaderBytes, kWideHeaderBytes - kHeaderBytes, kHeaderBytes);
      if (w.done < static_cast<std::size_t>(kWideHeaderBytes - kHeaderBytes))
        fail(BigArrayError::HeaderRead, w.ioCode, a.get());
    }
    const int64_t pageBytes = wide ? getInt(header + 4, 4) : getInt16(header + 0);
    const int64_t totalPages = wide ? getInt(header + 24, 8) : getInt16(header + 2);
    const int64_t rowsPerPage = wide ? getInt(header + 8, 4) : getInt16(header + 4);
    const int64_t colsPerPage = wide ? getInt(header + 12, 4) : getInt16(header + 6);
    const int64_t pagesDown = wide ? getInt(header + 16, 4) : getInt16(header + 8);
    const int64_t pagesAcross = wide ? getInt(header + 20, 4) : getInt16(header + 10);
    const int64_t elementSize = getInt16(header + (wide ? 2 : 12));
    const double nextFree = getReal(header + (wide ? 32 : 14));
    // Every field is below 2^31 in magnitude, so the products stay in 64 bits.
    if (rowsPerPage < 1 || colsPerPage < 1 || pagesDown < 1 || pagesAcross < 1 ||
        elementSize != kRealSize || pageBytes != rowsPerPage * colsPerPage * elementSize ||
        totalPages != pagesDown * pagesAcross)
      fail(BigArrayError::InconsistentFile, 0, a.get());

    allocate(*a, rowsPerPage, colsPerPage, pagesDown, pagesAcross, elementSize, budget, false);
    // The header the store would write for this geometry is the one read.
    if ((a->headerBytes_ == kWideHeaderBytes) != wide)
      fail(BigArrayError::InconsistentFile, 0, a.get());
    const std::size_t indexBytes = 8 * static_cast<std::size_t>(totalPages);
    uint8_t* index = a->headerBuffer_.get() + a->headerBytes_;
    const Transfer i = readAt(a->fd_, index, indexBytes, a->headerBytes_);
    if (i.done < indexBytes) fail(BigArrayError::IndexRead, i.ioCode, a.get());

    // Positions must lie behind the index, on page boundaries, before the
    // next free position; anything else is not a file this store wrote.
    const double base = static_cast<double>(headerAndIndexBytes(*a));
    const double maxEnd = base + static_cast<double>(totalPages) * static_cast<double>(pageBytes);
    auto onPageBoundary = [&](double pos) {
      return isWholeNumber(pos) && pos >= base &&
             std::fmod(pos - base, static_cast<double>(pageBytes)) == 0;
    };
    if (!onPageBoundary(nextFree) || nextFree > maxEnd)
      fail(BigArrayError::InconsistentFile, 0, a.get());
    for (int64_t p = 0; p < totalPages; ++p) {
      const double pos = getReal(index + 8 * p);
      if (pos != 0 && (!onPageBoundary(pos) || pos + static_cast<double>(pageBytes) > nextFree))
        fail(BigArrayError::InconsistentFile, 0, a.get());
      a->positions_[p] = pos;
    }
    a->nextFree_ = nextFree;
    reset(*a);
    handle = std::move(a);
  }

  static void flush(BigArray& a) {
    if (!a.fileOpen_) return;
    for (int s = 0; s < a.slotCount_; ++s) {
      BigArray::Slot& slot = a.slots_[s];
      if (slot.inUse && slot.dirty) {
        writePage(a, slot);
        slot.dirty = false;
      }
    }
  }

  // Writes the changed pages out and gives the array `slots` empty slots
  // (at least kMinSlots, at most one per page). Arrays without a work file
  // keep every page and are left alone.
  static void resizeSlots(BigArray& a, int slots) {
    if (!a.fileOpen_) return;
    flush(a);
    forgetCurrentPage(a);
    a.pageData_.reset();
    a.slots_.reset();
    a.slotCount_ = 0;
    const int S = std::clamp(slots, kMinSlots, a.totalPages_);
    const std::size_t elements = pageElements(a);
    a.slots_.reset(new (std::nothrow) BigArray::Slot[static_cast<std::size_t>(S)]);
    if (!a.slots_) fail(BigArrayError::NoMemoryForTables, 0, &a);
    a.pageData_.reset(new (std::nothrow) double[static_cast<std::size_t>(S) * elements]());
    if (!a.pageData_) fail(BigArrayError::NoMemoryForPages, 0, &a);
    for (std::size_t s = 0; s < static_cast<std::size_t>(S); ++s)
      a.slots_[s].data = a.pageData_.get() + s * elements;
    a.slotCount_ = S;
    reset(a);
  }

  static void closeFile(BigArray& a, bool withFlush) {
    if (!a.fileOpen_) return;
    if (withFlush) {
      flush(a);
      writeHeaderAndIndex(a);
    }
    const int fd = a.fd_;
    a.fd_ = -1;
    a.fileOpen_ = false;
    if (::close(fd) != 0) fail(BigArrayError::CloseFailed, platform::ioResultFromErrno(errno), &a);
  }
};

namespace {

// The access counter after `accesses` more steps from `counter`, each step
// adding 1 except at the limit, where it restarts at 1; `restarted` tells
// whether that happened at least once.
uint32_t counterAfter(uint32_t counter, uint64_t accesses, bool& restarted) {
  restarted = counter + accesses > kCounterLimit;
  if (!restarted) return static_cast<uint32_t>(counter + accesses);
  // Steps left once the counter stands at the limit; the first restarts it.
  const uint64_t fromLimit = accesses - (kCounterLimit - counter);
  return static_cast<uint32_t>(1 + (fromLimit - 1) % kCounterLimit);
}

}  // namespace

BigArray::~BigArray() {
  if (fd_ >= 0) ::close(fd_);
}

int BigArray::accessCounter() const {
  bool restarted = false;
  return static_cast<int>(counterAfter(accessCounter_, pending_, restarted));
}

void BigArray::settleAccesses() {
  if (pending_ == 0) return;
  bool restarted = false;
  const uint32_t counter = counterAfter(accessCounter_, pending_, restarted);
  if (restarted) restartCounter();  // every stamp to 0
  accessCounter_ = counter;
  current_->stamp = static_cast<uint16_t>(counter);
  pending_ = 0;
}

void BigArray::enterPageSlowly(uint32_t pageRow, uint32_t pageCol) {
  enterPageWithFault(pageRow, pageCol);
}

[[gnu::noinline]] void BigArray::enterPageWithFault(uint32_t pageRow, uint32_t pageCol) {
  settleAccesses();
  uint32_t s = pageMap_[pageCol * pagesDown_ + pageRow];
  if (s == static_cast<uint32_t>(bigarray::kNotInMemory)) s = pageFault(pageRow, pageCol);
  makeCurrent(s, pageRow, pageCol);
}

uint32_t BigArray::pageFault(uint32_t pageRow, uint32_t pageCol) {
  // The first free slot, else the least recently used (the first of equals).
  // The free ones follow those in use, so only a full array searches.
  uint32_t chosen = 0;
  const bool evict = usedSlots_ >= slotCount_;
  if (!evict) {
    chosen = static_cast<uint32_t>(usedSlots_++);
  } else {
    while (unstampedFrom_ < slotCount_ && slots_[unstampedFrom_].stamp != 0) ++unstampedFrom_;
    if (unstampedFrom_ < slotCount_) {
      chosen = static_cast<uint32_t>(unstampedFrom_);  // no stamp is smaller
    } else {
      uint16_t oldest = UINT16_MAX;
      for (int s = 0; s < slotCount_; ++s) {
        if (slots_[s].stamp < oldest) {
          oldest = slots_[s].stamp;
          chosen = static_cast<uint32_t>(s);
        }
      }
    }
  }
  Slot& slot = slots_[chosen];
  if (evict) {
    // Without a work file every page has its own slot, so this cannot be
    // reached by a correct caller; losing a page silently would be worse.
    if (!fileOpen_) reportBigArrayError(BigArrayError::NoSlotInMemory, 0, this);
    if (slot.dirty) BigArrayAccess::writePage(*this, slot);
    pageMap_[slot.pageCol * pagesDown_ + slot.pageRow] =
        static_cast<uint32_t>(bigarray::kNotInMemory);
    ++counts_.evictions;
  }
  const uint32_t page = pageCol * pagesDown_ + pageRow;
  const std::size_t elements = BigArrayAccess::pageElements(*this);
  if (positions_[page] != 0) {
    const Transfer t = readAt(fd_, slot.data, static_cast<std::size_t>(pageBytes_),
                              static_cast<off_t>(positions_[page]));
    if (t.done < static_cast<std::size_t>(pageBytes_))
      reportBigArrayError(BigArrayError::PageRead, t.ioCode, this);
    swapFromLittleEndian(slot.data, elements);
    ++counts_.pageReads;
  } else if (evict) {
    // A page never written reads as zeros, as it does in a fresh buffer,
    // not as whatever the evicted page left behind.
    std::fill_n(slot.data, elements, 0.0);
  }
  pageMap_[page] = chosen;
  slot.pageRow = pageRow;
  slot.pageCol = pageCol;
  slot.inUse = true;
  slot.dirty = false;
  return chosen;
}

void BigArray::restartCounter() {
  // Stamps only choose the page to evict, which needs a work file; an array
  // wholly in memory (many slots) skips the sweep.
  if (fileOpen_)
    for (int s = 0; s < slotCount_; ++s) slots_[s].stamp = 0;
  unstampedFrom_ = 0;
  accessCounter_ = 1;
}

void createBigArray(BigArrayHandle& handle, const std::string& fileName, int rowsPerPage,
                    int colsPerPage, int pagesDown, int pagesAcross, int elementSize,
                    int64_t budget) {
  BigArrayAccess::create(handle, fileName, rowsPerPage, colsPerPage, pagesDown, pagesAcross,
                         elementSize, budget);
}

void openBigArray(BigArrayHandle& handle, const std::string& fileName, int64_t budget) {
  BigArrayAccess::open(handle, fileName, budget);
}

void getColumn(BigArray& array, int firstRow, int column, std::span<double> out) {
  readColumn(array, firstRow, column, static_cast<int>(out.size()), [&](const ConstPageRun& run) {
    std::memcpy(out.data() + run.first, run.data,
                static_cast<std::size_t>(run.count) * sizeof(double));
  });
}

void putColumn(BigArray& array, int firstRow, int column, std::span<const double> values) {
  updateColumn(array, firstRow, column, static_cast<int>(values.size()), [&](const PageRun& run) {
    std::memcpy(run.data, values.data() + run.first,
                static_cast<std::size_t>(run.count) * sizeof(double));
  });
}

void getRow(BigArray& array, int row, int firstColumn, std::span<double> out) {
  readRow(array, row, firstColumn, static_cast<int>(out.size()), [&](const ConstPageRun& run) {
    double* o = out.data() + run.first;
    for (int i = 0; i < run.count; ++i) o[i] = run[i];
  });
}

void putRow(BigArray& array, int row, int firstColumn, std::span<const double> values) {
  updateRow(array, row, firstColumn, static_cast<int>(values.size()), [&](const PageRun& run) {
    const double* v = values.data() + run.first;
    for (int i = 0; i < run.count; ++i) run[i] = v[i];
  });
}

void disposeBigArray(BigArrayHandle& handle, bool flush) {
  if (!handle) return;
  if (handle->fileOpen()) BigArrayAccess::closeFile(*handle, flush);
  handle.reset();
}

void flushBigArray(BigArray& array) { BigArrayAccess::flush(array); }

void resizeBigArraySlots(BigArray& array, int slots) { BigArrayAccess::resizeSlots(array, slots); }

void closeBigArrayFile(BigArray& array, bool flush) { BigArrayAccess::closeFile(array, flush); }

void reportBigArrayError(BigArrayError code, int ioCode, BigArray* array) {
  bigArrayErrorSink()(code, ioCode);
  if (array) BigArrayAccess::release(*array);
  platform::halt(1);
}

}  // namespace zk
