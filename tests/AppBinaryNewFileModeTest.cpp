// The mode of the built binary's new file from the moment it exists: a file
// that replaces another is open to its creator alone until it has the old
// mode, and has that mode before its first byte of text, whatever the
// umask; a new output path gets 0666 less the umask from the start. Each
// run is stopped right after every open and write it makes, and the new
// file is looked at then.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "CiSkipPolicy.h"
#include "SystemCallStops.h"
#include "TempDir.h"

namespace {

using org::velmora::testing::readFile;
using org::velmora::testing::runStoppingAfterSystemCalls;
using org::velmora::testing::strayFiles;
using org::velmora::testing::TempDir;
using org::velmora::testing::TracedRun;

constexpr mode_t kNoOldFile = 01000;  // the output path does not exist yet

struct ModeCase {
  const char* name;
  mode_t oldMode;  // or kNoOldFile
  mode_t umaskBits;
  mode_t whenMade;         // the new file's permission bits when it appears
  mode_t whenItGetsText;   // and when it first holds text, which it keeps
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

std::string octal(mode_t mode) {
  std::ostringstream text;
  text << '0' << std::oct << (mode & 07777);
  return text.str();
}

class NewFileMode : public testing::TestWithParam<ModeCase> {};

// The open and write calls there are.
std::set<long> openAndWriteCalls() {
  std::set<long> calls = {SYS_openat, SYS_write};
#ifdef SYS_open
  calls.insert(SYS_open);
#endif
#ifdef SYS_creat
  calls.insert(SYS_creat);
#endif
#ifdef SYS_openat2
  calls.insert(SYS_openat2);
#endif
  return calls;
}

// The new file beside `target` (".NAME.dtsslots-XXXXXX"), if there is one.
std::optional<struct stat> newFileBeside(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".dtsslots-";
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    struct stat info;
    if (::lstat(entry.path().c_str(), &info) == 0) return info;
  }
  return std::nullopt;
}

TEST_P(NewFileMode, NoOtherUserCanOpenItBeforeItHasItsFinalMode) {
  const ModeCase& c = GetParam();
  TempDir dir;
  const std::string input = dir.write("board.dts", "/dts-v1/;\n/ {\n\ta = <1>;\n};\n");
  const std::string target = dir / "secret.out";
  if (c.oldMode != kNoOldFile) {
    dir.write("secret.out", "old text\n");
    ASSERT_EQ(::chmod(target.c_str(), c.oldMode), 0);
  }

  std::optional<mode_t> whenMade;
  std::optional<mode_t> whenItGetsText;
  const TracedRun run = runStoppingAfterSystemCalls(
      {DTSSLOTS_BINARY, input, target}, c.umaskBits, openAndWriteCalls(),
      [&](long, long long) {
        const std::optional<struct stat> file = newFileBeside(target);
        if (!file) return;
        if (!whenMade) whenMade = file->st_mode & 07777;
        if (!whenItGetsText && file->st_size > 0) whenItGetsText = file->st_mode & 07777;
      });
  if (!run.refusal.empty()) SKIP_OR_FAIL_UNDER_CI(run.refusal);

  EXPECT_EQ(run.status, 0) << "signal " << run.signal;
  ASSERT_TRUE(whenMade.has_value()) << "the new file was never seen";
  EXPECT_EQ(octal(*whenMade), octal(c.whenMade));
  ASSERT_TRUE(whenItGetsText.has_value()) << "the new file was never seen with text";
  EXPECT_EQ(octal(*whenItGetsText), octal(c.whenItGetsText));
  struct stat written;
  ASSERT_EQ(::stat(target.c_str(), &written), 0);
  EXPECT_EQ(octal(written.st_mode), octal(c.whenItGetsText));
  EXPECT_NE(readFile(target), "old text\n");
  EXPECT_TRUE(strayFiles(dir.path(), {"board.dts", "secret.out"}).empty());
}

const ModeCase kModeCases[] = {
    {"PrivateFileUnderUmask000", 0600, 0, 0600, 0600},
    {"PrivateFileUnderUmask022", 0600, 022, 0600, 0600},
    {"OpenFileUnderUmask000", 0666, 0, 0600, 0666},
    {"GroupFileUnderUmask077", 0640, 077, 0600, 0640},
    {"NewPathUnderUmask000", kNoOldFile, 0, 0666, 0666},
    {"NewPathUnderUmask027", kNoOldFile, 027, 0640, 0640},
};

INSTANTIATE_TEST_SUITE_P(Cases, NewFileMode, testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
