/*
 * Runs a program under ptrace and calls a callback after each completion of a chosen system call,
 * with the call's number and result. A forked child asks to be traced and stops itself, so the
 * parent sets its options before the program begins. The loop waits on every thread, records each
 * thread's call number at entry and reports it at exit. TracedRun carries a refusal when tracing
 * could not start, else the status or signal that ended the first process.
 */
#include "SystemCallStops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/Sanitizers.h"

extern char** environ;

namespace org::velmora::testing {
namespace {

constexpr int kTraceRefused = 126;
constexpr int kExecFailed = 127;

// The environment for the traced program. A sanitizer's leak check stops
// the process's threads with ptrace at exit, which a traced process cannot.
std::vector<std::string> tracedEnvironment() {
  std::vector<std::string> variables;
  std::string sanitizerOptions;
  // ASAN_OPTIONS is taken out so it is put back once, with detect_leaks=0 appended under the
  // address sanitizer.
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0) {
      sanitizerOptions = *variable + 13;
    } else {
      variables.emplace_back(*variable);
    }
  }
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  sanitizerOptions += sanitizerOptions.empty() ? "detect_leaks=0" : ":detect_leaks=0";
#endif
  if (!sanitizerOptions.empty()) variables.push_back("ASAN_OPTIONS=" + sanitizerOptions);
  return variables;
}

// The pointers point into `words`, which must outlive the result and keep its size.
std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> raw;
  for (auto& word : words) raw.push_back(word.data());
  raw.push_back(nullptr);
  return raw;
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeTraced(char* const* argv, char* const* envp, mode_t umaskBits) {
  const int nothing = ::open("/dev/null", O_RDWR);
  for (int stream = 0; stream < 3; ++stream) ::dup2(nothing, stream);
  ::umask(umaskBits);
  // Exit status 126 tells the parent that tracing was refused.
  if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kTraceRefused);
  ::raise(SIGSTOP);  // the tracer sets its options before the program starts
  ::execve(argv[0], argv, envp);
  ::_exit(kExecFailed);
}

// PTRACE_SYSCALL runs the thread to its next system-call entry or exit, passing it `signal`, 0 for
// none.
void resume(pid_t thread, int signal) {
  ::ptrace(PTRACE_SYSCALL, thread, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
}

}  // namespace

TracedRun runStoppingAfterSystemCalls(
    const std::vector<std::string>& argv, mode_t umaskBits, const std::set<long>& numbers,
    const std::function<void(long number, long long result)>& afterCall) {
  std::vector<std::string> words = argv;
  std::vector<std::string> environment = tracedEnvironment();
  // Both arrays are built before fork so the child does not allocate.
  const std::vector<char*> rawArgv = pointers(words);
  const std::vector<char*> rawEnvironment = pointers(environment);

  TracedRun run;
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.refusal = std::string("fork: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) becomeTraced(rawArgv.data(), rawEnvironment.data(), umaskBits);

  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // The child's own SIGSTOP shows here as a stop; anything else means it ended first.
  if (!WIFSTOPPED(wstatus)) {
    run.refusal = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kTraceRefused
                      ? "ptrace refused (PTRACE_TRACEME)"
                      : "the traced child ended before its start";
    return run;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE |
                                                     PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL)));
  // TRACESYSGOOD marks system-call stops as SIGTRAP|0x80, TRACECLONE traces new threads, TRACEEXEC
  // makes the exec an event stop, and EXITKILL kills the program if the tracer ends.
  resume(pid, 0);

  std::map<pid_t, long> callInProgress;  // by thread: the number of the call it is in
  for (;;) {
    // __WALL also reports the cloned threads.
    const pid_t thread = ::waitpid(-1, &wstatus, __WALL);
    if (thread < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) {
      // Only the first process's end finishes the run; other threads' exits are skipped.
      if (thread != pid) continue;
      if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
      if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
      break;
    }
    const int signal = WSTOPSIG(wstatus);
    if (signal == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info call{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, thread, reinterpret_cast<void*>(sizeof call), &call);
      if (call.op == PTRACE_SYSCALL_INFO_ENTRY) {
        // The exit stop carries no call number, so each thread's number is kept from its entry.
        callInProgress[thread] = static_cast<long>(call.entry.nr);
      } else if (call.op == PTRACE_SYSCALL_INFO_EXIT && callInProgress.count(thread) != 0 &&
                 numbers.count(callInProgress[thread]) != 0) {
        afterCall(callInProgress[thread], call.exit.rval);
      }
      resume(thread, 0);
    } else if (signal == SIGTRAP && (wstatus >> 16) != 0) {
      // Bits above 16 of the status hold the ptrace event; such a stop has no signal to pass on.
      resume(thread, 0);  // a new thread or the exec
    } else if (signal == SIGSTOP && thread != pid && callInProgress.count(thread) == 0) {
      // A new thread's starting SIGSTOP is swallowed once; marking it with -1 lets a later SIGSTOP
      // to that thread be delivered.
      callInProgress[thread] = -1;  // a new thread's first stop
      resume(thread, 0);
    } else {
      resume(thread, signal);  // a signal for the program: delivered
    }
  }
  return run;
}

}  // namespace org::velmora::testing
