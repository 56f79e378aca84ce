// "Free memory": the budget in ZELK_MEMORY (bytes, optional K, M or G suffix)
// when set, else the machine's available physical memory. Every memory test,
// budget and message uses this one figure.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// "64K", "3M", "1g", "123456" -> bytes; nullopt for anything else.
std::optional<uint64_t> parseMemorySize(std::string_view text);

// Free memory in bytes.
uint64_t freeMemory();
// The largest block that can be had at once; the same figure here.
uint64_t largestFreeBlock();
// Memory taken by the program itself (resident size), in bytes.
uint64_t programMemory();

}  // namespace platform
