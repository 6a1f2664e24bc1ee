// Deeply nested nodes: parse and walk within the limit, a distinct failure
// beyond it, never a crash. Runs on the large stack the tool parses on.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "dts/DTSBaseListener.h"
#include "DtsTestSupport.h"
#include "NestedDts.h"
#include "dts/IterativeTreeWalker.h"
#include "platform/LargeStack.h"

namespace {

using org::velmora::dts::kMaxNestingDepth;
using org::velmora::dts::NestingTooDeep;
using org::velmora::testing::nestedDts;

static_assert(!std::is_base_of_v<antlr4::RecognitionException, NestingTooDeep>,
              "the rules must not catch and recover from it");


struct TerminalCounter : org::velmora::dts::DTSBaseListener {
  size_t terminals = 0;
  size_t errors = 0;
  void visitTerminal(antlr4::tree::TerminalNode*) override { ++terminals; }
  void visitErrorNode(antlr4::tree::ErrorNode*) override { ++errors; }
};

TEST(DtsNestingTest, DeepFileParsesAndWalks) {
  const size_t depth = 10000;
  org::velmora::runWithLargeStack([&] {
    auto parsed = dtstest::parse(nestedDts(depth, true));
    EXPECT_TRUE(parsed->reports.empty());
    TerminalCounter counter;
    org::velmora::dts::IterativeTreeWalker().walk(&counter, parsed->tree);
    // header, a = <1> ;, end of input, and per node its name, braces and ';'
    EXPECT_EQ(counter.terminals, 2 + 4 + 4 * depth);
    EXPECT_EQ(counter.errors, 0u);
    return 0;
  });
}

// A cut-off file unwinds every open level through error recovery.
TEST(DtsNestingTest, DeepFileCutOffIsRepaired) {
  const size_t depth = 10000;
  org::velmora::runWithLargeStack([&] {
    auto parsed = dtstest::parse(nestedDts(depth, false));
    EXPECT_EQ(parsed->reports, std::vector<std::string>{
                                   "line " + std::to_string(depth + 3) +
                                   ":0 extraneous input '<EOF>' expecting {'}', KEY}"});
    TerminalCounter counter;
    org::velmora::dts::IterativeTreeWalker().walk(&counter, parsed->tree);
    EXPECT_EQ(counter.terminals, 2 + 4 + 2 * depth);
    // Each level above the innermost fails again at the same token in a state
    // that failed before, so the end-of-input token is consumed once more as
    // an error node (in every dic but the innermost, in every pair but the
    // innermost and the root); the root's ';' is conjured.
    EXPECT_EQ(counter.errors, 2 * depth - 2);
    return 0;
  });
}

TEST(DtsNestingTest, LimitItselfIsAccepted) {
  org::velmora::runWithLargeStack([] {
    auto parsed = dtstest::parse(nestedDts(kMaxNestingDepth, true));
    EXPECT_TRUE(parsed->reports.empty());
    return 0;
  });
}

// On a stack smaller than the run's the limit is what fits in it: a deeper
// file is refused and one at the limit parses, also when cut off (error
// recovery at the deepest level), none overflowing it. Stacks smaller than
// the most kept beyond the levels still hold levels.
class DtsNestingStackTest : public testing::TestWithParam<size_t> {};

TEST_P(DtsNestingStackTest, LimitFollowsTheStackOfTheParsingThread) {
  const size_t stackBytes = GetParam();
  const std::string deep = nestedDts(kMaxNestingDepth, true);
  size_t limit = 0;
  org::velmora::runWithLargeStack([&] {
    dtstest::Parsed parsed(deep);
    org::velmora::testing::StreamCapture capture(std::cerr);
    try {
      parsed.pipeline.tree();
      ADD_FAILURE() << "no NestingTooDeep";
    } catch (const NestingTooDeep& e) {
      limit = parsed.parser.nestingLimit();
      EXPECT_EQ(std::string(e.what()),
                "nodes nested deeper than " + std::to_string(limit) + " levels");
    }
    return 0;
  }, stackBytes);
  ASSERT_GT(limit, 0u);
  ASSERT_LT(limit, kMaxNestingDepth);
  org::velmora::runWithLargeStack([&] {
    EXPECT_TRUE(dtstest::parse(nestedDts(limit, true))->reports.empty());
    EXPECT_EQ(dtstest::parse(nestedDts(limit, false))->reports.size(), 1u);
    return 0;
  }, stackBytes);
}

INSTANTIATE_TEST_SUITE_P(StackBytes, DtsNestingStackTest,
                         testing::Values(size_t{4} << 20, size_t{256} << 10, size_t{128} << 10));

// The part kept free beyond the levels follows the room: a third of it,
// but no less than the least and no more than the most kept.
TEST(DtsNestingTest, KeptPartFollowsTheRoom) {
  using namespace org::velmora::dts;
  constexpr size_t KB = 1024;
  struct Case {
    size_t room;
    size_t kept;
    size_t limit;
  };
  const Case cases[] = {
      {0, kStackBytesKeptLeast, 0},
      {kStackBytesKeptLeast, kStackBytesKeptLeast, 0},
      {kLeastRunStackBytes, kStackBytesKeptLeast, 16},
      {240 * KB, 80 * KB, 160 * KB / kStackBytesPerLevel},
      {768 * KB, 256 * KB, 512 * KB / kStackBytesPerLevel},
      {8192 * KB, 256 * KB, 7936 * KB / kStackBytesPerLevel},
      {size_t{256} << 20, 256 * KB, kMaxNestingDepth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    EXPECT_EQ(stackBytesKeptOf(c.room), c.kept);
    EXPECT_EQ(nestingLimitFor(c.room), c.limit);
  }
}

class DtsNestingLimitTest : public testing::TestWithParam<size_t> {};

TEST_P(DtsNestingLimitTest, DeeperFileStopsTheParse) {
  const std::string text = nestedDts(GetParam(), true);
  org::velmora::runWithLargeStack([&] {
    dtstest::Parsed parsed(text);
    org::velmora::testing::StreamCapture capture(std::cerr);
    try {
      parsed.pipeline.tree();
      ADD_FAILURE() << "no NestingTooDeep";
    } catch (const NestingTooDeep& e) {
      EXPECT_EQ(std::string(e.what()),
                "nodes nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    }
    EXPECT_TRUE(capture.lines().empty());
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Depths, DtsNestingLimitTest,
                         testing::Values(kMaxNestingDepth + 1, size_t{1000000}));

}  // namespace
