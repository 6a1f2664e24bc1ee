#pragma once

#include <string>

namespace org::velmora {

// Reads a whole file into memory. A failure is not an I/O failure for the
// tool's handlers: it ends the run with a diagnostic (std::runtime_error).
std::string readWholeFile(const std::string& path);

// Makes UTF-8 well-formed, leniently: each maximal ill-formed subsequence
// becomes one U+FFFD, and nothing fails. A byte-order mark is kept. Text
// that is well-formed already comes back as it is, without a copy.
std::string repairUtf8Lenient(std::string bytes);

}  // namespace org::velmora
