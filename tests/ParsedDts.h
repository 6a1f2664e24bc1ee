#pragma once

#include <string>

#include "antlr4-runtime.h"
#include "DTSLexer.h"
#include "DTSParser.h"
#include "Standardizer.h"

namespace org::velmora::testing {

// One DTS text lexed, parsed and walked with a Standardizer, as a run does.
// Syntax diagnostics go to standard error as usual.
struct ParsedDts {
  explicit ParsedDts(const std::string& text)
      : input(text), lexer(&input), tokens(&lexer), parser(&tokens), tree(parser.dts()),
        standardizer(&tokens) {
    antlr4::tree::ParseTreeWalker::DEFAULT.walk(&standardizer, tree);
  }

  std::string render() { return standardizer.rewriter.getText(); }

  antlr4::ANTLRInputStream input;
  dts::DTSLexer lexer;
  antlr4::CommonTokenStream tokens;
  dts::DTSParser parser;
  dts::DTSParser::DtsContext* tree;
  Standardizer standardizer;
};

// The text lexed into a filled token stream, for tests of the rewriter.
struct LexedDts {
  explicit LexedDts(const std::string& text) : input(text), lexer(&input), tokens(&lexer) {
    tokens.fill();
  }

  antlr4::ANTLRInputStream input;
  dts::DTSLexer lexer;
  antlr4::CommonTokenStream tokens;
};

}  // namespace org::velmora::testing
