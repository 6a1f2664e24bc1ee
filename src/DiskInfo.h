#pragma once
// CONTRACT HEADER (to be completed by the disk information work).

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace org::velmora {

using DiskInfo = std::unordered_map<std::string, std::string>;

// A malformed information file. Not an I/O failure: no handler takes it.
class MalformedDiskInfo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads "<entryPath>/device/qorv_block_info". Throws IoFailure or
// MalformedDiskInfo.
DiskInfo readDiskInfo(const std::string& entryPath);

std::vector<std::string> splitInfoLine(const std::string& line);
const std::string& infoKey(const std::vector<std::string>& pieces);
const std::string& infoValue(const std::vector<std::string>& pieces);

}  // namespace org::velmora
