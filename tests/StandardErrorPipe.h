#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "RunProcess.h"

namespace org::velmora::testing {

// A program started as a shell starts it (every signal at its default
// action), with standard input and output on /dev/null and standard error
// into a pipe of one page that the test reads only when it chooses: the
// program's writes to standard error block as soon as a page waits.
class ProcessWithErrorPipe {
 public:
  explicit ProcessWithErrorPipe(const std::vector<std::string>& argv);
  ProcessWithErrorPipe(const ProcessWithErrorPipe&) = delete;
  ProcessWithErrorPipe& operator=(const ProcessWithErrorPipe&) = delete;
  // One never waited for is killed and reaped.
  ~ProcessWithErrorPipe();

  // -1 when the program could not be started.
  pid_t pid() const { return pid_; }

  // Waits until the pipe is full and a thread of the program is blocked in
  // a write to standard error, which has then passed part of its text at
  // most. False when that did not happen within `timeout`.
  bool waitUntilBlockedWritingErrors(std::chrono::milliseconds timeout);

  // Reads standard error until the program closes it, then waits for the
  // program's end. `out` stays empty.
  ProcessResult readAllAndWait();

 private:
  pid_t pid_ = -1;
  int reader_ = -1;
};

}  // namespace org::velmora::testing
