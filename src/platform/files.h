// Files and directories as the programs see them: existence tests, full path
// names, directory listings with case-insensitive name patterns, free space,
// and the buffered text files that analyses read and write.
//
// Paths are POSIX paths and are never changed in case. A "drive" is a
// directory: it is ready when it exists and can be written to, and its free
// space is the space of the file system that holds it (statvfs).
// Every operation that can fail gives a numeric I/O result (io_result.h):
// 0 for success, never an exception.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- Names and paths -------------------------------------------------------

// `name` as a full path name: relative names are taken from `base` (the
// current directory when empty); "." and ".." parts and repeated "/" are
// removed lexically. The case of every part is kept.
std::string fullPathName(const std::string& name, const std::string& base = {});
// The part of a path behind its last "/" (the whole path when there is none).
std::string baseName(const std::string& path);
// The path up to the first "." of its own name (behind the last "/"): the
// stem that default output names are made of ("/a/v1.2/DUNE.ZKS" ->
// "/a/v1.2/DUNE").
std::string fileStem(const std::string& path);
// The part of a path before its last "/" ("/" for a file in the root, empty
// when there is no "/").
std::string directoryPart(const std::string& path);

// True when `name` matches `pattern` ignoring case. "*" matches any run of
// characters, "?" any one character; "*.*" matches every name, as it always
// has. A name beginning with "." is matched only by a pattern whose first
// character is "." (hidden entries stay hidden), except "." and ".."
// themselves, which "*" and "*.*" match.
bool matchesPattern(std::string_view pattern, std::string_view name);
// Letters a..z upper-cased, other bytes kept.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// --- Existence and space ---------------------------------------------------

// An ordinary file (symbolic links followed), not a directory or device.
bool isRegularFile(const std::string& path);
// True when `path` exists (links followed) and is neither a regular file nor
// a directory: a FIFO, a device or a socket, which an output file must never
// be (opening a FIFO for writing waits for a reader).
bool isSpecialFile(const std::string& path);
bool isDirectory(const std::string& path);
// An existing directory that this process may create files in.
bool isWritableDirectory(const std::string& path);
// True when both names exist and are the same file (device and inode).
bool sameFile(const std::string& a, const std::string& b);
// Bytes free for this user on the file system that holds `path`.
std::optional<uint64_t> freeSpace(const std::string& path);

// --- Renaming ----------------------------------------------------------------

// Renames `from` to `to` in the same file system; an existing `to` is
// replaced in one step. I/O result.
[[nodiscard]] int renameFile(const std::string& from, const std::string& to);

// --- Directory listing -----------------------------------------------------

struct DirectoryEntry {
  std::string name;          // as the directory reports it, no path
  bool regularFile = false;  // an ordinary file (links followed)
  bool directory = false;    // a directory (links followed)
};

// The entries of `dir` ("." and ".." included) in a fixed order: "." and
// ".." first, then by name ignoring case, then by bytes. Returns the I/O
// result of opening the directory; `entries` is empty on failure.
[[nodiscard]] int listDirectory(const std::string& dir, std::vector<DirectoryEntry>& entries);

// Looks in the directory part of `path` for an ordinary file whose name is
// the base name of `path` ignoring case; prefers the exact name. Returns the
// full name found (directory part of `path` + the name as stored), or
// nothing. Cost: one directory listing.
std::optional<std::string> findFileIgnoringCase(const std::string& path);

// --- Buffered text files ---------------------------------------------------

inline constexpr std::size_t kFileBufferSize = 2048;

// A file opened for reading through a 2048-byte buffer. Bytes come back
// exactly as stored (no line-end or character-set conversion). A read error
// ends the data (get() gives -1) and is kept in result() until taken.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path` for reading (closing any file open before). I/O result:
  // 0, 2 missing file, 3 missing directory, 5 no permission or a directory.
  [[nodiscard]] int open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The next byte (0..255), or -1 at the end of the file or after an error.
  int get();
  // The next byte without taking it, or -1.
  int peek();
  // No more bytes.
  bool atEnd() { return peek() < 0; }
  // At a line end (CR or LF) or at the end of the file.
  bool atLineEnd();
  // Skips to the start of the next line: past the next CR LF, LF or CR.
  void skipLine();
  // Bulk reading for scanners: the bytes read ahead and not yet taken
  // (refilling the buffer first when it is empty); empty at the end of the
  // file or after an error. take(n) takes the first n of them.
  std::string_view buffered();
  void take(std::size_t n) { pos_ += n; }
  // Back to the first byte. I/O result.
  [[nodiscard]] int rewind();
  // Closes the file; closing a closed file does nothing. I/O result.
  int close();

  // The I/O result of the first failed read since the last takeResult().
  int result() const { return error_; }
  int takeResult() {
    int e = error_;
    error_ = 0;
    return e;
  }

 private:
  bool fill();

  int fd_ = -1;
  std::string path_;
  char buffer_[kFileBufferSize];
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

// A file created for writing through a 2048-byte buffer.
//
// Files that other programs read (matrix, tree, order and raw data files) are
// made with createReplacing: the bytes go to a temporary file beside the
// target, and only close() after every write succeeded puts it in the
// target's place (one rename), so a run that stops early, a full disk or a
// killed program leaves the previous file as it was. discard() gives up the
// temporary; temporaries still pending at program end are removed by
// removePendingTemporaries (the exit procedure calls it).
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `path` (an existing file is truncated). I/O result: 0, 3 missing
  // directory, 5 no permission (also for a FIFO or socket, which is never
  // opened for writing), 150 read-only file system, 101 disk full.
  [[nodiscard]] int create(const std::string& path);
  // Creates a temporary file in the directory of `path` for writing; close()
  // renames it over `path`. I/O results as for create.
  [[nodiscard]] int createReplacing(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Bytes handed to write() since the file was created.
  uint64_t bytesWritten() const { return written_; }

  // Appends bytes; the buffer is written out when full. I/O result of that
  // write (101 disk full, ...); after a failure the bytes of the failed
  // buffer are lost and writing goes on with the next bytes.
  [[nodiscard]] int write(std::string_view bytes);
  [[nodiscard]] int flush();
  // Writes out the buffer and closes. I/O result. A replacing file takes
  // the target's place only when nothing failed; otherwise its temporary is
  // removed and the result says why.
  int close();
  // Closes without keeping anything: a replacing file's temporary is removed
  // and the target stays as it was; a plain file is closed as it is.
  void discard();

 private:
  int fd_ = -1;
  std::string path_;
  std::string temporary_;  // set while a replacing file is open
  int failure_ = 0;        // the first failed write of a replacing file
  uint64_t written_ = 0;
  char buffer_[kFileBufferSize];
  std::size_t len_ = 0;
};

// Removes the temporaries of replacing files that were never closed (a run
// ended by a signal or a fatal error).
void removePendingTemporaries();

}  // namespace platform
