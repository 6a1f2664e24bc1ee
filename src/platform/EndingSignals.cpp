#include "platform/EndingSignals.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace org::velmora {
namespace {

// Default action: end the process (with or without a core file).
constexpr int kStandardEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};

// Room for a handler, including a sanitizer's reports when it has one.
constexpr std::size_t kAlternateStackBytes = std::size_t{64} << 10;

bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGTRAP;
}

// The calling thread's alternate stack, unmapped when the thread ends, after
// the thread stops using it.
class AlternateStack {
 public:
  AlternateStack() = default;
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;
  ~AlternateStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory_, kAlternateStackBytes);
  }

  void install() {
    stack_t current{};
    if (memory_ != nullptr || ::sigaltstack(nullptr, &current) != 0 ||
        (current.ss_flags & SS_DISABLE) == 0) {
      return;  // this thread has one already (possibly a sanitizer's)
    }
    void* memory = ::mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;  // handlers then run on the thread's stack
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0) {
      ::munmap(memory, kAlternateStackBytes);
      return;
    }
    memory_ = memory;
  }

 private:
  void* memory_ = nullptr;
};

}  // namespace

const std::vector<int>& endingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list(std::begin(kStandardEndingSignals), std::end(kStandardEndingSignals));
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.push_back(signal);
    return list;
  }();
  return signals;
}

const sigset_t& endingSignalSet() {
  static const sigset_t set = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : endingSignals()) sigaddset(&signals, signal);
    return signals;
  }();
  return set;
}

void installForEndingSignals(const struct sigaction& action, struct sigaction (&former)[_NSIG]) {
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &endingSignalSet(), &before);
  for (const int signal : endingSignals()) {
    if (::sigaction(signal, &action, &former[signal]) != 0) continue;
    // Ignored stays ignored; one held back meanwhile is dropped.
    if (former[signal].sa_handler == SIG_IGN) ::sigaction(signal, &former[signal], nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool raisedByAnInstruction(int signal, const siginfo_t* info) {
  // si_code > 0: sent by the kernel, not by a process.
  return isFault(signal) && info != nullptr && info->si_code > 0;
}

void takeFormerAction(int signal, const siginfo_t* info, const struct sigaction& former) {
  const int savedErrno = errno;
  ::sigaction(signal, &former, nullptr);
  errno = savedErrno;
  if (raisedByAnInstruction(signal, info)) return;
  ::raise(signal);
}

void useAlternateSignalStack() {
  thread_local AlternateStack stack;
  stack.install();
}

}  // namespace org::velmora
