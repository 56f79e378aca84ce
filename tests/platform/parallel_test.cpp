#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The ordered loop's promises, for one thread and for more threads than
// cores: every index worked once, finished once on the calling thread in
// increasing order and only after its work, and never more than `window`
// indices taken ahead of the first unfinished one.
TEST(OrderedParallelFor, FinishesInOrderWithinTheWindow) {
  for (const int threads : {1, 2, 5}) {
    for (const int window : {1, 3, 16}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, window " << window);
      platform::setThreadCount(threads);
      constexpr int kCount = 500;
      std::vector<std::atomic<int>> worked(kCount);
      std::vector<int> finishOrder;
      std::atomic<int> finished{0};
      std::atomic<bool> windowKept{true}, workBeforeFinish{true}, finishHere{true};
      const auto caller = std::this_thread::get_id();
      platform::orderedParallelFor(
          kCount, window,
          [&](int i) {
            if (i >= finished.load() + window) windowKept = false;
            worked[static_cast<size_t>(i)]++;
          },
          [&](int i) {
            if (worked[static_cast<size_t>(i)].load() != 1) workBeforeFinish = false;
            if (std::this_thread::get_id() != caller) finishHere = false;
            finishOrder.push_back(i);
            finished = i + 1;
          });
      for (int i = 0; i < kCount; ++i) EXPECT_EQ(worked[static_cast<size_t>(i)].load(), 1) << i;
      ASSERT_EQ(finishOrder.size(), static_cast<size_t>(kCount));
      for (int i = 0; i < kCount; ++i) EXPECT_EQ(finishOrder[static_cast<size_t>(i)], i);
      EXPECT_TRUE(windowKept);
      EXPECT_TRUE(workBeforeFinish);
      EXPECT_TRUE(finishHere);
    }
  }
  platform::setThreadCount(0);
}

TEST(OrderedParallelFor, NothingToDo) {
  platform::setThreadCount(4);
  int calls = 0;
  platform::orderedParallelFor(
      0, 8, [&](int) { ++calls; }, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
  platform::setThreadCount(0);
}

}  // namespace
