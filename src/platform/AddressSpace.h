#pragma once

#include <cstddef>

namespace org::velmora {

// Address space the process may still map under its RLIMIT_AS (ulimit -v);
// SIZE_MAX when there is no such limit or the space in use cannot be read.
std::size_t addressSpaceLeft();

}  // namespace org::velmora
