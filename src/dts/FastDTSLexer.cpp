#include "dts/FastDTSLexer.h"

#include "dts/CompactToken.h"

namespace org::velmora::dts {

using antlr4::Token;

FastDTSLexer::FastDTSLexer(antlr4::CharStream* input) : DTSLexer(input) {
  // The generated constructor made a runtime simulator over the grammar's
  // shared DFA; this one takes its place over the same DFA and cache.
  // setInterpreter() deletes the old one, the generated destructor the new.
  auto* generated = getInterpreter<antlr4::atn::LexerATNSimulator>();
  simulator_ = new DenseEdgeLexerSimulator(this, getATN(), generated->_decisionToDFA,
                                           generated->getSharedContextCache());
  setInterpreter(simulator_);
}

FastDTSLexer::~FastDTSLexer() {
  if (block_ != nullptr) block_->release();  // tokens in it keep it alive
}

std::unique_ptr<Token> FastDTSLexer::nextToken() {
  // The mark keeps the token's text readable in an unbuffered stream.
  const ssize_t tokenStartMarker = _input->mark();
  try {
    std::unique_ptr<Token> next = lexToken();
    _input->release(tokenStartMarker);
    return next;
  } catch (...) {
    _input->release(tokenStartMarker);
    throw;
  }
}

std::unique_ptr<Token> FastDTSLexer::lexToken() {
  while (true) {
    if (hitEOF) {
      emitEOF();
      return std::move(token);
    }
    token.reset();
    channel = Token::DEFAULT_CHANNEL;
    tokenStartCharIndex = _input->index();
    tokenStartCharPositionInLine = simulator_->getCharPositionInLine();
    tokenStartLine = simulator_->getLine();
    _text.clear();
    bool skipped = false;
    do {
      type = Token::INVALID_TYPE;
      size_t matched = simulator_->matchOrFail(_input, mode);
      if (matched == DenseEdgeLexerSimulator::kNoToken) {
        // Where the runtime's lexer catches the simulator's exception: the
        // same report and recovery, with the exception made but not thrown.
        const antlr4::LexerNoViableAltException error = simulator_->noTokenError(_input);
        notifyListeners(error);
        recover(error);
        matched = SKIP;
      }
      if (_input->LA(1) == EOF) hitEOF = true;
      if (type == Token::INVALID_TYPE) type = matched;  // no action set one
      skipped = type == SKIP;
    } while (!skipped && type == MORE);
    if (skipped) continue;  // whitespace and recovered errors: next token
    if (token == nullptr) emit();
    return std::move(token);
  }
}

void FastDTSLexer::emitToken(size_t tokenType, const std::string& text, size_t tokenChannel,
                             size_t start, size_t stop, size_t line,
                             size_t charPositionInLine) {
  if (!text.empty() ||
      !CompactToken::fits(tokenType, tokenChannel, start, stop, line, charPositionInLine)) {
    emit(_factory->create({this, _input}, tokenType, text, tokenChannel, start, stop, line,
                          charPositionInLine));
    return;
  }
  std::unique_ptr<CompactToken> compact;
  if (block_ != nullptr && block_->input() == _input) {
    compact = CompactToken::place(*block_, tokenType, tokenChannel, start, stop, line,
                                  charPositionInLine);
  }
  if (compact == nullptr) {  // no block yet, a full one, or another input
    if (block_ != nullptr) block_->release();
    block_ = CompactTokenBlock::create(this, _input);
    compact = CompactToken::place(*block_, tokenType, tokenChannel, start, stop, line,
                                  charPositionInLine);
  }
  emit(std::move(compact));
}

Token* FastDTSLexer::emit() {
  emitToken(type, _text, channel, tokenStartCharIndex, _input->index() - 1, tokenStartLine,
            tokenStartCharPositionInLine);
  return token.get();
}

Token* FastDTSLexer::emitEOF() {
  const size_t at = _input->index();
  emitToken(EOF, "", Token::DEFAULT_CHANNEL, at, at - 1, simulator_->getLine(),
            simulator_->getCharPositionInLine());
  return token.get();
}

size_t FastDTSLexer::getLine() const { return simulator_->getLine(); }

size_t FastDTSLexer::getCharPositionInLine() { return simulator_->getCharPositionInLine(); }

void FastDTSLexer::setLine(size_t line) { simulator_->setLine(line); }

void FastDTSLexer::setCharPositionInLine(size_t charPositionInLine) {
  simulator_->setCharPositionInLine(charPositionInLine);
}

std::string FastDTSLexer::getErrorDisplay(const std::string& s) {
  std::string display;
  display.reserve(s.size());
  for (const char c : s) {
    switch (c) {
      case '\n': display += "\\n"; break;
      case '\t': display += "\\t"; break;
      case '\r': display += "\\r"; break;
      default: display += c; break;
    }
  }
  return display;
}

std::string FastDTSLexer::getText() {
  if (!_text.empty()) return _text;
  return simulator_->getText(_input);
}

}  // namespace org::velmora::dts
