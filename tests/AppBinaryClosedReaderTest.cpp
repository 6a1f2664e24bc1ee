// The built binary with a console stream whose reader has gone (as in
// `dtsslots board.dts | head -1`): the run goes on, writes its output file
// and ends with the status it has with every reader present.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "CiSkipPolicy.h"
#include "RunProcess.h"
#include "TempDir.h"

extern char** environ;

using org::velmora::testing::TempDir;
using org::velmora::testing::fileExists;
using org::velmora::testing::readFile;

namespace {

// A stray ";" gives a syntax report on standard error; the disk's lines go
// to standard output.
const char* kBoard =
    "/dts-v1/;\n/ {\n internal_slot@1 { ahci { pcie_root = \"\"; ata_port = <0>; }; };\n"
    " a = <1>;;\n};\n";

// The tool over `blockDirectory` as runToolOverBlockDirectory runs it, but
// with descriptor `closedFd` a pipe whose read end is already closed, the
// other console stream going to /dev/null, and SIGPIPE at its default as a
// shell leaves it. Returns the exit status, -1 for a death by signal.
int runWithReaderGone(const std::string& blockDirectory, const std::string& input,
                      int closedFd) {
  int ends[2];
  if (pipe(ends) != 0) return -2;
  close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 3 - closedFd, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], closedFd);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv = mountNamespaceCommand();
  argv.insert(argv.end(), {"sh", "-c", "mount --bind \"$0\" /sys/block && exec \"$@\"",
                           blockDirectory, DTSSLOTS_BINARY, input});
  std::vector<char*> raw;
  for (auto& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  int status = -2;
  pid_t pid;
  if (posix_spawnp(&pid, raw[0], &actions, &attributes, raw.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  close(ends[1]);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

struct ReaderGone {
  const char* name;
  int fd;  // the stream whose reader is gone
  const char* disk;  // slot 1's information file
  int status;  // the run's status with every reader present
};

void PrintTo(const ReaderGone& run, std::ostream* out) { *out << run.name; }

class ClosedReader : public testing::TestWithParam<ReaderGone> {};

TEST_P(ClosedReader, RunEndsAsWithTheReaderPresent) {
  const std::string refusal = mountNamespaceRefusal();
  if (!refusal.empty()) SKIP_OR_FAIL_UNDER_CI(refusal);
  TempDir dir;
  dir.write("blocks/sata1/device/qorv_block_info", GetParam().disk);
  const std::string input = dir.write("board.dts", kBoard);
  const std::string output = input + ".out";

  // With every reader present: what the run prints, writes and returns.
  ProcessResult full = runToolOverBlockDirectory(dir / "blocks", {input});
  ASSERT_EQ(full.status, GetParam().status) << full.out << full.err;
  ASSERT_NE(full.out, "");
  ASSERT_NE(full.err, "");
  const bool wrote = fileExists(output);
  const std::string written = readFile(output);
  std::remove(output.c_str());

  EXPECT_EQ(runWithReaderGone(dir / "blocks", input, GetParam().fd), full.status)
      << "-1 is a death by signal";
  EXPECT_EQ(fileExists(output), wrote);
  EXPECT_EQ(readFile(output), written);
}

const char* kGoodDisk = "driver=ahci\npciepath=00:17.0\nata_port_no=1\n";
const char* kBadPort = "driver=ahci\npciepath=00:17.0\nata_port_no=x\n";

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedReader,
    testing::Values(ReaderGone{"StandardOutputOfAWrittenRun", 1, kGoodDisk, 0},
                    ReaderGone{"StandardErrorOfAWrittenRun", 2, kGoodDisk, 0},
                    // Its last line, the diagnostic, goes to the closed stream.
                    ReaderGone{"StandardErrorOfAStoppedRun", 2, kBadPort, 1}),
    [](const testing::TestParamInfo<ReaderGone>& info) { return info.param.name; });

}  // namespace
