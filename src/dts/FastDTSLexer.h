#pragma once

#include <memory>
#include <string>

#include "antlr4-runtime.h"
#include "dts/CompactTokenBlock.h"
#include "dts/DTSLexer.h"
#include "dts/DenseEdgeLexerSimulator.h"

namespace org::velmora::dts {

// The generated DTS lexer, run by a DenseEdgeLexerSimulator and emitting
// CompactTokens, placed in blocks of its own.
//
// The runtime's Lexer reaches its simulator through getInterpreter(), a
// dynamic_cast, several times per token (nextToken, getLine,
// getCharPositionInLine, and the token's constructor), and releases its
// mark through a heap-held finally action. This class keeps the simulator
// pointer it installed and lexes the same way without those costs; where
// no token starts, it reports and skips the character as the runtime does,
// without the exception the runtime throws and catches there. Token
// boundaries, types, positions and error reports are the runtime's.
class FastDTSLexer : public DTSLexer {
 public:
  explicit FastDTSLexer(antlr4::CharStream* input);
  ~FastDTSLexer() override;
  FastDTSLexer(const FastDTSLexer&) = delete;
  FastDTSLexer& operator=(const FastDTSLexer&) = delete;

  std::unique_ptr<antlr4::Token> nextToken() override;
  antlr4::Token* emit() override;
  antlr4::Token* emitEOF() override;
  using DTSLexer::emit;

  size_t getLine() const override;
  size_t getCharPositionInLine() override;
  void setLine(size_t line) override;
  void setCharPositionInLine(size_t charPositionInLine) override;
  std::string getText() override;
  // The runtime's text for an error report (line ends and TABs escaped),
  // made without a string stream.
  std::string getErrorDisplay(const std::string& s) override;

 private:
  std::unique_ptr<antlr4::Token> lexToken();
  // A CompactToken when the values fit and no text of its own is set (the
  // grammar sets none), else the runtime's CommonToken.
  void emitToken(size_t type, const std::string& text, size_t channel, size_t start,
                 size_t stop, size_t line, size_t charPositionInLine);

  DenseEdgeLexerSimulator* simulator_;  // owned by the generated lexer
  CompactTokenBlock* block_ = nullptr;   // where new tokens go; one reference held
};

}  // namespace org::velmora::dts
