/*
 * Translates errno values into the program's numeric I/O result codes by a linear search of one
 * constant table. Several errno values share a code, and any value not listed falls back to
 * HardwareFailure.
 */
#include "io_result.h"

#include <cerrno>

namespace platform {

namespace {
struct Mapping {
  int err;
  int code;
};
// One table for the whole program.
constexpr Mapping kMap[] = {
    {ENOENT, io::FileNotFound},
    {ENOTDIR, io::PathNotFound},
    {ENAMETOOLONG, io::PathNotFound},
    {ELOOP, io::AccessDenied},
    {EMFILE, io::TooManyOpenFiles},
    {ENFILE, io::TooManyOpenFiles},
    {EACCES, io::AccessDenied},
    {EPERM, io::AccessDenied},
    {EISDIR, io::AccessDenied},
    {EEXIST, io::AccessDenied},
    {ETXTBSY, io::AccessDenied},
    {EBADF, io::InvalidHandle},
    {EINVAL, io::InvalidAccessCode},
    {EBUSY, io::RemoveCurrentDir},
    {ENOTEMPTY, io::AccessDenied},
    {EXDEV, io::RenameAcrossDrives},
    {ENOSPC, io::DiskFull},
    {EDQUOT, io::DiskFull},
    {EFBIG, io::DiskFull},
    {EROFS, io::WriteProtected},
    {ENODEV, io::DriveNotReady},
    {ENXIO, io::DriveNotReady},
    {ENOMEDIUM, io::DriveNotReady},
    {ESPIPE, io::SeekError},
    {EIO, io::HardwareFailure},
    {EPIPE, io::DeviceWriteFault},
    {ENOMEM, io::HardwareFailure},
};
}  // namespace

int ioResultFromErrno(int err) {
  if (err == 0) return io::Ok;
  // Zero is answered before the search, and the first matching entry wins, so a later duplicate
  // errno would never be reached; EDQUOT, for example, returns DiskFull (101).
  for (const Mapping& m : kMap)
    if (m.err == err) return m.code;
  return io::HardwareFailure;
}

}  // namespace platform
