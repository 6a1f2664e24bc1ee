#include "platform/LargeStack.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/EndingSignals.h"
#include "platform/StackRoom.h"

namespace org::velmora {
namespace {

struct Job {
  const std::function<int()>* body;
  int result = 0;
  std::exception_ptr failure;
  sigset_t signalMask;  // the caller's, which the job's thread takes
};

void* runJob(void* raw) {
  auto* job = static_cast<Job*>(raw);
  // Signals reach this thread; their handlers need room of their own when
  // the job exhausts its stack.
  useAlternateSignalStack();
  pthread_sigmask(SIG_SETMASK, &job->signalMask, nullptr);
  try {
    job->result = (*job->body)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

constexpr std::size_t kGuardBytes = 4096;

// Starts `job` on a thread whose stack is mapped here, below it one page
// that faults. A stack of the thread library's own making that fails to
// start a thread stays mapped in its cache, taking address space that a
// smaller try or the main thread's stack may need; this one is unmapped
// at once. Returns the mapping, or nullptr when no thread was started.
void* start(pthread_t& thread, Job& job, std::size_t stackBytes) {
  void* block = mmap(nullptr, kGuardBytes + stackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  pthread_attr_t attr;
  bool started = mprotect(block, kGuardBytes, PROT_NONE) == 0 && pthread_attr_init(&attr) == 0;
  if (started) {
    started = pthread_attr_setstack(&attr, static_cast<char*>(block) + kGuardBytes,
                                    stackBytes) == 0 &&
              pthread_create(&thread, &attr, runJob, &job) == 0;
    pthread_attr_destroy(&attr);
  }
  if (started) return block;
  munmap(block, kGuardBytes + stackBytes);
  return nullptr;
}

}  // namespace

int runWithLargeStack(const std::function<int()>& body, std::size_t stackBytes,
                      std::size_t leastStackBytes) {
  Job job{&body, 0, nullptr, {}};
  // While it waits, the calling thread holds every signal back, so that
  // they reach the run's thread (which starts with the caller's mask): a
  // handler then runs on the thread whose work it concerns. Held back from
  // before the thread starts, none reaches it too early either.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &job.signalMask);
  pthread_t thread;
  std::size_t size = stackBytes;
  void* stack = start(thread, job, size);
  while (stack == nullptr && size / 2 >= kSmallestRunStackBytes) {
    size /= 2;
    stack = start(thread, job, size);
  }
  if (stack == nullptr) {
    pthread_sigmask(SIG_SETMASK, &job.signalMask, nullptr);
    claimStackRoom();
    const std::size_t room = stackRoomBelowCaller();
    if (room < leastStackBytes) {
      throw std::runtime_error("not enough stack: " + std::to_string(room >> 10) +
                               " KB left, a run needs " + std::to_string(leastStackBytes >> 10) +
                               " KB");
    }
    return body();
  }
  pthread_join(thread, nullptr);
  pthread_sigmask(SIG_SETMASK, &job.signalMask, nullptr);
  munmap(stack, kGuardBytes + size);
  if (job.failure) std::rethrow_exception(job.failure);
  return job.result;
}

}  // namespace org::velmora
