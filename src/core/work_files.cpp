/*
 * Names, tracks and removes temporary work files named zelk-<pid>-<8 hex digits><a-d>.tmp. Each
 * file this process creates is recorded with its device and inode. Reuse and removal first check
 * that the path still names that same regular file. A directory can also be swept of such files
 * left by other processes of the same user that no longer exist.
 */
#include "core/work_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/run_state.h"

namespace zk {

namespace {

constexpr const char* kPrefix = "zelk-";
constexpr std::size_t kRandomDigits = 8;

struct Created {
  std::string path;
  dev_t device;
  ino_t inode;
};

std::vector<Created>& created() {
  static std::vector<Created> files;
  return files;
}

uint32_t randomPart() {
  // Seeded once, from random_device, on the first call.
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string newWorkFileName(char letter) {
  char buffer[64];
  // %08x pads to eight lowercase hex digits, so 0x1a2b becomes "00001a2b" and the name always
  // parses back.
  std::snprintf(buffer, sizeof buffer, "%s%ld-%08x%c.tmp", kPrefix, static_cast<long>(::getpid()),
                randomPart(), letter);
  return buffer;
}

std::string initialWorkFileName(char letter) {
  const char* tag = std::getenv("ZELK_WORK_FILE_TAG");
  // Only a tag of exactly eight lowercase hex digits replaces the random part; any other tag falls
  // back to a random name.
  if (tag == nullptr || std::strlen(tag) != kRandomDigits) return newWorkFileName(letter);
  for (const char* c = tag; *c != '\0'; ++c)
    if (!isHexDigit(*c)) return newWorkFileName(letter);
  return kPrefix + std::to_string(::getpid()) + "-" + tag + letter + ".tmp";
}

long workFileNameProcess(const std::string& name) {
  // zelk-<digits>-<8 hex digits><a-d>.tmp
  const std::string prefix = kPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return -1;
  std::size_t i = prefix.size();
  long pid = 0;
  const std::size_t digitsStart = i;
  // At most ten digits are read; an eleventh digit then fails the following check for '-'.
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsStart < 10)
    pid = pid * 10 + (name[i++] - '0');
  if (i == digitsStart || i >= name.size() || name[i] != '-') return -1;
  ++i;
  for (std::size_t k = 0; k < kRandomDigits; ++k, ++i)
    if (i >= name.size() || !isHexDigit(name[i])) return -1;
  if (i >= name.size() || name[i] < 'a' || name[i] > 'd') return -1;
  ++i;
  if (name.compare(i, std::string::npos, ".tmp") != 0) return -1;
  // A process number of 0 is rejected, so "zelk-0-..." gives -1.
  return pid > 0 ? pid : -1;
}

void renewWorkFileName(int i) {
  // An index outside 0..3 is ignored.
  if (i < 0 || i > 3) return;
  runState().workFileNames[static_cast<std::size_t>(i)] =
      newWorkFileName(static_cast<char>('a' + i));
}

// Recording a path again updates its identity instead of adding a duplicate.
void noteWorkFileCreated(const std::string& path, dev_t device, ino_t inode) {
  for (Created& c : created()) {
    if (c.path == path) {
      c.device = device;
      c.inode = inode;
      return;
    }
  }
  created().push_back(Created{path, device, inode});
}

bool isWorkFileOfThisRun(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symlink, so the path must itself be a regular file with the recorded
  // device and inode.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  for (const Created& c : created())
    if (c.path == path) return c.device == st.st_dev && c.inode == st.st_ino;
  return false;
}

bool workFileNameFree(const std::string& path) {
  struct stat st {};
  // A missing file (ENOENT) means the name is free; any other stat error means not free. An
  // existing file counts as free only when this run created it.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return isWorkFileOfThisRun(path);
}

void forgetWorkFile(const std::string& path) {
  auto& files = created();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (it->path == path) {
      files.erase(it);
      return;
    }
  }
}

void removeWorkFilesOfThisRun() {
  for (const Created& c : created()) {
    struct stat st {};
    if (::lstat(c.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == c.device &&
        st.st_ino == c.inode)
      ::unlink(c.path.c_str());
  }
  created().clear();
}

int removeStaleWorkFiles(const std::string& directory) {
  DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!d) return 0;
  const int dirFd = ::dirfd(d);
  int removed = 0;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    const long pid = workFileNameProcess(name);
    // Names that don't parse and this process's own files are skipped.
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    // Still running (or not ours to ask about): leave it.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace zk
