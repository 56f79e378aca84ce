/*
 * File system helpers over POSIX that report I/O result codes instead of errno: path arithmetic,
 * case-insensitive wildcard matching, existence and space tests, a sorted directory listing, and
 * buffered InputFile and OutputFile. OutputFile writes either straight into the named file
 * (create) or into a hidden temporary beside it (createReplacing), which close() syncs and renames
 * over the name. Open temporaries sit in a process-wide list until close() or discard() removes
 * them, so removePendingTemporaries() can unlink any still pending. The first write failure is
 * kept in failure_ and stops that rename.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io_result.h"
#include "platform/process.h"
#include "platform/system.h"

namespace platform {

namespace {

// Only ASCII letters change; bytes above 127 stay as they are.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// An empty path counts as missing without calling stat.
bool statOf(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Case-insensitive wildcard match of the whole name ("*" any run, "?" one).
bool wildcard(std::string_view p, std::string_view n) {
  // starP is the last '*' seen and starN the name position it currently covers from. Example "A*C"
  // against "abxc": A matches a; the star records 1; C fails on b and then x, each time the star
  // takes one more byte; C matches c and the name ends: true.
  std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || upper(p[pi]) == upper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Trailing stars also match nothing.
  return pi == p.size();
}

// The I/O result of a failed open: a missing file in a missing directory is
// "path not found", a missing file in an existing one "file not found".
int openFailure(const std::string& path, int err) {
  // A signal that interrupted a blocking open (a FIFO, a slow device) is the
  // user break, not a failure of the file.
  if (err == EINTR) checkUserBreak();
  // Example: "/d/x/a.txt" with no directory /d/x gives PathNotFound; with /d/x present it gives
  // FileNotFound.
  if (err == ENOENT) {
    std::string dir = directoryPart(fullPathName(path));
    return (dir.empty() || isDirectory(dir)) ? io::FileNotFound : io::PathNotFound;
  }
  // ENOTDIR means a part of the path is a file, not a directory.
  if (err == ENOTDIR) return io::PathNotFound;
  return ioResultFromErrno(err);
}

// "." first, ".." second, then byte order ignoring case, a shorter prefix first; names equal apart
// from case fall back to exact order, so "ABC" sorts before "abc".
bool lessEntry(const DirectoryEntry& a, const DirectoryEntry& b) {
  auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  const std::size_t m = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < m; ++i) {
    char x = upper(a.name[i]), y = upper(b.name[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

}  // namespace

// --- Names and paths -------------------------------------------------------

std::string fullPathName(const std::string& name, const std::string& base) {
  std::string whole;
  if (!name.empty() && name[0] == '/') {
    whole = name;
  } else {
    whole = base.empty() ? currentDirectory() : base;
    whole += "/";
    whole += name;
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  // i may equal size so that the part after the last slash is taken. ".." drops the previous part
  // and does nothing at the root: "/d/x/../y/./z" becomes "/d/y/z".
  while (i <= whole.size()) {
    std::size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string part = whole.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // A path whose parts all cancel is the root.
  return out.empty() ? "/" : out;
}

std::string baseName(const std::string& path) {
  std::size_t k = path.rfind('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

std::string fileStem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The dot is searched from the start of the last component, so dots in directory names do not
  // count: "/d.x/POND.ZKS.1" gives "/d.x/POND"; without a dot the whole path is returned.
  return path.substr(0, path.find('.', slash == std::string::npos ? 0 : slash + 1));
}

std::string directoryPart(const std::string& path) {
  std::size_t k = path.rfind('/');
  if (k == std::string::npos) return {};
  // "/POND" gives "/", "POND" gives an empty string.
  return k == 0 ? "/" : path.substr(0, k);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  if (name.empty()) return false;
  const bool dotName = name[0] == '.';
  // "." and ".." match only "*", "*.*" or their own names.
  if (name == "." || name == "..") return pattern == "*" || pattern == "*.*" || pattern == name;
  // Other names beginning with a dot need a pattern that begins with a dot.
  if (dotName && (pattern.empty() || pattern[0] != '.')) return false;
  // "*.*" matches every remaining name, including names without a dot, which wildcard() would
  // reject.
  if (pattern == "*.*") return true;
  return wildcard(pattern, name);
}

// --- Existence and space ---------------------------------------------------

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return statOf(path, st) && S_ISREG(st.st_mode);
}

bool isSpecialFile(const std::string& path) {
  struct stat st {};
  return statOf(path, st) && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool isWritableDirectory(const std::string& path) {
  return isDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // Same device and inode, so two different paths or links to one file count as the same file.
  return statOf(a, sa) && statOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<uint64_t> freeSpace(const std::string& path) {
  struct statvfs v {};
  if (path.empty() || ::statvfs(path.c_str(), &v) != 0) return std::nullopt;
  // Blocks available to ordinary users times the fragment size, in bytes.
  return static_cast<uint64_t>(v.f_bavail) * static_cast<uint64_t>(v.f_frsize);
}

// --- Directory listing -----------------------------------------------------

int renameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? io::Ok : ioResultFromErrno(errno);
}

int listDirectory(const std::string& dir, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    const int err = errno;
    // A directory that cannot be found is reported as a missing path.
    return err == ENOENT ? io::PathNotFound : openFailure(dir, err);
  }
  const int fd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    DirectoryEntry entry;
    entry.name = e->d_name;
    struct stat st {};
    // fstatat follows links; when it fails both flags stay false.
    if (::fstatat(fd, e->d_name, &st, 0) == 0) {
      entry.regularFile = S_ISREG(st.st_mode);
      entry.directory = S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), lessEntry);
  return io::Ok;
}

std::optional<std::string> findFileIgnoringCase(const std::string& path) {
  // An exact match wins. Otherwise the first regular file of the sorted listing whose name matches
  // ignoring case is returned, so "POND.ZKS" before "pond.zks".
  if (isRegularFile(path)) return path;
  const std::string dir = directoryPart(path);
  const std::string base = baseName(path);
  std::vector<DirectoryEntry> entries;
  if (base.empty() || listDirectory(dir.empty() ? "." : dir, entries) != io::Ok)
    return std::nullopt;
  for (const DirectoryEntry& e : entries) {
    if (e.regularFile && equalsIgnoringCase(e.name, base)) {
      if (dir.empty()) return e.name;
      return dir == "/" ? "/" + e.name : dir + "/" + e.name;
    }
  }
  return std::nullopt;
}

// --- InputFile -------------------------------------------------------------

InputFile::~InputFile() { close(); }

int InputFile::open(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return openFailure(path, errno);
  struct stat st {};
  // A directory can be opened read-only, so it is refused here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return io::AccessDenied;
  }
  fd_ = fd;
  path_ = path;
  pos_ = len_ = 0;
  eof_ = false;
  error_ = 0;
  return io::Ok;
}

// Reads refill the whole buffer; an interrupted read is retried after checking for a user break;
// only the first error is kept in error_, and a read of 0 bytes means end of file.
bool InputFile::fill() {
  if (fd_ < 0 || eof_) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) {
      checkUserBreak();
      continue;
    }
    if (n < 0 && error_ == 0) error_ = ioResultFromErrno(errno);
    eof_ = true;
    return false;
  }
}

int InputFile::peek() {
  // -1 at end of file or after an error.
  if (pos_ >= len_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int InputFile::get() {
  int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

// The unread rest of the buffer, refilled when empty; empty at end of file.
std::string_view InputFile::buffered() {
  if (pos_ >= len_ && !fill()) return {};
  return {buffer_ + pos_, len_ - pos_};
}

bool InputFile::atLineEnd() {
  int c = peek();
  return c < 0 || c == '\r' || c == '\n';
}

void InputFile::skipLine() {
  for (;;) {
    int c = get();
    if (c < 0 || c == '\n') return;
    // CR LF and a lone CR both end a line.
    if (c == '\r') {
      if (peek() == '\n') get();
      return;
    }
  }
}

int InputFile::rewind() {
  if (fd_ < 0) return io::NotOpen;
  if (::lseek(fd_, 0, SEEK_SET) < 0) return ioResultFromErrno(errno);
  // Bytes still buffered from before the seek are dropped.
  pos_ = len_ = 0;
  eof_ = false;
  return io::Ok;
}

int InputFile::close() {
  if (fd_ < 0) return io::Ok;
  int rc = ::close(fd_);
  fd_ = -1;
  pos_ = len_ = 0;
  eof_ = false;
  return rc == 0 ? io::Ok : ioResultFromErrno(errno);
}

// --- OutputFile ------------------------------------------------------------

namespace {

// A function-local static, built on first use.
std::vector<std::string>& pendingTemporaries() {
  static std::vector<std::string> names;
  return names;
}

void forgetTemporary(const std::string& name) {
  auto& names = pendingTemporaries();
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

}  // namespace

void removePendingTemporaries() {
  for (const std::string& name : pendingTemporaries()) ::unlink(name.c_str());
  pendingTemporaries().clear();
}

OutputFile::~OutputFile() { close(); }

int OutputFile::create(const std::string& path) {
  close();
  // Not blocking, so that a FIFO without a reader cannot hold the program
  // in open(); a FIFO is never written (the prompts refuse devices too).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  // With O_CREAT a missing entry can only be a missing directory.
  if (fd < 0) {
    // Opening a FIFO for writing without blocking fails with ENXIO when no reader has it open.
    if (errno == ENXIO) return io::AccessDenied;  // a FIFO nobody reads
    // With O_CREAT a missing entry can only be a missing directory.
    return errno == ENOENT ? io::PathNotFound : openFailure(path, errno);
  }
  struct stat st {};
  // Any FIFO or socket is refused, even one that had a reader.
  if (::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    ::close(fd);
    return io::AccessDenied;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  path_ = path;
  len_ = 0;
  written_ = 0;
  return io::Ok;
}

int OutputFile::createReplacing(const std::string& path) {
  close();
  const std::string dir = directoryPart(path);
  // A hidden name in the target's own directory, so the later rename stays within one file system;
  // mkostemp replaces the six X's with a name not yet taken.
  std::string name = (dir.empty() ? std::string() : dir + "/") + "." + baseName(path) + ".XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? io::PathNotFound : openFailure(path, errno);
  // The permissions a plain create would give (mkostemp makes 0600).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  path_ = path;
  temporary_ = buffer.data();
  // The first write failure of this file; close() will not rename when it is set.
  failure_ = io::Ok;
  len_ = 0;
  written_ = 0;
  // Stays listed until close() or discard().
  pendingTemporaries().push_back(temporary_);
  return io::Ok;
}

int OutputFile::flush() {
  // Long writing loops (matrix files, reports) pass here every 2 KB.
  checkUserBreak();
  if (fd_ < 0) return io::NotOpen;
  std::size_t done = 0;
  int result = io::Ok;
  // Partial writes are continued; a write of 0 bytes is taken as a full disk.
  while (done < len_) {
    ssize_t n = ::write(fd_, buffer_ + done, len_ - done);
    if (n < 0 && errno == EINTR) {
      checkUserBreak();
      continue;
    }
    if (n <= 0) {
      result = n < 0 ? ioResultFromErrno(errno) : io::DiskFull;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The buffer is emptied even after a failure, so unsent bytes are dropped.
  len_ = 0;
  if (result != io::Ok && failure_ == io::Ok) failure_ = result;
  return result;
}

int OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) return io::NotOpenForOutput;
  // Counts every byte passed in, whether or not it reached the file.
  written_ += bytes.size();
  int result = io::Ok;
  while (!bytes.empty()) {
    std::size_t room = sizeof buffer_ - len_;
    std::size_t n = std::min(room, bytes.size());
    std::memcpy(buffer_ + len_, bytes.data(), n);
    len_ += n;
    bytes.remove_prefix(n);
    // The buffer is sent whenever it fills; the first failure is the result.
    if (len_ == sizeof buffer_) {
      int r = flush();
      if (result == io::Ok) result = r;
    }
  }
  return result;
}

int OutputFile::close() {
  if (fd_ < 0) return io::Ok;
  int result = flush();
  // Only temporaries are synced, so their data is on disk before the rename makes it the named
  // file.
  if (!temporary_.empty() && result == io::Ok && ::fdatasync(fd_) != 0)
    result = ioResultFromErrno(errno);
  if (::close(fd_) != 0 && result == io::Ok) result = ioResultFromErrno(errno);
  fd_ = -1;
  if (temporary_.empty()) return result;
  // A failure from an earlier flush also stops the rename.
  if (result == io::Ok) result = failure_;
  if (result == io::Ok && ::rename(temporary_.c_str(), path_.c_str()) != 0)
    result = ioResultFromErrno(errno);
  // On any failure the temporary is removed and the named file stays as it was.
  if (result != io::Ok) ::unlink(temporary_.c_str());
  forgetTemporary(temporary_);
  temporary_.clear();
  return result;
}

// Drops buffered bytes without writing them and removes a temporary without renaming it.
void OutputFile::discard() {
  if (fd_ < 0) return;
  len_ = 0;
  ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forgetTemporary(temporary_);
  temporary_.clear();
}

}  // namespace platform
