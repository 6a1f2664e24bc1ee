#include "dts/CodePointStream.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/Utf8.h"

namespace org::velmora::dts {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence that a lead byte starts; 0 for a byte that starts
// none. Only the structure counts here: the text is well-formed already.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    throw std::range_error("code point above U+10FFFF");
  }
}

std::string encode(const std::u32string& codePoints) {
  std::string utf8;
  utf8.reserve(codePoints.size());
  for (char32_t c : codePoints) appendUtf8(utf8, c);
  return utf8;
}

}  // namespace

CodePointStream::CodePointStream(std::string utf8) : utf8_(std::move(utf8)) {
  indexCodePoints();
}

CodePointStream::CodePointStream(const std::u32string& codePoints)
    : CodePointStream(encode(codePoints)) {}

void CodePointStream::indexCodePoints() {
  const auto* data = reinterpret_cast<const unsigned char*>(utf8_.data());
  const std::size_t bytes = utf8_.size();
  // Pure ASCII, the usual case, needs no index: skip it a word at a time.
  std::size_t at = 0;
  while (at + 8 <= bytes && isAsciiWord(data + at)) at += 8;
  while (at < bytes && data[at] < 0x80) ++at;
  if (at == bytes) {
    size_ = bytes;
    return;
  }
  ascii_ = false;
  checkpoints_.reserve(bytes / kCheckpointSpacing + 1);
  std::size_t count = 0;
  for (at = 0; at < bytes;) {
    if (at + 8 <= bytes && isAsciiWord(data + at)) {
      // Eight ASCII code points; a checkpoint may fall among them.
      const std::size_t next = (count + kCheckpointSpacing - 1) / kCheckpointSpacing *
                               kCheckpointSpacing;
      if (next < count + 8) checkpoints_.push_back(at + (next - count));
      count += 8;
      at += 8;
      continue;
    }
    if (count % kCheckpointSpacing == 0) checkpoints_.push_back(at);
    const std::size_t length = sequenceLength(data[at]);
    bool whole = length != 0 && length <= bytes - at;
    for (std::size_t i = 1; whole && i < length; ++i) whole = isContinuation(data[at + i]);
    if (!whole) {
      throw std::invalid_argument("character stream: malformed UTF-8 at byte " +
                                  std::to_string(at));
    }
    at += length;
    ++count;
  }
  if (count % kCheckpointSpacing == 0) checkpoints_.push_back(at);
  size_ = count;
}

std::size_t CodePointStream::forward(std::size_t offset, std::size_t codePoints) const {
  const auto* data = reinterpret_cast<const unsigned char*>(utf8_.data());
  const std::size_t bytes = utf8_.size();
  while (codePoints > 0) {
    if (codePoints >= 8 && offset + 8 <= bytes && isAsciiWord(data + offset)) {
      offset += 8;  // eight ASCII code points
      codePoints -= 8;
      continue;
    }
    offset += sequenceLength(data[offset]);
    --codePoints;
  }
  return offset;
}

std::size_t CodePointStream::byteOffsetOf(std::size_t index) const {
  if (ascii_) return index;
  // From the lexer's position or from the end of the last text, whichever
  // lies just before; backwards from the lexer's position; else from the
  // checkpoint.
  for (const auto& [fromIndex, fromOffset] : {std::pair{p_, at_}, textEnd_}) {
    if (index >= fromIndex && index - fromIndex < kCheckpointSpacing) {
      return forward(fromOffset, index - fromIndex);
    }
  }
  if (index < p_ && p_ - index <= kCheckpointSpacing) {
    std::size_t offset = at_;
    for (std::size_t steps = p_ - index; steps > 0; --steps) {
      do {
        --offset;
      } while (isContinuation(static_cast<unsigned char>(utf8_[offset])));
    }
    return offset;
  }
  return forward(checkpoints_[index / kCheckpointSpacing], index % kCheckpointSpacing);
}

std::size_t CodePointStream::codePointAt(std::size_t offset) const {
  const auto* data = reinterpret_cast<const unsigned char*>(utf8_.data()) + offset;
  const unsigned char lead = data[0];
  switch (sequenceLength(lead)) {
    case 1: return lead;
    case 2: return ((lead & 0x1Fu) << 6) | (data[1] & 0x3Fu);
    case 3: return ((lead & 0x0Fu) << 12) | ((data[1] & 0x3Fu) << 6) | (data[2] & 0x3Fu);
    default:
      return ((lead & 0x07u) << 18) | ((data[1] & 0x3Fu) << 12) | ((data[2] & 0x3Fu) << 6) |
             (data[3] & 0x3Fu);
  }
}

std::size_t CodePointStream::sequenceLengthAt(std::size_t offset) const {
  return sequenceLength(static_cast<unsigned char>(utf8_[offset]));
}

void CodePointStream::consume() {
  if (p_ >= size_) throw antlr4::IllegalStateException("cannot consume EOF");
  advance();
}

size_t CodePointStream::LA(ssize_t i) {
  if (i == 1) return peek();
  if (i == 0) return 0;  // undefined
  // LA(-1) is the code point before the next one.
  const ssize_t target = static_cast<ssize_t>(p_) + (i < 0 ? i : i - 1);
  if (target < 0 || target >= static_cast<ssize_t>(size_)) return EOF;
  return codePointAt(byteOffsetOf(static_cast<std::size_t>(target)));
}

// The whole text is in memory: marks are not needed.
ssize_t CodePointStream::mark() { return -1; }

void CodePointStream::release(ssize_t) {}

size_t CodePointStream::index() { return p_; }

void CodePointStream::seek(size_t index) {
  index = std::min(index, size_);
  at_ = byteOffsetOf(index);
  p_ = index;
}

size_t CodePointStream::size() { return size_; }

std::string CodePointStream::getSourceName() const { return UNKNOWN_SOURCE_NAME; }

std::string CodePointStream::getText(const antlr4::misc::Interval& interval) {
  if (interval.a < 0 || interval.b < 0) return "";
  const std::size_t start = static_cast<std::size_t>(interval.a);
  if (start >= size_) return "";
  const std::size_t stop = std::min(static_cast<std::size_t>(interval.b), size_ - 1);
  // An interval that ends before it starts gives "" when empty (b = a - 1);
  // otherwise its count wraps and, as in the runtime's stream, the rest of
  // the stream is taken.
  const std::size_t count = std::min(stop - start + 1, size_ - start);
  const std::size_t from = byteOffsetOf(start);
  std::size_t to;
  if (start + count == size_) {
    to = utf8_.size();
  } else if (ascii_) {
    to = from + count;
  } else if (count <= kCheckpointSpacing) {
    to = forward(from, count);
  } else {
    to = byteOffsetOf(start + count);
  }
  // The next token's text starts close to where this one ends.
  textEnd_ = {start + count, to};
  return utf8_.substr(from, to - from);
}

std::string CodePointStream::toString() const { return utf8_; }

}  // namespace org::velmora::dts
