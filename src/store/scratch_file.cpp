/*
 * Opens a private, nameless scratch file in a directory and moves runs of doubles between memory
 * and it, with positions and counts in reals turned into byte offsets by sizeof(double). The
 * constructor and tryOpen both go through openUnnamed. The constructor reports a failure as the
 * store's fatal create error; tryOpen returns nullptr instead. read and write share the transfer
 * template, which loops over pread or pwrite until every byte has moved.
 */
#include "store/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "core/work_files.h"
#include "platform/io_result.h"
#include "store/big_array.h"

namespace zk {

namespace {

// Returns a descriptor, or -1 with errno left from the last failed open for the caller to report.
int openUnnamed(const std::string& directory) {
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // A file system without unnamed files: a fresh work-file name, gone at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string path = directory + "/" + newWorkFileName('s');
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::unlink(path.c_str());
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& directory)
    : fd_(openUnnamed(directory.empty() ? std::string(".") : directory)) {
  if (fd_ < 0)
    reportBigArrayError(BigArrayError::CreateFailed, platform::ioResultFromErrno(errno), nullptr);
}

std::unique_ptr<ScratchFile> ScratchFile::tryOpen(const std::string& directory) {
  const int fd = openUnnamed(directory.empty() ? std::string(".") : directory);
  if (fd < 0) return nullptr;
  return std::unique_ptr<ScratchFile>(new ScratchFile(fd));
}

bool ScratchFile::reserve(uint64_t position, uint64_t count) {
  // posix_fallocate returns an error number instead of setting errno, so only 0 counts as success.
  return ::posix_fallocate(fd_, static_cast<off_t>(position * sizeof(double)),
                           static_cast<off_t>(count * sizeof(double))) == 0;
}

bool ScratchFile::truncate(uint64_t count) {
  return ::ftruncate(fd_, static_cast<off_t>(count * sizeof(double))) == 0;
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Moves `count` reals between `buffer` and the file at `position` with
// `io` (pread or pwrite), retrying interrupted and partial transfers; a
// failure or an early end is the store's `error`.
template <typename Buffer, typename Io>
void transfer(int fd, Buffer* buffer, std::size_t count, uint64_t position, Io io,
              BigArrayError error) {
  auto* p =
      reinterpret_cast<std::conditional_t<std::is_const_v<Buffer>, const char, char>*>(buffer);
  const std::size_t size = count * sizeof(double);
  const auto base = static_cast<off_t>(position * sizeof(double));
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = io(fd, p + done, size - done, base + static_cast<off_t>(done));
    // An interrupted call moves nothing and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is an early end of file, reported with I/O code 0; a negative result carries
    // errno's code.
    if (n <= 0) reportBigArrayError(error, n < 0 ? platform::ioResultFromErrno(errno) : 0, nullptr);
    // A partial transfer advances the offset and asks again for the rest.
    done += static_cast<std::size_t>(n);
  }
}

void ScratchFile::read(double* out, std::size_t count, uint64_t position) const {
  transfer(fd_, out, count, position, ::pread, BigArrayError::PageRead);
}

void ScratchFile::write(const double* values, std::size_t count, uint64_t position) {
  transfer(fd_, values, count, position, ::pwrite, BigArrayError::PageWrite);
}

}  // namespace zk
