#pragma once

#include <string>

namespace org::velmora {

// Console lines of the tool. Each call flushes the other stream, writes one
// line ended by a line feed and flushes, so that on a shared terminal
// standard output and standard error (where the lexer's and parser's
// reports go, buffered in the tool: see StandardErrorBuffer.h) keep the
// order in which the run produced them.
// A line that cannot be written (the reader is gone) is lost without a
// report: the stream is left failed, nothing is thrown, the run goes on.
void printLine(const std::string& line);
void printErrorLine(const std::string& line);

}  // namespace org::velmora
