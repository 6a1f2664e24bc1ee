#pragma once

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// Walks a parse tree in the runtime walker's order (error node, terminal,
// or rule: enterEveryRule, the rule's enter operation, children in order,
// the rule's exit operation, exitEveryRule) with a heap stack instead of
// recursion, so the depth of the tree does not bound the call stack.
//
// The runtime's walker spends most of its time in dynamic_cast: two failing
// casts per rule node, a cast in each enter and exit, and one more in every
// generated context's enterRule/exitRule. This one tells node kinds apart
// by their dynamic type, classified once per type, and calls the DTSListener
// operations of the grammar's own contexts directly.
class IterativeTreeWalker final : public antlr4::tree::ParseTreeWalker {
 public:
  void walk(antlr4::tree::ParseTreeListener* listener,
            antlr4::tree::ParseTree* root) const override;
};

}  // namespace org::velmora::dts
