#pragma once

#include <cstddef>
#include <functional>

namespace org::velmora {

// The parser recurses once per rule level, so a deeply nested file needs a
// deep stack. The run therefore executes on one thread whose stack is
// reserved large up front (pages are only committed when touched); the
// calling thread just waits for it, so the run stays sequential, and holds
// every signal back meanwhile, so that signals reach the run's thread.
// Whatever stack the run gets, the parse measures the room left below it
// when it starts and sets its nesting limit from that (nestingLimitFor).
inline constexpr std::size_t kRunStackBytes = std::size_t{256} << 20;

// The smallest run stack worth a thread: it still holds several hundred
// nesting levels. A thread's stack is mapped whole when it starts, while the
// main thread's grows on demand and, under a limit on address space, may
// fail to, so even a small thread is the safer place for the parse.
inline constexpr std::size_t kSmallestRunStackBytes = std::size_t{1} << 20;

// Runs `body` on a thread with a `stackBytes` stack and returns its result.
// An exception (or any thrown object) leaving `body` is rethrown here. When
// such a thread cannot be created (a limit on address space or on threads),
// half the size is tried, down to kSmallestRunStackBytes; when none can be,
// `body` runs on the calling thread, after claimStackRoom, provided at least
// `leastStackBytes` of that thread's stack lie below this call; with less it
// does not run, and a std::runtime_error says how much there is.
int runWithLargeStack(const std::function<int()>& body,
                      std::size_t stackBytes = kRunStackBytes,
                      std::size_t leastStackBytes = 0);

}  // namespace org::velmora
