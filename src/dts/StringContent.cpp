/*
 * Scans a string for the first byte a DTS string cannot hold unescaped.
 */
#include "dts/StringContent.h"

namespace org::velmora::dts {

std::optional<char> firstCharNeedingEscape(std::string_view text) {
  for (const char c : text) {
    // The unsigned comparison lets bytes from 0x80 up pass.
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return c;
  }
  return std::nullopt;
}

}  // namespace org::velmora::dts
