/*
 * Works out the free-memory figure and the program's resident size. freeMemory prefers a parsed
 * ZELK_MEMORY budget. Otherwise it reads MemAvailable from /proc/meminfo and, if that fails, falls
 * back to sysconf's available pages; largestFreeBlock returns the same number.
 */
#include "memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

std::optional<uint64_t> parseMemorySize(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  uint64_t mult = 1;
  char last = text.back();
  // Suffixes are binary multiples, so "3M" is 3 × 1048576 = 3145728 bytes. A suffix with no
  // digits, such as "K", is refused below.
  if (last == 'k' || last == 'K')
    mult = 1024;
  else if (last == 'm' || last == 'M')
    mult = 1024ull * 1024;
  else if (last == 'g' || last == 'G')
    mult = 1024ull * 1024 * 1024;
  if (mult != 1) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Checked before each digit so that v * 10 + 9 cannot wrap; the suffix product is checked the
    // same way after the loop.
    if (v > (UINT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT64_MAX / mult) return std::nullopt;
  return v * mult;
}

namespace {
uint64_t availablePhysical() {
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    // MemAvailable is given in kB. Without it the sysconf page count is used, and 0 is returned
    // when neither gives a figure.
    if (found) return kb * 1024ull;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}
}  // namespace

uint64_t freeMemory() {
  if (const char* v = std::getenv("ZELK_MEMORY")) {
    // Text that does not parse is passed over in favour of physical memory.
    if (auto n = parseMemorySize(v)) return *n;
  }
  return availablePhysical();
}

uint64_t largestFreeBlock() { return freeMemory(); }

uint64_t programMemory() {
  long rss = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    long size = 0;
    // The second statm field is the count of resident pages; an unreadable file leaves 0.
    if (std::fscanf(f, "%ld %ld", &size, &rss) != 2) rss = 0;
    std::fclose(f);
  }
  return static_cast<uint64_t>(rss) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace platform
