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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The characters of a KEY token, spelled out: <cctype> would follow the locale.
bool isNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ',' ||
         c == '-' || c == '/' || c == '@' || c == '_';
}

std::size_t skipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// Whether a name and then "=" or "{" follow the ";" at `semicolon`: the
// start of another entry. Each scan stops at the next ";", so checking
// every ";" of a token reads it about once.
bool entryFollows(const std::string& text, std::size_t semicolon) {
  std::size_t at = skipBlanks(text, semicolon + 1);
  const std::size_t name = at;
  while (at < text.size() && isNameChar(text[at])) ++at;
  if (at == name) return false;
  at = skipBlanks(text, at);
  return at < text.size() && (text[at] == '=' || text[at] == '{');
}

// For a "<...>" or "[...]" token that swallowed further entries: the text
// after its value. Empty when the whole token is the value.
std::string tailAfterValue(antlr4::Token& token) {
  if (token.getType() != DTSParser::NUMBER2 && token.getType() != DTSParser::ARR) return "";
  const std::string text = token.getText();
  std::size_t semicolon = text.find(';');
  while (semicolon != std::string::npos && !entryFollows(text, semicolon)) {
    semicolon = text.find(';', semicolon + 1);
  }
  if (semicolon == std::string::npos) return "";
  // A bracket of either kind ends the value: the token may hold a list, and
  // with only its own kind "[1], <2>; x = [3]" would keep "<2>" after it.
  std::size_t end = text.find_last_of(">]", semicolon);
  // None: the last non-blank ends it, at worst the opening bracket.
  if (end == std::string::npos) end = text.find_last_not_of(" \t\r\n", semicolon - 1);
  return text.substr(end + 1);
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
