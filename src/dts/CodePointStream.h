#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// The lexer's character stream: the runtime's ANTLRInputStream behaviour
// (code point indexes, LA, seek, interval texts clamped the same way), kept
// as UTF-8 instead of UTF-32. That is a quarter of the memory, and a token's
// text is a copy of its bytes instead of an encoding.
//
// Unlike loading UTF-8 into ANTLRInputStream, nothing is dropped (a leading
// U+FEFF stays and reaches the lexer) and nothing is rejected: the caller
// repairs the input first.
//
// Code point indexes map to byte offsets directly when the text is ASCII;
// otherwise by stepping from the lexer's position or from the end of the
// last text read (token texts are read in order), where most lookups are,
// else from the byte offset of every 64th code point.
class CodePointStream : public antlr4::CharStream {
 public:
  // `utf8` must be well-formed UTF-8 (see repairUtf8Lenient); a sequence
  // that is cut short throws std::invalid_argument.
  explicit CodePointStream(std::string utf8);
  // Code points up to U+10FFFF; a larger one throws std::range_error.
  // Surrogates are kept as they are, as the runtime's stream keeps them.
  explicit CodePointStream(const std::u32string& codePoints);

  void consume() override;
  size_t LA(ssize_t i) override;

  // LA(1) and consume() without a virtual call, for the lexer's inner loop.
  // advance() needs a code point ahead (peek() is not EOF).
  size_t peek() const {
    if (p_ >= size_) return EOF;
    const auto byte = static_cast<unsigned char>(utf8_[at_]);
    return byte < 0x80 ? byte : codePointAt(at_);
  }
  void advance() {
    const auto byte = static_cast<unsigned char>(utf8_[at_]);
    at_ += byte < 0x80 ? 1 : sequenceLengthAt(at_);
    ++p_;
  }
  std::size_t position() const { return p_; }

  ssize_t mark() override;
  void release(ssize_t marker) override;
  size_t index() override;
  void seek(size_t index) override;
  size_t size() override;
  std::string getSourceName() const override;
  std::string getText(const antlr4::misc::Interval& interval) override;
  std::string toString() const override;

 private:
  static constexpr std::size_t kCheckpointSpacing = 64;

  void indexCodePoints();
  std::size_t byteOffsetOf(std::size_t index) const;
  std::size_t forward(std::size_t offset, std::size_t codePoints) const;
  std::size_t codePointAt(std::size_t offset) const;
  std::size_t sequenceLengthAt(std::size_t offset) const;

  std::string utf8_;
  std::size_t size_ = 0;  // in code points
  bool ascii_ = true;
  std::vector<std::size_t> checkpoints_;  // [k]: byte offset of code point k * spacing
  std::size_t p_ = 0;                     // index of the next code point
  std::size_t at_ = 0;                    // its byte offset
  // Code point index and byte offset where the last interval text ended.
  std::pair<std::size_t, std::size_t> textEnd_{0, 0};
};

}  // namespace org::velmora::dts
