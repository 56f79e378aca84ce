// Colours on top of Settings, the window stack of saved text windows,
// cursor shapes and key reading: the few screen operations every dialogue uses.
#pragma once
#include "platform/keys.h"

namespace zk {

// Colours.
void setBaseColours(int fg, int bg);  // entry 0 of the window stack, applied at once
void restoreBaseColours();
// Foreground to Settings.errorColor when it is Settings.textColor, else to
// Settings.textColor: two calls bracket an error message.
void toggleErrorColour();
void setNormal(int fg, int bg);
void setReverse(int fg, int bg);  // foreground bg on background fg

// Window stack: pushWindow saves the current window (and with `clear` makes
// rows row..25 the window and clears it); popWindow clears rows row..25 in
// the base colours and restores the last saved window. Strictly LIFO.
void pushWindow(int row, bool clear);
void popWindow(int row);
int windowDepth();  // saved windows (for tests)

// Cursor shapes.
void hideCursor();
void normalCursor();  // thin underline: overwrite mode and all non-editing states
void insertCursor();  // half-height block: insert mode

// Keys: waits for one key; extended keys have ch 0 and their scan code.
platform::Key readKey();
void click();  // the 2000 Hz menu click; terminals have no tone, so nothing
void beep();   // the terminal bell

}  // namespace zk
