#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "antlr4-runtime.h"

namespace org::velmora {

// The tokens that make up a property's value, as put() replaces them.
struct ValueSpan {
  std::size_t first;
  std::size_t last;
  // Text at the end of the last token that is not part of the value and is
  // written unchanged after the new value.
  std::string keptTail;
};

// The value that starts at token `first` (the token after "="). Without a
// token there, or with end of input there, there is none.
//
// - A list, value ("," value)+ followed by ";", spans from its first value
//   to its last.
// - Anything else is the one token at `first`.
// - The lexer takes a "<" or "[" value to the last ">" or "]" of its line,
//   so one such token may swallow the ";" and the entries written after it
//   on the same line ("<1>; speed = <3>"). It did when a ";" in it is
//   followed by a name and then "=" or "{", blanks aside. Such a token is
//   cut at the first such ";": the value ends at the last closing bracket,
//   ">" or "]", before it, or with none at the last non-blank. The rest of
//   the token is kept, written unchanged after the new value, and a list
//   ends with that token. Any other token is a value whole, ";" in it or
//   not ("<1;2>").
std::optional<ValueSpan> findValueSpan(antlr4::BufferedTokenStream& tokens, std::size_t first);

}  // namespace org::velmora
