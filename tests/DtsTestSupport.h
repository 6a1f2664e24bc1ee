#pragma once
// Helpers shared by the DTS syntax tests: parse a text the way the tool does,
// capture the console reports, and render a tree as a compact string.

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "StreamCapture.h"
#include "antlr4-runtime.h"
#include "dts/DtsPipeline.h"

namespace dtstest {

// Code points as UTF-8 bytes, for the pipeline.
inline std::string utf8(const std::u32string& codePoints) {
  return org::velmora::dts::CodePointStream(codePoints).toString();
}

// One parse of a text through the tool's pipeline, with the reports that
// the runtime printed on standard error.
struct Parsed {
  explicit Parsed(std::string text) : pipeline(std::move(text)) {}

  org::velmora::dts::DtsPipeline pipeline;
  org::velmora::dts::GuardedDTSParser& parser = pipeline.parser();
  antlr4::CommonTokenStream& tokens = pipeline.tokens();
  org::velmora::dts::DTSParser::DtsContext* tree = nullptr;
  std::vector<std::string> reports;
};

inline std::unique_ptr<Parsed> parse(const std::string& text) {
  auto parsed = std::make_unique<Parsed>(text);
  org::velmora::testing::StreamCapture capture(std::cerr);
  parsed->tree = parsed->pipeline.tree();
  parsed->reports = capture.lines();
  return parsed;
}

// (rule ...) for a context, with "!" after the name when it recorded a
// failure; a terminal as its text; an error node as err:text for a token of
// the stream and new:text for a conjured one (token index -1).
inline std::string render(antlr4::tree::ParseTree* node, const antlr4::Parser& parser) {
  if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(node)) {
    antlr4::Token* token = error->getSymbol();
    bool conjured = token->getTokenIndex() == INVALID_INDEX;
    return (conjured ? "new:" : "err:") + token->getText();
  }
  if (auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*>(node)) {
    return terminal->getSymbol()->getText();
  }
  auto* context = dynamic_cast<antlr4::ParserRuleContext*>(node);
  std::string out = "(" + parser.getRuleNames()[context->getRuleIndex()];
  if (context->exception) out += "!";
  for (antlr4::tree::ParseTree* child : context->children) out += " " + render(child, parser);
  return out + ")";
}

}  // namespace dtstest
