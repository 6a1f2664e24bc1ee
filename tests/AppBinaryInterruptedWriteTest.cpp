// The built binary interrupted while it writes its output: by a signal that
// arrives in the middle of the write, or by a limit. Every signal whose
// default action ends the process removes the new file and still ends the
// run by that signal; only SIGKILL may leave the file. A signal the caller
// ignores changes nothing. The target keeps its old text unless the run
// ends with status 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <ostream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "TempDir.h"
#include "WhileWriting.h"
#include "platform/Sanitizers.h"

namespace {

using org::velmora::testing::HeldRun;
using org::velmora::testing::propertiesForALongWrite;
using org::velmora::testing::readFile;
using org::velmora::testing::runHeldWhileWriting;
using org::velmora::testing::strayFiles;
using org::velmora::testing::TempDir;

enum class Cause {
  kSignal,            // `signal` sent while the run is held in its write
  kCpuTimeLimit,      // its CPU-time limit lowered below what it has used
  kFileSizeLimit,     // prlimit --fsize, from the start
  kIgnoredByCaller,   // `signal` sent, the run started under nohup
};

struct Interruption {
  const char* name;
  Cause cause;
  int signal;  // the signal sent, or by which the run ends; 0: it exits
  // When it exits: its status and standard output.
  int status;
  const char* out;
  bool newFileMayStay;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class InterruptedWrite : public testing::TestWithParam<Interruption> {};

// What `pid` has used of its CPU time is past its new limit at once: the
// kernel sends SIGXCPU at its next tick.
void limitCpuTimeToNone(pid_t pid) {
  const rlimit none{0, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(pid, RLIMIT_CPU, &none, nullptr), 0);
}

// AddressSanitizer's handler for the faults comes last in a checked build:
// it reports the signal and exits with status 1.
bool sanitizerEndsTheRun(int signal) {
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE;
#else
  (void)signal;
  return false;
#endif
}

TEST_P(InterruptedWrite, TargetKeepsItsTextAndTheRunSaysHowItEnded) {
  const Interruption& interruption = GetParam();
  TempDir dir;
  const std::string inputPath =
      dir.write("board.dts", "/dts-v1/;\n/ {\n" + propertiesForALongWrite() + "};\n");
  const std::string old = "old text\n";
  const std::string target = dir / "out.dts";

  // No core file from SIGQUIT, SIGABRT or SIGSEGV.
  std::vector<std::string> argv = {"prlimit", "--core=0"};
  if (interruption.cause == Cause::kFileSizeLimit) argv.push_back("--fsize=100000");
  argv.push_back("--");
  if (interruption.cause == Cause::kIgnoredByCaller) argv.push_back("nohup");
  argv.insert(argv.end(), {DTSSLOTS_BINARY, inputPath, target});

  ProcessResult run;
  if (interruption.cause == Cause::kFileSizeLimit) {
    dir.write("out.dts", old);
    run = runProcess(argv);
  } else {
    const HeldRun held = runHeldWhileWriting(argv, target, old, [&interruption](pid_t pid) {
      if (interruption.cause == Cause::kCpuTimeLimit) {
        limitCpuTimeToNone(pid);
      } else {
        ::kill(pid, interruption.signal);
      }
    });
    ASSERT_TRUE(held.heldWhileWriting) << "never held in the middle of its write";
    run = held.result;
  }

  const bool endsBySignal = interruption.cause != Cause::kFileSizeLimit &&
                            interruption.cause != Cause::kIgnoredByCaller;
  if (endsBySignal && sanitizerEndsTheRun(interruption.signal)) {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  } else if (endsBySignal) {
    EXPECT_EQ(run.signal, interruption.signal) << "status " << run.status << "\n"
                                               << run.out << run.err;
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, interruption.status);
    EXPECT_EQ(run.out, interruption.out);
    EXPECT_EQ(run.err, "");
  }
  if (run.status == 0) {
    const ProcessResult plain = runProcess({DTSSLOTS_BINARY, inputPath, dir / "plain.dts"});
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(readFile(target), readFile(dir / "plain.dts"));
    ::unlink((dir / "plain.dts").c_str());
  } else {
    EXPECT_EQ(readFile(target), old);
  }
  if (!interruption.newFileMayStay) {
    EXPECT_EQ(strayFiles(dir.path(), {"board.dts", "out.dts"}), std::vector<std::string>{});
  }
}

Interruption bySignal(const char* name, int signal) {
  return Interruption{name, Cause::kSignal, signal, -1, "", false};
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, InterruptedWrite,
    testing::Values(
        // Nothing can catch SIGKILL: the new file may stay, the target is whole.
        Interruption{"Kill", Cause::kSignal, SIGKILL, -1, "", true},
        bySignal("Terminate", SIGTERM), bySignal("HangUp", SIGHUP),
        bySignal("Interrupt", SIGINT), bySignal("Quit", SIGQUIT), bySignal("User1", SIGUSR1),
        bySignal("User2", SIGUSR2), bySignal("Alarm", SIGALRM), bySignal("Abort", SIGABRT),
        bySignal("Power", SIGPWR), bySignal("Profiling", SIGPROF),
        bySignal("VirtualTimer", SIGVTALRM), bySignal("SentSegmentationFault", SIGSEGV),
        bySignal("FirstRealTime", SIGRTMIN), bySignal("LastRealTime", SIGRTMAX),
        Interruption{"CpuTimeLimit", Cause::kCpuTimeLimit, SIGXCPU, -1, "", false},
        // A limit on file size fails the write as a full disk does.
        Interruption{"FileSizeLimit", Cause::kFileSizeLimit, 0, 1,
                     "update dts error:File too large\n", false},
        // nohup: the hang-up is ignored, and the run writes its output.
        Interruption{"HangUpIgnoredByTheCaller", Cause::kIgnoredByCaller, SIGHUP, 0, "", false}),
    [](const testing::TestParamInfo<Interruption>& info) { return info.param.name; });

}  // namespace
