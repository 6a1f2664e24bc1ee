#include "layout/LaidOutDts.h"

#include <utility>

#include "dts/IterativeTreeWalker.h"

namespace org::velmora {
namespace {

// The Standardizer is built over a stream that the parse has filled, so
// that its rewriter is sized once for every token.
antlr4::BufferedTokenStream* parsedTokens(dts::DtsPipeline& pipeline) {
  pipeline.tree();
  return &pipeline.tokens();
}

}  // namespace

LaidOutDts::LaidOutDts(std::string bytes)
    : pipeline_(std::move(bytes)), standardizer_(parsedTokens(pipeline_)) {
  dts::IterativeTreeWalker().walk(&standardizer_, pipeline_.tree());
}

}  // namespace org::velmora
