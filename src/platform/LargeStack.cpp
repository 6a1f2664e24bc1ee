#include "platform/LargeStack.h"

#include <pthread.h>

#include <exception>

namespace org::velmora {
namespace {

struct Job {
  const std::function<int()>* body;
  int result = 0;
  std::exception_ptr failure;
};

void* runJob(void* raw) {
  auto* job = static_cast<Job*>(raw);
  try {
    job->result = (*job->body)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

// Starts `job` on a thread with a `stackBytes` stack.
bool start(pthread_t& thread, Job& job, std::size_t stackBytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  const bool started = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                       pthread_create(&thread, &attr, runJob, &job) == 0;
  pthread_attr_destroy(&attr);
  return started;
}

}  // namespace

int runWithLargeStack(const std::function<int()>& body, std::size_t stackBytes) {
  Job job{&body, 0, nullptr};
  pthread_t thread;
  bool started = start(thread, job, stackBytes);
  for (std::size_t smaller = stackBytes / 2; !started && smaller >= kSmallestRunStackBytes;
       smaller /= 2) {
    started = start(thread, job, smaller);
  }
  if (!started) return body();
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
  return job.result;
}

}  // namespace org::velmora
