// The lexer's character stream must answer exactly as the runtime's
// ANTLRInputStream over the same code points: positions, look-ahead, seeks
// and interval texts, for ASCII text and for text with 2-, 3- and 4-byte
// characters, long enough to need the stream's index.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "dts/CodePointStream.h"

namespace {

using antlr4::misc::Interval;
using org::velmora::dts::CodePointStream;

struct StreamCase {
  const char* name;
  std::u32string text;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

std::u32string repeat(const std::u32string& piece, size_t times) {
  std::u32string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

class MatchesRuntimeStream : public testing::TestWithParam<StreamCase> {
 protected:
  // The runtime's stream, loaded from the same text as UTF-8 (no leading
  // byte-order mark in these texts: the runtime would drop it).
  static std::string utf8(const std::u32string& text) {
    return CodePointStream(text).toString();
  }
};

TEST_P(MatchesRuntimeStream, SizeLookAheadAndSeeks) {
  const std::u32string& text = GetParam().text;
  CodePointStream ours(text);
  antlr4::ANTLRInputStream runtime(utf8(text));
  ASSERT_EQ(ours.size(), text.size());
  ASSERT_EQ(runtime.size(), text.size());

  // Forward by consume, with look-ahead and look-behind at every step.
  for (size_t i = 0; i <= text.size(); ++i) {
    ASSERT_EQ(ours.index(), i);
    for (ssize_t k : {-2, -1, 1, 2, 70}) ASSERT_EQ(ours.LA(k), runtime.LA(k)) << i << " " << k;
    if (i < text.size()) {
      ours.consume();
      runtime.consume();
    }
  }
  EXPECT_THROW(ours.consume(), antlr4::IllegalStateException);

  // Seeks back and forth, near and far, and past the end.
  std::mt19937 random(7);
  for (int n = 0; n < 300; ++n) {
    const size_t target = random() % (text.size() + 3);
    ours.seek(target);
    runtime.seek(target);
    ASSERT_EQ(ours.index(), runtime.index()) << target;
    ASSERT_EQ(ours.LA(1), runtime.LA(1)) << target;
    ASSERT_EQ(ours.LA(-1), runtime.LA(-1)) << target;
  }
}

TEST_P(MatchesRuntimeStream, IntervalTexts) {
  const std::u32string& text = GetParam().text;
  CodePointStream ours(text);
  antlr4::ANTLRInputStream runtime(utf8(text));
  const ssize_t size = static_cast<ssize_t>(text.size());
  // Every kind of interval: inside, at the ends, past the end, empty,
  // reversed (the runtime then takes the rest), negative.
  std::vector<std::pair<ssize_t, ssize_t>> intervals = {
      {0, size - 1}, {0, 0}, {size - 1, size - 1}, {size - 2, size + 5}, {size, size},
      {size, size - 1}, {3, 2}, {5, 1}, {-1, 2}, {0, -1}, {size + 1, size + 9}};
  std::mt19937 random(11);
  for (int n = 0; n < 300 && size > 0; ++n) {
    const ssize_t a = static_cast<ssize_t>(random() % size);
    intervals.push_back({a, a + static_cast<ssize_t>(random() % 150)});
  }
  for (const auto& [a, b] : intervals) {
    ours.seek(static_cast<size_t>(std::max<ssize_t>(0, b)));  // the cursor must not matter
    ASSERT_EQ(ours.getText(Interval(a, b)), runtime.getText(Interval(a, b))) << a << ".." << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MatchesRuntimeStream,
    testing::Values(StreamCase{"Empty", U""}, StreamCase{"Ascii", repeat(U"key = <1>;\n", 20)},
                    StreamCase{"ShortMixed", U"a\u00E9\u20AC\U0001F600z"},
                    StreamCase{"LongMixed", repeat(U"x\u00E9y\u20ACz\U0001F600 \"\uFFFD\";", 40)},
                    StreamCase{"NonAsciiAtBothEnds", U"\u00E9" + repeat(U"ab", 70) + U"\U0001F600"},
                    StreamCase{"NulAndMarks", std::u32string(U"a\0\uFEFF\uFFFD", 4)}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// The tool's input never holds these, but the stream still answers as the
// runtime's does: a surrogate reads back as itself and as three bytes.
TEST(CodePointStreamText, SurrogatesStayAndCodePointsBeyondUnicodeAreRefused) {
  CodePointStream surrogate(std::u32string{U'a', char32_t{0xD800}});
  surrogate.seek(1);
  EXPECT_EQ(surrogate.LA(1), 0xD800u);
  EXPECT_EQ(surrogate.getText(Interval(ssize_t{0}, ssize_t{1})), "a\xED\xA0\x80");
  EXPECT_THROW(CodePointStream(std::u32string{U'a', char32_t{0x110000}}), std::range_error);
}

TEST(CodePointStreamText, CutShortUtf8IsRefused) {
  for (const char* bad : {"ab\xC3", "\xE2\x82", "\x80", "a\xF0\x9F\x98z"}) {
    EXPECT_THROW(CodePointStream{std::string(bad)}, std::invalid_argument) << bad;
  }
}

}  // namespace
