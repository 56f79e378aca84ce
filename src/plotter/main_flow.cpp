#include "plotter/main_flow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/picture_export.h"
#include "plotter/console.h"
#include "plotter/plot_backend.h"
#include "plotter/tree_reader.h"

namespace klados {
namespace {

namespace fs = std::filesystem;

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Parameter and font files are small; a larger one is not read.
constexpr off_t kMaxSmallFile = 1 << 20;

// Opens `path` for reading when it names a readable regular file: a
// directory, a FIFO or a device is not a file to read (a FIFO would wait for
// a writer, a device might never end).
std::unique_ptr<std::ifstream> openFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!in->is_open()) return nullptr;
  return in;
}

// A tree file name as given, or with the default extension ".KLD" (in any
// case) when the name part has no dot. `tried` is the last name tried.
std::optional<std::string> findTreeFile(const std::string& name, std::string& tried) {
  tried = name;
  if (openFile(name)) return name;
  const std::string base = platform::baseName(name);
  if (base.empty() || base.find('.') != std::string::npos) return std::nullopt;
  tried = name + ".KLD";
  if (openFile(tried)) return tried;
  // The extension matches in any case: tree.kld is found for TREE too.
  std::string dir = name.substr(0, name.size() - base.size());
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry.size() == base.size() + 4 && entry.compare(0, base.size(), base) == 0 &&
        platform::equalsIgnoringCase(std::string_view(entry).substr(base.size()), ".KLD")) {
      std::string candidate = dir + entry;
      if (openFile(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// The destination file as the signal-time clean-up knows it.
char gUndrawnName[4096];
volatile std::sig_atomic_t gUndrawn = 0;

void noteUndrawnDestination(const std::string& name) {
  if (name.size() >= sizeof gUndrawnName) return;
  gUndrawn = 0;
  std::memcpy(gUndrawnName, name.c_str(), name.size() + 1);
  gUndrawn = 1;
}

// Removes `name` when it is an ordinary file that is still empty.
void removeIfEmpty(const char* name) {
  struct stat st {};
  if (::stat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(name);
}

// True when `a` and `b` name one existing file (the same path, a link, or
// another name of the same inode).
bool sameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// False, after saying so, when the file `name` is larger than a parameter
// or font file can sensibly be.
bool smallEnough(Console& console, const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || st.st_size <= kMaxSmallFile) return true;
  console.line(" ERROR: File \"" + upperCase(name) + "\" is larger than 1 MB; not read");
  return false;
}

void cannotFind(Console& console, const std::string& name) {
  console.line(" Cannot find file \"" + upperCase(name) + "\"");
}

class Run {
 public:
  Run(const RunOptions& options, Console& console, PlotBackend& backend)
      : options_(options), console_(console), backend_(backend) {}

  int execute() {
    int code = kFailed;
    try {
      code = steps();
    } catch (const std::bad_alloc&) {
      // A tree or table larger than memory: the run ends in its own words
      // and cleans up as after any other failure.
      console_.line(" ERROR: Not enough memory");
      code = kFailed;
    }
    if (userBreak()) code = kExitUserBreak;
    if (const int rc = backend_.endRun(code != kExitUserBreak); rc != 0) {
      console_.ioError(rc, picturePath_);
      if (code == kExitDone) code = rc;
    }
    treeFile_.reset();
    if (destinationFile_) {
      destinationFile_->close();
      // A run that stopped before drawing leaves no empty plot file behind.
      if (code != kExitDone && drawn_ == 0) removeIfEmpty(destinationName_.c_str());
    }
    gUndrawn = 0;
    console_.line(kTerminated);
    return code;
  }

 private:
  static constexpr int kEnd = kExitDone;        // the run ended as asked
  static constexpr int kFailed = kExitStopped;  // stopped on an error reported in its own words

  bool userBreak() const { return options_.userBreak != nullptr && options_.userBreak(); }

  // A prompt's answer; nullopt when the input has ended (the prompt's line
  // is then finished so the closing text starts on a line of its own).
  std::optional<std::string> ask(std::string_view prompt) {
    console_.emptyLine();
    console_.text(prompt);
    std::optional<std::string> answer;
    if (!userBreak()) answer = console_.readLine();
    if (!answer) console_.emptyLine();
    return answer;
  }

  int steps() {
    console_.clear();
    console_.line(kBanner);
    console_.emptyLine();
    console_.line(" READING OF PARAMETERS BEGINS");

    int exitCode = kEnd;
    if (!chooseTreeFile(exitCode)) return exitCode;
    if (!chooseParameterFile()) return kFailed;

    params_ = defaultParameters();
    ParameterResult read = readParameters(*parameterFile_, params_, console_, options_.probe);
    parameterFile_.reset();
    if (read.ioResult != 0) {
      console_.ioError(read.ioResult, parameterName_, read.line, read.token);
      if (!read.why.empty()) console_.line("  " + read.why);
      return read.ioResult;
    }
    if (read.graphicsError) return kFailed;
    console_.line(" READING OF PARAMETERS COMPLETED");
    if (!read.accepted) return kFailed;

    if (int code = openDestination(); code != 0) return code < 0 ? kFailed : code;
    if (int code = readTable(); code != 0) return code < 0 ? kFailed : code;
    return treeLoop();
  }

  // False when the run ends here: an empty answer (exitCode kEnd) or the
  // end of the input (kFailed).
  bool chooseTreeFile(int& exitCode) {
    for (bool first = true;; first = false) {
      std::string name;
      if (first && !options_.args.empty()) {
        name = options_.args[0];
      } else {
        std::optional<std::string> answer = ask(" Enter treefile specification: ");
        if (!answer || answer->empty()) {
          exitCode = answer ? kEnd : kFailed;
          return false;
        }
        name = *answer;
      }
      std::string tried;
      if (std::optional<std::string> found = findTreeFile(name, tried)) {
        treeName_ = *found;
        treeFile_ = openFile(treeName_);
        if (treeFile_) return true;
      }
      cannotFind(console_, tried);
    }
  }

  bool chooseParameterFile() {
    for (bool first = true;; first = false) {
      std::string name;
      if (first && options_.args.size() >= 2) {
        name = options_.args[1];
      } else {
        std::optional<std::string> answer = ask(" Enter parmfile specification [PARMFILE.KLD]: ");
        if (!answer) return false;
        name = answer->empty() ? "PARMFILE.KLD" : *answer;
      }
      parameterFile_ = openFile(name);
      if (parameterFile_) {
        parameterName_ = name;
        return smallEnough(console_, name);
      }
      cannotFind(console_, name);
    }
  }

  // A .pdf, .svg or .png destination: the drawing goes into that picture
  // as the PostScript device makes it.
  bool usePicture(const std::string& name) {
    if (!platform::pictureFormatFor(name)) return false;
    picturePath_ = name;
    destinationName_ = name;
    usePostScriptPage(params_);
    return true;
  }

  // The file loadFont would open ("FONTn" here, else in a font directory),
  // or empty when there is none.
  std::string fontPath() const {
    const std::string name = "FONT" + std::to_string(params_.font);
    if (openFile(name)) return name;
    for (const FontDirectory& dir : options_.fontDirectories) {
      if (dir.path.empty()) continue;
      std::string path = dir.path + (dir.path.back() == '/' ? "" : "/") + name;
      if (openFile(path)) return path;
    }
    return {};
  }

  // False, after saying so, when `name` is one of the files the run reads:
  // opening it for the plot would destroy the input before it is read.
  bool destinationIsNoInput(const std::string& name) {
    const char* what = nullptr;
    if (sameExistingFile(name, treeName_))
      what = "the tree file";
    else if (sameExistingFile(name, parameterName_))
      what = "the parameter file";
    else if (sameExistingFile(name, fontPath()))
      what = "the font file";
    if (!what) return true;
    console_.line(" ERROR: Destination \"" + upperCase(name) + "\" is " + what);
    console_.line("  Choose a destination that is not one of the input files");
    return false;
  }

  // 0 when the destination is ready, an I/O result, or kStopRun.
  int openDestination() {
    if (options_.args.size() >= 3 && !destinationIsNoInput(options_.args[2])) return kStopRun;
    if (options_.args.size() >= 3 && usePicture(options_.args[2])) return 0;
    if (params_.directDevice() && !params_.printerSelected) {
      // The graphics screen's stream is the console; the board has none.
      if (params_.device == PlotDevice::GraphicsScreen) destination_ = &console_.out();
      return 0;
    }
    std::string name;
    if (options_.args.size() < 3 && params_.printerSelected && !params_.printerService) {
      std::optional<std::string> answer =
          ask(" Enter destination for plotter output (filename or device): ");
      if (!answer) return kStopRun;
      name = *answer;
      if (!destinationIsNoInput(name)) return kStopRun;
      if (usePicture(name)) return 0;
    } else if (options_.args.size() >= 3) {
      name = options_.args[2];
    }
    if (name.empty() || platform::equalsIgnoringCase(name, "CON")) {
      destination_ = &console_.out();
      return 0;
    }
    destinationName_ = name;
    errno = 0;
    std::error_code ec;
    if (!fs::is_directory(name, ec)) {
      destinationFile_ =
          std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::out | std::ios::trunc);
    }
    if (!destinationFile_ || !destinationFile_->is_open()) {
      int code = destinationFile_ ? platform::ioResultFromErrno(errno) : platform::io::AccessDenied;
      if (code == 0) code = platform::io::AccessDenied;
      console_.ioError(code, name);
      destinationFile_.reset();
      return code;
    }
    destination_ = destinationFile_.get();
    noteUndrawnDestination(name);
    return 0;
  }

  // Reopens the tree file at its start (and, with a translation table, reads
  // past the table). 0, an I/O result, or kStopRun.
  int rewindTreeFile(bool readingTable) {
    treeFile_ = openFile(treeName_);
    if (!treeFile_) {
      console_.ioError(platform::io::FileNotFound, treeName_);
      return platform::io::FileNotFound;
    }
    reader_ = std::make_unique<TreeFile>(*treeFile_);
    if (!params_.translate) return 0;
    if (readingTable) console_.line(" READING OF LABEL TRANSLATION TABLE BEGINS");
    TranslationTable scratch;
    TableReadResult result =
        readTranslationTable(*reader_, readingTable ? table_ : scratch, console_);
    if (result.ioResult != 0) {
      console_.ioError(result.ioResult, treeName_, result.line, result.token);
      return result.ioResult;
    }
    if (!result.ok) return kStopRun;
    if (readingTable) console_.line(" READING OF LABEL TRANSLATION TABLE COMPLETED");
    return 0;
  }

  int readTable() { return rewindTreeFile(true); }

  // The tree number typed at the prompt; nullopt when the input ended.
  // Empty answers ask again; text that is not a whole number is an input error.
  std::optional<long long> askTreeNumber(int& ioResult) {
    while (true) {
      std::optional<std::string> answer = ask(" Enter number of tree to plot: ");
      if (!answer) return std::nullopt;
      std::string_view text = *answer;
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
      if (text.empty()) continue;
      std::string_view digits = text;
      if (digits.front() == '+') digits.remove_prefix(1);
      long long k = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
      if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
          k > 32767 || k < -32768) {
        ioResult = platform::io::BadNumber;
        console_.ioError(ioResult, {}, 0, text);
        return std::nullopt;
      }
      return k;
    }
  }

  // Positions the tree file at the next tree to plot. 1: go on; 0: done;
  // otherwise the exit code (negative: handled end).
  int chooseTree(int& exitCode) {
    if (!params_.selectTrees) {
      // Blank lines after the last tree are not another tree.
      return reader_->skipToContent() ? 0 : 1;
    }
    int ioResult = 0;
    std::optional<long long> k = askTreeNumber(ioResult);
    if (!k) {
      // The input ended: done, unless nothing has been drawn at all.
      exitCode = ioResult != 0 ? ioResult : drawn_ == 0 ? kFailed : kEnd;
      return -1;
    }
    if (*k < 1) return 0;
    long long skip;
    if (lastTree_ > 0 && *k <= lastTree_) {
      if (int code = rewindTreeFile(false); code != 0) {
        exitCode = code < 0 ? kFailed : code;
        return -1;
      }
      skip = *k - 1;
    } else {
      skip = *k - lastTree_ - 1;
    }
    if (!skipTrees(*reader_, static_cast<int>(skip)) || reader_->skipToContent()) {
      console_.line(" ERROR: Invalid tree number");
      exitCode = kFailed;
      return -1;
    }
    lastTree_ = *k;
    return 1;
  }

  int treeLoop() {
    PlotTree tree;
    TreeReadOptions readOptions;
    readOptions.table = params_.translate ? &table_ : nullptr;
    readOptions.negativeLengths = params_.negativeLengths;
    while (true) {
      if (userBreak()) return kEnd;
      int exitCode = kEnd;
      int next = chooseTree(exitCode);
      if (next == 0) return kEnd;
      if (next < 0) return exitCode;

      console_.line(" READING OF DIAGRAM BEGINS");
      if (!readTree(*reader_, readOptions, tree, console_)) {
        console_.ioError(platform::io::DeviceReadFault, treeName_, reader_->lineNumber());
        return platform::io::DeviceReadFault;
      }
      console_.line(" READING OF DIAGRAM COMPLETED");

      console_.line(" CALCULATION OF DIAGRAM BEGINS");
      backend_.computeLayout(tree, params_);
      console_.line(" CALCULATION OF DIAGRAM COMPLETED");

      // The scale bar's numbers are written with the font too.
      if (!fontLoaded_ && (tree.hasLabels || params_.scaleBar)) {
        if (int code = loadFont(); code != 0) return code < 0 ? kFailed : code;
      }

      params_.restoreLabelSize();
      backend_.fitToPage(tree, params_);

      if (int code = draw(tree); code != 0) return code < 0 ? kFailed : code;
      tree.release();
    }
  }

  // The font file: in the current directory, else in the font directories.
  int loadFont() {
    const std::string name = "FONT" + std::to_string(params_.font);
    std::unique_ptr<std::ifstream> file = openFile(name);
    std::string path = name;
    std::string where = "the current directory";
    for (const FontDirectory& dir : options_.fontDirectories) {
      if (file) break;
      if (dir.path.empty()) continue;
      path = dir.path + (dir.path.back() == '/' ? "" : "/") + name;
      file = openFile(path);
      where += ", " + dir.path + (dir.why.empty() ? "" : " (" + dir.why + ")");
    }
    if (file && !smallEnough(console_, path)) return kStopRun;
    if (!file) {
      console_.line(" ERROR: Cannot find file \"" + name + "\"");
      console_.line("  Looked in " + where);
      return kStopRun;
    }
    console_.line(" LOADING OF FONT BEGINS");
    int code = backend_.loadFont(*file, console_);
    if (code > 0) console_.ioError(code, name);
    if (code != 0) return code;
    console_.line(" LOADING OF FONT COMPLETED");
    fontLoaded_ = true;
    return 0;
  }

  int draw(PlotTree& tree) {
    console_.line(" DRAWING OF DIAGRAM BEGINS");
    const bool penPlotter =
        params_.device == PlotDevice::Hpgl || params_.device == PlotDevice::DuPlotter;
    if (penPlotter && !params_.printerSelected && picturePath_.empty()) {
      // The operator loads the paper first; without an operator at a
      // terminal the plot is drawn at once.
      console_.emptyLine();
      console_.text(" Press any key to begin plotting ... ");
      switch (console_.waitForKey()) {
        case Console::KeyWait::Pressed:
          console_.emptyLine();
          break;
        case Console::KeyWait::NotTerminal:
          console_.line("not waiting: input is not a terminal");
          break;
        case Console::KeyWait::EndOfInput:
          console_.line("not waiting: end of input");
          break;
      }
      if (userBreak()) return kStopRun;
      console_.emptyLine();
    }
    Destination target;
    target.stream = destination_;
    if (!picturePath_.empty()) {
      const bool pdf = platform::pictureFormatFor(picturePath_) == platform::PictureFormat::Pdf;
      target.picturePath = pdf ? picturePath_ : numberedPictureName(picturePath_, drawn_ + 1);
    }
    gUndrawn = 0;  // from here on the destination holds a drawing
    ++drawn_;
    int code = backend_.drawTree(tree, params_, target, console_);
    if (code == 0 && destination_ != nullptr && destination_ != &console_.out()) {
      destination_->flush();
      if (!*destination_) code = platform::io::DiskFull;
    }
    if (code > 0) {
      std::string name = target.isPicture() ? target.picturePath : destinationName_;
      if (params_.printerSelected && params_.printerService) name = "PRN";
      console_.ioError(code, name.empty() ? "CON" : name);
    }
    if (code != 0) return code;
    console_.line(" DRAWING OF DIAGRAM COMPLETED");
    return 0;
  }

  const RunOptions& options_;
  Console& console_;
  PlotBackend& backend_;

  PlotParameters params_;
  std::string treeName_;
  std::string parameterName_;
  std::string destinationName_;
  std::unique_ptr<std::ifstream> treeFile_;
  std::unique_ptr<TreeFile> reader_;
  std::unique_ptr<std::ifstream> parameterFile_;
  std::unique_ptr<std::ofstream> destinationFile_;
  std::string picturePath_;  // a .pdf, .svg or .png destination
  int drawn_ = 0;            // trees whose drawing has begun
  std::ostream* destination_ = nullptr;
  TranslationTable table_;
  long long lastTree_ = 0;
  bool fontLoaded_ = false;
};

}  // namespace

void removeUndrawnDestination() {
  if (gUndrawn != 0) removeIfEmpty(gUndrawnName);
  gUndrawn = 0;
}

std::string numberedPictureName(const std::string& name, int n) {
  if (n <= 1) return name;
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  const std::string suffix = "-" + std::to_string(n);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

int runKlados(const RunOptions& options, Console& console, PlotBackend& backend) {
  Run run(options, console, backend);
  return run.execute();
}

}  // namespace klados
