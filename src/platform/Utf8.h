#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace org::velmora {

// One step of UTF-8 decoding as RFC 3629 and Unicode's well-formed byte
// sequences define it. `length` bytes are consumed: a whole code point when
// `valid`, else the maximal ill-formed subsequence (at least one byte), i.e.
// the longest prefix that could still have begun a well-formed sequence.
// The DTS input is repaired with it (InputText.h); the disk information file
// is checked strictly instead, with the failure lengths of Utf8Check.h.
struct Utf8Step {
  char32_t codePoint;
  std::size_t length;
  bool valid;
};

Utf8Step decodeUtf8Step(const unsigned char* bytes, std::size_t available);

// True when the eight bytes at `bytes` are all ASCII: DTS text is mostly
// ASCII, so the scans over it step a word at a time where they can.
inline bool isAsciiWord(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace org::velmora
