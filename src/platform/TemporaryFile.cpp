#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/EndingSignals.h"
#include "platform/FileDescriptor.h"

namespace org::velmora {
namespace {

// The file a signal removes; nullptr: none. Only written while the signals
// are held back on the one thread that takes them.
std::atomic<const char*> gRemovedOnSignal{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the signal handler reads the path without a lock");

// By signal number: the action before the handler.
struct sigaction gFormerActions[_NSIG];

// Async-signal-safe only: unlink, then the action the signal had before
// (its default, or a handler of the process's that then takes it).
extern "C" void removeThenTakeFormerAction(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (const char* path = gRemovedOnSignal.load()) ::unlink(path);
  errno = savedErrno;
  takeFormerAction(signal, info, gFormerActions[signal]);
}

// Holds the ending signals back on the calling thread while it lives; one
// that arrives meanwhile is delivered when it goes.
class SignalsHeldBack {
 public:
  SignalsHeldBack() { pthread_sigmask(SIG_BLOCK, &endingSignalSet(), &former_); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
  ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &former_, nullptr); }

 private:
  sigset_t former_;
};

}  // namespace

TemporaryFile::TemporaryFile() {
  useAlternateSignalStack();
  // Installed once and kept: with no file named, the handler only hands
  // the signal on to the action it had before.
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = removeThenTakeFormerAction;
    action.sa_mask = endingSignalSet();
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    installForEndingSignals(action, gFormerActions);
    return true;
  }();
  (void)installed;
}

TemporaryFile::~TemporaryFile() {
  SignalsHeldBack held;
  if (exists_) ::unlink(path_.c_str());
  gRemovedOnSignal.store(nullptr);
}

int TemporaryFile::create(const std::string& path, mode_t mode) {
  int fd;
  int error;
  {
    // Held back, no signal falls between the file's making and its naming
    // for the handler.
    SignalsHeldBack held;
    fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL, mode);
    error = errno;
    if (fd >= 0) {
      path_ = path;
      exists_ = true;
      gRemovedOnSignal.store(path_.c_str());
    }
  }
  errno = error;
  return fd;
}

int TemporaryFile::renameTo(const std::string& target) {
  SignalsHeldBack held;
  // Marked gone only once the rename succeeded: a failed one leaves the file
  // to the destructor and to the handler.
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  exists_ = false;
  gRemovedOnSignal.store(nullptr);
  return 0;
}

}  // namespace org::velmora
