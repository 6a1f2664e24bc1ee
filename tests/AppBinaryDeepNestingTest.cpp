// The built binary when the run cannot have its large stack (threads
// refused, a small stack limit, address space too small): the shipped
// sample comes out as without limits, a deeply nested file stops with a
// diagnostic, and a stack too small for any run is refused with one; none
// ends by a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "NestedDts.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "dts/GuardedDTSParser.h"
#include "platform/Sanitizers.h"

using org::velmora::testing::nestedDts;
using org::velmora::testing::readFile;
using org::velmora::testing::TempDir;

namespace {

constexpr std::size_t kDepth = 50000;
constexpr const char* kNestedTooDeep = "dtsslots: nodes nested deeper than %zu levels";
constexpr const char* kNotEnoughStack =
    "dtsslots: not enough stack: %zu KB left, a run needs %zu KB";


// A directory that an unprivileged run can read and write, holding a copy
// of the binary (whose own directory it may not be able to reach).
struct RunDirectory {
  RunDirectory() {
    EXPECT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::filesystem::copy_file(DTSSLOTS_BINARY, binary);
    EXPECT_EQ(chmod(binary.c_str(), 0755), 0);
  }
  TempDir dir;
  const std::string binary = dir / "dtsslots";
};

// The command that runs `binary` with `args` under the prlimit `options`,
// as user nobody when `unprivileged` and run as root (root may start
// threads beyond RLIMIT_NPROC), in an environment of its own: the
// environment lies on the stack, so a large one would shrink a small
// stack limit's room.
std::vector<std::string> underLimits(const std::vector<std::string>& options, bool unprivileged,
                                     const std::string& binary,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (unprivileged && geteuid() == 0) {
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  argv.push_back("prlimit");
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--", "env", "-i"});
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  // LeakSanitizer's check at exit needs a thread of its own.
  argv.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const char* name : {"UBSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH"}) {
    if (const char* value = std::getenv(name)) argv.push_back(std::string(name) + "=" + value);
  }
#endif
  argv.push_back(binary);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The exact line `pattern` (with %zu fields) stands for in `text`, and the
// fields read; empty when `text` does not start with it.
std::string matchLine(const char* pattern, const std::string& text, std::size_t& first,
                      std::size_t& second) {
  char line[256];
  const int read = std::sscanf(text.c_str(), pattern, &first, &second);
  if (read < 1) return "";
  std::snprintf(line, sizeof line, pattern, first, second);
  return std::string(line) + "\n";
}

struct Limits {
  const char* name;
  // prlimit options, and whether the run is an unprivileged user's (root
  // may start threads beyond RLIMIT_NPROC).
  std::vector<std::string> options;
  bool unprivileged;
  // The diagnostic expected, as a sscanf pattern that reads the limit;
  // nullptr: the whole run, status 0 and nothing on standard error.
  const char* diagnostic;
};

void PrintTo(const Limits& limits, std::ostream* out) { *out << limits.name; }

class DeepNestingUnderLimits : public testing::TestWithParam<Limits> {};

TEST_P(DeepNestingUnderLimits, EndsAsStatedNeverByASignal) {
  const Limits& limits = GetParam();
  RunDirectory run;
  const std::string input = run.dir.write("deep.dts", nestedDts(kDepth));
  // The output, a TAB per level on every line, runs to gigabytes: it goes
  // to /dev/null, which is written in place.
  ProcessResult result = runProcess(
      underLimits(limits.options, limits.unprivileged, run.binary, {input, "/dev/null"}));
  ASSERT_NE(result.status, -1) << "death by signal\n" << result.out << result.err;
  EXPECT_EQ(result.out, "");
  if (limits.diagnostic == nullptr) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    return;
  }
  ASSERT_EQ(result.status, 1) << result.err;
  std::size_t limit = 0;
  std::size_t unused = 0;
  EXPECT_EQ(result.err, matchLine(limits.diagnostic, result.err, limit, unused));
  EXPECT_GT(limit, 0u);
  EXPECT_LT(limit, kDepth);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DeepNestingUnderLimits,
    testing::Values(
        // No second thread: the parse has the main thread's 8 MB stack.
        Limits{"NoThreads", {"--nproc=1"}, true, kNestedTooDeep},
        // No second thread and a stack limit below the part a large stack
        // keeps free beyond the levels: the limit follows the room.
        Limits{"NoThreadsAndA256KStack", {"--nproc=1", "--stack=262144"}, true, kNestedTooDeep}
#ifndef DTSSLOTS_ADDRESS_SANITIZER
        // (A sanitizer build cannot run under a limit on address space: its
        // shadow memory alone exceeds it.)
        // Too little address space for the 256 MB stack: the 128 MB one
        // holds the whole file.
        , Limits{"AddressSpaceBelowTheStackSize", {"--as=245760000"}, false, nullptr},
        // No second thread, and the heap reservation leaves the main
        // thread's stack little room to grow into.
        Limits{"NoThreadsAndLittleAddressSpace", {"--nproc=1", "--as=133120000"}, true,
               kNestedTooDeep},
        // A 1 MB stack claimed whole under a limit on address space.
        Limits{"NoThreadsAnd1MStackAndAddressSpaceLimit",
               {"--nproc=1", "--stack=1048576", "--as=1024000000"}, true, kNestedTooDeep},
        // (Sanitizer builds need more stack than 64 KB for a run.)
        Limits{"NoThreadsAnd64KStack", {"--nproc=1", "--stack=65536"}, true, kNestedTooDeep}
#endif
        ),
    [](const testing::TestParamInfo<Limits>& info) { return info.param.name; });

// The shipped sample under limits that leave no thread to start: each case
// ends as a run without limits does (same status, standard output and
// output file), or, where the stack cannot hold a run, with the diagnostic
// that says so, status 1 and no output file.
struct SampleLimits {
  const char* name;
  std::vector<std::string> options;  // prlimit options, besides --nproc=1
  bool refused;                      // too little stack for a run
};

void PrintTo(const SampleLimits& limits, std::ostream* out) { *out << limits.name; }

class SampleUnderLimits : public testing::TestWithParam<SampleLimits> {};

TEST_P(SampleUnderLimits, RunsAsWithoutLimitsOrIsRefused) {
  const SampleLimits& limits = GetParam();
  RunDirectory run;
  const std::string sample = std::string(DTSSLOTS_SOURCE_DIR) + "/samples/board.dts";
  const std::string input = run.dir.write("board.dts", readFile(sample));
  const std::string unlimitedOutput = run.dir / "unlimited.dts";
  const std::string limitedOutput = run.dir / "limited.dts";

  const ProcessResult unlimited =
      runProcess(underLimits({}, true, run.binary, {input, unlimitedOutput}));
  ASSERT_EQ(unlimited.status, 0) << unlimited.err;
  ASSERT_EQ(unlimited.err, "");

  std::vector<std::string> options = {"--nproc=1"};
  options.insert(options.end(), limits.options.begin(), limits.options.end());
  const ProcessResult limited =
      runProcess(underLimits(options, true, run.binary, {input, limitedOutput}));
  ASSERT_NE(limited.status, -1) << "death by signal\n" << limited.out << limited.err;
  if (!limits.refused) {
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.err, "");
    EXPECT_EQ(limited.out, unlimited.out);
    EXPECT_EQ(readFile(limitedOutput), readFile(unlimitedOutput));
    return;
  }
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.out, "");
  std::size_t left = 0;
  std::size_t needed = 0;
  EXPECT_EQ(limited.err, matchLine(kNotEnoughStack, limited.err, left, needed));
  EXPECT_EQ(needed, org::velmora::dts::kLeastRunStackBytes >> 10);
  EXPECT_LT(left, needed);
  EXPECT_FALSE(org::velmora::testing::fileExists(limitedOutput));
}

#ifdef DTSSLOTS_ADDRESS_SANITIZER
// A sanitizer build's frames are larger: 64 KB holds no run of it.
constexpr bool kRefusedAt64K = true;
#else
constexpr bool kRefusedAt64K = false;
#endif

INSTANTIATE_TEST_SUITE_P(
    Limits, SampleUnderLimits,
    testing::Values(
        SampleLimits{"Stack32K", {"--stack=32768"}, true},
        SampleLimits{"Stack64K", {"--stack=65536"}, kRefusedAt64K},
        SampleLimits{"Stack256K", {"--stack=262144"}, false},
        SampleLimits{"Stack512K", {"--stack=524288"}, false},
        SampleLimits{"Stack1M", {"--stack=1048576"}, false},
        SampleLimits{"Stack8M", {"--stack=8388608"}, false}
#ifndef DTSSLOTS_ADDRESS_SANITIZER
        // (No limit on address space for a sanitizer build, see above.) The
        // main thread's stack is claimed up front under such a limit.
        , SampleLimits{"Stack64KAndAddressSpace", {"--stack=65536", "--as=1024000000"}, false},
        SampleLimits{"Stack256KAndAddressSpace", {"--stack=262144", "--as=1024000000"}, false},
        SampleLimits{"Stack512KAndAddressSpace", {"--stack=524288", "--as=1024000000"}, false},
        SampleLimits{"Stack1MAndAddressSpace", {"--stack=1048576", "--as=1024000000"}, false},
        SampleLimits{"Stack8MAndAddressSpace", {"--stack=8388608", "--as=1024000000"}, false}
#endif
        ),
    [](const testing::TestParamInfo<SampleLimits>& info) { return info.param.name; });

}  // namespace
