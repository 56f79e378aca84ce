/*
 * Turns big-array error codes into message texts and shows a fatal error on the screen, or through
 * a sink installed in its place. The message is found by a linear search of a fixed table, and a
 * code not in the table gets a generic text. bigArrayErrorSink hands out the installed sink, or
 * the on-screen display while none is set, so setting a null sink brings the default back.
 */
#include "store/big_array_error.h"

#include "core/settings.h"
#include "platform/screen.h"
#include "tui/io_check.h"

namespace zk {

namespace {

struct ErrorText {
  BigArrayError code;
  std::string_view text;
};

// Order does not matter to the search; if a code appeared twice, only its first text would ever be
// shown.
constexpr ErrorText kErrorTexts[] = {
    {BigArrayError::SizeLimits, "Array size exceeds allowable limits."},
    {BigArrayError::FileNotFound, "Big Array file not found."},
    {BigArrayError::CloseFailed, "Could not close Big Array disk file."},
    {BigArrayError::CreateFailed, "Could not create Big Array disk file."},
    {BigArrayError::OpenFailed, "Could not open Big Array disk file."},
    {BigArrayError::HeaderRead, "Could not read header of Big Array disk file."},
    {BigArrayError::IndexRead, "Could not read page index from Big Array disk file."},
    {BigArrayError::PageRead, "Could not read Big Array page into RAM."},
    {BigArrayError::PageWrite, "Could not write data to Big Array disk file."},
    {BigArrayError::HeaderWrite, "Could not write header to Big Array disk file."},
    {BigArrayError::IndexWrite, "Could not write page index to Big Array disk file."},
    {BigArrayError::TooFewSlots, "Insufficient paragraphs allocated for RAM storage."},
    {BigArrayError::InconsistentFile, "File is inconsistent with Big Array requirements."},
    {BigArrayError::NoMemoryForPages, "Insufficient memory to create Big Array data pages."},
    {BigArrayError::NoMemoryForTables, "Insufficient memory to create Big Array page pointers."},
    {BigArrayError::NoMemoryForRecord, "Insufficient memory to create Big Array main record."},
    {BigArrayError::TooManyPages, "Number of Big Array pages exceeds allowed limits."},
    {BigArrayError::NoSlotInMemory,
     "Big Array held in memory has no free page slot and no disk file."},
};

// Null until setBigArrayErrorSink installs a sink; while null, bigArrayErrorSink falls back to
// showBigArrayErrorOnScreen.
BigArrayErrorSink gSink = nullptr;

}  // namespace

std::string_view bigArrayErrorMessage(BigArrayError code) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "Unknown Big Array error.";
}

std::string bigArrayIoText(int ioCode) {
  // The program's I/O error table, without the printer hint of code 160.
  return ioCode == 160 ? std::string("Device write fault") : ioMessage(ioCode);
}

// Writes at the last screen row of the full window in the error colour of the settings, sounding
// the bell. The I/O text line appears only when ioCode is nonzero. The colour in use before is
// restored before the refresh.
void showBigArrayErrorOnScreen(BigArrayError code, int ioCode) {
  platform::Screen& s = platform::screen();
  s.fullWindow();
  s.gotoXY(1, platform::kScreenRows);
  const int normal = s.textColor();
  s.setTextColor(settings().errorColor);
  s.writeLine();
  s.bell();
  s.writeLine("Bigarray Error!");
  s.writeLine(bigArrayErrorMessage(code));
  if (ioCode != 0) s.writeLine(bigArrayIoText(ioCode));
  s.setTextColor(normal);
  s.refresh();
}

void setBigArrayErrorSink(BigArrayErrorSink sink) { gSink = sink; }

BigArrayErrorSink bigArrayErrorSink() { return gSink ? gSink : showBigArrayErrorOnScreen; }

}  // namespace zk
