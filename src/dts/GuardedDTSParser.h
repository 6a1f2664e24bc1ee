#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "dts/DTSParser.h"
#include "dts/TerminalNodeArena.h"

#if defined(__SANITIZE_ADDRESS__)
#define DTSSLOTS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DTSSLOTS_ADDRESS_SANITIZER 1
#endif
#endif

namespace org::velmora::dts {

// Deepest node nesting (open braces) the parser accepts. Each level costs
// two rule frames on the call stack, about 300 bytes (1 KB with
// AddressSanitizer), so the limit keeps a hostile file from exhausting the
// stack of the parsing thread. AddressSanitizer cannot unwind an exception
// thrown with more than 64 MB of stack in use (it reports false errors), so
// builds with it stop earlier.
#ifdef DTSSLOTS_ADDRESS_SANITIZER
inline constexpr std::size_t kMaxNestingDepth = 50000;
#else
inline constexpr std::size_t kMaxNestingDepth = 100000;
#endif

// Thrown by the parse when nodes are nested deeper than kMaxNestingDepth.
// It is no recognition failure, so the rules let it pass instead of
// recovering from it.
class NestingTooDeep : public std::runtime_error {
 public:
  NestingTooDeep();
};

// The parser the tool uses: the generated one with list-exit aware error
// recovery and a bound on node nesting. Its terminal nodes live in an arena
// of the parser (see TerminalNodeArena); they stay until the parser goes,
// also across reset().
class GuardedDTSParser : public DTSParser {
 public:
  explicit GuardedDTSParser(antlr4::TokenStream* input);

  void enterRule(antlr4::ParserRuleContext* localctx, size_t state, size_t ruleIndex) override;
  antlr4::Token* consume() override;

 private:
  // The chain of rule contexts from the root to the one entered last; the
  // entries above the parent of a newly entered context have been left.
  std::vector<antlr4::ParserRuleContext*> openContexts_;
  std::size_t openNodes_ = 0;  // DicContexts in openContexts_
  TerminalNodeArena terminalNodes_;
};

}  // namespace org::velmora::dts
