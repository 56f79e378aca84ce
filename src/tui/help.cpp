#include "tui/help.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/run_state.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/screen.h"
#include "tui/colours.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

constexpr int kHelpWindowRow = 10;

// The open help file; reads whole records by position.
class HelpFile {
 public:
  ~HelpFile() { close(); }
  [[nodiscard]] int open(const std::string& path) {
    do fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    return fd_ < 0 ? platform::ioResultFromErrno(errno) : platform::io::Ok;
  }
  [[nodiscard]] int read(int page, HelpPageLines& lines) const {
    std::string record(kHelpRecordBytes, '\0');
    const off_t offset = static_cast<off_t>(page - 1) * kHelpRecordBytes;
    std::size_t got = 0;
    while (got < record.size()) {
      const ssize_t n =
          ::pread(fd_, record.data() + got, record.size() - got, offset + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return platform::ioResultFromErrno(errno);
      if (n == 0) return platform::io::ReadPastEnd;  // no such record
      got += static_cast<std::size_t>(n);
    }
    lines = decodeHelpRecord(record);
    return platform::io::Ok;
  }
  int close() {
    if (fd_ < 0) return platform::io::Ok;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? platform::io::Ok : platform::ioResultFromErrno(errno);
  }

 private:
  int fd_ = -1;
};

// "Help file ZELK.HLP not found in directory ..." and how to point ZELK at it.
void reportMissingHelpFile() {
  RunState& run = runState();
  auto& s = platform::screen();
  run.proceed = false;   // for the moment; the help's caller goes on regardless
  restoreBaseColours();  // a menu leaves its own colours behind
  pushWindow(kHelpWindowRow, true);
  beep();
  s.writeLine();
  toggleErrorColour();
  s.write("Help file " + platform::baseName(run.helpPath) + " not found in directory " +
          run.programDir);
  s.write("\n\n");
  s.write("  This file must be in the default directory when the program is invoked.");
  s.write("\n\n");
  s.writeLine("  You may also specify the directory in which the ZELK program files will be");
  s.writeLine("    found by using the DOS SET command.  At the DOS prompt type:");
  s.writeLine("       SET ZELK=x:\\directory");
  s.writeLine("    where 'x:\\directory' is the directory containing the ZELK program files");
  s.write("\n\n\n\n");
  toggleErrorColour();
  pressAnyKey();
  popWindow(kHelpWindowRow);
  run.proceed = true;
}

// Opens the help file: false (after telling the user) when it is missing or
// cannot be opened.
bool openHelpFile(HelpFile& file) {
  const std::string& path = runState().helpPath;
  if (path.empty() || !platform::isRegularFile(path)) {
    reportMissingHelpFile();
    return false;
  }
  const int r = file.open(path);
  checkIo(r);
  return r == platform::io::Ok;
}

// Reads page `page` through checkIo; true when it was read.
bool readPage(const HelpFile& file, int page, HelpPageLines& lines) {
  const int r = file.read(page, lines);
  checkIo(r);
  return r == platform::io::Ok;
}

// The 13 lines in the error colour, each followed by a line end.
void writePageLines(const HelpPageLines& lines) {
  auto& s = platform::screen();
  toggleErrorColour();
  for (const std::string& line : lines) s.writeLine(line);
  toggleErrorColour();
}

// Help never cancels the menu it was called from: `proceed` is as before.
class KeepProceed {
 public:
  KeepProceed() : saved_(runState().proceed) {}
  ~KeepProceed() { runState().proceed = saved_; }
  KeepProceed(const KeepProceed&) = delete;
  KeepProceed& operator=(const KeepProceed&) = delete;

 private:
  bool saved_;
};

}  // namespace

std::string findHelpFile(const std::string& programDir, const std::string& programFile) {
  const std::string own = joinPath(programDir, "ZELK.HLP");
  if (platform::isRegularFile(own) || programFile.empty()) return own;
  const std::string dir = platform::directoryPart(programFile);
  for (const char* beside : {"resources/ZELK.HLP", "../share/zelkshar/ZELK.HLP"}) {
    const std::string candidate = platform::fullPathName(joinPath(dir, beside));
    if (platform::isRegularFile(candidate)) return candidate;
  }
  return own;
}

int readHelpPage(const std::string& path, int page, HelpPageLines& lines) {
  if (page < 1) return platform::io::ReadPastEnd;
  HelpFile file;
  if (const int r = file.open(path); r != platform::io::Ok) return r;
  const int r = file.read(page, lines);
  const int c = file.close();
  return r != platform::io::Ok ? r : c;
}

void showHelpPage(int page) {
  if (page < 1) return;
  KeepProceed keep;
  HelpFile file;
  if (!openHelpFile(file)) return;
  HelpPageLines lines;
  if (readPage(file, page, lines)) {
    auto& s = platform::screen();
    restoreBaseColours();  // a menu leaves its own colours behind
    pushWindow(kHelpWindowRow, true);
    s.writeLine();  // the page stands on rows 11-23, the prompt on row 25
    writePageLines(lines);
    pressAnyKey();
    popWindow(kHelpWindowRow);
  }
  checkIo(file.close());
}

void showGeneralInformation() {
  KeepProceed keep;
  auto& s = platform::screen();
  s.setWindow(1, 11, platform::kScreenColumns, platform::kScreenRows);
  s.clearWindow();
  HelpFile file;
  if (!openHelpFile(file)) return;
  for (int page = 1; page <= 3; ++page) {
    HelpPageLines lines;
    if (!readPage(file, page, lines)) break;
    s.clearWindow();
    writePageLines(lines);  // rows 11-23
    pressAnyKey();          // row 25
  }
  checkIo(file.close());
}

}  // namespace zk
