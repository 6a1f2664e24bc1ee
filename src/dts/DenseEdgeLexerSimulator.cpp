/*
 * Matches one token per call. On an exact CodePointStream in the default mode it first uses
 * walkTable over the build's ASCII tables; if that meets a code point above MAX_DFA_EDGE, the DFA
 * walk matches the token again from the same start. The DFA walk looks each edge up first in this
 * simulator's rows, indexed by mode and DFA state number, then in the shared DFA, copying what it
 * finds there; every new edge goes to both. Both walks keep the last accept state with its index,
 * line and column, then seek back there and skip or run its actions. A failed match leaves the
 * configurations tried in deadEndConfigs_ for noTokenError().
 */
#include "dts/DenseEdgeLexerSimulator.h"

#include <typeinfo>

#include "dts/CodePointStream.h"
#include "dts/DTSLexerTable.h"

namespace org::velmora::dts {

using antlr4::CharStream;
using antlr4::Token;
using antlr4::dfa::DFAState;

namespace {

// DFA state numbers this simulator keeps rows for; a state numbered outside
// (none of a real lexer's DFA) is served by the runtime's own lookup.
constexpr int kMaxTabledStates = 1 << 16;

// Negative numbers and those of 65536 or more get no row, which bounds how far rowOf() grows a
// mode's table.
bool tabled(const DFAState* s) {
  return s->stateNumber >= 0 && s->stateNumber < kMaxTabledStates;
}

}  // namespace

DenseEdgeLexerSimulator::DenseEdgeLexerSimulator(
    antlr4::Lexer* recog, const antlr4::atn::ATN& atn,
    std::vector<antlr4::dfa::DFA>& decisionToDFA,
    antlr4::atn::PredictionContextCache& sharedContextCache)
    : LexerATNSimulator(recog, atn, decisionToDFA, sharedContextCache) {}

// The exception is built from what matchOrFail left behind: _startIndex and deadEndConfigs_.
size_t DenseEdgeLexerSimulator::match(CharStream* input, size_t mode) {
  const size_t type = matchOrFail(input, mode);
  if (type == kNoToken) throw noTokenError(input);
  return type;
}

antlr4::LexerNoViableAltException DenseEdgeLexerSimulator::noTokenError(
    CharStream* input) const {
  return antlr4::LexerNoViableAltException(_recog, input, _startIndex, deadEndConfigs_);
}

// The mark is released on every path, including an exception from the walk or an action, so the
// stream is never left marked.
size_t DenseEdgeLexerSimulator::matchOrFail(CharStream* input, size_t mode) {
  _mode = mode;
  const ssize_t mark = input->mark();
  try {
    _startIndex = input->index();
    // Cleared for each token; a record left from an earlier token would otherwise be taken as this
    // token's accept state.
    accept_ = AcceptRecord{};
    // typeid matches the exact type only, so a subclass of CodePointStream takes the general path.
    if (mode == antlr4::Lexer::DEFAULT_MODE && typeid(*input) == typeid(CodePointStream)) {
      const size_t type = walkTable(static_cast<CodePointStream*>(input));
      // On kBeyondTable, input, line and column are already back at the start, so the DFA walk
      // below begins clean.
      if (type != kBeyondTable) {
        input->release(mark);
        return type;
      }
    }
    const antlr4::dfa::DFA& dfa = _decisionToDFA[mode];
    // With no start state in the DFA yet, the runtime's matchATN works it out; otherwise the walk
    // starts from it.
    const size_t type = dfa.s0 == nullptr ? matchATN(input) : execATN(input, dfa.s0);
    input->release(mark);
    return type;
  } catch (...) {
    input->release(mark);
    throw;
  }
}

// The base reset cannot reach this class's accept record, so it is cleared here too.
void DenseEdgeLexerSimulator::reset() {
  LexerATNSimulator::reset();
  accept_ = AcceptRecord{};
}

// The rows hold pointers into the DFA being discarded, and the action kinds are keyed by state
// numbers a rebuilt DFA may reuse, so both are emptied with it.
void DenseEdgeLexerSimulator::clearDFA() {
  LexerATNSimulator::clearDFA();
  edges_.clear();
  actionKinds_.clear();
}

namespace {

// How the walk reads characters: through the stream's virtual functions, or
// directly from the tool's own stream.
struct VirtualReader {
  CharStream* stream;
  size_t next() const { return stream->LA(1); }
  void advance() const { stream->consume(); }
  size_t index() const { return stream->index(); }
};

// Only valid on an exact CodePointStream: it calls the stream's non-virtual peek, advance and
// position.
struct CodePointReader {
  CodePointStream* stream;
  size_t next() const { return stream->peek(); }
  void advance() const { stream->advance(); }
  size_t index() const { return stream->position(); }
};

}  // namespace

// Overrides the runtime's execATN, so the walk serves wherever the base simulator calls it.
size_t DenseEdgeLexerSimulator::execATN(CharStream* input, DFAState* ds0) {
  if (typeid(*input) == typeid(CodePointStream)) {
    return walk(input, CodePointReader{static_cast<CodePointStream*>(input)}, ds0);
  }
  return walk(input, VirtualReader{input}, ds0);
}

template <typename Reader>
size_t DenseEdgeLexerSimulator::walk(CharStream* input, const Reader& reader, DFAState* ds0) {
  if (ds0->isAcceptState) recordAccept(reader.index(), ds0);  // a zero-length token
  // The shared dead-end state; a transition to it ends the walk.
  DFAState* const error = ERROR.get();
  size_t t = reader.next();
  DFAState* s = ds0;
  while (true) {
    // A miss in both tables computes the target from the ATN, and its edge comes back through
    // addDFAEdge.
    DFAState* target = getExistingTargetState(s, t);
    if (target == nullptr) target = computeTargetState(input, s, t);
    if (target == error) break;
    // Consumed before the accept state is recorded, so that the record's
    // position is the end of the token.
    if (t != Token::EOF) {
      // A newline moves to the next line at column 0; e.g. after "a\nb" the column is 1.
      if (t == '\n') {
        ++_line;
        _charPositionInLine = 0;
      } else {
        ++_charPositionInLine;
      }
      reader.advance();
    }
    if (target->isAcceptState) {
      recordAccept(reader.index(), target);
      // End of input is accepted without consuming anything, and nothing can follow it.
      if (t == Token::EOF) break;
    }
    t = reader.next();
    s = target;
  }
  // s is the last state reached before the dead end, so its configurations are the ones kept for
  // the error message.
  return acceptOrFail(input, s->configs.get(), t);
}

// States are numbered from 0. kEdges holds the target plus one so that 0 means no edge,
// kPrediction holds the token type a state accepts (0 for none), kSkip marks states whose only
// action is skip, and kStates is used as "none".
size_t DenseEdgeLexerSimulator::walkTable(CodePointStream* input) {
  using namespace lexer_table;
  // Saved so that a token beyond the table can be matched again from its start with the same line
  // and column.
  const size_t startLine = _line;
  const size_t startCharPos = _charPositionInLine;
  // The last accepting state passed, and where: kStates for none.
  std::size_t accepted = kStates;
  size_t acceptIndex = 0;
  size_t acceptLine = 0;
  size_t acceptCharPos = 0;
  std::size_t s = 0;  // the start state
  // A start state that accepts gives a zero-length token at the current position.
  if (kPrediction[s] != 0) {
    accepted = s;
    acceptIndex = input->position();
    acceptLine = _line;
    acceptCharPos = _charPositionInLine;
  }
  size_t t = input->peek();
  // End of input leads every state to the error state.
  while (t != Token::EOF) {
    // Everything read for this token is given back; e.g. if its fourth character is beyond the
    // table, the three consumed before it are unread.
    if (t > MAX_DFA_EDGE) {
      input->seek(_startIndex);
      _line = startLine;
      _charPositionInLine = startCharPos;
      return kBeyondTable;
    }
    const std::size_t target = kEdges[s][t];
    if (target == 0) break;
    if (t == '\n') {
      ++_line;
      _charPositionInLine = 0;
    } else {
      ++_charPositionInLine;
    }
    input->advance();
    s = target - 1;
    if (kPrediction[s] != 0) {
      accepted = s;
      acceptIndex = input->position();
      acceptLine = _line;
      acceptCharPos = _charPositionInLine;
    }
    t = input->peek();
  }
  // As in the DFA walk, the longest token wins: characters read past its end are given back by the
  // seek.
  if (accepted != kStates) {
    // Back to the end of the longest token; `skip` is its only action.
    input->seek(acceptIndex);
    _line = acceptLine;
    _charPositionInLine = acceptCharPos;
    if (kSkip[accepted] && _recog != nullptr) _recog->skip();
    return kPrediction[accepted];
  }
  // Nothing accepted and nothing consumed at end of input is the EOF token; any other case means
  // no token starts here, and the input stays where the walk stopped.
  if (t == Token::EOF && input->position() == _startIndex) return Token::EOF;
  deadEndConfigs_ = nullptr;  // no configurations: the DFA was never built
  return kNoToken;
}

// Grows the tables to reach the state, filling new rows with nullptr; e.g. state 300 in mode 0
// makes 301 rows. Callers pass only tabled states.
DenseEdgeLexerSimulator::EdgeRow& DenseEdgeLexerSimulator::rowOf(const DFAState* s) {
  if (_mode >= edges_.size()) edges_.resize(_mode + 1);
  std::vector<EdgeRow>& rows = edges_[_mode];
  const auto number = static_cast<std::size_t>(s->stateNumber);
  if (number >= rows.size()) rows.resize(number + 1, EdgeRow{});
  return rows[number];
}

DFAState* DenseEdgeLexerSimulator::getExistingTargetState(DFAState* s, size_t t) {
  if (t > MAX_DFA_EDGE) return nullptr;  // such edges are never kept
  const auto number = static_cast<std::size_t>(s->stateNumber);  // negative: huge
  // A null entry also stands for an edge not read yet, so it falls through to the shared DFA
  // rather than meaning no edge.
  if (_mode < edges_.size() && number < edges_[_mode].size()) {
    if (DFAState* known = edges_[_mode][number][t]) return known;
  }
  return readSharedEdge(s, t);
}

DFAState* DenseEdgeLexerSimulator::readSharedEdge(DFAState* s, size_t t) {
  // Not used here yet: the shared DFA may have it from another lexer.
  DFAState* target = LexerATNSimulator::getExistingTargetState(s, t);
  // Only tabled states are copied; an untabled one goes to the shared DFA on every lookup.
  if (target != nullptr && tabled(s)) rowOf(s)[t] = target;
  return target;
}

// Edges above MAX_DFA_EDGE are dropped before they reach the base, which keeps none for them
// either; each kept edge goes to both the shared DFA and the dense row.
void DenseEdgeLexerSimulator::addDFAEdge(DFAState* p, size_t t, DFAState* q) {
  if (t > MAX_DFA_EDGE) return;
  LexerATNSimulator::addDFAEdge(p, t, q);
  if (tabled(p)) rowOf(p)[t] = q;
}

// Any accept the base simulator captures lands in accept_, where acceptOrFail reads it.
void DenseEdgeLexerSimulator::captureSimState(CharStream* input, DFAState* dfaState) {
  recordAccept(input->index(), dfaState);
}

void DenseEdgeLexerSimulator::recordAccept(size_t index, DFAState* dfaState) {
  accept_.index = index;
  accept_.line = _line;
  accept_.charPos = _charPositionInLine;
  accept_.state = dfaState;
}

// Keeps the base hook's throwing contract on top of acceptOrFail.
size_t DenseEdgeLexerSimulator::failOrAccept(CharStream* input,
                                             antlr4::atn::ATNConfigSet* reach, size_t t) {
  const size_t type = acceptOrFail(input, reach, t);
  if (type == kNoToken) throw noTokenError(input);
  return type;
}

// The accept state's actions run only after the input, line and column are back at the token's
// end.
size_t DenseEdgeLexerSimulator::acceptOrFail(CharStream* input,
                                             antlr4::atn::ATNConfigSet* reach, size_t t) {
  if (accept_.state != nullptr) {
    // Back to the end of the longest token, then its actions.
    input->seek(accept_.index);
    _line = accept_.line;
    _charPositionInLine = accept_.charPos;
    runActions(input, accept_.state);
    return accept_.state->prediction;
  }
  // No token at all: end of input if nothing was read, else an error.
  if (t == Token::EOF && input->index() == _startIndex) return Token::EOF;
  // Kept only so that noTokenError() can build the exception the runtime would throw.
  deadEndConfigs_ = reach;
  return kNoToken;
}

// The result is cached per mode and state number, staying kUnknown until first asked; e.g. an
// executor holding exactly one LexerSkipAction gives kSkipOnly, while skip plus any other action
// gives kOther. Untabled states are never cached and always count as kOther.
DenseEdgeLexerSimulator::ActionKind DenseEdgeLexerSimulator::actionKindOf(const DFAState* s) {
  if (!tabled(s)) return ActionKind::kOther;
  if (_mode >= actionKinds_.size()) actionKinds_.resize(_mode + 1);
  std::vector<ActionKind>& kinds = actionKinds_[_mode];
  const auto number = static_cast<std::size_t>(s->stateNumber);
  if (number >= kinds.size()) kinds.resize(number + 1, ActionKind::kUnknown);
  ActionKind& kind = kinds[number];
  if (kind == ActionKind::kUnknown) {
    if (s->lexerActionExecutor == nullptr) {
      kind = ActionKind::kNone;
    } else {
      const auto actions = s->lexerActionExecutor->getLexerActions();
      const bool skipOnly =
          actions.size() == 1 &&
          dynamic_cast<const antlr4::atn::LexerSkipAction*>(actions.front().get()) != nullptr;
      kind = skipOnly ? ActionKind::kSkipOnly : ActionKind::kOther;
    }
  }
  return kind;
}

// With no recognizer there is nothing to act on, so no action runs.
void DenseEdgeLexerSimulator::runActions(CharStream* input, const DFAState* s) {
  if (s->lexerActionExecutor == nullptr || _recog == nullptr) return;
  // A lone skip action is position-independent and does nothing but skip.
  if (actionKindOf(s) == ActionKind::kSkipOnly) {
    _recog->skip();
    return;
  }
  s->lexerActionExecutor->execute(_recog, input, _startIndex);
}

}  // namespace org::velmora::dts
