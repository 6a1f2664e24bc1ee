#pragma once

#include <string>

#include "dts/DtsPipeline.h"
#include "layout/LaidOutDts.h"

namespace org::velmora::testing {

// One DTS text laid out as a run lays it out, with the rendering at hand.
// Syntax diagnostics go to standard error as usual.
struct ParsedDts : LaidOutDts {
  explicit ParsedDts(const std::string& text) : LaidOutDts(text) {}

  std::string render() { return standardizer().rewriter.getText(); }
};

// The text lexed into a filled token stream, for tests of the rewriter.
struct LexedDts {
  explicit LexedDts(const std::string& text) : pipeline(text) { pipeline.lexAll(); }

  dts::DtsPipeline pipeline;
  antlr4::CommonTokenStream& tokens = pipeline.tokens();
};

}  // namespace org::velmora::testing
