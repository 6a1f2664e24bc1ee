/*
 * A stateless listener that formats each lexer or parser report as "line L:C message" and writes
 * it to standard error.
 */
#include "dts/ReportListener.h"

#include <iostream>

namespace org::velmora::dts {

ReportListener& ReportListener::instance() {
  static ReportListener listener;
  return listener;
}

void ReportListener::syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line,
                                 size_t charPositionInLine, const std::string& msg,
                                 std::exception_ptr) {
  // The recognizer, token and exception go unused; only the position and the message reach the
  // report.
  std::string report = "line ";
  report += std::to_string(line);
  report += ':';
  report += std::to_string(charPositionInLine);
  report += ' ';
  report += msg;
  report += '\n';
  std::cerr.write(report.data(), static_cast<std::streamsize>(report.size()));
}

}  // namespace org::velmora::dts
