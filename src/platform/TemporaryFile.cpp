#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/FileDescriptor.h"

namespace org::velmora {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::size_t kSignalCount = sizeof kTerminationSignals / sizeof kTerminationSignals[0];

// The file a termination signal removes; nullptr: none. Only written while
// the signals are held back on the one thread that takes them.
std::atomic<const char*> gRemovedOnSignal{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the signal handler reads the path without a lock");

struct sigaction gFormerActions[kSignalCount];
bool gInstalled[kSignalCount];

// Async-signal-safe only: unlink, then the signal again with the action it
// had before (its default, or a handler of the process's that then takes
// it), delivered once this handler returns.
extern "C" void removeThenEndBySignal(int signal) {
  if (const char* path = gRemovedOnSignal.load()) ::unlink(path);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kTerminationSignals[i] == signal) ::sigaction(signal, &gFormerActions[i], nullptr);
  }
  ::raise(signal);
}

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminationSignals) sigaddset(&set, signal);
  return set;
}

// Holds the termination signals back on the calling thread while it lives;
// one that arrives meanwhile is delivered when it goes.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, &former_);
  }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
  ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &former_, nullptr); }

 private:
  sigset_t former_;
};

}  // namespace

TemporaryFile::TemporaryFile() {
  struct sigaction action {};
  action.sa_handler = removeThenEndBySignal;
  action.sa_mask = terminationSignals();
  action.sa_flags = 0;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kTerminationSignals[i], nullptr, &gFormerActions[i]);
    gInstalled[i] = gFormerActions[i].sa_handler != SIG_IGN &&
                    sigaction(kTerminationSignals[i], &action, nullptr) == 0;
  }
}

TemporaryFile::~TemporaryFile() {
  {
    SignalsHeldBack held;
    if (exists_) ::unlink(path_.c_str());
    gRemovedOnSignal.store(nullptr);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      if (gInstalled[i]) sigaction(kTerminationSignals[i], &gFormerActions[i], nullptr);
    }
  }
  // A signal held back above has now taken its former action.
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
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  exists_ = false;
  gRemovedOnSignal.store(nullptr);
  return 0;
}

}  // namespace org::velmora
