#include "layout/ValueSpan.h"

#include "dts/DTSParser.h"

namespace org::velmora {
namespace {

using dts::DTSParser;

bool hasType(antlr4::BufferedTokenStream& tokens, std::size_t index, std::size_t type) {
  return index < tokens.size() && tokens.get(index)->getType() == type;
}

bool isValue(antlr4::BufferedTokenStream& tokens, std::size_t index) {
  if (index >= tokens.size()) return false;
  const std::size_t type = tokens.get(index)->getType();
  return type == DTSParser::STRING || type == DTSParser::NUMBER2 || type == DTSParser::ARR ||
         type == DTSParser::NUMBER;
}

// For a "<...>" or "[...]" token that holds a ";": the text after the
// closing bracket that ends its value. Empty when the whole token is the value.
std::string tailAfterValue(antlr4::Token& token) {
  if (token.getType() != DTSParser::NUMBER2 && token.getType() != DTSParser::ARR) return "";
  const std::string text = token.getText();
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return "";
  // A bracket of either kind ends the value: with only the token's own kind,
  // "<1]; x = <2>" and "[1;2>; x = [3]" would lose x.
  std::size_t close = text.find_last_of(">]", semicolon);
  // Found: the token itself ends with one.
  if (close == std::string::npos) close = text.find_first_of(">]", semicolon);
  return text.substr(close + 1);
}

}  // namespace

std::optional<ValueSpan> findValueSpan(antlr4::BufferedTokenStream& tokens, std::size_t first) {
  if (first >= tokens.size() || tokens.get(first)->getType() == antlr4::Token::EOF) {
    return std::nullopt;
  }
  ValueSpan span{first, first, tailAfterValue(*tokens.get(first))};
  if (!span.keptTail.empty() || !isValue(tokens, first)) return span;

  std::size_t last = first;
  std::string tail;
  while (tail.empty() && hasType(tokens, last + 1, DTSParser::T__2) && isValue(tokens, last + 2)) {
    last += 2;
    tail = tailAfterValue(*tokens.get(last));
  }
  // A list counts only when it ends: at a ";" or inside its last token.
  if (last > first && (!tail.empty() || hasType(tokens, last + 1, DTSParser::SEMICOLON))) {
    span.last = last;
    span.keptTail = std::move(tail);
  }
  return span;
}

}  // namespace org::velmora
