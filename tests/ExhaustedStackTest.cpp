// A thread that runs out of stack ends the process by SIGSEGV, and the
// handlers still run, on their alternate stack: the new file is removed and
// the kept reports are written out. Each case runs in a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>

#include "TempDir.h"
#include "platform/LargeStack.h"
#include "platform/Sanitizers.h"
#include "platform/StandardErrorBuffer.h"
#include "platform/TemporaryFile.h"

namespace org::velmora {
namespace {

using testing::TempDir;
using testing::fileExists;
using testing::readFile;

// Recurses until the stack is gone; the bound is never reached.
[[gnu::noinline]] std::size_t exhaustStack(std::size_t depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == SIZE_MAX) return frame[0];
  return exhaustStack(depth + 1) + frame[0];
}

struct StackCase {
  const char* name;
  bool onRunThread;  // on the run's thread (1 MB stack), else the calling one
  bool withNewFile;  // a TemporaryFile exists when the stack runs out
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class ExhaustedStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(ExhaustedStack, RemovesTheNewFileAndWritesTheReportsOut) {
  const StackCase& c = GetParam();
  TempDir dir;
  const std::string newFile = dir / ".out.dtsslots-test";
  const std::string errPath = dir / "stderr";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(100);
    // The calling thread's stack may grow without bound (ulimit -s
    // unlimited): a few MB are enough to run out of.
    rlimit stack{};
    ::getrlimit(RLIMIT_STACK, &stack);
    stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, rlim_t{4} << 20);
    if (::setrlimit(RLIMIT_STACK, &stack) != 0) ::_exit(103);
    bufferStandardError();
    const auto body = [&] {
      TemporaryFile file;
      if (c.withNewFile && file.create(newFile, 0600) < 0) ::_exit(101);
      std::cerr << "kept report\n";
      return static_cast<int>(exhaustStack(0));
    };
    if (c.onRunThread) {
      runWithLargeStack(body, std::size_t{1} << 20);
    } else {
      body();
    }
    ::_exit(102);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  // The sanitizer's own handler comes last, reports the overflow, and exits.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(readFile(errPath).find("stack-overflow"), std::string::npos);
#else
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
#endif
  EXPECT_EQ(readFile(errPath).rfind("kept report\n", 0), 0u) << readFile(errPath);
  EXPECT_FALSE(fileExists(newFile));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExhaustedStack,
                         ::testing::Values(StackCase{"MainThread", false, false},
                                           StackCase{"MainThreadWithNewFile", false, true},
                                           StackCase{"RunThread", true, false},
                                           StackCase{"RunThreadWithNewFile", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace org::velmora
