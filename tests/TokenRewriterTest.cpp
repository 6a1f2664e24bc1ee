#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ParsedDts.h"
#include "layout/TokenRewriter.h"
#include "platform/TextSink.h"

namespace org::velmora {
namespace {

using testing::LexedDts;

enum class Kind { After, Before, Replace };

struct Edit {
  Kind kind;
  size_t index;
  std::string text;
  size_t last = 0;  // Replace: the last token replaced; 0 means `index` alone
};

size_t lastOf(const Edit& edit) { return edit.last == 0 ? edit.index : edit.last; }

// Ours or the runtime's rewriter. The edit texts live in the edit lists,
// which outlive the rewriters.
template <typename Rewriter>
void apply(Rewriter& rewriter, const Edit& edit) {
  switch (edit.kind) {
    case Kind::After:
      rewriter.insertAfter(edit.index, edit.text);
      break;
    case Kind::Before:
      rewriter.insertBefore(edit.index, edit.text);
      break;
    case Kind::Replace:
      rewriter.replace(edit.index, lastOf(edit), edit.text);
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
  TokenRewriter rewriter(&lexed.tokens);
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
    // Three or more mixed inserts keep the same rule: afters in the order
    // recorded, then befores, the latest in front.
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
    {"EmptyReplacementKeepsInsert", {{Kind::Before, 1, "B"}, {Kind::Replace, 1, ""}}, "aBc"},
    // A run of tokens: what is inserted at its first token stays, what is
    // inserted inside it goes with the tokens.
    {"RunKeepsInsertInFrontDropsInsertInside",
     {{Kind::Before, 1, "<"}, {Kind::Before, 2, "!"}, {Kind::After, 2, ">"},
      {Kind::Replace, 1, "X", 2}},
     "a<X>"},
    {"LaterReplacementOfSameRunWins",
     {{Kind::Replace, 0, "X", 1}, {Kind::Replace, 0, "Y", 1}}, "Yc"},
    // End of input has no text, but the text inserted before it is emitted.
    {"InsertBeforeEndOfInput", {{Kind::Before, 3, "E"}}, "abcE"},
    {"InsertAfterLastTokenLandsBeforeEndOfInput",
     {{Kind::After, 2, "\r\n"}, {Kind::Before, 3, "E"}}, "abc\r\nE"},
    {"InsertAfterEndOfInputRendersLast", {{Kind::After, 3, "Z"}, {Kind::Before, 3, "E"}},
     "abcEZ"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Render, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TokenRewriter, RefusesEditsOutsideTheStreamAndOverlappingRuns) {
  LexedDts lexed("a b c");  // a, b, c, end of input: 4 tokens
  TokenRewriter rewriter(&lexed.tokens);
  rewriter.replace(1, 2, "X");

  const std::vector<std::function<void()>> calls = {
      [&] { rewriter.insertBefore(5, "x"); },
      [&] { rewriter.insertAfter(4, "x"); },
      [&] { rewriter.replace(2, 1, "x"); },
      [&] { rewriter.replace(3, 4, "x"); },
      [&] { rewriter.replace(2, 3, "x"); },  // overlaps 1..2
      [&] { rewriter.replace(0, 1, "x"); },  // overlaps 1..2
      [&] { rewriter.replace(1, 1, "x"); },  // a part of 1..2
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_ANY_THROW(calls[i]()) << "call " << i;
  }
  EXPECT_EQ(rewriter.getText(), "aX");
}

// Rendering into a sink whose buffer is smaller than the pieces gives the
// same text as rendering into a string.
TEST(TokenRewriter, RendersThroughASmallBuffer) {
  struct TinySink final : TextSink {
    TinySink() : TextSink(3) {}
    void write(std::string_view chunk) override { text.append(chunk); }
    std::string text;
  };
  LexedDts lexed("/dts-v1/; / { model = \"a long model name\"; };");
  TokenRewriter rewriter(&lexed.tokens);
  const std::string tabs = "\t\t\t\t";
  for (size_t i = 0; i < lexed.tokens.size(); ++i) rewriter.insertBefore(i, tabs);
  TinySink sink;
  rewriter.render(sink);
  EXPECT_EQ(sink.text, rewriter.getText());
  EXPECT_NE(sink.text.find("\"a long model name\""), std::string::npos);
}

// --- agreement with the runtime's rewriter ------------------------------------

// Where no two inserts share a position the runtime's rewriter renders
// correctly, so random edit scripts of that kind must render the same.
TEST(TokenRewriter, MatchesRuntimeRewriterWithoutSharedPositions) {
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
        edits.push_back({Kind::Replace, position, random() % 2 ? "#" : ""});
      }
    }
    std::shuffle(edits.begin(), edits.end(), random);
    // The runtime's rewriter (4.9) frees an insert recorded before a
    // replacement at the same position and then reads its text; the
    // replacements go first so that the reference stays defined. Our side of
    // the other order is checked by the render cases above.
    std::stable_partition(edits.begin(), edits.end(), [](const Edit& edit) {
      return edit.kind == Kind::Replace;
    });

    antlr4::TokenStreamRewriter stock(&lexed.tokens);
    TokenRewriter ours(&lexed.tokens);
    for (const Edit& edit : edits) {
      apply(stock, edit);
      apply(ours, edit);
    }
    ASSERT_EQ(ours.getText(), stock.getText()) << "trial " << trial;
  }
}

}  // namespace
}  // namespace org::velmora
