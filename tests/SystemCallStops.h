#pragma once

// Runs a program, every thread of it, under ptrace, and lets a test look at
// the world right after each of its system calls of some kinds returns:
// the thread that made the call waits until the test's callback returns,
// so what the call did (a file it created, say) is seen before the program
// can change it again.
#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace org::velmora::testing {

struct TracedRun {
  std::string refusal;  // why the program could not be traced; empty when it ran
  int status = -1;      // exit status, or -1 when it did not exit normally
  int signal = 0;       // the signal that ended it, or 0
};

// Runs `argv` (argv[0] a path) with standard input, output and error on
// /dev/null and the umask `umaskBits`, and calls `afterCall(number, result)`
// at the return of every system call whose number is in `numbers`.
TracedRun runStoppingAfterSystemCalls(
    const std::vector<std::string>& argv, mode_t umaskBits, const std::set<long>& numbers,
    const std::function<void(long number, long long result)>& afterCall);

}  // namespace org::velmora::testing
