#pragma once
// The per-disk step as the run calls it. Kept inline in its own header so the
// disk scan itself does not depend on the Standardizer (its tests put through
// a stand-in).

#include <string>

#include "DiskScan.h"
#include "Standardizer.h"

namespace org::velmora {

inline void processDisk(const std::string& prefix, Standardizer& standardizer,
                        const std::string& entry) {
  processDisk(
      prefix,
      SlotValuePut([&standardizer](const std::string& path, const std::string& value) {
        standardizer.put(path, value);
      }),
      entry);
}

}  // namespace org::velmora
