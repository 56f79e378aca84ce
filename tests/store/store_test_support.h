// Helpers for the store tests: a private work directory per test, budgets
// that buy an exact slot count, and a plain little-endian reader of files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/big_array.h"

namespace store_test {

// The budget that buys exactly `slots` slots.
inline int64_t budgetFor(int slots, int totalPages, int pageBytes) {
  return zk::bigarray::kRecordAllowance + zk::bigarray::kPerPageAllowance * totalPages +
         static_cast<int64_t>(slots) * (pageBytes + zk::bigarray::kPerSlotAllowance);
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline int int16At(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)));
}

inline double realAt(const std::vector<uint8_t>& b, std::size_t at) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(b.at(at + i)) << (8 * i);
  return std::bit_cast<double>(u);
}

inline void appendInt16(std::vector<uint8_t>& b, int v) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
  b.push_back(static_cast<uint8_t>(u & 0xff));
  b.push_back(static_cast<uint8_t>(u >> 8));
}

inline void appendReal(std::vector<uint8_t>& b, double v) {
  const auto u = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A fresh directory for each test's work files; the store-wide flag starts
// false (work files) and is put back afterwards.
class WorkDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "zk_store_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    zk::fitsInMemory = false;
  }
  void TearDown() override {
    zk::fitsInMemory = false;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

}  // namespace store_test
