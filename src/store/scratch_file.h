// A private scratch file of reals for work that streams a matrix through
// memory in large runs (the eigenanalysis of matrices paged to disk). The
// file has no name another program could open or plant: it is made unnamed
// (O_TMPFILE) in the given directory, or, where the file system cannot,
// under a fresh work-file name, made exclusively and removed at once. It
// disappears when closed, also when the program is killed.
//
// Reals are stored in the machine's own byte order: the file never outlives
// the run that wrote it. Positions and counts are in reals. A read or write
// that fails ends the program with the matrix store's page read or page
// write error, like a failing work file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zk {

class ScratchFile {
 public:
  // Errors: the matrix store's "create" error when no file can be made.
  explicit ScratchFile(const std::string& directory);
  // The same without the error: nullptr when no file can be made.
  [[nodiscard]] static std::unique_ptr<ScratchFile> tryOpen(const std::string& directory);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // out[0..count-1] = reals position .. position+count-1, which must all
  // have been written (or reserved) before.
  void read(double* out, std::size_t count, uint64_t position) const;
  void write(const double* values, std::size_t count, uint64_t position);
  // Disk room for reals position .. position+count-1 taken now, so that
  // writing there cannot run out of it; false when the disk has not got it.
  [[nodiscard]] bool reserve(uint64_t position, uint64_t count);
  // The file cut to its first `count` reals; false when that fails.
  bool truncate(uint64_t count);

 private:
  explicit ScratchFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zk
