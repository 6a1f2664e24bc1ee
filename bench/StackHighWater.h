#pragma once

// How deep a job goes on its stack: it runs on a thread of its own whose
// stack is filled with a mark beforehand, and the lowest byte that no longer
// holds the mark is how far down it went.
#include <pthread.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <functional>

namespace stackbench {

// Runs `job` on a fresh `stackBytes` stack and returns the lowest address it
// touched there, 0 when no thread could be had. `job` notes addresses of its
// own (such as __builtin_frame_address) to measure from.
inline std::uintptr_t lowestTouched(const std::function<void()>& job, std::size_t stackBytes) {
  constexpr unsigned char kUntouched = 0xA5;
  void* stack = mmap(nullptr, stackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (stack == MAP_FAILED) return 0;
  std::memset(stack, kUntouched, stackBytes);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, stackBytes);
  pthread_t thread;
  const auto run = [](void* raw) -> void* {
    (*static_cast<const std::function<void()>*>(raw))();
    return nullptr;
  };
  const bool started =
      pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&job)) == 0;
  pthread_attr_destroy(&attr);
  std::uintptr_t lowest = 0;
  if (started) {
    pthread_join(thread, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(stack);
    std::size_t untouched = 0;
    while (untouched < stackBytes && bytes[untouched] == kUntouched) ++untouched;
    lowest = reinterpret_cast<std::uintptr_t>(stack) + untouched;
  }
  munmap(stack, stackBytes);
  return lowest;
}

}  // namespace stackbench
