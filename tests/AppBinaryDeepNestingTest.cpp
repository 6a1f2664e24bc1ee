// The built binary on a deeply nested file when the run cannot have its
// large stack (threads refused, address space too small): it ends with a
// diagnostic and status 1, never by a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "TempDir.h"
#include "dts/GuardedDTSParser.h"

using org::velmora::testing::TempDir;
using org::velmora::testing::fileExists;

namespace {

constexpr std::size_t kDepth = 50000;

std::string nested(std::size_t depth) {
  std::string text = "/dts-v1/;\n/ {\n";
  for (std::size_t level = 1; level < depth; ++level) text += "n {\n";
  text += "a = <1>;\n";
  for (std::size_t level = 0; level < depth; ++level) text += "};\n";
  return text;
}

struct Limits {
  const char* name;
  // prlimit options, and whether the run is an unprivileged user's (root
  // may start threads beyond RLIMIT_NPROC).
  std::vector<std::string> options;
  bool unprivileged;
  bool addressSpace;  // whether the options limit it
  // The diagnostic expected, as a sscanf pattern that reads the limit;
  // nullptr: any "dtsslots: " line (the rendering of so deep a file may
  // also run out of address space).
  const char* diagnostic;
};

void PrintTo(const Limits& limits, std::ostream* out) { *out << limits.name; }

class DeepNestingUnderLimits : public testing::TestWithParam<Limits> {};

TEST_P(DeepNestingUnderLimits, EndsWithADiagnosticNotASignal) {
  const Limits& limits = GetParam();
  std::vector<std::string> argv;
  if (limits.unprivileged) {
    if (geteuid() != 0) GTEST_SKIP() << "running the tool as another user needs root";
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> probe = argv;
    probe.insert(probe.end(), {"test", "-x", DTSSLOTS_BINARY});
    if (runProcess(probe).status != 0) {
      GTEST_SKIP() << "user 65534 cannot run " << DTSSLOTS_BINARY;
    }
  }
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  if (limits.addressSpace) {
    GTEST_SKIP() << "sanitizer builds cannot run under a limit on address space (shadow memory)";
  }
  // LeakSanitizer's check at exit needs a thread of its own.
  argv.insert(argv.end(), {"env", "ASAN_OPTIONS=detect_leaks=0"});
#endif
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // the unprivileged run may write its output
  const std::string input = dir.write("deep.dts", nested(kDepth));
  argv.push_back("prlimit");
  argv.insert(argv.end(), limits.options.begin(), limits.options.end());
  argv.insert(argv.end(), {"--", DTSSLOTS_BINARY, input});

  ProcessResult run = runProcess(argv);
  ASSERT_EQ(run.status, 1) << "status -1 is a death by signal\n" << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fileExists(input + ".out"));
  if (limits.diagnostic == nullptr) {
    EXPECT_EQ(run.err.rfind("dtsslots: ", 0), 0u) << run.err;
    return;
  }
  std::size_t limit = 0;
  ASSERT_EQ(std::sscanf(run.err.c_str(), limits.diagnostic, &limit), 1) << run.err;
  EXPECT_EQ(run.err, "dtsslots: nodes nested deeper than " + std::to_string(limit) + " levels\n");
  EXPECT_GT(limit, 0u);
  EXPECT_LT(limit, kDepth);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DeepNestingUnderLimits,
    testing::Values(
        // No second thread: the parse has the main thread's 8 MB stack.
        Limits{"NoThreads", {"--nproc=1"}, true, false,
               "dtsslots: nodes nested deeper than %zu levels"},
        // Too little address space for the 256 MB stack.
        Limits{"AddressSpaceBelowTheStackSize", {"--as=245760000"}, false, true, nullptr},
        // No second thread, and the heap reservation leaves the main
        // thread's stack little room to grow into.
        Limits{"NoThreadsAndLittleAddressSpace", {"--nproc=1", "--as=133120000"}, true,
               true, nullptr}),
    [](const testing::TestParamInfo<Limits>& info) { return info.param.name; });

}  // namespace
