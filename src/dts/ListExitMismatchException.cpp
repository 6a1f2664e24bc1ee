/*
 * An input mismatch whose offending state and context are those noted at a list exit, so its
 * expected tokens are the ones valid at that point.
 */
#include "dts/ListExitMismatchException.h"

namespace org::velmora::dts {

ListExitMismatchException::ListExitMismatchException(antlr4::Parser* recognizer,
                                                     size_t notedState,
                                                     antlr4::ParserRuleContext* notedContext)
    : antlr4::InputMismatchException(recognizer), notedContext_(notedContext) {
  // Overrides the parser's current state, which the base constructor recorded.
  setOffendingState(notedState);
}

antlr4::misc::IntervalSet ListExitMismatchException::getExpectedTokens() const {
  return getRecognizer()->getATN().getExpectedTokens(getOffendingState(), notedContext_);
}

antlr4::RuleContext* ListExitMismatchException::getCtx() const { return notedContext_; }

}  // namespace org::velmora::dts
