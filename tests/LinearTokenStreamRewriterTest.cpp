#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "layout/LinearTokenStreamRewriter.h"
#include "ParsedDts.h"

namespace org::velmora {
namespace {

using testing::LexedDts;

enum class Kind { After, Before, Replace, Delete };

struct Edit {
  Kind kind;
  size_t index;
  std::string text;
};

void apply(antlr4::TokenStreamRewriter& rewriter, const Edit& edit) {
  switch (edit.kind) {
    case Kind::After:
      rewriter.insertAfter(edit.index, edit.text);
      break;
    case Kind::Before:
      rewriter.insertBefore(edit.index, edit.text);
      break;
    case Kind::Replace:
      rewriter.replace(edit.index, edit.text);
      break;
    case Kind::Delete:
      rewriter.Delete(edit.index);
      break;
  }
}

// --- rendering rules on "a b c": tokens a=0, b=1, c=2, end of input=3 -------

struct RenderCase {
  const char* name;
  std::vector<Edit> edits;
  std::string text;
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Render, AppliesEditsInOnePass) {
  LexedDts lexed("a b c");
  LinearTokenStreamRewriter rewriter(&lexed.tokens);
  for (const Edit& edit : GetParam().edits) {
    apply(rewriter, edit);
  }
  EXPECT_EQ(rewriter.getText(), GetParam().text);
}

const RenderCase kRenderCases[] = {
    {"NoEdits", {}, "abc"},
    // At one position the insert-after text comes first, whatever the order.
    {"AfterThenBeforeSamePosition", {{Kind::After, 0, "A"}, {Kind::Before, 1, "B"}}, "aABbc"},
    {"BeforeThenAfterSamePosition", {{Kind::Before, 1, "B"}, {Kind::After, 0, "A"}}, "aABbc"},
    {"LaterAfterGoesBehind", {{Kind::After, 0, "1"}, {Kind::After, 0, "2"}}, "a12bc"},
    {"LaterBeforeGoesInFront", {{Kind::Before, 1, "1"}, {Kind::Before, 1, "2"}}, "a21bc"},
    // Java's runtime merges three or more mixed inserts by their history
    // (here A2A1B1B2); the documented order is kept instead.
    {"AftersFirstThenBefores",
     {{Kind::After, 0, "A1"}, {Kind::Before, 1, "B1"}, {Kind::After, 0, "A2"},
      {Kind::Before, 1, "B2"}},
     "aA1A2B2B1bc"},
    // A replacement keeps the text inserted at its position.
    {"ReplaceKeepsEarlierInsert", {{Kind::After, 0, " "}, {Kind::Replace, 1, "X"}}, "a Xc"},
    {"InsertAfterReplaceStaysInFront", {{Kind::Replace, 1, "X"}, {Kind::Before, 1, "B"}},
     "aBXc"},
    {"LaterReplaceWinsAndKeepsInsert",
     {{Kind::After, 0, " "}, {Kind::Replace, 1, "X"}, {Kind::Replace, 1, "Y"}}, "a Yc"},
    {"DeleteKeepsInsert", {{Kind::Before, 1, "B"}, {Kind::Delete, 1, ""}}, "aBc"},
    // End of input has no text, but the text inserted before it is emitted.
    {"InsertBeforeEndOfInput", {{Kind::Before, 3, "E"}}, "abcE"},
    {"InsertAfterLastTokenLandsBeforeEndOfInput",
     {{Kind::After, 2, "\r\n"}, {Kind::Before, 3, "E"}}, "abc\r\nE"},
    {"InsertAfterEndOfInputRendersLast", {{Kind::After, 3, "Z"}, {Kind::Before, 3, "E"}},
     "abcEZ"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Render, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinearTokenStreamRewriter, RendersTokenIntervals) {
  LexedDts lexed("a b c");
  LinearTokenStreamRewriter rewriter(&lexed.tokens);
  rewriter.insertBefore(size_t{1}, "<");
  rewriter.insertAfter(size_t{1}, ">");
  rewriter.insertAfter(size_t{3}, "!");

  EXPECT_EQ(rewriter.getText(antlr4::misc::Interval(ssize_t{1}, ssize_t{1})), "<b");
  EXPECT_EQ(rewriter.getText(antlr4::misc::Interval(ssize_t{1}, ssize_t{2})), "<b>c");
  // Only an interval reaching the last token takes the text beyond it.
  EXPECT_EQ(rewriter.getText(antlr4::misc::Interval(ssize_t{2}, ssize_t{9})), ">c!");
}

TEST(LinearTokenStreamRewriter, UnsupportedOperationsThrow) {
  LexedDts lexed("a b c");
  LinearTokenStreamRewriter rewriter(&lexed.tokens);
  antlr4::CommonToken conjured(antlr4::Token::MIN_USER_TOKEN_TYPE, "x");

  const std::vector<std::function<void()>> calls = {
      [&] { rewriter.insertBefore("other", size_t{0}, "x"); },
      [&] { rewriter.insertAfter("other", size_t{0}, "x"); },
      [&] { rewriter.replace(size_t{0}, size_t{1}, "x"); },
      [&] { rewriter.replace(size_t{4}, "x"); },
      [&] { rewriter.Delete(size_t{0}, size_t{2}); },
      [&] { rewriter.insertBefore(size_t{5}, "x"); },
      [&] { rewriter.insertAfter(&conjured, "x"); },
      [&] { rewriter.rollback(0); },
      [&] { rewriter.getText("other"); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_THROW(calls[i](), antlr4::RuntimeException) << "call " << i;
  }
  EXPECT_EQ(rewriter.getText(), "abc");
}

// --- agreement with the runtime's rewriter ------------------------------------

// Where no two inserts share a position the runtime's rewriter renders
// correctly, so random edit scripts of that kind must render the same.
TEST(LinearTokenStreamRewriter, MatchesRuntimeRewriterWithoutSharedPositions) {
  LexedDts lexed(
      "/dts-v1/; / { model = \"m  x\"; slot@1 { ahci { pcie_root = \"00:17.0\"; "
      "ata_port = <0x00>; list = <1>, [02 03], 4; }; }; };");
  const size_t size = lexed.tokens.size();
  std::mt19937 random(20240611);

  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Edit> edits;
    for (size_t position = 0; position <= size; ++position) {
      const unsigned roll = random() % 4;
      const std::string text = "<" + std::to_string(position) + ">";
      if (roll == 1) {
        edits.push_back({Kind::Before, position, text});
      } else if (roll == 2 && position > 0) {
        edits.push_back({Kind::After, position - 1, text});
      }
      if (position < size && random() % 5 == 0) {
        edits.push_back({random() % 2 ? Kind::Replace : Kind::Delete, position, "#"});
      }
    }
    std::shuffle(edits.begin(), edits.end(), random);
    // The runtime's rewriter (4.9) frees an insert recorded before a
    // replacement at the same position and then reads its text; the
    // replacements go first so that the reference stays defined. Our side of
    // the other order is checked by the render cases above.
    std::stable_partition(edits.begin(), edits.end(), [](const Edit& edit) {
      return edit.kind == Kind::Replace || edit.kind == Kind::Delete;
    });

    antlr4::TokenStreamRewriter stock(&lexed.tokens);
    LinearTokenStreamRewriter linear(&lexed.tokens);
    antlr4::TokenStreamRewriter& viaBase = linear;
    for (const Edit& edit : edits) {
      apply(stock, edit);
      apply(viaBase, edit);
    }
    ASSERT_EQ(viaBase.getText(), stock.getText()) << "trial " << trial;

    const ssize_t a = static_cast<ssize_t>(random() % size);
    const ssize_t b = a + static_cast<ssize_t>(random() % (size - a));
    const antlr4::misc::Interval interval(a, b);
    ASSERT_EQ(viaBase.getText(interval), stock.getText(interval))
        << "trial " << trial << " interval " << a << ".." << b;
  }
}

}  // namespace
}  // namespace org::velmora
