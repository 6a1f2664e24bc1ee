/*
 * Estimates the remaining address space as the RLIMIT_AS soft limit minus the process's total
 * size, read in pages from the first field of /proc/self/statm; it gives 0 once usage reaches the
 * limit.
 */
#include "platform/AddressSpace.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace org::velmora {

std::size_t addressSpaceLeft() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return SIZE_MAX;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  if (!read) return SIZE_MAX;
  const std::size_t used = static_cast<std::size_t>(pages) * sysconf(_SC_PAGESIZE);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace org::velmora
