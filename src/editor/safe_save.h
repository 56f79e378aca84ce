// Saving a file over an older one so that neither can be lost: the new
// contents are written to a temporary file beside the old one; only when
// they are completely written does the old file become the backup (an older
// backup is replaced) and the new file take the name. A failure at any step
// leaves the old file and the old backup as they were and removes the
// temporary file.
#pragma once
#include <functional>
#include <string>

namespace platform {
class OutputFile;
}

namespace zk {

// The step of a save that failed.
enum class SaveStep { None, Create, Write, Backup, Replace };

struct SaveOutcome {
  int ioResult = 0;  // 0 when the file was saved
  SaveStep failedStep = SaveStep::None;
  bool backupMade = false;  // the old file now has the backup name
  bool ok() const { return ioResult == 0; }
};

// The backup name of a data file: its name up to the first "." of its own
// name, then ".BAK" ("/d/POND.ZKS" -> "/d/POND.BAK").
std::string backupName(const std::string& name);

// Saves the file `name`. `write` fills the created file and returns the
// first I/O result of its writes (0 when all went well); the file is then
// closed here. When `name` exists it is kept as backupName(name), unless
// that is `name` itself.
SaveOutcome saveWithBackup(const std::string& name,
                           const std::function<int(platform::OutputFile&)>& write);

}  // namespace zk
