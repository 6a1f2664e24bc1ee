#include "disks/AtaPort.h"

#include <cstdio>

namespace org::velmora {

std::optional<std::int32_t> parseAtaPortNumber(const std::string& text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) at = 1;
  if (at == text.size()) return std::nullopt;

  // Accumulate the magnitude in 64 bits and stop as soon as it leaves the
  // 32-bit range, so any number of digits is safe.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string formatAtaPort(std::int32_t port) {
  char text[16];
  std::snprintf(text, sizeof text, "<0x%02x>", static_cast<std::uint32_t>(port));
  return text;
}

}  // namespace org::velmora
