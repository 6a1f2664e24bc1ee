#include "layout/Standardizer.h"

#include "dts/DTSParser.h"
#include "layout/ValueSpan.h"
#include "platform/Console.h"

namespace org::velmora {

using antlr4::Token;
using dts::DTSParser;

// The layout rules test token types by these numbers.
static_assert(DTSParser::T__0 == 1 && DTSParser::T__1 == 2 && DTSParser::KEY == 7 &&
                  DTSParser::EQ == 10 && DTSParser::SEMICOLON == 11 &&
                  DTSParser::VERSION == 13,
              "DTS token numbering changed");

namespace {

// The rewriter keeps views of its insert texts: these live for the process.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlank = " ";

}  // namespace

Standardizer::Standardizer(antlr4::BufferedTokenStream* tokens)
    : rewriter(tokens), tokens_(tokens) {}

void Standardizer::visitTerminal(antlr4::tree::TerminalNode* node) {
  Token* token = node->getSymbol();
  const size_t type = token->getType();
  const size_t index = token->getTokenIndex();

  if (type == DTSParser::T__0) {
    ++tabCnt_;
  }
  if (type == DTSParser::T__1) {
    --tabCnt_;
  }
  // A "}" is checked after the decrement: it gets the depth of its entry.
  if ((type == DTSParser::KEY || type == DTSParser::T__1) && tabCnt_ > 0) {
    rewriter.insertBefore(index, tabs_.of(static_cast<size_t>(tabCnt_)));
  }
  if (type == DTSParser::SEMICOLON || type == DTSParser::T__0 || type == DTSParser::VERSION) {
    rewriter.insertAfter(index, kLineEnd);
  }
  if (type == DTSParser::KEY || type == DTSParser::EQ) {
    rewriter.insertAfter(index, kBlank);
  }
  if (type == DTSParser::KEY) {
    map_.set(entryPath_.enterName(token->getText()), index);
  }
  if (type == DTSParser::SEMICOLON) {
    entryPath_.leaveEntry();
  }
}

void Standardizer::put(const std::string& path, const std::string& value) {
  const std::optional<size_t> nameIndex = map_.find(path);
  printLine("modify path " + path);
  if (!nameIndex) {
    printLine("[err] path not found");
    return;
  }
  // After syntax errors a name may be followed by "=" and then end of input;
  // there is no value to replace, and replacing end of input would append
  // the value to the file.
  const bool followedByEquals = *nameIndex + 1 < tokens_->size() &&
                                tokens_->get(*nameIndex + 1)->getType() == DTSParser::EQ;
  const std::optional<ValueSpan> span =
      followedByEquals ? findValueSpan(*tokens_, *nameIndex + 2) : std::nullopt;
  if (!span) {
    printLine("[err] path not correct");
    return;
  }
  printLine("[ok] value " + value);
  rewriter.replace(span->first, span->last, value + span->keptTail);
}

}  // namespace org::velmora
