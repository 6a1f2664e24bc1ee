#pragma once

#include <string>

namespace org::velmora {

// Turns a text into the path the tool uses: every run of "/" becomes one
// "/", and a trailing "/" is dropped (a text of slashes only stays "/").
// A relative path stays relative.
std::string toFileSystemPath(const std::string& text);

}  // namespace org::velmora
