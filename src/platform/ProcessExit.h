#pragma once

namespace org::velmora {

// Thrown where the run must end the process at once with a status (the
// per-disk step after printing its failure line). It derives from nothing,
// so no handler for failures takes it; the process entry turns it into the
// exit status.
struct ProcessExit {
  int status;
};

}  // namespace org::velmora
