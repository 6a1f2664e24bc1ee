#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// A lexer token in 56 bytes instead of the runtime's 128-byte CommonToken,
// with the same answers: the stream keeps one per token of the file, so its
// size is most of the memory a large file costs.
//
// Positions, line, column and token index are 32-bit, type and channel
// 16-bit; end of input keeps its full-width type (Token::EOF) and an unset
// token index reads INVALID_INDEX. fits() says whether a token's values
// have this room; the lexer makes a CommonToken for one that does not. A
// setter given a value without room throws std::out_of_range rather than
// store another value (a token index always has room for a file of fewer
// than 2^32 - 1 characters).
//
// The text is read from the input stream by start and stop index, as
// CommonToken reads it, unless one was set; toString() is CommonToken's.
class CompactToken final : public antlr4::WritableToken {
 public:
  static bool fits(size_t type, size_t channel, size_t start, size_t stop, size_t line,
                   size_t charPositionInLine);

  // The values must fit().
  CompactToken(antlr4::TokenSource* source, antlr4::CharStream* input, size_t type,
               size_t channel, size_t start, size_t stop, size_t line,
               size_t charPositionInLine);

  std::string getText() const override;
  size_t getType() const override;
  size_t getLine() const override;
  size_t getCharPositionInLine() const override;
  size_t getChannel() const override;
  size_t getTokenIndex() const override;
  size_t getStartIndex() const override;
  size_t getStopIndex() const override;
  antlr4::TokenSource* getTokenSource() const override;
  antlr4::CharStream* getInputStream() const override;
  std::string toString() const override;

  // An empty text, as for CommonToken, means "read it from the input".
  void setText(const std::string& text) override;
  void setType(size_t type) override;
  void setLine(size_t line) override;
  void setCharPositionInLine(size_t charPositionInLine) override;
  void setChannel(size_t channel) override;
  void setTokenIndex(size_t index) override;

 private:
  antlr4::TokenSource* source_;
  antlr4::CharStream* input_;
  std::unique_ptr<std::string> text_;  // set text; null for most tokens
  std::uint32_t start_;
  std::uint32_t length_;  // stop = start + length - 1 (EOF: length 0)
  std::uint32_t line_;
  std::uint32_t charPositionInLine_;
  std::uint32_t tokenIndex_;
  std::uint16_t type_;
  std::uint16_t channel_;
};

}  // namespace org::velmora::dts
