#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// How a program ended, and what it printed.
struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, or 0
  std::string out;
  std::string err;
};

// Initialises `attributes` as a shell starts a command: every signal at
// its default action and none held back, whatever the test runner left.
void startAsAShellDoes(posix_spawnattr_t* attributes);

// A program started and not yet waited for, as a shell starts it (every
// signal at its default action), with standard input empty and its two
// output streams kept for wait(); or, with `streamWithReaderGone` 1 or 2,
// that stream a pipe whose reader has already gone (as in
// `dtsslots board.dts | head -1`) and the other one discarded.
class StartedProcess {
 public:
  explicit StartedProcess(const std::vector<std::string>& argv, int streamWithReaderGone = 0);
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;
  // One never waited for (a test that failed early) is killed and reaped.
  ~StartedProcess();

  // -1 when the program could not be started.
  pid_t pid() const { return pid_; }
  // Stops the program where it is (SIGSTOP) and returns once it has
  // stopped: true, or false when it had ended first (wait() then reports
  // how). resume() lets it go on; a signal sent meanwhile is taken first.
  bool holdStill();
  void resume();
  ProcessResult wait();

 private:
  pid_t pid_ = -1;
  int endedStatus_ = -1;  // a wait status collected by holdStill()
  std::string outPath_;
  std::string errPath_;
};

// Runs a program to its end and keeps what it printed.
ProcessResult runProcess(const std::vector<std::string>& argv);

// Runs `argv` in a private mount namespace in which it may mount: plain
// `unshare --mount` where that works (root), else inside a user namespace
// that maps the caller to root (`unshare --map-root-user --mount`), so a
// normal user can run these too where the kernel allows user namespaces.
// Tests call mountNamespaceRefusal() first and skip (fail under CI) when it
// returns a reason.
ProcessResult runInMountNamespace(const std::vector<std::string>& argv);
std::string mountNamespaceRefusal();
// The words that start a command in such a namespace ("unshare" ...).
const std::vector<std::string>& mountNamespaceCommand();

// The words that run the built dtsslots with `args` in a private mount
// namespace in which `blockDirectory` is bind-mounted over /sys/block.
std::vector<std::string> toolOverBlockDirectory(const std::string& blockDirectory,
                                                const std::vector<std::string>& args);
ProcessResult runToolOverBlockDirectory(const std::string& blockDirectory,
                                        const std::vector<std::string>& args);
