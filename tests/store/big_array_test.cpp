#include "store/big_array.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/work_files.h"
#include "store_test_support.h"

namespace {

using namespace zk;
using bigarray::kNotInMemory;
using store_test::budgetFor;
using store_test::int16At;
using store_test::readBytes;
using store_test::realAt;
using store_test::WorkDirTest;

constexpr int R = kRealSize;

struct Geometry {
  int rowsPerPage, colsPerPage, pagesDown, pagesAcross;
  int totalPages() const { return pagesDown * pagesAcross; }
  int pageBytes() const { return rowsPerPage * colsPerPage * R; }
  int rows() const { return rowsPerPage * pagesDown; }
  int columns() const { return colsPerPage * pagesAcross; }
};

// The addressing rule written out plainly, with real divisions.
struct Place {
  int page;
  int offset;  // in elements
};
Place placeOf(const Geometry& g, int row, int column) {
  return {(column / g.colsPerPage) * g.pagesDown + row / g.rowsPerPage,
          row % g.rowsPerPage + (column % g.colsPerPage) * g.rowsPerPage};
}

double valueAt(int row, int column) { return row * 1000.0 + column + 0.25; }

class BigArrayTest : public WorkDirTest {
 protected:
  void create(BigArrayHandle& a, const std::string& name, const Geometry& g, int slots) {
    createBigArray(a, file(name), g.rowsPerPage, g.colsPerPage, g.pagesDown, g.pagesAcross, R,
                   budgetFor(slots, g.totalPages(), g.pageBytes()));
  }
  static bool resident(const BigArrayHandle& a, int page) {
    return a->pageSlot(page) != kNotInMemory;
  }
};

TEST_F(BigArrayTest, ElementTwentyTwoFortyThreeLiesInPageFiveAtOffsetTwentyTwo) {
  const Geometry g{21, 21, 2, 3};
  BigArrayHandle a;
  create(a, "w", g, 6);
  putElement(a, 22, 43, 7.5);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(resident(a, p), p == 5) << "page " << p;
  EXPECT_EQ(getElement(a, 22, 43), 7.5);
  disposeBigArray(a, true);
  EXPECT_FALSE(a);

  const std::vector<uint8_t> bytes = readBytes(file("w"));
  const int base = 22 + 8 * 6;
  for (int p = 0; p < 6; ++p) EXPECT_EQ(realAt(bytes, 22 + 8 * p), p == 5 ? base : 0) << p;
  EXPECT_EQ(realAt(bytes, base + (1 + 1 * 21) * R), 7.5);
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(base + g.pageBytes()));
}

// Every element of several geometries (square, non-square, one-wide pages)
// lands where the plain addressing rule says, and the file is exactly header,
// index and pages in the order they were first written.
TEST_F(BigArrayTest, FlushedFileIsHeaderIndexAndPagesInFirstWrittenOrder) {
  const Geometry geometries[] = {{21, 21, 2, 3}, {11, 11, 3, 2}, {8, 8, 2, 2},
                                 {3, 5, 4, 3},   {1, 7, 5, 2},   {7, 1, 2, 5}};
  for (const Geometry& g : geometries) {
    SCOPED_TRACE(testing::Message() << g.rowsPerPage << "x" << g.colsPerPage << " pages, "
                                    << g.pagesDown << " down, " << g.pagesAcross << " across");
    const int T = g.totalPages();
    BigArrayHandle a;
    create(a, "layout", g, T);
    EXPECT_EQ(a->rows(), g.rows());
    EXPECT_EQ(a->columns(), g.columns());
    std::vector<int> firstTouched;
    for (int r = 0; r < g.rows(); ++r) {
      for (int c = 0; c < g.columns(); ++c) {
        putElement(a, r, c, valueAt(r, c));
        const int page = placeOf(g, r, c).page;
        if (std::find(firstTouched.begin(), firstTouched.end(), page) == firstTouched.end())
          firstTouched.push_back(page);
      }
    }
    disposeBigArray(a, true);

    const std::vector<uint8_t> bytes = readBytes(file("layout"));
    EXPECT_EQ(int16At(bytes, 0), g.pageBytes());
    EXPECT_EQ(int16At(bytes, 2), T);
    EXPECT_EQ(int16At(bytes, 4), g.rowsPerPage);
    EXPECT_EQ(int16At(bytes, 6), g.colsPerPage);
    EXPECT_EQ(int16At(bytes, 8), g.pagesDown);
    EXPECT_EQ(int16At(bytes, 10), g.pagesAcross);
    EXPECT_EQ(int16At(bytes, 12), R);
    const std::size_t base = 22 + 8 * static_cast<std::size_t>(T);
    const std::size_t end = base + static_cast<std::size_t>(T) * g.pageBytes();
    EXPECT_EQ(realAt(bytes, 14), static_cast<double>(end));
    ASSERT_EQ(bytes.size(), end);
    std::vector<std::size_t> position(T);
    for (int k = 0; k < T; ++k) {
      const int page = firstTouched[k];
      position[page] = base + static_cast<std::size_t>(k) * g.pageBytes();
      EXPECT_EQ(realAt(bytes, 22 + 8 * page), static_cast<double>(position[page])) << page;
    }
    for (int r = 0; r < g.rows(); ++r)
      for (int c = 0; c < g.columns(); ++c) {
        const Place p = placeOf(g, r, c);
        ASSERT_EQ(realAt(bytes, position[p.page] + p.offset * R), valueAt(r, c)) << r << "," << c;
      }
  }
}

// The header and index on disk follow each first-time page write at once;
// a flush then writes the changed pages in slot order.
TEST_F(BigArrayTest, HeaderAndIndexAreRewrittenAtEachFirstPageWrite) {
  const Geometry g{4, 4, 2, 3};  // page number = page column * 2 + page row
  const int pb = g.pageBytes();
  const int base = 22 + 8 * 6;
  BigArrayHandle a;
  create(a, "w", g, 2);
  ASSERT_EQ(a->slotCount(), 2);
  EXPECT_EQ(readBytes(file("w")).size(), static_cast<std::size_t>(base));
  putElement(a, 4, 4, 1.0);  // page 3 -> slot 0
  putElement(a, 0, 0, 2.0);  // page 0 -> slot 1
  putElement(a, 4, 8, 3.0);  // page 5 evicts page 3, its first write

  std::vector<uint8_t> bytes = readBytes(file("w"));
  EXPECT_EQ(realAt(bytes, 14), base + pb);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(realAt(bytes, 22 + 8 * p), p == 3 ? base : 0) << p;
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(base + pb));
  EXPECT_EQ(realAt(bytes, base), 1.0);

  flushBigArray(*a);
  bytes = readBytes(file("w"));
  EXPECT_EQ(realAt(bytes, 14), base + 3 * pb);
  EXPECT_EQ(realAt(bytes, 22 + 8 * 5), base + pb);  // slot 0 now holds page 5
  EXPECT_EQ(realAt(bytes, 22 + 8 * 0), base + 2 * pb);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(base + 3 * pb));
  EXPECT_EQ(realAt(bytes, base + pb), 3.0);
  EXPECT_EQ(realAt(bytes, base + 2 * pb), 2.0);
  EXPECT_EQ(a->counts().pageWrites, 3u);

  flushBigArray(*a);  // nothing changed since: nothing written
  EXPECT_EQ(a->counts().pageWrites, 3u);
  disposeBigArray(a, false);
}

TEST_F(BigArrayTest, LeastRecentlyUsedPageIsEvicted) {
  struct Case {
    const char* order;     // pages touched, A B C = pages 0 1 2
    const char* resident;  // pages left in the two slots
  };
  const Case cases[] = {{"ABAC", "AC"}, {"ABBC", "BC"}, {"ABCA", "AC"}, {"ABCB", "BC"}};
  const Geometry g{11, 11, 1, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    BigArrayHandle a;
    create(a, "w", g, 2);
    for (const char* p = c.order; *p; ++p) (void)getElement(a, 3, (*p - 'A') * 11 + 2);
    for (int page = 0; page < 3; ++page)
      EXPECT_EQ(resident(a, page),
                std::string(c.resident).find(char('A' + page)) != std::string::npos)
          << char('A' + page);
    EXPECT_EQ(a->counts().pageWrites, 0u);  // nothing changed, nothing written
    EXPECT_EQ(a->nextFreePosition(), 22 + 8 * 3);
    disposeBigArray(a, false);
  }
}

TEST_F(BigArrayTest, ChangedPagesSurviveEvictionAndUnchangedOnesAreNotWritten) {
  const Geometry g{11, 11, 1, 3};
  BigArrayHandle a;
  create(a, "w", g, 2);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) putElement(a, r, c, valueAt(r, c));  // page A
  (void)getElement(a, 0, 11);                                         // B
  (void)getElement(a, 0, 22);                                         // C evicts A
  ASSERT_FALSE(resident(a, 0));
  EXPECT_EQ(a->counts().pageWrites, 1u);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) ASSERT_EQ(getElement(a, r, c), valueAt(r, c));
  EXPECT_EQ(a->pagePosition(1), 0);  // B and C were evicted unchanged
  EXPECT_EQ(a->pagePosition(2), 0);

  // A is back and unchanged. Overwrite its bytes in the file behind the
  // store's back; evicting A again must not write it, so the file keeps them.
  const auto posA = static_cast<std::streamoff>(a->pagePosition(0));
  {
    std::fstream f(file("w"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(posA);
    const double sentinel = -1.0;
    for (int i = 0; i < 121; ++i) f.write(reinterpret_cast<const char*>(&sentinel), 8);
  }
  (void)getElement(a, 0, 11);
  (void)getElement(a, 0, 22);
  ASSERT_FALSE(resident(a, 0));
  EXPECT_EQ(a->counts().pageWrites, 1u);
  EXPECT_EQ(realAt(readBytes(file("w")), static_cast<std::size_t>(posA)), -1.0);
  EXPECT_EQ(getElement(a, 5, 5), -1.0);  // read back from the file
  disposeBigArray(a, false);
}

// A page never written reads as zeros, also when it comes into a slot that
// held another page.
TEST_F(BigArrayTest, NeverWrittenPagesReadAsZeros) {
  const Geometry g{11, 11, 1, 3};
  BigArrayHandle a;
  create(a, "w", g, 2);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 22; ++c) {
      EXPECT_EQ(getElement(a, r, c), 0.0);
      putElement(a, r, c, 5.0);
    }
  for (int r = 0; r < 11; ++r)
    for (int c = 22; c < 33; ++c) ASSERT_EQ(getElement(a, r, c), 0.0) << r << "," << c;
  EXPECT_EQ(a->counts().evictions, 1u);
  disposeBigArray(a, false);
}

// The counter restarts at 1 after 32767 accesses with every stamp cleared, so
// recency only counts within one cycle: here A, used after B but before the
// restart, ties with B at 0 and goes first because its slot comes first.
TEST_F(BigArrayTest, AccessCounterRestartsAndClearsStamps) {
  struct Case {
    bool restartBeforeD;
    int evicted;  // page number
    int counterAfterD;
  };
  const Geometry g{11, 11, 1, 4};  // pages A B C D in columns 0, 11, 22, 33
  for (const Case& c : {Case{true, 0, 2}, Case{false, 1, 1}}) {
    SCOPED_TRACE(c.restartBeforeD);
    BigArrayHandle a;
    create(a, "w", g, 3);
    (void)getElement(a, 1, 0);                                     // A, slot 0
    (void)getElement(a, 1, 11);                                    // B, slot 1
    (void)getElement(a, 1, 22);                                    // C, slot 2
    (void)getElement(a, 1, 11);                                    // B at 4
    while (a->accessCounter() < 32766) (void)getElement(a, 1, 0);  // A last at 32766
    (void)getElement(a, 1, 22);                                    // C at 32767
    EXPECT_EQ(a->accessCounter(), 32767);
    if (c.restartBeforeD) {
      (void)getElement(a, 1, 22);
      EXPECT_EQ(a->accessCounter(), 1);
    }
    (void)getElement(a, 1, 33);  // D
    EXPECT_EQ(a->accessCounter(), c.counterAfterD);
    for (int page = 0; page < 4; ++page) EXPECT_EQ(resident(a, page), page != c.evicted) << page;
    disposeBigArray(a, false);
  }
}

TEST_F(BigArrayTest, DisposeWithFlushThenReopenWithASmallerBudget) {
  const Geometry g{11, 11, 6, 6};
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::vector<double> copy(static_cast<std::size_t>(g.rows() * g.columns()));
  BigArrayHandle a;
  create(a, "w", g, g.totalPages());
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.columns(); ++c) {
      copy[r * g.columns() + c] = value(rng);
      putElement(a, r, c, copy[r * g.columns() + c]);
    }
  disposeBigArray(a, true);

  for (int slots : {2, 3}) {
    SCOPED_TRACE(slots);
    openBigArray(a, file("w"), budgetFor(slots, g.totalPages(), g.pageBytes()));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->fileOpen());
    EXPECT_EQ(a->slotCount(), slots);
    EXPECT_EQ(a->rowsPerPage(), 11);
    EXPECT_EQ(a->colsPerPage(), 11);
    EXPECT_EQ(a->pagesDown(), 6);
    EXPECT_EQ(a->pagesAcross(), 6);
    for (int c = 0; c < g.columns(); ++c)
      for (int r = 0; r < g.rows(); ++r) ASSERT_EQ(getElement(a, r, c), copy[r * g.columns() + c]);
    EXPECT_EQ(a->counts().pageWrites, 0u);
    // Change a diagonal and save again for the next, smaller reload.
    for (int i = 0; i < g.rows(); ++i) {
      copy[i * g.columns() + i] += slots;
      putElement(a, i, i, copy[i * g.columns() + i]);
    }
    disposeBigArray(a, true);
    EXPECT_FALSE(a);
  }
}

TEST_F(BigArrayTest, DisposingAnEmptyHandleDoesNothing) {
  BigArrayHandle a;
  disposeBigArray(a, true);
  disposeBigArray(a, false);
  EXPECT_FALSE(a);
}

TEST_F(BigArrayTest, DisposeWithoutFlushLeavesTheFileAsItWas) {
  const Geometry g{4, 4, 1, 2};
  BigArrayHandle a;
  create(a, "w", g, 2);
  putElement(a, 1, 1, 9.0);
  disposeBigArray(a, false);
  const std::vector<uint8_t> bytes = readBytes(file("w"));
  EXPECT_EQ(bytes.size(), 22u + 16u);
  EXPECT_EQ(realAt(bytes, 22), 0.0);
}

// A large matrix paged through three slots, with thousands of evictions,
// element and run access mixed, and a save and reload half way; every element
// must match a plain in-memory copy.
TEST_F(BigArrayTest, ThousandsOfEvictionsMatchAnInMemoryCopy) {
  const Geometry g{11, 11, 23, 23};  // 253 x 253
  const unsigned seed = 977;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  const int rows = g.rows(), cols = g.columns();
  std::vector<double> copy(static_cast<std::size_t>(rows * cols), 0.0);
  auto at = [&](int r, int c) -> double& { return copy[static_cast<std::size_t>(r * cols + c)]; };
  std::uniform_int_distribution<int> rowOf(0, rows - 1), colOf(0, cols - 1), op(0, 5), len(1, 40);
  std::uniform_real_distribution<double> value(-100, 100);

  uint64_t evictions = 0;
  BigArrayHandle a;
  create(a, "big", g, 3);
  std::vector<double> run;
  for (int step = 0; step < 60000; ++step) {
    if (step == 30000) {
      evictions += a->counts().evictions;
      disposeBigArray(a, true);
      openBigArray(a, file("big"), budgetFor(4, g.totalPages(), g.pageBytes()));
      ASSERT_EQ(a->slotCount(), 4);
    }
    const int r = rowOf(rng), c = colOf(rng);
    switch (op(rng)) {
      case 0:
      case 1: {
        const double v = value(rng);
        at(r, c) = v;
        putElement(a, r, c, v);
        break;
      }
      case 2:
        ASSERT_EQ(getElement(a, r, c), at(r, c)) << r << "," << c;
        break;
      case 3: {  // a run down a column
        run.resize(static_cast<std::size_t>(std::min(len(rng), rows - r)));
        for (std::size_t i = 0; i < run.size(); ++i) run[i] = at(r + int(i), c) = value(rng);
        putColumn(*a, r, c, run);
        break;
      }
      case 4: {  // a run along a row
        run.resize(static_cast<std::size_t>(std::min(len(rng), cols - c)));
        getRow(*a, r, c, run);
        for (std::size_t i = 0; i < run.size(); ++i) ASSERT_EQ(run[i], at(r, c + int(i)));
        break;
      }
      case 5: {
        run.resize(static_cast<std::size_t>(std::min(len(rng), cols - c)));
        for (std::size_t i = 0; i < run.size(); ++i) run[i] = at(r, c + int(i)) = value(rng);
        putRow(*a, r, c, run);
        break;
      }
    }
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) ASSERT_EQ(getElement(a, r, c), at(r, c)) << r << "," << c;
  evictions += a->counts().evictions;
  EXPECT_GT(evictions, 10000u);
  disposeBigArray(a, false);
}

// Runs, copied or visited in place, have exactly the effect of the element
// calls they stand for: same values, same recency (through counter
// restarts), same evictions, same file.
TEST_F(BigArrayTest, RunsActExactlyLikeElementCalls) {
  const Geometry g{7, 7, 5, 6};  // 35 x 42
  const unsigned seed = 4242;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::vector<double> got, want;
  std::uniform_int_distribution<int> rowOf(0, g.rows() - 1), colOf(0, g.columns() - 1), op(0, 7),
      len(1, 30);
  std::uniform_real_distribution<double> value(-1, 1);
  // Kinds: copies 0 getColumn, 1 putColumn, 2 getRow, 3 putRow; visits
  // 4 readColumn, 5 updateColumn, 6 readRow, 7 updateRow.
  auto visitRead = [&](const ConstPageRun& run) {
    for (int i = 0; i < run.count; ++i) got[static_cast<std::size_t>(run.first + i)] = run[i];
  };
  auto visitUpdate = [&](const PageRun& run) {
    for (int i = 0; i < run.count; ++i) run[i] = got[static_cast<std::size_t>(run.first + i)];
  };
  BigArrayHandle runs, elements;
  create(runs, "runs", g, 3);
  create(elements, "elements", g, 3);
  for (int step = 0; step < 8000; ++step) {
    const int r = rowOf(rng), c = colOf(rng), kind = op(rng);
    const bool down = kind % 4 < 2;
    const int n = std::min(len(rng), down ? g.rows() - r : g.columns() - c);
    got.assign(static_cast<std::size_t>(n), 0.0);
    want.assign(static_cast<std::size_t>(n), 0.0);
    if (kind % 2 == 1)
      for (double& v : got) v = value(rng);
    for (int i = 0; i < n; ++i) {
      const int rr = down ? r + i : r, cc = down ? c : c + i;
      if (kind % 2 == 1)
        putElement(elements, rr, cc, got[static_cast<std::size_t>(i)]);
      else
        want[static_cast<std::size_t>(i)] = getElement(elements, rr, cc);
    }
    switch (kind) {
      case 0:
        getColumn(*runs, r, c, got);
        break;
      case 1:
        putColumn(*runs, r, c, got);
        break;
      case 2:
        getRow(*runs, r, c, got);
        break;
      case 3:
        putRow(*runs, r, c, got);
        break;
      case 4:
        readColumn(*runs, r, c, n, visitRead);
        break;
      case 5:
        updateColumn(*runs, r, c, n, visitUpdate);
        break;
      case 6:
        readRow(*runs, r, c, n, visitRead);
        break;
      case 7:
        updateRow(*runs, r, c, n, visitUpdate);
        break;
    }
    if (kind % 2 == 0) {
      ASSERT_EQ(got, want) << "step " << step;
    }
    ASSERT_EQ(runs->accessCounter(), elements->accessCounter()) << "step " << step;
  }
  for (int p = 0; p < g.totalPages(); ++p) {
    EXPECT_EQ(runs->pageSlot(p), elements->pageSlot(p)) << p;
    EXPECT_EQ(runs->pagePosition(p), elements->pagePosition(p)) << p;
  }
  EXPECT_EQ(runs->counts().evictions, elements->counts().evictions);
  EXPECT_EQ(runs->counts().pageWrites, elements->counts().pageWrites);
  EXPECT_GT(runs->counts().evictions, 1000u);
  disposeBigArray(runs, true);
  disposeBigArray(elements, true);
  EXPECT_EQ(readBytes(file("runs")), readBytes(file("elements")));
}

// The paging rule done plainly, one access at a time: the page fault picks
// the first free slot, else the first slot with the smallest stamp; then the
// counter steps (1 after 32767, with every stamp cleared) and stamps the slot.
class ReferencePager {
 public:
  ReferencePager(const Geometry& g, int slots)
      : g_(g), slotPage_(slots, -1), stamp_(slots, 0), pageSlot_(g.totalPages(), kNotInMemory) {}

  void access(int row, int column) {
    const int page = placeOf(g_, row, column).page;
    if (pageSlot_[page] == kNotInMemory) {
      std::size_t chosen = 0;
      bool evict = true;
      for (std::size_t s = 0; s < slotPage_.size(); ++s)
        if (slotPage_[s] < 0) {
          chosen = s;
          evict = false;
          break;
        }
      if (evict) {
        for (std::size_t s = 1; s < slotPage_.size(); ++s)
          if (stamp_[s] < stamp_[chosen]) chosen = s;
        pageSlot_[slotPage_[chosen]] = kNotInMemory;
      }
      slotPage_[chosen] = page;
      pageSlot_[page] = static_cast<int>(chosen);
    }
    if (counter_ == 32767) {
      counter_ = 1;
      std::fill(stamp_.begin(), stamp_.end(), 0);
    } else {
      ++counter_;
    }
    stamp_[pageSlot_[page]] = counter_;
  }
  int counter() const { return counter_; }
  int pageSlot(int page) const { return pageSlot_[page]; }

 private:
  Geometry g_;
  std::vector<int> slotPage_, stamp_, pageSlot_;
  int counter_ = 0;
};

// The store counts the accesses to the page in hand in one go; pages in the
// slots and the counter must nevertheless follow the step-by-step rule, also
// across long stays on one page and counter restarts within them.
// Few slots for many pages, and many slots (stamps cleared by restarts
// while most slots are still untouched).
struct PagingCase {
  Geometry g;
  int slots;
  int steps;
};
class PagingRule : public BigArrayTest, public testing::WithParamInterface<PagingCase> {};
INSTANTIATE_TEST_SUITE_P(Slots, PagingRule,
                         testing::Values(PagingCase{{3, 3, 4, 4}, 5, 3000},
                                         PagingCase{{2, 2, 12, 10}, 57, 4000}));

TEST_P(PagingRule, PagingFollowsTheStepByStepRule) {
  const Geometry g = GetParam().g;
  const int slots = GetParam().slots;
  const unsigned seed = 31337;
  SCOPED_TRACE(testing::Message() << "seed " << seed << ", slots " << slots);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> rowOf(0, g.rows() - 1), colOf(0, g.columns() - 1), op(0, 3),
      stay(1, 9000), len(1, 12);
  BigArrayHandle a;
  create(a, "w", g, slots);
  ReferencePager reference(g, slots);
  for (int step = 0; step < GetParam().steps; ++step) {
    const int r = rowOf(rng), c = colOf(rng);
    switch (op(rng)) {
      case 0:  // one element
        (void)getElement(a, r, c);
        reference.access(r, c);
        break;
      case 1: {  // a long stay on one page
        const int times = stay(rng);
        for (int i = 0; i < times; ++i) {
          putElement(a, r, c, i);
          reference.access(r, c);
        }
        break;
      }
      case 2: {  // a column run across pages
        const int n = std::min(len(rng), g.rows() - r);
        readColumn(*a, r, c, n, [](const ConstPageRun&) {});
        for (int i = 0; i < n; ++i) reference.access(r + i, c);
        break;
      }
      case 3: {  // a row run across pages
        const int n = std::min(len(rng), g.columns() - c);
        updateRow(*a, r, c, n, [](const PageRun&) {});
        for (int i = 0; i < n; ++i) reference.access(r, c + i);
        break;
      }
    }
    ASSERT_EQ(a->accessCounter(), reference.counter()) << "step " << step;
    for (int p = 0; p < g.totalPages(); ++p)
      ASSERT_EQ(a->pageSlot(p), reference.pageSlot(p)) << "step " << step << ", page " << p;
  }
  disposeBigArray(a, false);
}

// Changes made through an update visit reach the file like putElement's.
TEST_F(BigArrayTest, UpdateVisitsMarkPagesChanged) {
  const Geometry g{11, 11, 1, 3};
  BigArrayHandle a;
  create(a, "w", g, 2);
  for (int c = 0; c < 11; ++c)
    updateColumn(*a, 0, c, 11, [&](const PageRun& run) {
      EXPECT_EQ(run.stride, 1);
      for (int i = 0; i < run.count; ++i) run[i] = valueAt(run.first + i, c);
    });
  (void)getElement(a, 0, 11);
  (void)getElement(a, 0, 22);  // page A goes out, written
  ASSERT_FALSE(resident(a, 0));
  EXPECT_EQ(a->counts().pageWrites, 1u);
  for (int r = 0; r < 11; ++r)
    readRow(*a, r, 0, 33, [&](const ConstPageRun& run) {
      EXPECT_EQ(run.stride, 11);
      for (int i = 0; i < run.count; ++i) {
        const int c = run.first + i;
        ASSERT_EQ(run[i], c < 11 ? valueAt(r, c) : 0.0) << r << "," << c;
      }
    });
  disposeBigArray(a, false);
}

TEST_F(BigArrayTest, InMemoryArraysGiveEveryPageASlotAndMakeNoFile) {
  fitsInMemory = true;
  const Geometry g{11, 11, 3, 4};
  BigArrayHandle a;
  create(a, "none", g, 2);  // a budget for 2 slots, but 12 pages
  EXPECT_EQ(a->slotCount(), 12);
  EXPECT_FALSE(a->fileOpen());
  EXPECT_FALSE(std::filesystem::exists(file("none")));
  for (int c = 0; c < g.columns(); ++c)
    for (int r = 0; r < g.rows(); ++r) {
      EXPECT_EQ(getElement(a, r, c), 0.0);
      putElement(a, r, c, valueAt(r, c));
    }
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.columns(); ++c) ASSERT_EQ(getElement(a, r, c), valueAt(r, c));
  EXPECT_EQ(a->counts().evictions, 0u);
  flushBigArray(*a);
  disposeBigArray(a, true);
  EXPECT_FALSE(std::filesystem::exists(file("none")));
}

TEST_F(BigArrayTest, SlotCountFollowsTheBudget) {
  struct Case {
    int64_t budget;
    int totalPages, pageBytes;
    int64_t slots;
  };
  const Case cases[] = {
      {230 + 8 * 6 + 2 * (3528 + 12), 6, 3528, 2},
      {230 + 8 * 6 + 2 * (3528 + 12) - 1, 6, 3528, 1},
      {230 + 8 * 6 + 5 * (968 + 12) + 979, 6, 968, 5},
      {230 + 8 * 6 - 1, 6, 968, -1},
      {0, 1, 8, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bigArraySlotsForBudget(c.budget, c.totalPages, c.pageBytes), c.slots) << c.budget;

  // A disk array never gets more slots than pages.
  BigArrayHandle a;
  create(a, "w", Geometry{11, 11, 2, 3}, 100);
  EXPECT_EQ(a->slotCount(), 6);
  disposeBigArray(a, false);
}

TEST_F(BigArrayTest, WorkFileIsPrivateAndReplacesOnlyThisRunsOwn) {
  const mode_t mask = ::umask(0077);
  BigArrayHandle a;
  create(a, "w", Geometry{11, 11, 2, 2}, 2);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(file("w").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 22 + 8 * 4);
  EXPECT_TRUE(isWorkFileOfThisRun(file("w")));
  putElement(a, 1, 1, 5.0);
  disposeBigArray(a, true);

  // The file this run made is replaced by a new one of the same name.
  create(a, "w", Geometry{11, 11, 1, 1}, 2);
  ASSERT_EQ(::stat(file("w").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 22 + 8 * 1);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  create(a, "new", Geometry{11, 11, 2, 2}, 2);  // replaces the array in the handle
  EXPECT_EQ(a->fileName(), file("new"));
  disposeBigArray(a, false);
  EXPECT_TRUE(workFileNameFree(file("new")));
  EXPECT_TRUE(workFileNameFree(file("absent")));
}

}  // namespace

namespace zk {
namespace {

// Past the classic limits: 40000 rows in 20000 pages of 2 x 2 (more than
// 32767 rows and more than 10833 pages), with a work file (the wide header)
// and wholly in memory. Every element goes through a page of its own
// address, survives eviction, and a flushed file reloads.
TEST_F(BigArrayTest, MoreThan32767RowsAndMoreThan10833Pages) {
  const Geometry g{2, 2, 20000, 2};  // 40000 x 4 values, 40000 pages
  for (bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "work file");
    fitsInMemory = inMemory;
    BigArrayHandle a;
    create(a, "w", g, inMemory ? g.totalPages() : 7);
    ASSERT_EQ(a->rows(), 40000);
    ASSERT_EQ(a->totalPages(), 40000);
    for (int c = 0; c < g.columns(); ++c)
      for (int r = 0; r < g.rows(); ++r) putElement(a, r, c, valueAt(r, c));
    for (int r = 0; r < g.rows(); r += 997)
      EXPECT_TRUE(resident(a, placeOf(g, r, 3).page) || !inMemory);
    std::vector<double> column(static_cast<std::size_t>(g.rows()));
    for (int c = g.columns() - 1; c >= 0; --c) {
      getColumn(*a, 0, c, column);
      for (int r = 0; r < g.rows(); ++r)
        ASSERT_EQ(column[static_cast<std::size_t>(r)], valueAt(r, c));
    }
    EXPECT_EQ(getElement(a, 39999, 3), valueAt(39999, 3));
    if (inMemory) {
      EXPECT_FALSE(a->fileOpen());
      EXPECT_EQ(a->counts().evictions, 0u);
      disposeBigArray(a, false);
      continue;
    }
    EXPECT_GT(a->counts().pageWrites, 40000u);
    disposeBigArray(a, true);
    const std::vector<uint8_t> bytes = readBytes(file("w"));
    // The wide header: its mark, the geometry, then 40000 page positions.
    EXPECT_EQ(int16At(bytes, 0), -1);
    EXPECT_EQ(int16At(bytes, 2), R);
    const std::size_t base = 40 + 8 * 40000;
    EXPECT_EQ(realAt(bytes, 32), static_cast<double>(base + 40000 * 32));
    EXPECT_EQ(bytes.size(), base + 40000 * 32);
    for (int page = 0; page < 40000; page += 1111) {
      const double pos = realAt(bytes, 40 + 8 * static_cast<std::size_t>(page));
      ASSERT_GE(pos, static_cast<double>(base));
      // The page holds its own values, column by column.
      const int row = (page % g.pagesDown) * 2, col = (page / g.pagesDown) * 2;
      EXPECT_EQ(realAt(bytes, static_cast<std::size_t>(pos)), valueAt(row, col));
      EXPECT_EQ(realAt(bytes, static_cast<std::size_t>(pos) + 24), valueAt(row + 1, col + 1));
    }
    openBigArray(a, file("w"), budgetFor(3, g.totalPages(), g.pageBytes()));
    ASSERT_EQ(a->pagesDown(), 20000);
    for (int r = g.rows() - 1; r >= 0; r -= 3) ASSERT_EQ(getElement(a, r, 1), valueAt(r, 1));
    disposeBigArray(a, false);
  }
  fitsInMemory = false;
}

// Far rows and columns: indices past 65535 address their own pages.
TEST_F(BigArrayTest, IndicesPastSixteenBitsAddressTheirOwnPages) {
  fitsInMemory = true;
  const Geometry g{21, 21, 4000, 2};  // 84000 rows
  BigArrayHandle a;
  create(a, "w", g, g.totalPages());
  for (int r : {0, 65535, 65536, 65537, 83999}) putElement(a, r, 30, valueAt(r, 30));
  EXPECT_EQ(getElement(a, 65536 - 65536, 30), valueAt(0, 30));
  for (int r : {65535, 65536, 65537, 83999}) EXPECT_EQ(getElement(a, r, 30), valueAt(r, 30));
  EXPECT_EQ(getElement(a, 65536 + 21, 30), 0.0);
  fitsInMemory = false;
}

}  // namespace
}  // namespace zk
