/*
 * Prompts for the input data file, the output files and a new working directory on the text
 * screen. A typed name is expanded to a full path and resolved by findInputFile, which tries the
 * default extension and any-case matches; "?" opens the directory browser instead. Answers and the
 * open input file live in the FilePromptState returned by filePrompts(): reportFileState stores
 * its yes/no answer and the creatingNew flag there, and openInputFile reads that flag to decide
 * whether to open the file. An empty answer clears runState().proceed and returns without opening
 * anything.
 */
#include "tui/file_prompts.h"

#include <optional>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/io_result.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "tui/browser.h"
#include "tui/colours.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// True when the file name (the part behind the last "/") has something
// behind its first ".".
bool hasExtension(const std::string& path) {
  const std::string base = platform::baseName(path);
  const std::size_t dot = base.find('.');
  // A trailing dot does not count: "data." has no extension, ".profile" has one.
  return dot != std::string::npos && dot + 1 < base.size();
}

// `path` with `ext` appended to its file name (a trailing "." is dropped).
std::string withExtension(std::string path, const std::string& ext) {
  // Example: "dune." with extension ext gives "dune" + ext, so the dot is not doubled.
  if (!path.empty() && path.back() == '.') path.pop_back();
  return path + ext;
}

// The data file a typed (full) name stands for: the name as typed, then with
// the default extension when it has none; failing both, the same in any case
// (DUNE finds dune.zks), the bare name first.
std::optional<std::string> findInputFile(const std::string& name) {
  // Order: as typed; with the default extension, only when the name had none; then both again
  // ignoring case. The first hit wins.
  const bool bare = !hasExtension(name);
  const std::string extended = withExtension(name, defaultInputExtension());
  if (fileExists(name)) return name;
  if (bare && fileExists(extended)) return extended;
  if (auto found = platform::findFileIgnoringCase(name)) return found;
  if (bare) return platform::findFileIgnoringCase(extended);
  return std::nullopt;
}

bool isDataManipulation() { return runState().currentAnalysis == analysis::ManipulateData; }

// The name of the input data file, whatever path or link leads to it.
bool isInputFile(const std::string& name) {
  const std::string& input = inputFileName();
  if (input.empty()) return false;
  // With no input file yet, no name can clash with it.
  return name == input || platform::sameFile(name, input);
}

}  // namespace

FilePromptState& filePrompts() {
  static FilePromptState state;
  return state;
}

std::string defaultInputExtension() {
  const int a = runState().currentAnalysis;
  const Settings& st = settings();
  return (a == analysis::PrincipalCoordinates || a == analysis::Cluster) ? st.matrixInputExt
                                                                         : st.rawDataExt;
}

void expandPath(std::string& name) { name = platform::fullPathName(name); }

bool fileExists(const std::string& name) { return platform::isRegularFile(name); }

bool driveReady(const std::string& drive) { return platform::isWritableDirectory(drive); }

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool changeDirectory(std::string& path) {
  auto& s = platform::screen();
  const std::string before = platform::currentDirectory();
  const int result = platform::changeDirectory(path);
  if (result != platform::io::Ok) {
    beep();
    s.writeLine();
    toggleErrorColour();
    // These result codes are reported as a missing sub-directory; every other failure as a disk
    // error.
    switch (result) {
      case 2:
      case 3:
      case 12:
      case 15:
      case 16:
      case 17:
        s.write("Sub-directory not found");
        break;
      default:
        // The "drive" of a path is the directory itself.
        s.write("Error reading disk in drive " + path + ", check drive and try again.");
        break;
    }
    s.writeLine();
    toggleErrorColour();
    s.writeLine();
    // Nothing to go back to when the old directory was already gone.
    if (!before.empty()) checkIo(platform::changeDirectory(before));
  }
  // path is rewritten even on failure, to the directory actually current, or to the old one when
  // none can be read, so the caller sees where it is.
  std::string now = platform::currentDirectory();
  path = now.empty() ? before : now;
  return result == platform::io::Ok;
}

void enterDrivePath(std::string& path) {
  auto& s = platform::screen();
  for (;;) {
    std::string answer = path;
    s.writeLine();
    s.writeLine("Enter new drive\\path");
    s.write("  (\"ESC ?\" to list subdirectories): ");
    editLine(answer, kPathCapacity);
    // An empty answer leaves the directory as it is.
    bool done = answer.empty();
    if (answer == "?") {
      // "*.*" has no directory part, so the browser lists sub-directories of the current directory
      // and the picked bare name is entered relative to it.
      std::string picked = "*.*";
      bool cancelled = true;
      pushWindow(10, true);
      browseDirectory(12, 13, 68, 23, picked, cancelled, BrowseKind::Directories);
      popWindow(10);
      // A cancelled browse or a failed change asks again.
      if (!cancelled && changeDirectory(picked)) {
        path = picked;
        done = true;
      }
    } else if (!done && changeDirectory(answer)) {
      path = answer;
      done = true;
    }
    s.writeLine();
    if (done) return;
  }
}

void enterFilePattern(std::string& name, bool& chosen) {
  auto& s = platform::screen();
  std::string pattern = "*" + defaultInputExtension();
  s.write("\n\n");
  s.write("Enter filename pattern: ");
  editLine(pattern, kPathCapacity);
  // Names match the pattern in any case, so the typed case (which a
  // directory part needs) is kept.
  std::string picked = pattern;
  bool cancelled = true;
  pushWindow(5, true);
  browseDirectory(4, 7, 76, 23, picked, cancelled, BrowseKind::Files);
  popWindow(5);
  chosen = !cancelled;
  if (!chosen) return;
  if (pattern.find('/') != std::string::npos) {
    const std::string dir = platform::directoryPart(pattern);
    name = dir == "/" ? "/" + picked : dir + "/" + picked;
  } else {
    name = picked;
  }
}

bool reportFileState(const std::string& name, bool exists) {
  auto& s = platform::screen();
  FilePromptState& fp = filePrompts();
  s.writeLine();
  beep();
  s.writeLine();
  toggleErrorColour();
  // A missing file can be created only while manipulating data; otherwise it is an error and no
  // question is asked.
  if (!exists && !isDataManipulation()) {
    s.writeLine(name + " not found; try again");
    toggleErrorColour();
    return false;
  }
  s.write(name +
          (exists ? " already exists, overwrite?  " : " not found; create this as a new file? "));
  toggleErrorColour();
  // The previous answer is the question's default and is kept for the next one.
  bool answer = fp.overwriteAnswer;
  askYesNo(answer);
  fp.overwriteAnswer = answer;
  // creatingNew tells openInputFile not to open a file that does not exist yet.
  if (answer && !exists) fp.creatingNew = true;
  return answer;
}

void openInputFile() {
  auto& s = platform::screen();
  FilePromptState& fp = filePrompts();
  std::string& name = fp.inputFileName;
  // Reset on each call, since reportFileState only ever sets it.
  fp.creatingNew = false;
  for (;;) {
    name.clear();
    s.write("\n\n");
    s.write("Enter name of input data file (? for directory): ");
    editLine(name, kPathCapacity, true);
    if (name.empty()) {
      runState().proceed = false;
      return;
    }
    if (name == "?") {
      bool chosen = false;
      enterFilePattern(name, chosen);
      if (!chosen) continue;
    }
    expandPath(name);
    if (auto found = findInputFile(name)) {
      name = *found;
      break;
    }
    // A name that resolved to nothing gets the default extension before the question, so a new
    // file is created with it.
    if (!hasExtension(name)) name = withExtension(name, defaultInputExtension());
    if (reportFileState(name, false)) break;  // data manipulation creates it
  }
  s.clearWindow();
  s.writeLine("Input file - " + name);
  lastInputStem() = textBefore(name, ".");
  if (!fp.creatingNew) checkIo(fp.inputFile.open(name));
}

void openOutputFile(platform::OutputFile& file, std::string& name, const std::string& prompt,
                    const std::string& label, bool replacing) {
  auto& s = platform::screen();
  for (;;) {
    s.writeLine();
    s.write(prompt);
    // Unlike the input prompt, the current name is the editable default.
    editLine(name, kPathCapacity);
    if (name.empty()) {
      runState().proceed = false;
      return;
    }
    expandPath(name);
    // In data manipulation a name with no dot in its file part gets the raw-data extension.
    if (isDataManipulation() && platform::baseName(name).find('.') == std::string::npos)
      name += settings().rawDataExt;
    s.writeLine();
    s.writeLine(label + name);
    if (platform::isSpecialFile(name)) {
      // A FIFO or a device: writing would wait for a reader or go nowhere.
      beep();
      s.write("\n\n");
      toggleErrorColour();
      s.writeLine(name + " is not a regular file; try again");
      toggleErrorColour();
    } else if (isDataManipulation() || !isInputFile(name)) {
      // An existing file is written only after the user agrees to overwrite it; a refusal asks for
      // another name.
      if (!fileExists(name) || reportFileState(name, true)) break;
    } else {
      beep();
      s.write("\n\n");
      toggleErrorColour();
      s.writeLine("Output filename must be different from input filename; try again");
      toggleErrorColour();
    }
  }
  checkIo(replacing ? file.createReplacing(name) : file.create(name));
}

}  // namespace zk
