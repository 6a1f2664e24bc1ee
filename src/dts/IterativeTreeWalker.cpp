#include "IterativeTreeWalker.h"

#include <cstddef>
#include <vector>

namespace org::velmora::dts {

void IterativeTreeWalker::walk(antlr4::tree::ParseTreeListener* listener,
                               antlr4::tree::ParseTree* root) const {
  struct Open {
    antlr4::tree::ParseTree* rule;
    std::size_t nextChild;
  };
  std::vector<Open> open;

  // Leaves are visited at once; a rule is entered and stays open until its
  // last child is done.
  auto visit = [&](antlr4::tree::ParseTree* node) {
    // An error node is a terminal node too, so it is tested first.
    if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(node)) {
      listener->visitErrorNode(error);
    } else if (auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*>(node)) {
      listener->visitTerminal(terminal);
    } else {
      enterRule(listener, node);
      open.push_back({node, 0});
    }
  };

  visit(root);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.nextChild < top.rule->children.size()) {
      visit(top.rule->children[top.nextChild++]);  // may grow `open`
    } else {
      antlr4::tree::ParseTree* done = top.rule;
      open.pop_back();
      exitRule(listener, done);
    }
  }
}

}  // namespace org::velmora::dts
