#pragma once

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// A mismatch found after the parser left a list whose end was optional.
// Its expected tokens are those at the point where the list could have
// ended (what may still extend the list, plus what may follow it), which
// tells the user far more than the set at the failing match alone.
class ListExitMismatchException : public antlr4::InputMismatchException {
 public:
  ListExitMismatchException(antlr4::Parser* recognizer, size_t notedState,
                            antlr4::ParserRuleContext* notedContext);

  antlr4::misc::IntervalSet getExpectedTokens() const override;
  antlr4::RuleContext* getCtx() const override;

 private:
  antlr4::ParserRuleContext* notedContext_;
};

}  // namespace org::velmora::dts
