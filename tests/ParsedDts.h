#pragma once

#include <string>

#include "antlr4-runtime.h"
#include "CodePointStream.h"
#include "DTSLexer.h"
#include "GuardedDTSParser.h"
#include "InputText.h"
#include "IterativeTreeWalker.h"
#include "Standardizer.h"

namespace org::velmora::testing {

// One DTS text repaired, lexed, parsed and walked with a Standardizer, as a
// run does (the same stream, parser and walker).
// Syntax diagnostics go to standard error as usual.
struct ParsedDts {
  explicit ParsedDts(const std::string& text)
      : input(repairUtf8Lenient(text)), lexer(&input), tokens(&lexer), parser(&tokens),
        tree(parser.dts()), standardizer(&tokens) {
    dts::IterativeTreeWalker().walk(&standardizer, tree);
  }

  std::string render() { return standardizer.rewriter.getText(); }

  dts::CodePointStream input;
  dts::DTSLexer lexer;
  antlr4::CommonTokenStream tokens;
  dts::GuardedDTSParser parser;
  dts::DTSParser::DtsContext* tree;
  Standardizer standardizer;
};

// The text lexed into a filled token stream, for tests of the rewriter.
struct LexedDts {
  explicit LexedDts(const std::string& text)
      : input(repairUtf8Lenient(text)), lexer(&input), tokens(&lexer) {
    tokens.fill();
  }

  dts::CodePointStream input;
  dts::DTSLexer lexer;
  antlr4::CommonTokenStream tokens;
};

}  // namespace org::velmora::testing
