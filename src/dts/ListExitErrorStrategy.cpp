#include "dts/ListExitErrorStrategy.h"

#include <vector>

#include "dts/ListExitMismatchException.h"

namespace org::velmora::dts {

using antlr4::atn::ATNState;

void ListExitErrorStrategy::reset(antlr4::Parser* recognizer) {
  antlr4::DefaultErrorStrategy::reset(recognizer);
  notedContext_ = nullptr;
  notedState_ = ATNState::INVALID_STATE_NUMBER;
  recoverySets_.clear();  // a new parse builds new contexts
}

void ListExitErrorStrategy::sync(antlr4::Parser* recognizer) {
  if (!inErrorRecoveryMode(recognizer)) {
    const antlr4::atn::ATN& atn = recognizer->getATN();
    const antlr4::misc::IntervalSet& next = atn.nextTokens(atn.states[recognizer->getState()]);
    if (next.contains(recognizer->getInputStream()->LA(1))) {
      notedContext_ = nullptr;
      notedState_ = ATNState::INVALID_STATE_NUMBER;
      return;
    }
    if (next.contains(antlr4::Token::EPSILON)) {
      if (notedContext_ == nullptr) {
        notedContext_ = recognizer->getContext();
        notedState_ = recognizer->getState();
      }
      return;
    }
  }
  // The lookahead fits nothing here: the runtime's own check reports and
  // repairs it (or does nothing in recovery mode).
  antlr4::DefaultErrorStrategy::sync(recognizer);
}

antlr4::Token* ListExitErrorStrategy::recoverInline(antlr4::Parser* recognizer) {
  if (antlr4::Token* matched = singleTokenDeletion(recognizer)) {
    recognizer->consume();  // the extra token is skipped; match the expected one
    return matched;
  }
  if (singleTokenInsertion(recognizer)) return getMissingSymbol(recognizer);
  if (notedContext_ != nullptr) {
    throw ListExitMismatchException(recognizer, notedState_, notedContext_);
  }
  throw antlr4::InputMismatchException(recognizer);
}

void ListExitErrorStrategy::endErrorCondition(antlr4::Parser* recognizer) {
  antlr4::DefaultErrorStrategy::endErrorCondition(recognizer);
  lastErrorStates.clear();
}

bool ListExitErrorStrategy::singleTokenInsertion(antlr4::Parser* recognizer) {
  // Could the lookahead follow the expected token? The follow set along the
  // chain of open rules equals the one the runtime builds from the whole
  // chain, but the climb stops at the first rule whose end is not reached.
  const antlr4::atn::ATN& atn = recognizer->getATN();
  ATNState* afterExpected = atn.states[recognizer->getState()]->transitions[0]->target;
  antlr4::misc::IntervalSet follow =
      atn.getExpectedTokens(afterExpected->stateNumber, recognizer->getContext());
  if (!follow.contains(recognizer->getInputStream()->LA(1))) return false;
  reportMissingToken(recognizer);
  return true;
}

antlr4::misc::IntervalSet ListExitErrorStrategy::getErrorRecoverySet(antlr4::Parser* recognizer) {
  // The union of what may follow each open rule invocation, from the current
  // one up to the start rule; built top-down from the nearest known context.
  std::vector<antlr4::RuleContext*> unknown;
  antlr4::misc::IntervalSet set;
  for (antlr4::RuleContext* ctx = recognizer->getContext();
       ctx != nullptr && ctx->invokingState != ATNState::INVALID_STATE_NUMBER;
       ctx = dynamic_cast<antlr4::RuleContext*>(ctx->parent)) {
    auto known = recoverySets_.find(ctx);
    if (known != recoverySets_.end()) {
      set = known->second;
      break;
    }
    unknown.push_back(ctx);
  }
  const antlr4::atn::ATN& atn = recognizer->getATN();
  for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
    ATNState* invoking = atn.states[(*it)->invokingState];
    auto* call = static_cast<antlr4::atn::RuleTransition*>(invoking->transitions[0]);
    set.addAll(atn.nextTokens(call->followState));
    recoverySets_.emplace(*it, set);
  }
  set.remove(antlr4::Token::EPSILON);
  return set;
}

}  // namespace org::velmora::dts
