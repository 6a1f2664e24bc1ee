#include "platform/HeapReservation.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/AddressSpace.h"
#include "platform/Sanitizers.h"

namespace org::velmora {

#ifdef DTSSLOTS_SANITIZED_ALLOCATOR
void reserveHeapForInput(const std::string&) {}
#else
namespace {

// Generous on purpose: address space that is never touched costs nothing.
constexpr std::size_t kBytesPerInputByte = 64;
constexpr std::size_t kFixedBytes = std::size_t{64} << 20;
// What a run touches of the heap, per input byte, at the least (a large
// file takes about 23): these pages are made resident up front.
constexpr std::size_t kTouchedBytesPerInputByte = 20;
// What a run touches of the heap, per input byte, at the most (the peak
// resident set of a large file, the program itself included, is 23.6 to
// 23.7): the whole transparent huge pages inside it are asked for.
constexpr std::size_t kWorkingSetBytesPerInputByte = 24;
constexpr std::uintptr_t kPageBytes = 4096;
constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;
// Address space left unreserved under a limit (ulimit -v): room for the run's
// stack thread, as large as a main thread's usual stack.
constexpr std::size_t kLeftForTheStack = std::size_t{8} << 20;

std::size_t physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * pageSize : 0;
}

// Under strict accounting (vm.overcommit_memory = 2) reserved address space
// counts as committed memory, so a generous reservation could make a large
// input fail where the real working set would fit: reserve nothing there.
bool strictOvercommit() {
  std::FILE* setting = std::fopen("/proc/sys/vm/overcommit_memory", "r");
  if (setting == nullptr) return false;
  int mode = 0;
  const bool read = std::fscanf(setting, "%d", &mode) == 1;
  std::fclose(setting);
  return read && mode == 2;
}

}  // namespace

void reserveHeapForInput(const std::string& inputPath) {
  struct stat info;
  if (::stat(inputPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (strictOvercommit()) return;
  const std::size_t expected = static_cast<std::size_t>(info.st_size) * kBytesPerInputByte;
  std::size_t reserve = std::min(expected + kFixedBytes, physicalMemory());
  // Taken by the heap, the last of the address space would leave the parse
  // no stack thread, only the main thread's stack, which grows on demand
  // and there could not.
  const std::size_t left = addressSpaceLeft();
  if (left != SIZE_MAX) {
    reserve = std::min(reserve, left > kLeftForTheStack ? left - kLeftForTheStack : 0);
  }

  // The worker thread shares the main arena, which grows in one piece;
  // large blocks come from it too instead of mappings of their own, and
  // freed space at its top stays for later allocations.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);

  // Grow the heap once by the whole reservation; freed, it becomes the free
  // top of the heap that later allocations are carved from.
  void* block = std::malloc(reserve);
  if (block == nullptr) return;
  // The start of the block is what later allocations are carved from
  // first. Every whole 2 MB page that lies inside what the run will touch
  // is asked to be a transparent huge page, before anything is made
  // resident, so that the pages made resident below come as huge pages. A
  // small input has no whole 2 MB page inside its working set and asks for
  // none. Where transparent huge pages are off the request changes
  // nothing, and 4 KB pages serve as before.
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const std::size_t inputBytes = static_cast<std::size_t>(info.st_size);
  const std::uintptr_t hugeFirst = (at + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t hugeEnd =
      std::min(at + inputBytes * kWorkingSetBytesPerInputByte, at + reserve) &
      ~(kHugePageBytes - 1);
  if (hugeEnd > hugeFirst) {
    ::madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
  }
  // Pages that the run is bound to touch are made resident in one call
  // instead of one page fault each; a kernel without MADV_POPULATE_WRITE
  // refuses, and the pages come one by one as before.
  const std::uintptr_t first = (at + kPageBytes - 1) & ~(kPageBytes - 1);
  const std::uintptr_t end =
      std::min(first + inputBytes * kTouchedBytesPerInputByte,
               at + reserve) & ~(kPageBytes - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  std::free(block);
}
#endif

}  // namespace org::velmora
