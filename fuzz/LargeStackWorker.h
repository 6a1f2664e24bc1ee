#pragma once
// One long-lived thread with a large stack that runs jobs for the calling
// thread, one at a time. The tool runs its parse on a 256 MB stack
// (runWithLargeStack); a fuzz target does the same without paying for a new
// thread per input, which costs more than parsing a small input does.
//
// Create it with new and never destroy it: its thread waits on its members
// until the process ends. A job must not throw: whatever escapes it
// terminates the process on the worker's own stack, which is where a report
// about it is most useful. (libFuzzer's timeout report shows the calling
// thread, waiting in run(); the saved input tells the rest.)

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace fuzzing {

class LargeStackWorker {
 public:
  explicit LargeStackWorker(std::size_t stackBytes) {
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, stackBytes) != 0 ||
        pthread_create(&thread, &attr, &LargeStackWorker::loop, this) != 0) {
      std::fputs("LargeStackWorker: cannot start the thread\n", stderr);
      std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_detach(thread);  // lives as long as the process
  }
  LargeStackWorker(const LargeStackWorker&) = delete;
  LargeStackWorker& operator=(const LargeStackWorker&) = delete;

  // Runs `job` on the worker and returns when it is done.
  void run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
  }

 private:
  static void* loop(void* self) {
    auto* worker = static_cast<LargeStackWorker*>(self);
    std::unique_lock<std::mutex> lock(worker->mutex_);
    for (;;) {
      worker->changed_.wait(lock, [worker] { return worker->job_ != nullptr; });
      (*worker->job_)();
      worker->job_ = nullptr;
      worker->changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
};

}  // namespace fuzzing
