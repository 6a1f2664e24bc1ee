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

  // The base's text of an interval, clamped the same way, encoded without
  // the base's std::wstring_convert: every token text is read through here,
  // and the converter cost more than lexing the token. As with the
  // converter, a code point above U+10FFFF throws std::range_error.
  std::string getText(const antlr4::misc::Interval& interval) override;
};

}  // namespace org::velmora::dts
