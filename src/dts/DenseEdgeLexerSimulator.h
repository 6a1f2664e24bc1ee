#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// The runtime's lexer simulator with the DFA walk made cheap per character.
//
// The runtime looks every DFA edge up in a hash map of the (shared) DFA
// state under a process-wide read/write lock: one lock pair per input
// character. This simulator keeps its own dense table of the edges it has
// used, a row of 128 targets (the ASCII range, the only symbols the runtime
// keeps edges for) per DFA state, read without a lock. The shared DFA stays
// the one source: a missing entry is read from it (under its lock) and
// every new edge is still added to it, so other lexers and later instances
// see the same DFA.
//
// The walk itself is the runtime's, without its per-token overheads:
//   - match() releases its mark without a heap-held finally action;
//   - the last accept state lives in a record of this class, cleared at
//     every match (the runtime's record does not start cleared and is out of
//     reach of subclasses);
//   - an accept state whose only action is `skip` calls Lexer::skip()
//     directly instead of running the action executor;
//   - on the tool's CodePointStream the walk reads characters without
//     virtual calls.
// Tokens, positions, errors and their messages are the runtime's.
//
// The table holds pointers into the DFA of this lexer's grammar: clearDFA()
// through this simulator empties it too.
class DenseEdgeLexerSimulator final : public antlr4::atn::LexerATNSimulator {
 public:
  DenseEdgeLexerSimulator(antlr4::Lexer* recog, const antlr4::atn::ATN& atn,
                          std::vector<antlr4::dfa::DFA>& decisionToDFA,
                          antlr4::atn::PredictionContextCache& sharedContextCache);

  size_t match(antlr4::CharStream* input, size_t mode) override;
  void reset() override;
  void clearDFA() override;

 protected:
  size_t execATN(antlr4::CharStream* input, antlr4::dfa::DFAState* ds0) override;
  antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* s, size_t t) override;
  size_t failOrAccept(antlr4::CharStream* input, antlr4::atn::ATNConfigSet* reach,
                      size_t t) override;
  void captureSimState(antlr4::CharStream* input, antlr4::dfa::DFAState* dfaState) override;
  void addDFAEdge(antlr4::dfa::DFAState* p, size_t t, antlr4::dfa::DFAState* q) override;
  using antlr4::atn::LexerATNSimulator::addDFAEdge;

 private:
  static constexpr std::size_t kEdgeSymbols = MAX_DFA_EDGE + 1;
  using EdgeRow = std::array<antlr4::dfa::DFAState*, kEdgeSymbols>;

  // What an accept state's actions amount to, worked out once per state.
  enum class ActionKind : std::uint8_t { kUnknown, kNone, kSkipOnly, kOther };

  // The last accept state passed in the current match, and where it was.
  struct AcceptRecord {
    std::size_t index = 0;
    std::size_t line = 0;
    std::size_t charPos = 0;
    antlr4::dfa::DFAState* state = nullptr;
  };

  // The DFA walk of execATN, reading characters through `reader`.
  template <typename Reader>
  size_t walk(antlr4::CharStream* input, const Reader& reader, antlr4::dfa::DFAState* ds0);
  void recordAccept(size_t index, antlr4::dfa::DFAState* dfaState);
  EdgeRow& rowOf(const antlr4::dfa::DFAState* s);
  antlr4::dfa::DFAState* readSharedEdge(antlr4::dfa::DFAState* s, size_t t);
  ActionKind actionKindOf(const antlr4::dfa::DFAState* s);
  void runActions(antlr4::CharStream* input, const antlr4::dfa::DFAState* s);

  // [mode][DFA state number]: the edges read so far; nullptr is unknown.
  std::vector<std::vector<EdgeRow>> edges_;
  std::vector<std::vector<ActionKind>> actionKinds_;  // [mode][state number]
  AcceptRecord accept_;
};

}  // namespace org::velmora::dts
