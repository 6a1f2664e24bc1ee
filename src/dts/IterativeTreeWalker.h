#pragma once

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// Walks a parse tree in the runtime walker's order (error node, terminal,
// or rule: enter, children in order, exit) with a heap stack instead of
// recursion, so the depth of the tree does not bound the call stack.
class IterativeTreeWalker : public antlr4::tree::ParseTreeWalker {
 public:
  void walk(antlr4::tree::ParseTreeListener* listener,
            antlr4::tree::ParseTree* root) const override;
};

}  // namespace org::velmora::dts
