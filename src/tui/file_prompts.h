// File name prompts and paths: the input data file dialogue (with "?" for a
// directory listing and the default extension of the running analysis), the
// output file dialogue (which refuses the input file's name and asks before
// overwriting), the "Enter new drive\path" prompt, and the small path
// operations behind them.
//
// Paths are POSIX paths; the case the user typed is kept. A name typed
// without extension finds its data file with the default extension in any
// case (DUNE finds DUNE.ZKS, dune.zks or Dune.Zks). The data directory is the
// current directory; a "drive" is a directory.
//
// An empty answer to a file prompt cancels the running analysis
// (runState().proceed := false) without a message; open and create errors go
// to checkIo.
#pragma once
#include <string>

#include "platform/files.h"

namespace zk {

// State of the file prompts, program-wide.
struct FilePromptState {
  std::string inputFileName;      // full name of the current input data file
  platform::InputFile inputFile;  // open for reading after openInputFile (2048-byte buffer)
  bool creatingNew = false;       // data manipulation: the user chose to create the input file
  bool overwriteAnswer = true;    // last answer to "overwrite?"/"create?"; the next default
};
FilePromptState& filePrompts();

// Short names for the fields above.
inline std::string& inputFileName() { return filePrompts().inputFileName; }
inline platform::InputFile& inputFile() { return filePrompts().inputFile; }
inline bool& creatingNew() { return filePrompts().creatingNew; }
inline bool& overwriteAnswer() { return filePrompts().overwriteAnswer; }

// The default extension of input files for the running analysis:
// Settings.matrixInputExt for principal coordinates and cluster analysis,
// Settings.rawDataExt for all others.
std::string defaultInputExtension();

// Replaces `name` by its full path name relative to the current directory.
void expandPath(std::string& name);
// An ordinary file (not a directory) of that name exists.
[[nodiscard]] bool fileExists(const std::string& name);
// The "drive" (a directory) exists and files can be created in it, so that
// its free space can be used.
[[nodiscard]] bool driveReady(const std::string& drive);
// Letters a..z in upper case; other characters kept.
std::string upperCase(std::string text);

// Makes `path` current. Returns true on success; on failure writes
// "Sub-directory not found" (or the disk error text) in the error colour and
// makes the previous directory current again. Either way `path` ends as the
// full name of the current directory.
[[nodiscard]] bool changeDirectory(std::string& path);

// "Enter new drive\path" until a usable directory or an empty answer is
// given; "?" lists the sub-directories in the browser. `path` becomes the
// new current directory, or stays as it was on an empty answer.
void enterDrivePath(std::string& path);

// "Enter filename pattern: " (default "*" + the default input extension) and
// the file browser. `chosen` false: the user cancelled; else `name` is the
// picked file (with the pattern's directory when it had one).
void enterFilePattern(std::string& name, bool& chosen);

// The "already exists, overwrite?" / "not found" / "create this as a new
// file?" dialogue for `name`. Returns true when the name is accepted
// (overwrite, or create in data manipulation). The answer is kept in
// overwriteAnswer(); a create sets creatingNew().
[[nodiscard]] bool reportFileState(const std::string& name, bool exists);

// The whole input file dialogue. Leaves inputFile() open for reading and
// inputFileName()/lastInputStem() set, or creatingNew() set (nothing opened),
// or runState().proceed false.
void openInputFile();

// The whole output file dialogue: `prompt` (e.g. "Enter output filename: ")
// is written before `name` is edited, `label` (e.g. "Output file - ") before
// the accepted name. Leaves `file` created (truncated) and open for writing,
// with `name` its full name, or runState().proceed false. With `replacing`
// the file is written beside the target and takes its place only when
// closed complete (OutputFile::createReplacing): for files other programs
// read.
void openOutputFile(platform::OutputFile& file, std::string& name, const std::string& prompt,
                    const std::string& label, bool replacing = false);

}  // namespace zk
