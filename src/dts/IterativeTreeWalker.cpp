#include "dts/IterativeTreeWalker.h"

#include <cstddef>
#include <typeinfo>
#include <vector>

#include "dts/DTSListener.h"
#include "dts/DTSParser.h"

namespace org::velmora::dts {
namespace {

using antlr4::ParserRuleContext;
using antlr4::tree::ParseTree;
using antlr4::tree::ParseTreeListener;

enum class Kind {
  ErrorNode,
  TerminalNode,
  GrammarRule,  // a context class of DTSParser: its listener calls are made here
  OtherRule,    // any other rule node: left to the runtime's enterRule/exitRule
};

struct NodeType {
  const std::type_info* type;
  Kind kind;
  std::size_t ruleIndex;  // GrammarRule only
  // ErrorNode only: where its ErrorNode lies from its ParseTree, in bytes.
  std::ptrdiff_t errorNodeOffset;
};

// What dynamic_cast would decide for a node depends on its dynamic type
// alone, so each type is classified once; a tree holds a handful of types.
// So does where an error node's ErrorNode lies (a virtual base, which only
// a dynamic_cast reaches from a ParseTree): the offset found for the first
// node of a type holds for every node of that type.
class NodeKinds {
 public:
  // The reference holds until the next call.
  const NodeType& of(ParseTree* node) {
    const std::type_info* type = &typeid(*node);
    for (const NodeType& known : types_) {
      if (known.type == type) return known;
    }
    types_.push_back(classify(type, node));
    return types_.back();
  }

 private:
  static NodeType classify(const std::type_info* type, ParseTree* node) {
    if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(node)) {
      const std::ptrdiff_t offset =
          reinterpret_cast<char*>(error) - reinterpret_cast<char*>(node);
      return {type, Kind::ErrorNode, 0, offset};
    }
    if (dynamic_cast<antlr4::tree::TerminalNode*>(node)) return {type, Kind::TerminalNode, 0, 0};
    const std::pair<const std::type_info*, std::size_t> grammarRules[] = {
        {&typeid(DTSParser::DtsContext), DTSParser::RuleDts},
        {&typeid(DTSParser::DicContext), DTSParser::RuleDic},
        {&typeid(DTSParser::PairContext), DTSParser::RulePair},
        {&typeid(DTSParser::ArrayContext), DTSParser::RuleArray},
        {&typeid(DTSParser::ValueContext), DTSParser::RuleValue},
    };
    for (const auto& [ruleType, index] : grammarRules) {
      if (*ruleType == *type) return {type, Kind::GrammarRule, index, 0};
    }
    return {type, Kind::OtherRule, 0, 0};
  }

  std::vector<NodeType> types_;
};

// What the generated contexts' enterRule/exitRule do, without their cast.
void enterGrammarRule(DTSListener* listener, std::size_t ruleIndex, ParserRuleContext* ctx) {
  switch (ruleIndex) {
    case DTSParser::RuleDts: listener->enterDts(static_cast<DTSParser::DtsContext*>(ctx)); break;
    case DTSParser::RuleDic: listener->enterDic(static_cast<DTSParser::DicContext*>(ctx)); break;
    case DTSParser::RulePair: listener->enterPair(static_cast<DTSParser::PairContext*>(ctx)); break;
    case DTSParser::RuleArray: listener->enterArray(static_cast<DTSParser::ArrayContext*>(ctx)); break;
    default: listener->enterValue(static_cast<DTSParser::ValueContext*>(ctx)); break;
  }
}

void exitGrammarRule(DTSListener* listener, std::size_t ruleIndex, ParserRuleContext* ctx) {
  switch (ruleIndex) {
    case DTSParser::RuleDts: listener->exitDts(static_cast<DTSParser::DtsContext*>(ctx)); break;
    case DTSParser::RuleDic: listener->exitDic(static_cast<DTSParser::DicContext*>(ctx)); break;
    case DTSParser::RulePair: listener->exitPair(static_cast<DTSParser::PairContext*>(ctx)); break;
    case DTSParser::RuleArray: listener->exitArray(static_cast<DTSParser::ArrayContext*>(ctx)); break;
    default: listener->exitValue(static_cast<DTSParser::ValueContext*>(ctx)); break;
  }
}

}  // namespace

void IterativeTreeWalker::walk(ParseTreeListener* listener, ParseTree* root) const {
  struct Open {
    ParseTree* rule;
    NodeType type;  // a copy: the table of kinds grows while rules are open
    std::size_t nextChild;
  };
  std::vector<Open> open;
  NodeKinds kinds;
  // A generated context calls its rule's operation only on a DTSListener.
  DTSListener* grammarListener = dynamic_cast<DTSListener*>(listener);

  // Leaves are visited at once; a rule is entered and stays open until its
  // last child is done.
  auto visit = [&](ParseTree* node) {
    const NodeType& type = kinds.of(node);
    switch (type.kind) {
      case Kind::ErrorNode:
        listener->visitErrorNode(reinterpret_cast<antlr4::tree::ErrorNode*>(
            reinterpret_cast<char*>(node) + type.errorNodeOffset));
        return;
      case Kind::TerminalNode:
        // TerminalNode derives from ParseTree without virtual inheritance.
        listener->visitTerminal(static_cast<antlr4::tree::TerminalNode*>(node));
        return;
      case Kind::GrammarRule: {
        auto* ctx = static_cast<ParserRuleContext*>(node);
        listener->enterEveryRule(ctx);
        if (grammarListener) enterGrammarRule(grammarListener, type.ruleIndex, ctx);
        break;
      }
      case Kind::OtherRule:
        enterRule(listener, node);
        break;
    }
    open.push_back({node, type, 0});
  };

  visit(root);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.nextChild < top.rule->children.size()) {
      visit(top.rule->children[top.nextChild++]);  // may grow `open`
      continue;
    }
    const Open done = top;
    open.pop_back();
    if (done.type.kind == Kind::GrammarRule) {
      auto* ctx = static_cast<ParserRuleContext*>(done.rule);
      if (grammarListener) exitGrammarRule(grammarListener, done.type.ruleIndex, ctx);
      listener->exitEveryRule(ctx);
    } else {
      exitRule(listener, done.rule);
    }
  }
}

}  // namespace org::velmora::dts
