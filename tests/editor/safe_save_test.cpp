/*
 * Tests backupName and saveWithBackup in the scratch directory of EditorTest. The backup name cuts
 * the file's own name at its first dot and adds .BAK. Each save runs a writer callback and then
 * replaces the file, keeping the previous contents as the one backup. The returned SaveOutcome
 * reports ok, backupMade, ioResult and the failedStep.
 */
#include "editor/safe_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_support.h"
#include "platform/files.h"
#include "platform/io_result.h"

namespace zk {
namespace {

// Dots in directory names do not count: only the last path component is cut at its first dot, as
// /d/v1.2/POND shows.
TEST(BackupName, TheNameUpToTheFirstDotOfItsOwnNameThenBak) {
  EXPECT_EQ(backupName("/d/POND.ZKS"), "/d/POND.BAK");
  EXPECT_EQ(backupName("/d/v1.2/POND"), "/d/v1.2/POND.BAK");
  EXPECT_EQ(backupName("/d/a.b.c"), "/d/a.BAK");
  EXPECT_EQ(backupName("POND.zks"), "POND.BAK");
}

using SafeSave = testing::EditorTest;

// Writer callbacks return the I/O result of f.write, and saveWithBackup carries that result into
// the outcome.
int writeText(platform::OutputFile& f, const std::string& text) { return f.write(text); }

// The first save finds no file, so it makes no backup; after the third save, POND.BAK holds the
// second save's text and no other files remain.
TEST_F(SafeSave, ReplacesTheFileKeepingOneBackup) {
  const std::string name = dir / "POND.ZKS";
  SaveOutcome out = saveWithBackup(name, [](auto& f) { return writeText(f, "one\n"); });
  EXPECT_TRUE(out.ok());
  EXPECT_FALSE(out.backupMade);
  out = saveWithBackup(name, [](auto& f) { return writeText(f, "two\n"); });
  EXPECT_TRUE(out.backupMade);
  out = saveWithBackup(name, [](auto& f) { return writeText(f, "three\n"); });
  EXPECT_EQ(readFile(name), "three\n");
  EXPECT_EQ(readFile(dir / "POND.BAK"), "two\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"POND.BAK", "POND.ZKS"}));
}

// A file already named like its own backup is replaced directly, so no backup is reported and only
// that one file stays.
TEST_F(SafeSave, AFileNamedLikeItsBackupIsReplacedWithoutOne) {
  const std::string name = dir / "POND.BAK";
  writeFile(name, "old\n");
  const SaveOutcome out = saveWithBackup(name, [](auto& f) { return writeText(f, "new\n"); });
  EXPECT_TRUE(out.ok());
  EXPECT_FALSE(out.backupMade);
  EXPECT_EQ(readFile(name), "new\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"POND.BAK"});
}

TEST_F(SafeSave, AFailureChangesNothing) {
  writeFile(dir / "POND.ZKS", "old\n");
  // The writer reports a failure after writing part of the file.
  SaveOutcome out = saveWithBackup(dir / "POND.ZKS", [](auto& f) {
    (void)writeText(f, "half");
    // A failure returned after a partial write must leave the old contents in place and no extra
    // files in the directory.
    return platform::io::DiskFull;
  });
  EXPECT_EQ(out.ioResult, platform::io::DiskFull);
  EXPECT_EQ(out.failedStep, SaveStep::Write);
  EXPECT_EQ(readFile(dir / "POND.ZKS"), "old\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"POND.ZKS"});
  // A missing directory: the scratch file cannot be created.
  out = saveWithBackup(dir / "none/POND.ZKS", [](auto& f) { return writeText(f, "x"); });
  EXPECT_EQ(out.ioResult, platform::io::PathNotFound);
  // With no such directory, the save fails at the Create step, before anything is written.
  EXPECT_EQ(out.failedStep, SaveStep::Create);
}

}  // namespace
}  // namespace zk
