// Numeric I/O results as the programs know them (0 = success) and the one
// table that maps operating-system errors onto them.
#pragma once

namespace platform {

namespace io {
inline constexpr int Ok = 0, FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4,
                     AccessDenied = 5, InvalidHandle = 6, InvalidAccessCode = 12, InvalidDrive = 15,
                     RemoveCurrentDir = 16, RenameAcrossDrives = 17, ReadPastEnd = 100,
                     DiskFull = 101, NotAssigned = 102, NotOpen = 103, NotOpenForInput = 104,
                     NotOpenForOutput = 105, BadNumber = 106, WriteProtected = 150,
                     UnknownUnit = 151, DriveNotReady = 152, UnknownCommand = 153, CrcError = 154,
                     SeekError = 156, UnknownMedia = 157, SectorNotFound = 158, OutOfPaper = 159,
                     DeviceWriteFault = 160, DeviceReadFault = 161, HardwareFailure = 162;
}  // namespace io

// The I/O result for an errno value (0 stays 0; unknown errors become 162).
int ioResultFromErrno(int err);

}  // namespace platform
