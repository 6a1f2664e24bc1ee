/*
 * Limits dic nesting by the stack left when a parse starts, and builds leaf nodes from the
 * parser's arenas. enterRule tracks open contexts itself, dropping ones already left; consume adds
 * terminal or error nodes directly.
 */
#include "dts/GuardedDTSParser.h"

#include <algorithm>
#include <memory>
#include <string>

#include "dts/ListExitErrorStrategy.h"
#include "platform/StackRoom.h"

namespace org::velmora::dts {

std::size_t stackBytesKeptOf(std::size_t stackRoom) {
  // Without AddressSanitizer, 1 MB of room gives a third of about 341 KB, clamped to 256 KB; 48 KB
  // gives 16 KB, raised to 32 KB.
  return std::clamp(stackRoom / 3, kStackBytesKeptLeast, kStackBytesKept);
}

std::size_t nestingLimitFor(std::size_t stackRoom) {
  const std::size_t kept = stackBytesKeptOf(stackRoom);
  // No room beyond the kept part yields limit 0, so the first dic throws.
  if (stackRoom <= kept) return 0;
  return std::min(kMaxNestingDepth, (stackRoom - kept) / kStackBytesPerLevel);
}

NestingTooDeep::NestingTooDeep(std::size_t limit)
    : std::runtime_error("nodes nested deeper than " + std::to_string(limit) + " levels") {}

GuardedDTSParser::GuardedDTSParser(antlr4::TokenStream* input) : DTSParser(input) {
  setErrorHandler(std::make_shared<ListExitErrorStrategy>());
}

void GuardedDTSParser::enterRule(antlr4::ParserRuleContext* localctx, size_t state,
                                 size_t ruleIndex) {
  // Contexts left since the last entry sit above the new context's parent.
  while (!openContexts_.empty() && openContexts_.back() != localctx->parent) {
    if (openContexts_.back()->getRuleIndex() == RuleDic) --openNodes_;
    openContexts_.pop_back();
  }
  // Nothing open: a parse starts here, and the stack below is what it has.
  if (openContexts_.empty()) nestingLimit_ = nestingLimitFor(stackRoomBelowCaller());
  if (ruleIndex == RuleDic) {
    // Checked before counting, so a limit of N admits exactly N nested dics.
    if (openNodes_ >= nestingLimit_) throw NestingTooDeep(nestingLimit_);
    ++openNodes_;
  }
  openContexts_.push_back(localctx);
  DTSParser::enterRule(localctx, state, ruleIndex);
}

antlr4::Token* GuardedDTSParser::consume() {
  // Parse listeners take the runtime's way.
  if (!_buildParseTrees || !_parseListeners.empty()) return DTSParser::consume();
  antlr4::Token* matched = getCurrentToken();
  if (matched->getType() != antlr4::Token::EOF) getInputStream()->consume();
  // Tokens consumed while the error handler is recovering become error nodes, the rest terminal
  // nodes.
  if (_errHandler->inErrorRecoveryMode(this)) {
    _ctx->addChild(errorNodes_.make(matched));
  } else {
    _ctx->addChild(terminalNodes_.make(matched));
  }
  return matched;
}

}  // namespace org::velmora::dts
