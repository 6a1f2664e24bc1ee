#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace org::velmora {

// The first ill-formed byte sequence of a UTF-8 text.
struct Utf8Fault {
  std::size_t offset;  // where the ill-formed sequence starts
  std::size_t length;  // how many bytes it spans
};

// Checks `bytes` as strict UTF-8 (RFC 3629: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF) and returns the first fault, if any.
//
// The length, which the information file's failure text shows, is:
//   - a byte that cannot start a sequence (80..BF, C0, C1, F5..FF): 1;
//   - otherwise the lead byte plus the trailing bytes that were still
//     acceptable before the first unacceptable one (Unicode's "maximal
//     subpart"); a sequence cut off by the end of the text counts every byte
//     that is left, so F0 9F 98 at the end gives 3;
//   - one exception to the maximal subpart: after ED any continuation byte
//     is taken as the second byte, and an encoded surrogate is rejected only
//     once all three bytes are there. So ED A0 80 gives 3, ED A0 41 and
//     ED A0 at the end give 2, where the maximal subpart would give 1.
std::optional<Utf8Fault> findUtf8Fault(std::string_view bytes);

}  // namespace org::velmora
