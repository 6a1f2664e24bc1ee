#pragma once

#include <unordered_map>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// The runtime's default recovery with these changes:
//
// - `sync` notes the state and context of the last check that let the
//   parser leave a list (the lookahead did not continue it, but the list's
//   end was allowed there). A later mismatch that neither a deletion nor an
//   insertion can repair is then reported with what was expected at that
//   point, e.g. {',', ';'} for `c = 1.5, 2.5 3.5 4.5;` instead of just ';'.
//   A check that finds its token expected forgets the noted point.
// - The states of earlier failures are forgotten once a token has been
//   matched, so the "consume one token before resynchronising again" guard
//   only looks at failures since the last successful match.
// - Two lookups that the runtime does over the whole chain of open rules
//   are cut short, with the same results: the insertion test stops climbing
//   as soon as the follow set is known, and the recovery set of a context is
//   remembered. Otherwise a deeply nested file that is cut off costs time
//   quadratic in its depth, one full climb per open rule.
class ListExitErrorStrategy : public antlr4::DefaultErrorStrategy {
 public:
  void reset(antlr4::Parser* recognizer) override;
  void sync(antlr4::Parser* recognizer) override;
  antlr4::Token* recoverInline(antlr4::Parser* recognizer) override;

 protected:
  void endErrorCondition(antlr4::Parser* recognizer) override;
  bool singleTokenInsertion(antlr4::Parser* recognizer) override;
  antlr4::misc::IntervalSet getErrorRecoverySet(antlr4::Parser* recognizer) override;

 private:
  antlr4::ParserRuleContext* notedContext_ = nullptr;
  size_t notedState_ = antlr4::atn::ATNState::INVALID_STATE_NUMBER;

  // Recovery set of each context asked for so far (EPSILON still in it).
  // Contexts live as long as the parser and never change their parent.
  std::unordered_map<antlr4::RuleContext*, antlr4::misc::IntervalSet> recoverySets_;
};

}  // namespace org::velmora::dts
