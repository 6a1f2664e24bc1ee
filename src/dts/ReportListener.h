#pragma once

#include <exception>
#include <string>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// Where the lexer's and the parser's reports go: to std::cerr as
// "line L:C message", the text of the runtime's console listener. That one
// writes a report in six pieces and flushes after it; this one writes the
// whole line in one piece and leaves flushing to the stream, so that a
// buffered standard error (see platform/StandardErrorBuffer.h) keeps it.
class ReportListener final : public antlr4::BaseErrorListener {
 public:
  // The one listener the pipeline installs; it holds no state.
  static ReportListener& instance();

  void syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offendingSymbol, size_t line,
                   size_t charPositionInLine, const std::string& msg,
                   std::exception_ptr e) override;
};

}  // namespace org::velmora::dts
