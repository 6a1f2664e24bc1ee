#pragma once

#include <string>
#include <string_view>

namespace org::velmora {

// Reads a whole file into memory. A failure is not an I/O failure for the
// tool's handlers: it ends the run with a diagnostic (std::runtime_error).
std::string readWholeFile(const std::string& path);

// Decodes UTF-8 leniently: each maximal ill-formed subsequence becomes one
// U+FFFD, and nothing fails. A byte-order mark is kept as U+FEFF.
std::u32string decodeUtf8Lenient(std::string_view bytes);

}  // namespace org::velmora
