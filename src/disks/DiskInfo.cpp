/*
 * Turns a block-device entry's information file into a key-to-value map: the file is read as UTF-8
 * lines, each line is split at "=", and its first two pieces become the key and the value.
 */
#include "disks/DiskInfo.h"

#include "disks/TextLines.h"

namespace org::velmora {
namespace {

// Bounds-checked access to a piece: the line "a" splits into one piece, so asking for index 1
// throws "Index 1 out of bounds for length 1".
const std::string& piece(const std::vector<std::string>& pieces, std::size_t index) {
  if (index >= pieces.size()) {
    throw MalformedDiskInfo("Index " + std::to_string(index) + " out of bounds for length " +
                            std::to_string(pieces.size()));
  }
  return pieces[index];
}

}  // namespace

std::string diskInfoPath(const std::string& entryPath) {
  return entryPath + "/device/qorv_block_info";
}

DiskInfo readDiskInfo(const std::string& entryPath) {
  const std::vector<std::string> lines = readUtf8Lines(diskInfoPath(entryPath));
  DiskInfo info;
  for (const std::string& line : lines) {
    const std::vector<std::string> pieces = splitInfoLine(line);
    const std::string& key = infoKey(pieces);
    const std::string& value = infoValue(pieces);
    // The first value stays in the map, and a repeated key throws even when both values match.
    const auto [existing, added] = info.emplace(key, value);
    if (!added) {
      throw MalformedDiskInfo("Duplicate key " + key + " (attempted merging values " +
                              existing->second + " and " + value + ")");
    }
  }
  return info;
}

std::vector<std::string> splitInfoLine(const std::string& line) {
  if (line.find('=') == std::string::npos) return {line};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t separator = line.find('=', start);
    if (separator == std::string::npos) {
      pieces.push_back(line.substr(start));
      break;
    }
    pieces.push_back(line.substr(start, separator - start));
    start = separator + 1;
  }
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  return pieces;
}

const std::string& infoKey(const std::vector<std::string>& pieces) { return piece(pieces, 0); }

const std::string& infoValue(const std::vector<std::string>& pieces) { return piece(pieces, 1); }

}  // namespace org::velmora
