#pragma once

#include <cstddef>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// The runtime's parser simulator with its DFA edges read from a table of
// its own.
//
// The runtime looks every edge of a prediction up in a hash map of the
// shared DFA state under a process-wide read/write lock. This simulator
// keeps, per decision, a dense row of targets (one per token type and end
// of input) for each DFA state it has walked, read without a lock. The
// shared DFA stays the one source: a missing entry is read from it and
// every new edge is still added to it. Predictions are the runtime's.
//
// The table holds pointers into the grammar's DFA: clearDFA() through this
// simulator empties it too.
class DenseEdgeParserSimulator final : public antlr4::atn::ParserATNSimulator {
 public:
  DenseEdgeParserSimulator(antlr4::Parser* parser, const antlr4::atn::ATN& atn,
                           std::vector<antlr4::dfa::DFA>& decisionToDFA,
                           antlr4::atn::PredictionContextCache& sharedContextCache);

  // Replaces the parser's simulator (made by the generated constructor) by
  // one of this class over the same DFA; the parser's destructor deletes it.
  static void installIn(antlr4::Parser& parser);

  void clearDFA() override;

 protected:
  antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* previousD,
                                                size_t t) override;
  antlr4::dfa::DFAState* addDFAEdge(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* from,
                                    ssize_t t, antlr4::dfa::DFAState* to) override;

 private:
  // The entry for the edge from `s` on token type `t` in decision
  // `decision`; nullptr if this table has no room for it.
  antlr4::dfa::DFAState** entry(std::size_t decision, const antlr4::dfa::DFAState* s,
                                std::size_t t);

  std::size_t symbols_;  // end of input, then token types 0 .. maxTokenType
  // [decision]: rows of `symbols_` targets by DFA state number; nullptr is
  // unknown.
  std::vector<std::vector<antlr4::dfa::DFAState*>> edges_;
};

}  // namespace org::velmora::dts
