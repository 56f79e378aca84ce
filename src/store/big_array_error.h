// Errors of the paged big arrays. Every one is fatal: the message is shown
// (through the error sink below) and the program ends through its normal exit
// path with exit code 1 (see reportBigArrayError in big_array.h).
#pragma once
#include <string>
#include <string_view>

namespace zk {

enum class BigArrayError : int {
  SizeLimits = 1,          // rows or columns above 32767, or a page above 32767 bytes
  FileNotFound = 2,        // openBigArray: no such file
  CloseFailed = 4,         // closing the work file
  CreateFailed = 5,        // creating the work file
  OpenFailed = 7,          // opening a saved work file
  HeaderRead = 8,          // header not read whole
  IndexRead = 9,           // page index not read whole
  PageRead = 10,           // page not read whole
  PageWrite = 11,          // page not written whole
  HeaderWrite = 12,        // header not written whole
  IndexWrite = 13,         // page index not written whole
  TooFewSlots = 15,        // fewer than 2 slots in the budget
  InconsistentFile = 17,   // saved file's header or index does not describe a big array
  NoMemoryForPages = 20,   // a page buffer cannot be allocated
  NoMemoryForTables = 21,  // page map, page positions or slot table cannot be allocated
  NoMemoryForRecord = 22,  // the array record cannot be allocated
  TooManyPages = 25,       // more than 10833 pages
  NoSlotInMemory = 26,     // an array kept wholly in memory would have to evict a page
};

// The one-line message of `code`.
std::string_view bigArrayErrorMessage(BigArrayError code);

// The text of an I/O result code as the error screen shows it: the
// program's I/O error table, with code 160 reading "Device write fault".
std::string bigArrayIoText(int ioCode);

// Shows a big-array error to the user. `ioCode` is the numeric I/O result of
// the failed operation (0: none). The program ends when the sink returns.
using BigArrayErrorSink = void (*)(BigArrayError code, int ioCode);

// The default sink: over the whole screen with the cursor on line 25, in the
// error colour, a line end, a beep, "Bigarray Error!", the message and, when
// `ioCode` is not 0, its text; then the normal colour.
void showBigArrayErrorOnScreen(BigArrayError code, int ioCode);

// Installs `sink` (nullptr: the default).
void setBigArrayErrorSink(BigArrayErrorSink sink);
BigArrayErrorSink bigArrayErrorSink();

}  // namespace zk
