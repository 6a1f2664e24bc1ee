// Writing the output file: replaced whole or not at all, through links,
// keeping the target's mode; and the binary killed while it writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/IoFailure.h"
#include "platform/OutputFile.h"
#include "platform/Sanitizers.h"

extern char** environ;

namespace org::velmora {
namespace {

using testing::TempDir;
using testing::fileExists;
using testing::readFile;

void writeText(const std::string& path, const std::string& text) {
  writeOutputFile(path, [&text](TextSink& sink) { sink.append(text); });
}

// Names in `dir` other than `keep`: what a write left behind.
std::vector<std::string> strayFiles(const TempDir& dir, const std::vector<std::string>& keep) {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) stray.push_back(name);
  }
  return stray;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(OutputFile, NewFileGetsDefaultModeLessUmask) {
  TempDir dir;
  writeText(dir / "out", "new");
  EXPECT_EQ(readFile(dir / "out"), "new");
  EXPECT_EQ(modeOf(dir / "out"), 0666 & ~currentUmask());
  EXPECT_TRUE(strayFiles(dir, {"out"}).empty());
}

TEST(OutputFile, ExistingFileIsReplacedWholeAndKeepsItsMode) {
  TempDir dir;
  dir.write("out", std::string(10000, 'o'));
  ASSERT_EQ(::chmod((dir / "out").c_str(), 0640), 0);
  writeText(dir / "out", "short");
  EXPECT_EQ(readFile(dir / "out"), "short");
  EXPECT_EQ(modeOf(dir / "out"), 0640u);
  EXPECT_TRUE(strayFiles(dir, {"out"}).empty());
}

TEST(OutputFile, SymbolicLinkIsWrittenThrough) {
  TempDir dir;
  dir.write("sub/real", "old");
  ASSERT_EQ(::symlink("sub/real", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("absent", (dir / "sub/dangling").c_str()), 0);

  writeText(dir / "link", "through");
  EXPECT_EQ(readFile(dir / "sub/real"), "through");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));

  // A link to a file yet to be made makes the file.
  writeText(dir / "sub/dangling", "made");
  EXPECT_EQ(readFile(dir / "sub/absent"), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "sub/dangling"));
  EXPECT_TRUE(strayFiles(dir, {"sub", "link"}).empty());
}

TEST(OutputFile, OtherHardLinksKeepTheOldText) {
  TempDir dir;
  dir.write("out", "old");
  ASSERT_EQ(::link((dir / "out").c_str(), (dir / "other").c_str()), 0);
  writeText(dir / "out", "new");
  EXPECT_EQ(readFile(dir / "out"), "new");
  EXPECT_EQ(readFile(dir / "other"), "old");
}

TEST(OutputFile, FailureWhileWritingLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string old(300000, 'o');
  dir.write("out", old);
  EXPECT_THROW(writeOutputFile(dir / "out",
                               [](TextSink& sink) {
                                 for (int i = 0; i < 100000; ++i) sink.append("new text ");
                                 throw IoFailure("No space left on device");
                               }),
               IoFailure);
  EXPECT_EQ(readFile(dir / "out"), old);
  EXPECT_TRUE(strayFiles(dir, {"out"}).empty());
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
  expected.replace(expected.find('@'), 1, path);
  try {
    writeText(path, "x");
    ADD_FAILURE() << "no failure";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), expected);
  }
  EXPECT_TRUE(strayFiles(dir, {"dir", "file"}).empty());
  EXPECT_EQ(readFile(dir / "file"), "");
}

const OpenFailureCase kOpenFailures[] = {
    {"ExistingDirectory", "dir", "@: Is a directory"},
    {"MissingDirectory", "missing/out", "@"},
    {"FileUsedAsDirectory", "file/out", "@: Not a directory"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the binary killed while it writes ----------------------------------------

// Enough lines that the write takes a while; a sanitized binary is slow
// enough with fewer.
#ifdef DTSSLOTS_ADDRESS_SANITIZER
constexpr int kKilledRunLines = 30000;
#else
constexpr int kKilledRunLines = 200000;
#endif

// A run killed at any moment leaves the target holding either its old text
// or the whole new one. The run is killed as soon as anything of the write
// shows: a new file beside the target, or the target changed.
TEST(OutputFileKilled, TargetHoldsOldOrNewTextNeverAMix) {
  TempDir dir;
  std::string input = "/dts-v1/;\n/ {\n";
  for (int i = 0; i < kKilledRunLines; ++i) input += "\tprop" + std::to_string(i) + " = <0x1 0x2 0x3>;\n";
  input += "};\n";
  const std::string inputPath = dir.write("board.dts", input);
  const std::string old(input.size(), 'o');
  const std::string target = dir.write("out.dts", old);

  // The whole new text, from a run that is left alone.
  const std::string reference = dir / "reference.dts";
  std::vector<char*> argv = {const_cast<char*>(DTSSLOTS_BINARY),
                             const_cast<char*>(inputPath.c_str()),
                             const_cast<char*>(reference.c_str()), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, DTSSLOTS_BINARY, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string fresh = readFile(reference);

  argv[2] = const_cast<char*>(target.c_str());
  ASSERT_EQ(posix_spawn(&pid, DTSSLOTS_BINARY, nullptr, nullptr, argv.data(), environ), 0);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;  // finished before it was seen
    struct stat now {};
    const bool changed = ::stat(target.c_str(), &now) != 0 || now.st_size != before.st_size ||
                         now.st_ino != before.st_ino ||
                         now.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
                         now.st_mtim.tv_sec != before.st_mtim.tv_sec;
    if (changed || !strayFiles(dir, {"board.dts", "out.dts", "reference.dts"}).empty()) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  const std::string after = readFile(target);
  EXPECT_TRUE(after == old || after == fresh)
      << "target holds " << after.size() << " bytes, old " << old.size() << ", new "
      << fresh.size();
}

}  // namespace
}  // namespace org::velmora
