#include "platform/Utf8Check.h"

#include "platform/Utf8.h"

namespace org::velmora {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The reported length of an ill-formed sequence that the well-formedness
// rules cut after `length` bytes. Only after ED does it differ: A0..BF count
// as a second byte too, and the encoded surrogate is rejected once all the
// bytes there are have been taken (see the header).
std::size_t reportedLength(const unsigned char* bytes, std::size_t available,
                          std::size_t length) {
  if (bytes[0] != 0xED || available < 2 || bytes[1] < 0xA0 || bytes[1] > 0xBF) return length;
  return available > 2 && isContinuation(bytes[2]) ? 3 : 2;
}

}  // namespace

std::optional<Utf8Fault> findUtf8Fault(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Step step = decodeUtf8Step(bytes + at, text.size() - at);
    if (!step.valid) {
      return Utf8Fault{at, reportedLength(bytes + at, text.size() - at, step.length)};
    }
    at += step.length;
  }
  return std::nullopt;
}

}  // namespace org::velmora
