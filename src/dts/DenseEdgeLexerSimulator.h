#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

class CodePointStream;

// The runtime's lexer simulator with the DFA walk made cheap per character.
//
// On the tool's CodePointStream in the default mode, a token is first
// matched with the DFA over ASCII that the build works out from the grammar
// (tools/dts_lexer_table.cpp): no DFA is built at run time, which the
// runtime does anew in every process at a cost that dominates a small
// file. A token that meets a character beyond ASCII is matched again from
// its start by the walk below, which the runtime's DFA serves.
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
//     virtual calls;
//   - where no token starts, matchOrFail() says so by its result instead
//     of throwing LexerNoViableAltException (match() still throws), so a
//     lexer can report the error and recover without unwinding the stack.
// Tokens, positions, errors and their messages are the runtime's.
//
// The table holds pointers into the DFA of this lexer's grammar: clearDFA()
// through this simulator empties it too.
class DenseEdgeLexerSimulator final : public antlr4::atn::LexerATNSimulator {
 public:
  DenseEdgeLexerSimulator(antlr4::Lexer* recog, const antlr4::atn::ATN& atn,
                          std::vector<antlr4::dfa::DFA>& decisionToDFA,
                          antlr4::atn::PredictionContextCache& sharedContextCache);

  // What matchOrFail() returns where match() throws: no token type.
  static constexpr size_t kNoToken = static_cast<size_t>(-2);

  size_t match(antlr4::CharStream* input, size_t mode) override;
  // match(), except that where no token starts at the input's position it
  // returns kNoToken; the input is then where match() would throw, and
  // the exception it would throw is noTokenError().
  size_t matchOrFail(antlr4::CharStream* input, size_t mode);
  antlr4::LexerNoViableAltException noTokenError(antlr4::CharStream* input) const;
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

  // What walkTable() returns for a token that met a character beyond ASCII:
  // the input, line and column are back at the token's start.
  static constexpr size_t kBeyondTable = static_cast<size_t>(-3);

  // The match on the build's ASCII tables; kBeyondTable when they do not
  // reach.
  size_t walkTable(CodePointStream* input);
  // The DFA walk of execATN, reading characters through `reader`.
  template <typename Reader>
  size_t walk(antlr4::CharStream* input, const Reader& reader, antlr4::dfa::DFAState* ds0);
  // failOrAccept() without the throw: kNoToken where it throws.
  size_t acceptOrFail(antlr4::CharStream* input, antlr4::atn::ATNConfigSet* reach, size_t t);
  void recordAccept(size_t index, antlr4::dfa::DFAState* dfaState);
  EdgeRow& rowOf(const antlr4::dfa::DFAState* s);
  antlr4::dfa::DFAState* readSharedEdge(antlr4::dfa::DFAState* s, size_t t);
  ActionKind actionKindOf(const antlr4::dfa::DFAState* s);
  void runActions(antlr4::CharStream* input, const antlr4::dfa::DFAState* s);

  // [mode][DFA state number]: the edges read so far; nullptr is unknown.
  std::vector<std::vector<EdgeRow>> edges_;
  std::vector<std::vector<ActionKind>> actionKinds_;  // [mode][state number]
  AcceptRecord accept_;
  // Of the last match that found no token: the configurations tried.
  antlr4::atn::ATNConfigSet* deadEndConfigs_ = nullptr;
};

}  // namespace org::velmora::dts
