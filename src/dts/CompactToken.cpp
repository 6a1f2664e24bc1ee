/*
 * Packs a token's values into fixed-width fields of a CompactToken placed in a CompactTokenBlock,
 * and widens them back in every getter. place() takes room from the block and builds the token in
 * it, while the class's operator delete gives that room back, so the unique_ptr's delete drops one
 * reference of the block instead of freeing memory. Source and input stream are not stored per
 * token but found through the block from the token's own address. Setters check for room before
 * storing and throw std::out_of_range otherwise, whereas the constructor narrows on trust that
 * fits() was checked first.
 */
#include "dts/CompactToken.h"

#include <limits>
#include <stdexcept>

namespace org::velmora::dts {
namespace {

constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();
// The largest 16-bit value stands for end of input, so an ordinary type must stay below it; the
// full-width Token::EOF cannot be stored as it is.
constexpr std::uint16_t kEofType = std::numeric_limits<std::uint16_t>::max();
// The all-ones 32-bit value stands for an unset token index, so a real index must be below it.
constexpr std::uint32_t kNoTokenIndex = kMax32;
constexpr size_t kMaxChannel = std::numeric_limits<std::uint8_t>::max();

// E.g. type 65534 fits, but 65535 does not, because it would read back as EOF.
bool typeFits(size_t type) { return type < kEofType || type == antlr4::Token::EOF; }

std::uint16_t typeCode(size_t type) {
  return type == antlr4::Token::EOF ? kEofType : static_cast<std::uint16_t>(type);
}

// Tokens run from start to stop inclusive; end of input has stop = start - 1.
size_t lengthOf(size_t start, size_t stop) { return stop + 1 - start; }

// Refuses rather than truncates: 2^32 would otherwise be stored as 0.
std::uint32_t narrow32(size_t value, const char* what) {
  if (value > kMax32) throw std::out_of_range(std::string("compact token: ") + what);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Checks the length rather than stop because the token stores start and length; for end of input
// stop is start - 1, and lengthOf's size_t arithmetic still gives 0 even at start 0, where stop is
// the largest size_t.
bool CompactToken::fits(size_t type, size_t channel, size_t start, size_t stop, size_t line,
                        size_t charPositionInLine) {
  return typeFits(type) && channel <= kMaxChannel && start <= kMax32 &&
         lengthOf(start, stop) <= kMax32 && line <= kMax32 && charPositionInLine <= kMax32;
}

// Allocation counts a reference for the token before it is built; the constructor only narrows and
// cannot throw, so that reference always ends up owned by the returned token.
std::unique_ptr<CompactToken> CompactToken::place(CompactTokenBlock& block, size_t type,
                                                  size_t channel, size_t start, size_t stop,
                                                  size_t line, size_t charPositionInLine) {
  void* room = block.allocate(sizeof(CompactToken));
  if (room == nullptr) return nullptr;
  return std::unique_ptr<CompactToken>(
      new (room) CompactToken(type, channel, start, stop, line, charPositionInLine));
}

// Runs for every delete of a CompactToken, including the unique_ptr's; the block is freed only
// when its last reference goes.
void CompactToken::operator delete(void* token) { CompactTokenBlock::of(token)->release(); }

// No range checks here: values are taken to have passed fits(). The token index starts unset.
CompactToken::CompactToken(size_t type, size_t channel, size_t start, size_t stop, size_t line,
                           size_t charPositionInLine)
    : start_(static_cast<std::uint32_t>(start)),
      length_(static_cast<std::uint32_t>(lengthOf(start, stop))),
      line_(static_cast<std::uint32_t>(line)),
      charPositionInLine_(static_cast<std::uint32_t>(charPositionInLine)),
      tokenIndex_(kNoTokenIndex),
      type_(typeCode(type)),
      channel_(static_cast<std::uint8_t>(channel)) {}

// A token whose start or stop is not inside the stream reads as "<EOF>": e.g. end of input at
// start 5 of a 5-code-point stream, or at start 0, where stop wraps to the largest size_t.
std::string CompactToken::getText() const {
  antlr4::CharStream* input = getInputStream();
  if (input == nullptr) return "";
  const size_t size = input->size();
  const size_t start = getStartIndex();
  const size_t stop = getStopIndex();
  if (start < size && stop < size) return input->getText(antlr4::misc::Interval(start, stop));
  return "<EOF>";
}

// Widens the 16-bit marker back to the full-width Token::EOF.
size_t CompactToken::getType() const { return type_ == kEofType ? EOF : type_; }

size_t CompactToken::getLine() const { return line_; }

size_t CompactToken::getCharPositionInLine() const { return charPositionInLine_; }

size_t CompactToken::getChannel() const { return channel_; }

size_t CompactToken::getTokenIndex() const {
  return tokenIndex_ == kNoTokenIndex ? INVALID_INDEX : tokenIndex_;
}

size_t CompactToken::getStartIndex() const { return start_; }

// E.g. start 10, length 3 gives stop 12; length 0 gives start - 1, computed in size_t.
size_t CompactToken::getStopIndex() const {
  return static_cast<size_t>(start_) + length_ - 1;
}

antlr4::TokenSource* CompactToken::getTokenSource() const { return block().source(); }

antlr4::CharStream* CompactToken::getInputStream() const { return block().input(); }

std::string CompactToken::toString() const {
  // CommonToken's format, from a CommonToken copy of this one.
  return antlr4::CommonToken(const_cast<CompactToken*>(this)).toString();
}

void CompactToken::setText(const std::string& text) {
  if (!text.empty()) throw std::out_of_range("compact token: text");
}

// Same rule as fits(), so a type the token would misread as EOF is refused.
void CompactToken::setType(size_t type) {
  if (!typeFits(type)) throw std::out_of_range("compact token: type");
  type_ = typeCode(type);
}

void CompactToken::setLine(size_t line) { line_ = narrow32(line, "line"); }

void CompactToken::setCharPositionInLine(size_t charPositionInLine) {
  charPositionInLine_ = narrow32(charPositionInLine, "column");
}

void CompactToken::setChannel(size_t channel) {
  if (channel > kMaxChannel) throw std::out_of_range("compact token: channel");
  channel_ = static_cast<std::uint8_t>(channel);
}

// INVALID_INDEX maps to the marker; any other index at or above it is refused, since storing 2^32
// - 1 would read back as unset.
void CompactToken::setTokenIndex(size_t index) {
  if (index == INVALID_INDEX) {
    tokenIndex_ = kNoTokenIndex;
    return;
  }
  if (index >= kNoTokenIndex) throw std::out_of_range("compact token: token index");
  tokenIndex_ = static_cast<std::uint32_t>(index);
}

// allocate() wants a multiple of 8, which 32 is.
static_assert(sizeof(CompactToken) == 32, "a compact token is 32 bytes");

}  // namespace org::velmora::dts
