#pragma once

#include <cstddef>

namespace org::velmora {

// Bytes of the calling thread's stack that lie below the caller's frame:
// how much deeper the caller may still go. The stack is the one the thread
// actually has (a worker's as created, the main thread's as its resource
// limit allows, or as claimed by claimStackRoom). When it cannot be found,
// the soft RLIMIT_STACK stands in for it, or 8 MB when that is unlimited.
std::size_t stackRoomBelowCaller();

// A stack that grows on demand (the main thread's) may, under a limit on
// address space (ulimit -v), find its room taken by the heap when it gets
// there, and a growth that fails is a crash. This grows the calling
// thread's stack now, as far as both allow: its room, less a page for its
// own frame, and the address space left, less 1 MB for the gap the kernel
// keeps below a stack and for what else the process maps. From then on
// stackRoomBelowCaller() counts only what was grown. Without such a limit
// it does nothing.
void claimStackRoom();

}  // namespace org::velmora
