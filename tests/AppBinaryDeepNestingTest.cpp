// The built binary on a deeply nested file when the run cannot have its
// large stack (threads refused, address space too small): it runs to its
// end or stops with a diagnostic and status 1, never by a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "TempDir.h"
#include "dts/GuardedDTSParser.h"
#include "platform/Sanitizers.h"

using org::velmora::testing::TempDir;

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
  // The diagnostic expected, as a sscanf pattern that reads the limit;
  // nullptr: the whole run, or any "dtsslots: " line (so deep a file may
  // also run out of address space).
  const char* diagnostic;
};

void PrintTo(const Limits& limits, std::ostream* out) { *out << limits.name; }

class DeepNestingUnderLimits : public testing::TestWithParam<Limits> {};

TEST_P(DeepNestingUnderLimits, EndsWithADiagnosticNotASignal) {
  const Limits& limits = GetParam();
  TempDir dir;
  // The unprivileged run reads and writes here, and runs a copy of the
  // binary, whose own directory it may not be able to reach.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string input = dir.write("deep.dts", nested(kDepth));
  const std::string binary = dir / "dtsslots";
  std::filesystem::copy_file(DTSSLOTS_BINARY, binary);
  ASSERT_EQ(chmod(binary.c_str(), 0755), 0);

  std::vector<std::string> argv;
  if (limits.unprivileged && geteuid() == 0) {
    // Root may start threads beyond the limit on processes.
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  // LeakSanitizer's check at exit needs a thread of its own.
  argv.insert(argv.end(), {"env", "ASAN_OPTIONS=detect_leaks=0"});
#endif
  argv.push_back("prlimit");
  argv.insert(argv.end(), limits.options.begin(), limits.options.end());
  // The output, a TAB per level on every line, runs to gigabytes: it goes
  // to /dev/null, which is written in place.
  argv.insert(argv.end(), {"--", binary, input, "/dev/null"});

  ProcessResult run = runProcess(argv);
  ASSERT_NE(run.status, -1) << "death by signal\n" << run.out << run.err;
  EXPECT_EQ(run.out, "");
  if (limits.diagnostic == nullptr) {
    // The whole run, or a diagnostic.
    if (run.status == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.rfind("dtsslots: ", 0), 0u) << run.err;
    }
    return;
  }
  ASSERT_EQ(run.status, 1) << run.err;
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
        Limits{"NoThreads", {"--nproc=1"}, true,
               "dtsslots: nodes nested deeper than %zu levels"}
#ifndef DTSSLOTS_ADDRESS_SANITIZER
        // (A sanitizer build cannot run under a limit on address space: its
        // shadow memory alone exceeds it.)
        // Too little address space for the 256 MB stack.
        , Limits{"AddressSpaceBelowTheStackSize", {"--as=245760000"}, false, nullptr},
        // No second thread, and the heap reservation leaves the main
        // thread's stack little room to grow into.
        Limits{"NoThreadsAndLittleAddressSpace", {"--nproc=1", "--as=133120000"}, true,
               nullptr}
#endif
        ),
    [](const testing::TestParamInfo<Limits>& info) { return info.param.name; });

}  // namespace
