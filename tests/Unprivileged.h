#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace org::velmora::testing {

// Runs `work` in a child process that file permissions bind: as root the
// child first becomes user and group nobody (65534), a member of
// `supplementaryGroups` only, otherwise it keeps the caller's identity.
// Returns what `work` returned, or "exception: <what>" when it threw.
// Throws std::runtime_error when the child cannot be run or cannot give up
// root.
std::string runUnprivileged(const std::function<std::string()>& work,
                            const std::vector<gid_t>& supplementaryGroups = {});

}  // namespace org::velmora::testing
