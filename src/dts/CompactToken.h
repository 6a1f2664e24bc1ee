#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "antlr4-runtime.h"
#include "dts/CompactTokenBlock.h"

namespace org::velmora::dts {

// A lexer token in 32 bytes instead of the runtime's 128-byte CommonToken
// (and its allocator header), with the same answers: the stream keeps one
// per token of the file, so their size is much of the memory a large file
// costs.
//
// Tokens are placed in a CompactTokenBlock, which holds what they share
// (token source, input stream); deleting a token releases its place in the
// block.
//
// Positions, line, column and token index are 32-bit, the type 16-bit and
// the channel 8-bit; end of input keeps its full-width type (Token::EOF)
// and an unset token index reads INVALID_INDEX. fits() says whether a
// token's values have this room; the lexer makes a CommonToken for one that
// does not, and for one with a text of its own. A setter given a value
// without room throws std::out_of_range rather than store another value (a
// token index always has room for a file of fewer than 2^32 - 1
// characters).
//
// The text is read from the input stream by start and stop index, as
// CommonToken reads it when none was set; there is no room for one to be
// set. toString() is CommonToken's.
class CompactToken final : public antlr4::WritableToken {
 public:
  static bool fits(size_t type, size_t channel, size_t start, size_t stop, size_t line,
                   size_t charPositionInLine);

  // A token in `block` with values that fit(), or nullptr if the block is
  // full.
  static std::unique_ptr<CompactToken> place(CompactTokenBlock& block, size_t type,
                                             size_t channel, size_t start, size_t stop,
                                             size_t line, size_t charPositionInLine);

  // Gives the token's place back to its block.
  static void operator delete(void* token);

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

  // An empty text, as for CommonToken, means "read it from the input";
  // any other throws std::out_of_range.
  void setText(const std::string& text) override;
  void setType(size_t type) override;
  void setLine(size_t line) override;
  void setCharPositionInLine(size_t charPositionInLine) override;
  void setChannel(size_t channel) override;
  void setTokenIndex(size_t index) override;

 private:
  CompactToken(size_t type, size_t channel, size_t start, size_t stop, size_t line,
               size_t charPositionInLine);
  static void* operator new(std::size_t, void* place) { return place; }
  static void operator delete(void*, void*) {}

  CompactTokenBlock& block() const { return *CompactTokenBlock::of(this); }

  std::uint32_t start_;
  std::uint32_t length_;  // stop = start + length - 1 (EOF: length 0)
  std::uint32_t line_;
  std::uint32_t charPositionInLine_;
  std::uint32_t tokenIndex_;
  std::uint16_t type_;
  std::uint8_t channel_;
};

}  // namespace org::velmora::dts
