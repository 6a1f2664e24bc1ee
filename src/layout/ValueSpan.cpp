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

// For a "<...>" or "[...]" token that holds a ";": the text after the last
// closing bracket before that ";". Empty when the whole token is the value.
std::string tailAfterValue(antlr4::Token& token) {
  char closing;
  if (token.getType() == DTSParser::NUMBER2) {
    closing = '>';
  } else if (token.getType() == DTSParser::ARR) {
    closing = ']';
  } else {
    return "";
  }
  const std::string text = token.getText();
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return "";
  const std::size_t close = text.rfind(closing, semicolon);
  // "<;...>": no value ends before the ";"; the token is taken whole.
  if (close == std::string::npos) return "";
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
