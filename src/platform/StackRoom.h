#pragma once

#include <cstddef>

namespace org::velmora {

// Bytes of the calling thread's stack that lie below the caller's frame:
// how much deeper the caller may still go. The stack is the one the thread
// actually has (a worker's as created, the main thread's as its resource
// limit allows). When it cannot be found, the soft RLIMIT_STACK stands in
// for it, or 8 MB when that is unlimited.
std::size_t stackRoomBelowCaller();

}  // namespace org::velmora
