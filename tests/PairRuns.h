#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace org::velmora::testing {

// A disk's "key = value" lines come in no particular order. This sorts each
// run of such lines in a console text, so that texts can be compared
// whatever order the pairs came in. Other lines ("modify path ...",
// "[ok] ...", "not ahci", the entry's path, failures) stay where they are.
inline std::string withPairRunsSorted(const std::string& text) {
  const auto isPair = [](const std::string& line) {
    return line.find(" = ") != std::string::npos && line.rfind("[", 0) != 0 &&
           line.rfind("modify path ", 0) != 0 && line.rfind("update ", 0) != 0;
  };
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start + 1));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  for (auto run = lines.begin(); run != lines.end();) {
    auto end = std::find_if_not(run, lines.end(), isPair);
    std::sort(run, end);
    run = end == lines.end() ? end : end + 1;
  }
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  return sorted;
}

}  // namespace org::velmora::testing
