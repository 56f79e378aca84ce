/*
 * Tests the random number generator that reorders input objects. It checks the exact sequence from
 * a fixed seed, the seed built from the time of day, and that shuffleInputOrder exchanges each
 * position with a drawn one while keeping a permutation.
 */
#include "analyses/cluster/random_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace zk {
namespace {

TEST(RandomGenerator, FirstStepsAndDrawsFromSeedZero) {
  RandomGenerator g(0);
  // The raw step sequence from seed 0 is pinned exactly, so any change to the recurrence shows up
  // here.
  EXPECT_EQ(g.step(), 1u);
  EXPECT_EQ(g.step(), 134775814u);
  EXPECT_EQ(g.step(), 3698175007u);  // wraps modulo 2^32
  EXPECT_EQ(g.step(), 870078620u);

  RandomGenerator d(0);
  std::vector<int> draws;
  // Draws fall between 1 and the argument inclusive, and a value may repeat.
  for (int i = 0; i < 5; ++i) draws.push_back(d.draw(10));
  EXPECT_EQ(draws, (std::vector<int>{1, 7, 10, 7, 7}));
}

TEST(RandomGenerator, SeedFromTheTimeOfDay) {
  platform::DateTime t;
  t.hour = 13;
  t.minute = 45;
  t.second = 7;
  t.hundredths = 89;
  // Low half 13 * 256 + 45, high half 7 * 256 + 89.
  EXPECT_EQ(randomSeedFromTime(t), 0x07590D2Du);
  RandomGenerator g(randomSeedFromTime(t));
  std::vector<int> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(g.draw(6));
  EXPECT_EQ(draws, (std::vector<int>{3, 3, 2, 6, 6, 6}));
}

TEST(ShuffleInputOrder, ExchangesEachPositionWithADrawnOne) {
  std::vector<int> order = {1, 2, 3, 4, 5, 6};
  RandomGenerator g(0x07590D2Du);
  shuffleInputOrder(order, g);
  // Draws 3, 3, 2, 6, 6, 6: swap(1,3), swap(2,3), swap(3,2), swap(4,6), swap(5,6), swap(6,6).
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 6, 4, 5}));
}

TEST(ShuffleInputOrder, StaysAPermutation) {
  // Fifty seeds over 37 items: whatever the swaps, sorting the result must give back 1 to 37.
  for (uint32_t seed = 0; seed < 50; ++seed) {
    std::vector<int> order(37);
    std::iota(order.begin(), order.end(), 1);
    RandomGenerator g(seed * 7919u);
    shuffleInputOrder(order, g);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(37);
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(sorted, identity);
  }
  // With one element the only draw can be 1, so the vector is unchanged.
  std::vector<int> one = {1};
  RandomGenerator g(5);
  shuffleInputOrder(one, g);
  EXPECT_EQ(one, std::vector<int>{1});
}

}  // namespace
}  // namespace zk
