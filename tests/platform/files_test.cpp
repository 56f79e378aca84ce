/*
 * Tests the platform file layer. Path arithmetic and case-insensitive pattern matching are checked
 * as pure functions. Existence checks, sorted directory listing, case-insensitive lookup and the
 * buffered InputFile and OutputFile are checked against real files in a fresh temporary directory.
 * The Files fixture makes that directory with mkdtemp before each test and removes it afterwards,
 * and its helpers build paths and write or read whole files in binary mode. Failures are judged by
 * the io result code each call returns.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/io_result.h"

namespace {

using namespace platform;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-files-XXXXXX";
    // mkdtemp fills in the X characters of the buffer in place and returns it, and dir copies the
    // name before the local array goes away.
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  void file(const std::string& name, const std::string& content = "") const {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when this returns; empty content leaves an empty file.
    std::ofstream(at(name), std::ios::binary) << content;
  }
  std::string text(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir;
};

TEST(FileNames, FullPathNamesKeepCaseAndDropDots) {
  struct Case {
    const char* name;
    const char* base;
    const char* full;
  };
  // "../../../.." against "/a/b" climbs past the root and stops at "/". An absolute name ignores
  // the base. An empty name gives the base without its trailing slash. A dot inside a directory
  // name such as dir.v2 is kept.
  const Case cases[] = {
      {"Data.ZKS", "/home/Ann", "/home/Ann/Data.ZKS"},
      {"./sub/../X", "/home/ann", "/home/ann/X"},
      {"../../../..", "/a/b", "/"},
      {"/abs//path/./f", "/ignored", "/abs/path/f"},
      {"dir.v2/f.zks", "/w", "/w/dir.v2/f.zks"},
      {"", "/w/", "/w"},
  };
  for (const Case& c : cases) EXPECT_EQ(fullPathName(c.name, c.base), c.full) << c.name;
  EXPECT_EQ(baseName("/a/b.c"), "b.c");
  EXPECT_EQ(baseName("b.c"), "b.c");
  EXPECT_EQ(directoryPart("/a/b.c"), "/a");
  // The root keeps its slash, while a bare name has an empty directory part.
  EXPECT_EQ(directoryPart("/b.c"), "/");
  EXPECT_EQ(directoryPart("b.c"), "");
}

TEST(FileNames, PatternsMatchIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*.*" matches a name without an extension and the "." and ".." entries. A leading dot in a
  // name is matched only by a pattern that itself starts with a dot, so ".hidden" and ".X.ZKS"
  // fail. An empty pattern matches nothing.
  const Case cases[] = {
      {"*.ZKS", "DUNE.zks", true},
      {"*.zks", "dune.ZKS", true},
      {"*.ZKS", "DUNE.ZKD", false},
      {"*.ZKS", "DUNE.ZKS.BAK", false},
      {"D?NE.*", "dune.x", true},
      {"D?NE.*", "DUNE", false},
      {"*", "anything", true},
      {"*.*", "NOEXT", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "..", true},
      {"*.*", ".hidden", false},
      {"*.ZKS", ".X.ZKS", false},
      {".*", ".hidden", true},
      {"*a*b", "xxAyyB", true},
      {"*a*b", "xxAyyBc", false},
      {"", "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A symbolic link counts as a regular file and as the same file as its target. A missing path is
// never the same as anything, and freeSpace gives no value for it.
TEST_F(Files, ExistenceKindsAndSpace) {
  file("plain", "x");
  std::filesystem::create_directory(at("sub"));
  ASSERT_EQ(::symlink(at("plain").c_str(), at("link").c_str()), 0);
  EXPECT_TRUE(isRegularFile(at("plain")));
  EXPECT_TRUE(isRegularFile(at("link")));
  EXPECT_FALSE(isRegularFile(at("sub")));
  EXPECT_FALSE(isRegularFile(at("missing")));
  EXPECT_TRUE(isDirectory(at("sub")));
  EXPECT_TRUE(isWritableDirectory(at("sub")));
  EXPECT_FALSE(isWritableDirectory(at("plain")));
  EXPECT_TRUE(sameFile(at("plain"), at("link")));
  EXPECT_FALSE(sameFile(at("plain"), at("sub")));
  EXPECT_FALSE(sameFile(at("plain"), at("missing")));
  ASSERT_TRUE(freeSpace(dir).has_value());
  EXPECT_GT(*freeSpace(dir), 0u);
  EXPECT_FALSE(freeSpace(at("missing")).has_value());
}

TEST_F(Files, ListingIsSortedWithDotsFirst) {
  for (const char* n : {"b.zks", "A.ZKS", "C.zks", "a.zks"}) file(n);
  std::filesystem::create_directory(at("Dir"));
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(listDirectory(dir, entries), io::Ok);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // The dot entries come first and the other names compare without case, so "C.zks" follows
  // "b.zks" and "Dir" sorts among the files. "A.ZKS" comes before "a.zks" on their tie.
  EXPECT_EQ(names,
            (std::vector<std::string>{".", "..", "A.ZKS", "a.zks", "b.zks", "C.zks", "Dir"}));
  // Index 0 is ".", index 2 is "A.ZKS" and index 6 is "Dir".
  EXPECT_TRUE(entries[0].directory);
  EXPECT_TRUE(entries[2].regularFile);
  EXPECT_TRUE(entries[6].directory);
  // A failed listing leaves the vector empty, although it held seven entries before the call.
  EXPECT_EQ(listDirectory(at("missing"), entries), io::PathNotFound);
  EXPECT_TRUE(entries.empty());
}

// An exact spelling wins over other spellings. Without one, the first match in listing order wins,
// so "Moss.Zks" finds "MOSS.ZKS" rather than "moss.zks". A missing directory gives no result.
TEST_F(Files, FindsAFileIgnoringCasePreferringTheExactName) {
  file("dune.zks");
  file("MOSS.ZKS");
  file("moss.zks");
  EXPECT_EQ(findFileIgnoringCase(at("DUNE.ZKS")), at("dune.zks"));
  EXPECT_EQ(findFileIgnoringCase(at("moss.zks")), at("moss.zks"));
  EXPECT_EQ(findFileIgnoringCase(at("Moss.Zks")), at("MOSS.ZKS"));  // first in listing order
  EXPECT_EQ(findFileIgnoringCase(at("none.zks")), std::nullopt);
  EXPECT_EQ(findFileIgnoringCase(at("nodir/dune.zks")), std::nullopt);
}

TEST_F(Files, InputFileReadsThroughItsBuffer) {
  // Lines across the 2048-byte buffer boundary, CR LF and LF ends, no end at the last.
  std::string content;
  // With ends alternating LF for even i and CR LF for odd i, the 300 lines plus "last" come to
  // 2744 bytes, more than one 2048-byte buffer.
  for (int i = 0; i < 300; ++i) content += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  content += "last";
  file("in.txt", content);
  InputFile f;
  ASSERT_EQ(f.open(at("in.txt")), io::Ok);
  std::string back;
  // get hands back every byte unchanged, CR included, and a negative value at the end.
  for (int c = f.get(); c >= 0; c = f.get()) back += static_cast<char>(c);
  EXPECT_EQ(back, content);
  EXPECT_TRUE(f.atEnd());
  // atLineEnd is also true at the end of the file, although the last line has no line end.
  EXPECT_TRUE(f.atLineEnd());
  EXPECT_EQ(f.result(), io::Ok);

  ASSERT_EQ(f.rewind(), io::Ok);
  int lines = 0;
  // skipLine moves past the next line end, or to the end of the file for the unended "last", so
  // 300 ended lines plus that one make 301.
  while (!f.atEnd()) {
    EXPECT_EQ(f.peek(), 'l');
    f.skipLine();
    ++lines;
  }
  EXPECT_EQ(lines, 301);
  ASSERT_EQ(f.rewind(), io::Ok);
  for (int i = 0; i < 6; ++i) (void)f.get();
  EXPECT_TRUE(f.atLineEnd());
  EXPECT_EQ(f.close(), io::Ok);
  EXPECT_FALSE(f.isOpen());
  // After close, get returns -1.
  EXPECT_EQ(f.get(), -1);
}

// A missing file in an existing directory is FileNotFound, a missing directory is PathNotFound,
// and a directory opened as a file is AccessDenied.
TEST_F(Files, OpenAndCreateFailuresGiveTheirCodes) {
  std::filesystem::create_directory(at("sub"));
  InputFile in;
  EXPECT_EQ(in.open(at("missing")), io::FileNotFound);
  EXPECT_EQ(in.open(at("nodir/missing")), io::PathNotFound);
  EXPECT_EQ(in.open(at("sub")), io::AccessDenied);
  EXPECT_FALSE(in.isOpen());
  OutputFile out;
  EXPECT_EQ(out.create(at("nodir/x")), io::PathNotFound);
  EXPECT_EQ(out.create(at("sub")), io::AccessDenied);
  // out has never been created successfully, so write reports NotOpenForOutput.
  EXPECT_EQ(out.write("x"), io::NotOpenForOutput);
  if (::geteuid() != 0) {  // permissions do not hold back the superuser
    file("ro", "keep");
    ::chmod(at("ro").c_str(), 0444);
    // A read-only file cannot be created over, but it can still be opened for input.
    EXPECT_EQ(out.create(at("ro")), io::AccessDenied);
    EXPECT_EQ(in.open(at("ro")), io::Ok);
  }
}

TEST_F(Files, OutputFileWritesEverythingAndTruncates) {
  file("out.txt", std::string(5000, 'z'));
  OutputFile f;
  ASSERT_EQ(f.create(at("out.txt")), io::Ok);
  std::string expected;
  // The 500 writes of 9 to 11 bytes, 5390 in all, must all reach the file by close, replacing the
  // 5000 bytes of 'z' it held before.
  for (int i = 0; i < 500; ++i) {
    std::string piece = "value " + std::to_string(i) + "\r\n";
    expected += piece;
    ASSERT_EQ(f.write(piece), io::Ok);
  }
  EXPECT_EQ(f.close(), io::Ok);
  EXPECT_EQ(text("out.txt"), expected);
}

TEST_F(Files, AFifoIsNeverOpenedForWriting) {
  // Without a reader a blocking open would never return; with one the bytes
  // would go to whoever reads. Either way the file is refused.
  const std::string fifo = at("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OutputFile f;
  EXPECT_EQ(f.create(fifo), io::AccessDenied);
  EXPECT_FALSE(f.isOpen());
  // The nonblocking open returns at once, so the second create is tried while the FIFO has a
  // reader.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(f.create(fifo), io::AccessDenied);
  ::close(reader);
  // isSpecialFile is true for a FIFO and for a device file, and false for a missing path.
  EXPECT_TRUE(isSpecialFile(fifo));
  EXPECT_TRUE(isSpecialFile("/dev/null"));
  EXPECT_FALSE(isSpecialFile(at("missing")));
}

TEST_F(Files, FullDiskIsAWriteError) {
  OutputFile f;
  // /dev/full accepts the open but fails every write with ENOSPC, which is reported as DiskFull.
  if (f.create("/dev/full") != io::Ok) GTEST_SKIP() << "no /dev/full here";
  int result = io::Ok;
  // The error may show on any of the first three writes, because a write can be held in the buffer
  // before it reaches the device.
  for (int i = 0; i < 3 && result == io::Ok; ++i) result = f.write(std::string(1000, 'x'));
  EXPECT_EQ(result, io::DiskFull);
  EXPECT_EQ(f.write("tail"), io::Ok) << "buffered again after the failure";
  // The buffered "tail" fails when close flushes it, so close reports DiskFull as well.
  EXPECT_EQ(f.close(), io::DiskFull);
}

}  // namespace

namespace {

// Reads the file's bytes; a missing file gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the directory's entries, which shows whether a temporary file sits beside the target.
int entriesIn(const std::string& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

// A replacing file takes the target's place only when it is complete.
TEST(ReplacingOutputFile, ReplacesOnCloseAndLeavesTheOldFileWhenDiscardedOrFailed) {
  // The directory is named after the process and emptied first, so entries left by an earlier run
  // do not spoil the counts.
  const std::string dir = ::testing::TempDir() + "replacing_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string target = dir + "/DUNE.ZKD";
  { std::ofstream(target) << "old"; }

  platform::OutputFile f;
  ASSERT_EQ(f.createReplacing(target), 0);
  ASSERT_EQ(f.write("new"), 0);
  EXPECT_EQ(slurp(target), "old");  // nothing replaced while writing
  // While writing there are two entries, the target and the temporary file.
  EXPECT_EQ(entriesIn(dir), 2);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(slurp(target), "new");
  // close puts the temporary in the target's place, leaving one entry that holds the new content.
  EXPECT_EQ(entriesIn(dir), 1);

  ASSERT_EQ(f.createReplacing(target), 0);
  ASSERT_EQ(f.write("half"), 0);
  // discard removes the temporary and leaves the previous content in place.
  f.discard();
  EXPECT_EQ(slurp(target), "new");
  EXPECT_EQ(entriesIn(dir), 1);

  // A run stopped by a signal: the exit procedure removes what is pending.
  platform::OutputFile pending;
  ASSERT_EQ(pending.createReplacing(target), 0);
  ASSERT_EQ(pending.write("x"), 0);
  platform::removePendingTemporaries();
  EXPECT_EQ(entriesIn(dir), 1);
  pending.discard();

  // A missing directory makes createReplacing return nonzero.
  EXPECT_NE(f.createReplacing(dir + "/missing/DUNE.ZKD"), 0);
  std::filesystem::remove_all(dir);
}
