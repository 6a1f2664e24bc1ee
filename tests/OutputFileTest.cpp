// Writing the output file: replaced whole or not at all, through links,
// keeping the target's mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CiSkipPolicy.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "platform/IoFailure.h"
#include "platform/OutputFile.h"

namespace org::velmora {
namespace {

using testing::TempDir;
using testing::fileExists;
using testing::readFile;
using testing::strayFiles;

// Every test but the failure test writes through this helper, whose callback hands the whole text
// to the sink in one append.
void writeText(const std::string& path, const std::string& text) {
  writeOutputFile(path, [&text](TextSink& sink) { sink.append(text); });
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits: a regular file with st_mode 0100640 gives 0640. A failed stat is reported, and
  // the zeroed struct then gives 0.
  return info.st_mode & 07777;
}

mode_t currentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and at once put back to the value
  // that call returned.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(OutputFile, NewFileGetsDefaultModeLessUmask) {
  TempDir dir;
  writeText(dir / "out", "new");
  EXPECT_EQ(readFile(dir / "out"), "new");
  // A new file gets 0666 with the umask's bits cleared; under umask 022 that is 0644.
  EXPECT_EQ(modeOf(dir / "out"), 0666 & ~currentUmask());
  EXPECT_TRUE(strayFiles(dir.path(), {"out"}).empty());
}

TEST(OutputFile, ExistingFileIsReplacedWholeAndKeepsItsMode) {
  TempDir dir;
  // The old text is 10,000 bytes against the 5 of "short", so any old tail left behind would show
  // in the read below.
  dir.write("out", std::string(10000, 'o'));
  ASSERT_EQ(::chmod((dir / "out").c_str(), 0640), 0);
  writeText(dir / "out", "short");
  EXPECT_EQ(readFile(dir / "out"), "short");
  EXPECT_EQ(modeOf(dir / "out"), 0640u);
  EXPECT_TRUE(strayFiles(dir.path(), {"out"}).empty());
}

TEST(OutputFile, SymbolicLinkIsWrittenThrough) {
  TempDir dir;
  dir.write("sub/real", "old");
  ASSERT_EQ(::symlink("sub/real", (dir / "link").c_str()), 0);
  // A relative link target is resolved from the link's own directory, so this link points at
  // sub/absent, which does not exist yet.
  ASSERT_EQ(::symlink("absent", (dir / "sub/dangling").c_str()), 0);

  writeText(dir / "link", "through");
  EXPECT_EQ(readFile(dir / "sub/real"), "through");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));

  // A link to a file yet to be made makes the file.
  writeText(dir / "sub/dangling", "made");
  EXPECT_EQ(readFile(dir / "sub/absent"), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "sub/dangling"));
  // The replacement must leave nothing in the directory beyond the listed entries.
  EXPECT_TRUE(strayFiles(dir.path(), {"sub", "link"}).empty());
}

TEST(OutputFile, OtherHardLinksKeepTheOldText) {
  TempDir dir;
  dir.write("out", "old");
  // "other" is a second name for the same file; its keeping the old text shows that the new text
  // does not go into the existing file.
  ASSERT_EQ(::link((dir / "out").c_str(), (dir / "other").c_str()), 0);
  writeText(dir / "out", "new");
  EXPECT_EQ(readFile(dir / "out"), "new");
  EXPECT_EQ(readFile(dir / "other"), "old");
}

TEST(OutputFile, FailureWhileWritingLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string old(300000, 'o');
  dir.write("out", old);
  // About 900,000 bytes are appended, three times the old text, before the callback throws; the
  // throw must reach the caller as IoFailure.
  EXPECT_THROW(writeOutputFile(dir / "out",
                               [](TextSink& sink) {
                                 for (int i = 0; i < 100000; ++i) sink.append("new text ");
                                 throw IoFailure("No space left on device");
                               }),
               IoFailure);
  EXPECT_EQ(readFile(dir / "out"), old);
  EXPECT_TRUE(strayFiles(dir.path(), {"out"}).empty());
}

struct OpenFailureCase {
  const char* name;
  std::string relativePath;
  std::string text;  // the failure text, with "@" for the output path
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

class OutputFileOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OutputFileOpenFailure, NamesThePathAndWritesNothing) {
  TempDir dir;
  dir.write("dir/.keep", "");
  dir.write("file", "");
  const std::string path = dir / GetParam().relativePath;
  std::string expected = GetParam().text;
  // Each case's text holds one "@", which is swapped for the full output path before comparing.
  expected.replace(expected.find('@'), 1, path);
  try {
    writeText(path, "x");
    ADD_FAILURE() << "no failure";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), expected);
  }
  EXPECT_TRUE(strayFiles(dir.path(), {"dir", "file"}).empty());
  // "file" must still be empty, so the case that uses it as a directory did not truncate it.
  EXPECT_EQ(readFile(dir / "file"), "");
}

const OpenFailureCase kOpenFailures[] = {
    {"ExistingDirectory", "dir", "@: Is a directory"},
    {"MissingDirectory", "missing/out", "@"},
    {"FileUsedAsDirectory", "file/out", "@: Not a directory"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

struct Ownership {
  uid_t owner;
  gid_t group;
  mode_t mode;
};

Ownership ownershipOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

bool operator==(const Ownership& a, const Ownership& b) {
  return a.owner == b.owner && a.group == b.group && a.mode == b.mode;
}

void PrintTo(const Ownership& o, std::ostream* os) {
  *os << o.owner << ":" << o.group << " " << std::oct << o.mode << std::dec;
}

// A shared file, owned by another user and group, in a directory anyone may
// write: replaced by a user who may set the owner (root), both stay; by one
// who may not but belongs to the group, the group stays and the writer
// becomes the owner. Either way the mode stays.
struct OwnershipCase {
  const char* name;
  bool asRoot;
  Ownership expected;
};

void PrintTo(const OwnershipCase& c, std::ostream* os) { *os << c.name; }

class ReplacedFileOwnership : public ::testing::TestWithParam<OwnershipCase> {};

TEST_P(ReplacedFileOwnership, KeepsWhatTheWriterMaySet) {
  // Only root may chown the file to another user, which the setup below needs.
  if (::geteuid() != 0) SKIP_OR_FAIL_UNDER_CI("needs root to give the file another owner");
  const OwnershipCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string target = dir.write("shared.out", "old");
  // The file goes to uid 1001 and gid 100, neither of which the unprivileged writer has as owner;
  // gid 100 is the group it is given below.
  ASSERT_EQ(::chown(target.c_str(), 1001, 100), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
  const auto work = [&target] {
    writeText(target, "new");
    return std::string("written");
  };
  // The unprivileged run is given group 100, the shared file's group, and returns the work's
  // string so success can be checked here.
  const std::string outcome = c.asRoot ? work() : testing::runUnprivileged(work, {100});
  EXPECT_EQ(outcome, "written");
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(ownershipOf(target), c.expected);
  EXPECT_TRUE(strayFiles(dir.path(), {"shared.out"}).empty());
}

const OwnershipCase kOwnershipCases[] = {
    {"Root", true, {1001, 100, 0660}},
    {"GroupMember", false, {65534, 100, 0660}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedFileOwnership, ::testing::ValuesIn(kOwnershipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A user who may write into a directory but not read it can replace a file
// there: the write succeeds, and the directory is never read.
TEST(OutputFile, WriteOnlyDirectoryTakesTheNewFile) {
  TempDir dir;
  // 0755 lets the unprivileged process pass through the temporary directory to reach wx.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string target = dir.write("wx/out", "old");
  // Under root the directory and file are handed to uid 65534 so the unprivileged writer owns
  // them; otherwise the running user already does.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "wx").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  }
  // 0333 gives write and search on wx but no read, so its entries cannot be listed.
  ASSERT_EQ(::chmod((dir / "wx").c_str(), 0333), 0);
  const std::string outcome = testing::runUnprivileged([&target] {
    writeText(target, "new");
    return std::string("written");
  });
  // Read permission is given back before the checks, as strayFiles has to list wx.
  ASSERT_EQ(::chmod((dir / "wx").c_str(), 0755), 0);
  EXPECT_EQ(outcome, "written");
  EXPECT_EQ(readFile(target), "new");
  EXPECT_TRUE(strayFiles(dir / "wx", {"out"}).empty());
}

}  // namespace
}  // namespace org::velmora
