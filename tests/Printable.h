#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace org::velmora::testing {

// A byte text as one readable word for test names and messages: printable
// ASCII stays, everything else (blanks included) becomes \xNN, and the empty
// text shows as <empty>.
inline std::string printable(std::string_view bytes) {
  if (bytes.empty()) return "<empty>";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

}  // namespace org::velmora::testing
