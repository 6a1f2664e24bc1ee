#pragma once

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace org::velmora {

// One disk's information: key to value, both possibly empty.
using DiskInfo = std::unordered_map<std::string, std::string>;

// A malformed information file. Not an I/O failure: no handler takes it, so
// it ends the run with a diagnostic on standard error.
class MalformedDiskInfo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<entryPath>/device/qorv_block_info": where a block-device entry's kernel
// description lives.
std::string diskInfoPath(const std::string& entryPath);

// Reads the information file of the block-device entry `entryPath`, one
// "key=value" pair per line. Every line is read (and decoded) before the first
// is split, so an I/O failure anywhere wins over a malformed line. Throws
// IoFailure (see readUtf8Lines) or MalformedDiskInfo (a line without key or
// value, or a repeated key).
DiskInfo readDiskInfo(const std::string& entryPath);

// Cuts a line at every "=". Without "=" the whole line is the one piece;
// otherwise empty pieces are dropped from the end, which may leave none.
std::vector<std::string> splitInfoLine(const std::string& line);

// The first piece. Throws MalformedDiskInfo when there is none.
const std::string& infoKey(const std::vector<std::string>& pieces);

// The second piece; later pieces are ignored. Throws MalformedDiskInfo when
// there are fewer than two.
const std::string& infoValue(const std::vector<std::string>& pieces);

}  // namespace org::velmora
