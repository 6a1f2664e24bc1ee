#pragma once

#include <cstddef>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// The runtime's CommonTokenStream, numbering the tokens it fetches without
// a dynamic_cast per token: the runtime asks every token whether it is a
// WritableToken before setting its index; the tool's lexer makes
// CompactTokens, which are, and this stream recognises them by their type.
// Any other token is numbered as the runtime numbers it.
class CompactTokenStream : public antlr4::CommonTokenStream {
 public:
  using antlr4::CommonTokenStream::CommonTokenStream;

 protected:
  size_t fetch(size_t n) override;
};

}  // namespace org::velmora::dts
