/*
 * Builds the read path in member order, each stage taking the previous one by address; parsing
 * waits for the first tree() call.
 */
#include "dts/DtsPipeline.h"

#include <utility>

#include "dts/ReportListener.h"
#include "platform/InputText.h"

namespace org::velmora::dts {

DtsPipeline::DtsPipeline(std::string bytes)
    : chars_(repairUtf8Lenient(std::move(bytes))), lexer_(&chars_), tokens_(&lexer_),
      parser_(&tokens_) {
  // Both stages report through one shared listener.
  lexer_.removeErrorListeners();
  lexer_.addErrorListener(&ReportListener::instance());
  parser_.removeErrorListeners();
  parser_.addErrorListener(&ReportListener::instance());
}

DTSParser::DtsContext* DtsPipeline::tree() {
  if (tree_ == nullptr) tree_ = parser_.dts();
  return tree_;
}

}  // namespace org::velmora::dts
