// The order in which a walk calls a listener, for the runtime's recursive
// walker and for the iterative one the tool uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dts/DTSBaseListener.h"
#include "DtsTestSupport.h"
#include "dts/IterativeTreeWalker.h"

namespace {

using org::velmora::dts::DTSParser;

// Indexes a fixed table by rule index in the parser's rule order. An index above 4 would read past
// the table.
std::string ruleName(antlr4::ParserRuleContext* ctx) {
  static const char* const kNames[] = {"dts", "dic", "pair", "array", "value"};
  return kNames[ctx->getRuleIndex()];
}

// Knows only the runtime's generic listener interface.
class GenericRecorder : public antlr4::tree::ParseTreeListener {
 public:
  // Events in call order. Generic calls and terminals are recorded as "kind name" with a space,
  // and the filter in GenericListenerGetsNoRuleOperations relies on that space.
  std::vector<std::string> events;

  void visitTerminal(antlr4::tree::TerminalNode* node) override {
    events.push_back("terminal " + node->getSymbol()->getText());
  }
  void visitErrorNode(antlr4::tree::ErrorNode* node) override {
    events.push_back("error " + node->getSymbol()->getText());
  }
  void enterEveryRule(antlr4::ParserRuleContext* ctx) override {
    events.push_back("enterEvery " + ruleName(ctx));
  }
  void exitEveryRule(antlr4::ParserRuleContext* ctx) override {
    events.push_back("exitEvery " + ruleName(ctx));
  }
};

// Also records the rule operations of the grammar's listener.
class RuleRecorder : public org::velmora::dts::DTSBaseListener {
 public:
  // Rule-specific calls are recorded without a space, for example "enterDts", which tells them
  // apart from the generic ones.
  std::vector<std::string> events;

  void enterDts(DTSParser::DtsContext*) override { events.push_back("enterDts"); }
  void exitDts(DTSParser::DtsContext*) override { events.push_back("exitDts"); }
  void enterDic(DTSParser::DicContext*) override { events.push_back("enterDic"); }
  void exitDic(DTSParser::DicContext*) override { events.push_back("exitDic"); }
  void enterPair(DTSParser::PairContext*) override { events.push_back("enterPair"); }
  void exitPair(DTSParser::PairContext*) override { events.push_back("exitPair"); }
  void enterArray(DTSParser::ArrayContext*) override { events.push_back("enterArray"); }
  void exitArray(DTSParser::ArrayContext*) override { events.push_back("exitArray"); }
  void enterValue(DTSParser::ValueContext*) override { events.push_back("enterValue"); }
  void exitValue(DTSParser::ValueContext*) override { events.push_back("exitValue"); }
  // The expected order has enterEveryRule before the rule's own enter, and the rule's own exit
  // before exitEveryRule.
  void enterEveryRule(antlr4::ParserRuleContext* ctx) override {
    events.push_back("enterEvery " + ruleName(ctx));
  }
  void exitEveryRule(antlr4::ParserRuleContext* ctx) override {
    events.push_back("exitEvery " + ruleName(ctx));
  }
  void visitTerminal(antlr4::tree::TerminalNode* node) override {
    events.push_back("terminal " + node->getSymbol()->getText());
  }
  void visitErrorNode(antlr4::tree::ErrorNode* node) override {
    events.push_back("error " + node->getSymbol()->getText());
  }
};

// One walker serves every test, so walk must work on a const object and keep no state between
// walks.
const org::velmora::dts::IterativeTreeWalker kIterative;

// The expected walk of "/dts-v1/;\n/ {\n\ta = <1>;\n};\n". The root "/ { ... };" is a pair whose
// value is a dic, and the end-of-input terminal is the last child of dts, visited just before
// exitDts.
const std::vector<std::string> kSmallRootEvents = {
    "enterEvery dts", "enterDts", "terminal /dts-v1/;",
    "enterEvery pair", "enterPair", "terminal /",
    "enterEvery dic", "enterDic", "terminal {",
    "enterEvery pair", "enterPair", "terminal a", "terminal =",
    "enterEvery value", "enterValue", "terminal <1>", "exitValue", "exitEvery value",
    "terminal ;", "exitPair", "exitEvery pair",
    "terminal }", "exitDic", "exitEvery dic",
    "terminal ;", "exitPair", "exitEvery pair",
    "terminal <EOF>", "exitDts", "exitEvery dts",
};

TEST(DtsWalkTest, ListenerCallsInTokenOrder) {
  auto parsed = dtstest::parse("/dts-v1/;\n/ {\n\ta = <1>;\n};\n");
  RuleRecorder recorder;
  kIterative.walk(&recorder, parsed->tree);
  EXPECT_EQ(recorder.events, kSmallRootEvents);
}

TEST(DtsWalkTest, GenericListenerGetsNoRuleOperations) {
  auto parsed = dtstest::parse("/dts-v1/;\n/ {\n\ta = <1>;\n};\n");
  GenericRecorder recorder;
  kIterative.walk(&recorder, parsed->tree);
  // Keeping only events with a space drops the rule-specific ones. What remains is exactly what a
  // listener with only the generic interface receives.
  std::vector<std::string> expected;
  for (const std::string& event : kSmallRootEvents) {
    if (event.find(' ') != std::string::npos) expected.push_back(event);
  }
  EXPECT_EQ(recorder.events, expected);
}

// Skipped and conjured tokens reach visitErrorNode only; otherwise the walk
// is the runtime walker's, call for call.
TEST(DtsWalkTest, MatchesRuntimeWalkerOnRepairedTrees) {
  // The first text has no "/dts-v1/;", so the parser conjures the missing header token. The third
  // text ends the dts rule before its second root.
  const std::string inputs[] = {
      "/ {\n\tn { }\n\tm { };\n};\n",                      // conjured tokens
      "/dts-v1/;\n/ {\n\ta = 5;\n\tc = \"x\", \"y\";\n};\n",  // skipped tokens, a list
      "/dts-v1/;\n/ {\n\ta = <1>;\n};\n/ { };\n",             // no end-of-input terminal
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    auto parsed = dtstest::parse(input);
    RuleRecorder iterative, recursive;
    kIterative.walk(&iterative, parsed->tree);
    // The runtime's recursive walker serves as the reference. Both recorders must see the same
    // calls, in the same order.
    antlr4::tree::ParseTreeWalker::DEFAULT.walk(&recursive, parsed->tree);
    EXPECT_EQ(iterative.events, recursive.events);
    // A conjured token's text reads "<missing ...>". Finding it in a terminal event would mean a
    // conjured token went through visitTerminal.
    for (const std::string& event : iterative.events) {
      EXPECT_EQ(event.find("terminal <missing"), std::string::npos);
    }
  }
  auto parsed = dtstest::parse("/ {\n\tn { }\n\tm { };\n};\n");
  RuleRecorder recorder;
  kIterative.walk(&recorder, parsed->tree);
  // Events 0 and 1 enter dts, so event 2 is dts's first child: the conjured header token, reached
  // as an error node.
  EXPECT_EQ(recorder.events[2], "error <missing VERSION>");
}

}  // namespace
