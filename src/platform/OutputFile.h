#pragma once

#include <string>
#include <string_view>

namespace org::velmora {

// Writes `bytes` to `path`: created with 0666 less the umask when missing,
// a symbolic link followed, an existing file left holding exactly `bytes`.
// Every failure is an IoFailure with the text the tool prints.
//
// On a regular file the space is reserved before anything is overwritten,
// so a full file system leaves an existing file (possibly the input itself)
// as it was instead of cut short.
void writeOutputFile(const std::string& path, std::string_view bytes);

}  // namespace org::velmora
