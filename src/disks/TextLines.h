#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace org::velmora {

// Cuts a text into lines at LF, CR and CR LF. Terminators belong to no line,
// a terminator at the very end starts no further line, and an empty text has
// no lines.
std::vector<std::string> splitLines(std::string_view text);

// Reads the whole file at `path` (links followed) as strict UTF-8 and returns
// its lines. Throws IoFailure:
//   - opening fails: openFailure(path, errno);
//   - a read fails, or closing fails after a complete read: transferFailure;
//   - the bytes are not UTF-8: "Input length = N" (see Utf8Check.h for N).
std::vector<std::string> readUtf8Lines(const std::string& path);

}  // namespace org::velmora
