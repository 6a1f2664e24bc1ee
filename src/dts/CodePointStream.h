#pragma once

#include <string>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// A character stream over code points that the caller has already decoded.
// Unlike loading UTF-8 into ANTLRInputStream, nothing is dropped (a leading
// U+FEFF stays and reaches the lexer) and nothing is rejected. The code
// points must be Unicode scalar values (no surrogates, at most U+10FFFF):
// token texts are encoded back to UTF-8.
class CodePointStream : public antlr4::ANTLRInputStream {
 public:
  explicit CodePointStream(std::u32string codePoints);
};

}  // namespace org::velmora::dts
