#include "Utf8Check.h"

namespace org::velmora {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Total length of the sequence that `lead` starts, or 0 when it starts none.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte carries the range limits that rule out overlong forms and
// values above U+10FFFF. Surrogates after ED are left to the caller (see the
// header for why).
bool acceptsSecond(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return isContinuation(second);
  }
}

}  // namespace

std::optional<Utf8Fault> findUtf8Fault(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t need = sequenceLength(lead);
    if (need == 0) return Utf8Fault{at, 1};
    for (std::size_t k = 1; k < need; ++k) {
      if (at + k >= bytes.size()) return Utf8Fault{at, k};
      const auto next = static_cast<unsigned char>(bytes[at + k]);
      const bool accepted = k == 1 ? acceptsSecond(lead, next) : isContinuation(next);
      if (!accepted) return Utf8Fault{at, k};
    }
    if (lead == 0xED && static_cast<unsigned char>(bytes[at + 1]) >= 0xA0) {
      return Utf8Fault{at, 3};
    }
    at += need;
  }
  return std::nullopt;
}

}  // namespace org::velmora
