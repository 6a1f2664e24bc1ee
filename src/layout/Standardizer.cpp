#include "layout/Standardizer.h"

#include "platform/Console.h"
#include "dts/DTSParser.h"

namespace org::velmora {

using antlr4::Token;
using dts::DTSParser;

// The layout rules test token types by these numbers.
static_assert(DTSParser::T__0 == 1 && DTSParser::T__1 == 2 && DTSParser::KEY == 7 &&
                  DTSParser::EQ == 10 && DTSParser::SEMICOLON == 11 &&
                  DTSParser::VERSION == 13,
              "DTS token numbering changed");

Standardizer::Standardizer(antlr4::BufferedTokenStream* tokens)
    : rewriter(tokens), tokens_(tokens) {}

void Standardizer::visitTerminal(antlr4::tree::TerminalNode* node) {
  // Built once: the rewriter takes texts by reference.
  static const std::string kLineEnd = "\r\n";
  static const std::string kBlank = " ";
  Token* token = node->getSymbol();
  const size_t type = token->getType();

  if (type == DTSParser::T__0) {
    ++tabCnt_;
  }
  if (type == DTSParser::T__1) {
    --tabCnt_;
  }
  // A "}" is checked after the decrement: it gets the depth of its entry.
  if ((type == DTSParser::KEY || type == DTSParser::T__1) && tabCnt_ > 0) {
    rewriter.insertBefore(token, tabs(static_cast<size_t>(tabCnt_)));
  }
  if (type == DTSParser::SEMICOLON || type == DTSParser::T__0 || type == DTSParser::VERSION) {
    rewriter.insertAfter(token, kLineEnd);
  }
  if (type == DTSParser::KEY || type == DTSParser::EQ) {
    rewriter.insertAfter(token, kBlank);
  }
  if (type == DTSParser::KEY) {
    enterName(*token);
  }
  if (type == DTSParser::SEMICOLON) {
    leaveEntry();
  }
}

const std::string& Standardizer::tabs(size_t count) {
  if (count >= tabRuns_.size()) {
    const size_t first = tabRuns_.size();
    tabRuns_.resize(count + 1);
    for (size_t n = first; n <= count; ++n) tabRuns_[n].assign(n, '\t');
  }
  return tabRuns_[count];
}

void Standardizer::enterName(const Token& name) {
  const std::string text = name.getText();
  if (text == "/") {
    lastKey_ = "/";
  } else {
    lastKey_ += '/';
    lastKey_ += text;
  }
  // Below the root "/" the raw path starts with "//"; only that first one
  // is folded, as a name may itself contain "//".
  std::string nodePath;
  const size_t doubleSlash = lastKey_.find("//");
  if (doubleSlash == std::string::npos) {
    nodePath = lastKey_;
  } else {
    nodePath.reserve(lastKey_.size() - 1);
    nodePath.append(lastKey_, 0, doubleSlash + 1);
    nodePath.append(lastKey_, doubleSlash + 2, std::string::npos);
  }
  map_.insert_or_assign(std::move(nodePath), name.getTokenIndex());
}

void Standardizer::leaveEntry() {
  // A ";" drops the last level. A path without "/" can only be empty here
  // (a name "/" below the top level resets the path, so the enclosing
  // entries' ";" find nothing left to cut); it stays empty, and later names
  // are read as if directly below the root.
  const size_t lastSlash = lastKey_.rfind('/');
  if (lastSlash == std::string::npos) {
    lastKey_.clear();
  } else {
    lastKey_.erase(lastSlash);
  }
}

bool Standardizer::hasTokenOfType(size_t index, size_t type) const {
  return index < tokens_->size() && tokens_->get(index)->getType() == type;
}

void Standardizer::put(const std::string& path, const std::string& value) {
  const auto found = map_.find(path);
  printLine("modify path " + path);
  if (found == map_.end()) {
    printLine("[err] path not found");
    return;
  }
  const size_t nameIndex = found->second;
  const size_t valueIndex = nameIndex + 2;
  // After syntax errors a name may be followed by "=" and then end of input;
  // there is no value to replace, and replacing end of input would append
  // the value to the file.
  if (!hasTokenOfType(nameIndex + 1, DTSParser::EQ) || valueIndex >= tokens_->size() ||
      tokens_->get(valueIndex)->getType() == Token::EOF) {
    printLine("[err] path not correct");
    return;
  }
  printLine("[ok] value " + value);
  rewriter.replace(valueIndex, value);
}

}  // namespace org::velmora
