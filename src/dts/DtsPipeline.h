#pragma once

#include <string>

#include "antlr4-runtime.h"
#include "dts/CodePointStream.h"
#include "dts/CompactTokenStream.h"
#include "dts/FastDTSLexer.h"
#include "dts/GuardedDTSParser.h"

namespace org::velmora::dts {

// How DTS text is read, the one way: bytes -> character stream -> lexer ->
// token stream -> parser -> tree. The tool, its tests, its benchmarks and
// its fuzz targets all read text through this type, so what they check and
// time is the tool's own path.
//
// The lexer and the parser are the generated ones. The lexer is run by a
// simulator that walks tables of its own (DenseEdgeLexerSimulator) and
// emits CompactTokens, which a CompactTokenStream numbers; the parser's
// predictions are the runtime's simulator's.
//
// The token stream keeps every token of the file, readable by absolute
// index, for as long as the pipeline lives; the tree's nodes belong to the
// parser. Lexical and syntax errors go to standard error as the runtime's
// console listener words them (see ReportListener) and never stop the
// parse.
class DtsPipeline {
 public:
  // `bytes` as read from a file: ill-formed UTF-8 is repaired leniently,
  // one U+FFFD for each maximal ill-formed subsequence; a byte-order mark
  // stays and reaches the lexer as U+FEFF.
  explicit DtsPipeline(std::string bytes);
  DtsPipeline(const DtsPipeline&) = delete;
  DtsPipeline& operator=(const DtsPipeline&) = delete;

  // Runs the start rule `dts` on the first call and returns its tree; later
  // calls return the same tree. Throws NestingTooDeep for a file nested
  // deeper than the parser's limit (see GuardedDTSParser).
  DTSParser::DtsContext* tree();

  // Lexes to end of input without parsing (for lexer tests and phase
  // timings; a parse afterwards reads the same tokens).
  void lexAll() { tokens_.fill(); }

  CodePointStream& chars() { return chars_; }
  FastDTSLexer& lexer() { return lexer_; }
  antlr4::CommonTokenStream& tokens() { return tokens_; }
  GuardedDTSParser& parser() { return parser_; }

 private:
  CodePointStream chars_;
  FastDTSLexer lexer_;
  CompactTokenStream tokens_;
  GuardedDTSParser parser_;
  DTSParser::DtsContext* tree_ = nullptr;
};

}  // namespace org::velmora::dts
