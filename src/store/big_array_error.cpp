#include "store/big_array_error.h"

#include <cstdio>

#include "platform/screen.h"

namespace zk {

namespace {

struct ErrorText {
  BigArrayError code;
  std::string_view text;
};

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

struct IoText {
  int code;
  std::string_view text;
};

// The program's I/O error table, as the error screens show it.
constexpr IoText kIoTexts[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Not enough file handles; put \"FILES=20\" in CONFIG.SYS and reboot."},
    {5, "File access denied, file may be read-only"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error, attempt to read past end of file"},
    {101, "Disk write error, disk may be full"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Error in numeric format; check data file"},
    {150, "Cannot write to disk, disk is write protected"},
    {151, "Unknown unit, invalid drive number"},
    {152, "Disk drive is not ready, make sure disk is in drive with door closed"},
    {153, "Unknown command"},
    {154, "CRC error in data, disk may be damaged"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type, disk format not recognized"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},  // without the printer hint of checkIo
    {161, "Device read fault"},
    {162, "Hardware failure"},
};

// Until the program installs its own sink the message is shown in the
// default error colour (yellow) and the previous colour comes back after it.
constexpr int kDefaultErrorColour = 14;

BigArrayErrorSink gSink = nullptr;

}  // namespace

std::string_view bigArrayErrorMessage(BigArrayError code) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "Unknown Big Array error.";
}

std::string bigArrayIoText(int ioCode) {
  for (const IoText& t : kIoTexts)
    if (t.code == ioCode) return std::string(t.text);
  char buf[32];
  std::snprintf(buf, sizeof buf, "Unknown I/O error:  %3d", ioCode);
  return buf;
}

void showBigArrayErrorOnScreen(BigArrayError code, int ioCode) {
  platform::Screen& s = platform::screen();
  s.fullWindow();
  s.gotoXY(1, platform::kScreenRows);
  const int normal = s.textColor();
  s.setTextColor(kDefaultErrorColour);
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
