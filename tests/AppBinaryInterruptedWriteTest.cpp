// The built binary interrupted while it writes its output: by a signal that
// arrives once the new file holds text, or by a limit on file size. The
// target keeps its old text, the run ends as it says (status or signal),
// and only SIGKILL leaves the new file behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "TempDir.h"
#include "WhileWriting.h"

namespace {

using org::velmora::testing::propertiesForALongWrite;
using org::velmora::testing::runSignalledWhileWriting;
using org::velmora::testing::TempDir;
using org::velmora::testing::readFile;
using org::velmora::testing::strayFiles;

struct Interruption {
  const char* name;
  int signal;                 // sent once the new file holds text; 0: none
  const char* fileSizeLimit;  // bytes, for prlimit --fsize; nullptr: none
  // How the run ends: by `signal`, or with this status and this stdout.
  int status;
  const char* out;
  bool newFileMayStay;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class InterruptedWrite : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptedWrite, TargetKeepsItsTextAndTheRunSaysHowItEnded) {
  const Interruption& interruption = GetParam();
  TempDir dir;
  const std::string inputPath =
      dir.write("board.dts", "/dts-v1/;\n/ {\n" + propertiesForALongWrite() + "};\n");
  const std::string old = "old text\n";
  const std::string target = dir.write("out.dts", old);

  // No core file from SIGQUIT.
  std::vector<std::string> argv = {"prlimit", "--core=0"};
  if (interruption.fileSizeLimit != nullptr) {
    argv.push_back(std::string("--fsize=") + interruption.fileSizeLimit);
  }
  argv.insert(argv.end(), {"--", DTSSLOTS_BINARY, inputPath, target});
  bool sent = false;
  const ProcessResult run = interruption.signal != 0
                                ? runSignalledWhileWriting(argv, target, interruption.signal, sent)
                                : runProcess(argv);

  if (interruption.signal != 0) {
    ASSERT_TRUE(sent) << "the new file never got text";
    EXPECT_EQ(run.signal, interruption.signal) << "the run ended before the signal: status "
                                               << run.status << "\n" << run.out << run.err;
  } else {
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, interruption.status);
    EXPECT_EQ(run.out, interruption.out);
  }
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(target), old);
  if (!interruption.newFileMayStay) {
    EXPECT_EQ(strayFiles(dir.path(), {"board.dts", "out.dts"}), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, InterruptedWrite,
    testing::Values(
        // Nothing can catch SIGKILL: the new file may stay, the target is whole.
        Interruption{"Kill", SIGKILL, nullptr, -1, "", true},
        Interruption{"Terminate", SIGTERM, nullptr, -1, "", false},
        Interruption{"HangUp", SIGHUP, nullptr, -1, "", false},
        Interruption{"Interrupt", SIGINT, nullptr, -1, "", false},
        Interruption{"Quit", SIGQUIT, nullptr, -1, "", false},
        // A limit on file size fails the write as a full disk does.
        Interruption{"FileSizeLimit", 0, "100000", 1, "update dts error:File too large\n",
                     false}),
    [](const testing::TestParamInfo<Interruption>& info) { return info.param.name; });

}  // namespace
