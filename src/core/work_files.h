// The work files of this run: their names, which of them this run made, and
// the removal of those left behind by runs that were killed.
//
// A work file's name is the program's prefix, the process id and a random
// part, then the slot letter: "zelk-4711-9f3c20a1a.tmp" .. "...d.tmp". No
// other file can already hold such a name by chance, and one that does (a
// planted link or FIFO) makes the run take another random part instead of
// writing through it. Only files this run created are ever deleted.
#pragma once
#include <sys/types.h>

#include <string>

namespace zk {

// A fresh name for slot letter `letter` ('a'..'d') with a new random part.
[[nodiscard]] std::string newWorkFileName(char letter);
// The name of slot letter `letter` at start-up: as newWorkFileName, but
// ZELK_WORK_FILE_TAG (eight lower-case hexadecimal digits, a test aid) is
// the random part when set.
[[nodiscard]] std::string initialWorkFileName(char letter);
// The process id in a work-file name, or -1 when `name` is not one.
[[nodiscard]] long workFileNameProcess(const std::string& name);
// Gives work file i (0..3) a new random part (its name is held by a file
// this run did not make).
void renewWorkFileName(int i);

// Records that this run created the file `path` (device and inode as made).
void noteWorkFileCreated(const std::string& path, dev_t device, ino_t inode);
// True when this run created `path` and the name still refers to that file.
[[nodiscard]] bool isWorkFileOfThisRun(const std::string& path);
// True when nothing exists under `path` (not even a dangling link) or it is
// a work file this run created: the store may create the work file there.
[[nodiscard]] bool workFileNameFree(const std::string& path);
// Forgets `path` (after it was deleted).
void forgetWorkFile(const std::string& path);
// Deletes, without any message, every work file this run created that still
// exists as made (program exit).
void removeWorkFilesOfThisRun();

// Deletes the work files in `directory` left by runs of this user whose
// process no longer exists. Returns how many were deleted.
int removeStaleWorkFiles(const std::string& directory);

}  // namespace zk
