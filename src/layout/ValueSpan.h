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
//   so one such token may swallow the ";" and further entries written on
//   the same line ("<1>; speed = <3>", "<1;2>; speed = <3>"). In a token
//   that holds a ";" the value ends at the last closing bracket, ">" or
//   "]", before its first ";"; with none there, at its first closing
//   bracket after it. The rest of that token is kept, written unchanged
//   after the new value, and a list ends with that token. So the text
//   replaced never runs past a ";" that follows a closing bracket, such as
//   the one ending an entry with a bracketed value: the entries after it
//   stay.
std::optional<ValueSpan> findValueSpan(antlr4::BufferedTokenStream& tokens, std::size_t first);

}  // namespace org::velmora
