#pragma once

#include <cstddef>
#include <functional>

namespace org::velmora {

// The parser recurses once per rule level, so a deeply nested file needs a
// deep stack. The run therefore executes on one thread whose stack is
// reserved large up front (pages are only committed when touched); the
// calling thread just waits for it, so the run stays sequential.
inline constexpr std::size_t kRunStackBytes = std::size_t{256} << 20;

// Runs `body` on a thread with a `stackBytes` stack and returns its result.
// An exception (or any thrown object) leaving `body` is rethrown here. When
// such a thread cannot be created, `body` runs on the calling thread.
int runWithLargeStack(const std::function<int()>& body,
                      std::size_t stackBytes = kRunStackBytes);

}  // namespace org::velmora
