#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "dts/DTSParser.h"
#include "dts/TerminalNodeArena.h"
#include "platform/Sanitizers.h"

namespace org::velmora::dts {

// Deepest node nesting (open braces) the parser ever accepts. Each level
// costs two rule frames on the call stack; AddressSanitizer cannot unwind an
// exception thrown with more than 64 MB of stack in use (it reports false
// errors), so builds with it stop earlier.
#ifdef DTSSLOTS_ADDRESS_SANITIZER
inline constexpr std::size_t kMaxNestingDepth = 50000;
#else
inline constexpr std::size_t kMaxNestingDepth = 100000;
#endif

// What a level may cost on the stack: about three times the 290 bytes that
// bench/dts_nesting_stack measures (960 with AddressSanitizer, 350 in a
// debug build), so that other compilers and flags stay within it.
#ifdef DTSSLOTS_ADDRESS_SANITIZER
inline constexpr std::size_t kStackBytesPerLevel = 3072;
#else
inline constexpr std::size_t kStackBytesPerLevel = 1024;
#endif

// Stack kept free beyond the levels, for the error reports made at the
// deepest level and for unwinding NestingTooDeep: a third of the room,
// between the least and the most below, so that a small stack (the main
// thread's under a low stack limit) still holds levels. The most is reached
// at 768 KB of room, so every stack a run's thread is given keeps it.
//
// bench/dts_stack_beyond_levels measures what a parse takes beyond its
// levels, whatever the error at the deepest level, and the refusal there:
// at most 5.0 KB (8.6 KB with AddressSanitizer, 5.4 KB in a debug build);
// a whole run of the sample, its parse included, takes 5.4 KB (12 KB,
// 6.5 KB). The least kept is some five times the larger of the two.
#ifdef DTSSLOTS_ADDRESS_SANITIZER
inline constexpr std::size_t kStackBytesKeptLeast = std::size_t{64} << 10;
#else
inline constexpr std::size_t kStackBytesKeptLeast = std::size_t{32} << 10;
#endif
inline constexpr std::size_t kStackBytesKept = std::size_t{256} << 10;

// The least stack a run may start on when it has no thread of its own (see
// runWithLargeStack): what is kept and 16 levels. With less the run is
// refused before it reads anything.
inline constexpr std::size_t kLeastRunStackBytes = kStackBytesKeptLeast + 16 * kStackBytesPerLevel;

// The part of `stackRoom` that a parse keeps free beyond its levels.
std::size_t stackBytesKeptOf(std::size_t stackRoom);

// The nesting a parse may reach with `stackRoom` bytes of stack below its
// start: what is left once the kept part is set aside, at
// kStackBytesPerLevel a level, capped at kMaxNestingDepth. On the run's
// large stack this is kMaxNestingDepth; on a smaller one (no such thread
// could be had) it is what fits, so that a deep file is refused instead of
// overflowing it.
std::size_t nestingLimitFor(std::size_t stackRoom);

// Thrown by the parse when nodes are nested deeper than its nesting limit.
// It is no recognition failure, so the rules let it pass instead of
// recovering from it.
class NestingTooDeep : public std::runtime_error {
 public:
  explicit NestingTooDeep(std::size_t limit);
};

// The parser the tool uses: the generated one with list-exit aware error
// recovery and a bound on node nesting, set when a parse starts from the
// stack left to the thread it runs on. Its terminal and error nodes live in arenas
// of the parser (see TerminalNodeArena); they stay until the parser goes,
// also across reset().
class GuardedDTSParser : public DTSParser {
 public:
  explicit GuardedDTSParser(antlr4::TokenStream* input);

  void enterRule(antlr4::ParserRuleContext* localctx, size_t state, size_t ruleIndex) override;
  antlr4::Token* consume() override;

  // The nesting limit of the last parse started (0 before one).
  std::size_t nestingLimit() const { return nestingLimit_; }

 private:
  // The chain of rule contexts from the root to the one entered last; the
  // entries above the parent of a newly entered context have been left.
  std::vector<antlr4::ParserRuleContext*> openContexts_;
  std::size_t openNodes_ = 0;  // DicContexts in openContexts_
  std::size_t nestingLimit_ = 0;
  TerminalNodeArena terminalNodes_;
  ErrorNodeArena errorNodes_;
};

}  // namespace org::velmora::dts
