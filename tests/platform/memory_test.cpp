/*
 * Tests parseMemorySize, where K, M or G in either case multiply by powers of 1024 and empty,
 * negative or "KB" input is refused, and freeMemory, which prefers ZELK_MEMORY when it is set.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Memory, SizesWithSuffixes) {
  EXPECT_EQ(platform::parseMemorySize("123"), 123u);
  EXPECT_EQ(platform::parseMemorySize("64K"), 65536u);
  EXPECT_EQ(platform::parseMemorySize("3m"), 3u * 1024 * 1024);
  EXPECT_EQ(platform::parseMemorySize("1G"), 1024ull * 1024 * 1024);
  EXPECT_FALSE(platform::parseMemorySize(""));
  EXPECT_FALSE(platform::parseMemorySize("12KB"));
  EXPECT_FALSE(platform::parseMemorySize("-5"));
}

TEST(Memory, EnvironmentBudgetWins) {
  setenv("ZELK_MEMORY", "200K", 1);
  EXPECT_EQ(platform::freeMemory(), 200u * 1024);
  unsetenv("ZELK_MEMORY");
  EXPECT_GT(platform::freeMemory(), 0u);
}
