// Help screens: F1 on a menu item shows one page of ZELK.HLP (the file in
// the program directory, RunState.helpPath) in a window from row 10; F1 on
// the title screen shows the three pages of general information.
//
// Without the help file the user is told where it was looked for, and the
// menu from which F1 was pressed goes on as before: help never cancels its
// caller. Read errors (a file shorter than the page asked for) go to checkIo.
//
// Which page belongs to which menu item: tui/help_pages.h.
#pragma once
#include <string>

#include "tui/help_format.h"

namespace zk {

// Shows help page `page` (1..) and waits for a key; nothing for page < 1.
void showHelpPage(int page);
// Title screen F1: rows 11-25 become the text window; pages 1, 2 and 3 in
// turn, each waiting for a key.
void showGeneralInformation();

// Where the help file is: ZELK.HLP in `programDir` when it is there; else
// the one that came with the program (`programFile`'s directory +
// "/resources/ZELK.HLP" in the build, or + "/../share/zelkshar/ZELK.HLP"
// when installed); else the name in `programDir`, which is then missing.
std::string findHelpFile(const std::string& programDir, const std::string& programFile);

// Reads page `page` of the help file `path` into `lines`. I/O result: 0, the
// open error, or 100 (read past the end) when the file has no such page.
[[nodiscard]] int readHelpPage(const std::string& path, int page, HelpPageLines& lines);

}  // namespace zk
