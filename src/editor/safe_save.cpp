#include "editor/safe_save.h"

#include "platform/files.h"
#include "platform/io_result.h"

namespace zk {

std::string backupName(const std::string& name) { return platform::fileStem(name) + ".BAK"; }

SaveOutcome saveWithBackup(const std::string& name,
                           const std::function<int(platform::OutputFile&)>& write) {
  SaveOutcome out;
  auto fail = [&](SaveStep step, int result) {
    out.ioResult = result;
    out.failedStep = step;
    return out;
  };
  // The new contents go to a temporary file beside `name`; closing it puts
  // it in the place of `name`.
  platform::OutputFile file;
  if (int r = file.createReplacing(name); r != platform::io::Ok) return fail(SaveStep::Create, r);
  int r = write(file);
  if (int f = file.flush(); r == platform::io::Ok) r = f;
  if (r != platform::io::Ok) {
    file.discard();
    return fail(SaveStep::Write, r);
  }
  // Every byte is written: the old file becomes the backup (the rename
  // replaces an older backup in the same step).
  const std::string backup = backupName(name);
  if (platform::isRegularFile(name) && backup != name) {
    if (int b = platform::renameFile(name, backup); b != platform::io::Ok) {
      file.discard();
      return fail(SaveStep::Backup, b);
    }
    out.backupMade = true;
  }
  if (int c = file.close(); c != platform::io::Ok) {
    // The new file did not take the name: the old one gets it back.
    if (out.backupMade && platform::renameFile(backup, name) == platform::io::Ok)
      out.backupMade = false;
    return fail(SaveStep::Replace, c);
  }
  return out;
}

}  // namespace zk
