#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace dtsbench {

// The benchmarks' --sizes=MB,... list: positive numbers, fractions allowed.
// Anything else gives an empty list, which the callers report as misuse.
inline std::vector<double> parseSizes(const std::string& list) {
  std::vector<double> sizes;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) {
    char* end = nullptr;
    const double size = std::strtod(item.c_str(), &end);
    if (end == item.c_str() || *end != '\0' || !(size > 0)) return {};
    sizes.push_back(size);
  }
  return sizes;
}

}  // namespace dtsbench
