// The help file ZELK.HLP and its text source.
//
// ZELK.HLP is a file of fixed records of 1040 bytes; record k (from 0) is
// help page k + 1. A record holds 13 lines of 80 bytes, each a length byte
// followed by up to 79 characters (bytes behind the text are ignored).
//
// The pages are written as plain text in resources/help.txt: one page after
// another, each opened by a marker line "=== page N" (N counting 1, 2, 3 ...;
// anything after the number is a note for the reader), followed by at most
// 13 lines of at most 79 printable ASCII characters. Blank lines at the end of
// a page are dropped, so pages may be parted by blank lines. Lines before the
// first marker are comments. The build turns the source into ZELK.HLP.
//
// This file needs nothing but the standard library, so the build's small
// generator program can use it too.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr int kHelpPageCount = 117;  // pages of a complete help file
inline constexpr int kHelpPageLines = 13;
inline constexpr int kHelpLineBytes = 80;
inline constexpr int kHelpLineLength = kHelpLineBytes - 1;                // 79 characters
inline constexpr int kHelpRecordBytes = kHelpPageLines * kHelpLineBytes;  // 1040

using HelpPageLines = std::array<std::string, kHelpPageLines>;

// The record of one page (lines longer than 79 characters are cut).
std::string encodeHelpRecord(const HelpPageLines& lines);
// The lines of one record of kHelpRecordBytes bytes (a length byte above 79
// reads as 79).
HelpPageLines decodeHelpRecord(std::string_view record);

// One page of the text source.
struct HelpSourcePage {
  int number = 0;
  int markerLine = 0;  // line of its marker in the source, from 1
  std::vector<std::string> lines;
};

// Reads the text source. Every fault is refused with a message naming the
// source, the line and what is wrong ("help.txt:40: line of 81 characters,
// at most 79"); `error` is empty on success. Checks: markers numbered 1, 2,
// 3 ... in order, at most 13 lines a page, at most 79 characters a line,
// printable ASCII only, no page without text, and no text before the first
// marker that is not a comment ("#" first) or blank.
std::vector<HelpSourcePage> parseHelpSource(std::string_view text, const std::string& sourceName,
                                            std::string& error);

// The whole help file for the pages of a source, in page order.
std::string buildHelpFile(const std::vector<HelpSourcePage>& pages);

}  // namespace zk
