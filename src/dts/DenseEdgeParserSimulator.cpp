#include "dts/DenseEdgeParserSimulator.h"

namespace org::velmora::dts {

using antlr4::dfa::DFAState;

namespace {

// DFA state numbers this simulator keeps rows for; others are served by the
// runtime's own lookup.
constexpr int kMaxTabledStates = 1 << 16;

}  // namespace

DenseEdgeParserSimulator::DenseEdgeParserSimulator(
    antlr4::Parser* parser, const antlr4::atn::ATN& atn,
    std::vector<antlr4::dfa::DFA>& decisionToDFA,
    antlr4::atn::PredictionContextCache& sharedContextCache)
    : ParserATNSimulator(parser, atn, decisionToDFA, sharedContextCache),
      symbols_(atn.maxTokenType + 2) {}

void DenseEdgeParserSimulator::installIn(antlr4::Parser& parser) {
  auto* generated = parser.getInterpreter<antlr4::atn::ParserATNSimulator>();
  auto* replacement = new DenseEdgeParserSimulator(
      &parser, parser.getATN(), generated->decisionToDFA, generated->getSharedContextCache());
  replacement->setPredictionMode(generated->getPredictionMode());
  parser.setInterpreter(replacement);  // deletes the generated one
}

void DenseEdgeParserSimulator::clearDFA() {
  ParserATNSimulator::clearDFA();
  edges_.clear();
}

DFAState** DenseEdgeParserSimulator::entry(std::size_t decision, const DFAState* s,
                                           std::size_t t) {
  // End of input (all bits set) wraps to column 0.
  const std::size_t column = t + 1;
  if (column >= symbols_ || s->stateNumber < 0 || s->stateNumber >= kMaxTabledStates) {
    return nullptr;
  }
  if (decision >= edges_.size()) edges_.resize(decision + 1);
  std::vector<DFAState*>& rows = edges_[decision];
  const std::size_t at = static_cast<std::size_t>(s->stateNumber) * symbols_ + column;
  if (at >= rows.size()) rows.resize(at - column + symbols_, nullptr);
  return &rows[at];
}

DFAState* DenseEdgeParserSimulator::getExistingTargetState(DFAState* previousD, size_t t) {
  DFAState** slot = _dfa == nullptr ? nullptr : entry(_dfa->decision, previousD, t);
  if (slot == nullptr) return ParserATNSimulator::getExistingTargetState(previousD, t);
  // Not used here yet: the shared DFA may have it from another parser.
  if (*slot == nullptr) *slot = ParserATNSimulator::getExistingTargetState(previousD, t);
  return *slot;
}

DFAState* DenseEdgeParserSimulator::addDFAEdge(antlr4::dfa::DFA& dfa, DFAState* from, ssize_t t,
                                               DFAState* to) {
  DFAState* stored = ParserATNSimulator::addDFAEdge(dfa, from, t, to);
  // The shared DFA keeps edges for end of input (-1) up to the largest type.
  if (stored == nullptr || from == nullptr || t < -1 ||
      t > static_cast<ssize_t>(atn.maxTokenType)) {
    return stored;
  }
  if (DFAState** slot = entry(dfa.decision, from, static_cast<std::size_t>(t))) *slot = stored;
  return stored;
}

}  // namespace org::velmora::dts
