#pragma once

#include <cstddef>
#include <string>

namespace org::velmora::testing {

// A DTS text of `depth` nested nodes, the root and depth - 1 nodes "n",
// with `innermost` in the deepest one; when `closed`, the nodes are closed.
inline std::string nestedDts(std::size_t depth, bool closed = true,
                             const std::string& innermost = "a = <1>;\n") {
  std::string text = "/dts-v1/;\n/ {\n";
  text.reserve(text.size() + depth * (closed ? 7 : 4) + innermost.size());
  for (std::size_t level = 1; level < depth; ++level) text += "n {\n";
  text += innermost;
  if (closed) {
    for (std::size_t level = 0; level < depth; ++level) text += "};\n";
  }
  return text;
}

}  // namespace org::velmora::testing
