#include "platform/StackRoom.h"

#include <pthread.h>
#include <sys/resource.h>

#include <cstdint>

namespace org::velmora {
namespace {

constexpr std::size_t kFallbackStackBytes = std::size_t{8} << 20;

std::size_t stackLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kFallbackStackBytes;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

// Not inlined: its own frame lies just below the caller's.
__attribute__((noinline)) std::size_t stackRoomBelowCaller() {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return stackLimit();
  void* lowest = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
  pthread_attr_destroy(&attributes);
  // glibc reports the usable stack: the guard pages lie below `lowest`.
  const auto low = reinterpret_cast<std::uintptr_t>(lowest);
  if (!known || here <= low || here - low > size) return stackLimit();
  return here - low;
}

}  // namespace org::velmora
