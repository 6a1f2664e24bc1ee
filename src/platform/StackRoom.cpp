#include "platform/StackRoom.h"

#include <alloca.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include "platform/AddressSpace.h"

namespace org::velmora {
namespace {

constexpr std::size_t kFallbackStackBytes = std::size_t{8} << 20;
constexpr std::size_t kPageBytes = 4096;
// Of the address space left, left unclaimed: the gap the kernel keeps below
// a stack, and what else the process still maps.
constexpr std::size_t kUnclaimedAddressBytes = std::size_t{1} << 20;
// Of the stack's room, left untouched: touchStack's own frame lies below the
// caller's, and a touch beyond the stack's limit is a crash.
constexpr std::size_t kUntouchedRoomBytes = kPageBytes;

// Lowest stack address claimStackRoom grew to on this thread; 0: none.
thread_local std::uintptr_t tClaimedLowest = 0;

std::size_t stackLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kFallbackStackBytes;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

// The room below `here` on the calling thread's stack as the thread library
// reports the stack.
std::size_t reportedRoom(std::uintptr_t here) {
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

// Touches `bytes` of stack below its own frame, page by page from the top
// (the order in which a stack grows), and returns the lowest address touched.
__attribute__((noinline)) std::uintptr_t touchStack(std::size_t bytes) {
  auto* block = static_cast<volatile char*>(alloca(bytes));
  for (std::size_t offset = bytes; offset > kPageBytes; offset -= kPageBytes) {
    block[offset - 1] = 0;
  }
  block[0] = 0;
  return reinterpret_cast<std::uintptr_t>(block);
}

}  // namespace

// Not inlined: its own frame lies just below the caller's.
__attribute__((noinline)) std::size_t stackRoomBelowCaller() {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::size_t room = reportedRoom(here);
  if (tClaimedLowest == 0) return room;
  return std::min(room, here > tClaimedLowest ? here - tClaimedLowest : 0);
}

__attribute__((noinline)) void claimStackRoom() {
  const std::size_t left = addressSpaceLeft();
  if (left == SIZE_MAX) return;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::size_t room = reportedRoom(here);
  // Each margin comes off what it is for: the page off the stack's room,
  // the megabyte off the address space, so that a 1 MB stack is claimed
  // whole where the space left allows.
  const std::size_t wanted =
      std::min(room > kUntouchedRoomBytes ? room - kUntouchedRoomBytes : 0,
               left > kUnclaimedAddressBytes ? left - kUnclaimedAddressBytes : 0);
  tClaimedLowest = wanted > 0 ? touchStack(wanted) : here;
}

}  // namespace org::velmora
