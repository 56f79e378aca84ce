// Saving onto a full disk: the file size limit of the process makes every
// write beyond it fail as a full disk does.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/io_state.h"
#include "core/run_state.h"
#include "editor_test_support.h"

namespace zk {
namespace {

using namespace platform::keys;

// While it lives, files of this process cannot grow beyond `bytes`.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

class DataEditorFullDisk : public testing::EditorTest {
 protected:
  // 30 x 12 values: far more than the limit.
  void loadLarge() {
    std::vector<double> v;
    for (int i = 0; i < 30 * 12; ++i) v.push_back(i * 1.25);
    load(30, 12, {"A"}, {"B"}, v);
  }
};

TEST_F(DataEditorFullDisk, AFailedSaveKeepsTheOldFileAndTheBackupAndTheEditingGoesOn) {
  writeFile(dir / "EDIT.ZKS", "old contents\n");
  writeFile(dir / "EDIT.BAK", "older backup\n");
  loadLarge();
  key(F10);
  key(ch(' '));  // the message waits for a key; the editor then goes on
  type("5");
  key(Enter);
  quitKeys();
  {
    FileSizeLimit limit(1000);
    edit();
  }
  EXPECT_EQ(readFile(dir / "EDIT.ZKS"), "old contents\n");
  EXPECT_EQ(readFile(dir / "EDIT.BAK"), "older backup\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"EDIT.BAK", "EDIT.ZKS"}));
  const testing::Snapshot& s = at(1);
  EXPECT_TRUE(s.contains("Disk write error, disk may be full")) << s.text();
  EXPECT_TRUE(s.contains("The file was not saved; " + (dir / "EDIT.ZKS") + " is unchanged."))
      << s.text();
  EXPECT_TRUE(s.contains("Press any key to continue...")) << s.text();
  EXPECT_EQ(getElement(values, 1, 1), 5.0);  // typed after the failure
  EXPECT_TRUE(runState().proceed);
  EXPECT_EQ(ioState().ioResultCode, 101);
}

TEST_F(DataEditorFullDisk, AFailedSaveOfANewFileLeavesNoFile) {
  loadLarge();
  key(F9);
  key(ch(' '));
  quitKeys();
  {
    FileSizeLimit limit(1000);
    edit();
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
  EXPECT_TRUE(at(1).contains("The file was not saved.")) << at(1).text();
  EXPECT_EQ(at(2).row(2).substr(0, 8), "A       ");  // the grid is back
}

}  // namespace
}  // namespace zk
