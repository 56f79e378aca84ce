// The "Change Program Defaults" menu and its sub-menus: screen colours, the
// data directory and the work-file directory, the default file extensions,
// the report format with the printer control codes, and the graphics
// options; re-reading and saving ZELK.CNF.
//
// Reached from main-menu item P and from "P - Change Program Defaults" in
// every analysis menu; it returns to the menu it came from. Every change is
// made in Settings at once; only a Save item writes ZELK.CNF. Each menu adds
// 1 to runState().menuLevel while it is open, offers F1 help and shows the
// current values after "Default: ".
//
// The screen output method and the video "snow" check are shown, toggled and
// saved so that ZELK.CNF stays the same file, but a terminal has no use for
// them.
#pragma once
#include <string>
#include <vector>

namespace zk {

// The defaults menu; returns on Esc or "Q - Quit, Return to Previous Menu".
void programDefaultsMenu();

// The sub-dialogues.
void colourMenu();
void pathSettings();
void extensionMenu();
void outputFormatMenu();
void printerCodes();
void graphicsMenu();

// The title box again and, inside an analysis, the input file and the title
// of its data; after a colour change or a re-read of ZELK.CNF.
void redrawScreenHead();

// --- The pieces behind the dialogues --------------------------------------

// "Black", "Blue", ... "White" for 0..15; empty for other numbers.
std::string colourName(int colour);

// The item texts of the menus as they stand now (for the menus and tests).
std::vector<std::string> colourItemTexts();
std::vector<std::string> extensionItemTexts();
std::vector<std::string> outputFormatItemTexts();
std::vector<std::string> graphicsItemTexts();

// After a colour was chosen: text equal to its background becomes the bright
// version of that colour (plus 8), for the screen and for the menus.
void keepTextVisible();

// A typed default extension: empty stays empty (keep the old one);
// otherwise a "." in front when missing, cut to 4 characters, upper case.
std::string normaliseExtension(std::string answer);

// Checks a typed printer code text. Text before the first "\" is dropped
// (a text without "\" is kept as typed); blanks are removed; every number
// between backslashes must be a decimal 0..255; a trailing "\" is dropped.
// True: `cleaned` holds the text to store. False: `badCode` is the number
// text that is not a valid code.
[[nodiscard]] bool checkPrinterCodes(const std::string& typed, std::string& cleaned,
                                     std::string& badCode);

}  // namespace zk
