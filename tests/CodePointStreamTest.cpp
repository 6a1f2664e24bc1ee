#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CodePointStream.h"

namespace {

using antlr4::misc::Interval;
using org::velmora::dts::CodePointStream;

// The stream's own encoder must give exactly the runtime's text for every
// interval the lexer, the tokens or an error message may ask for.
struct TextCase {
  const char* name;
  std::u32string text;
  ssize_t a;
  ssize_t b;
  std::string expected;
};

class IntervalText : public testing::TestWithParam<TextCase> {};

TEST_P(IntervalText, MatchesTheRuntimeStream) {
  const TextCase& c = GetParam();
  CodePointStream stream(c.text);
  const Interval interval(c.a, c.b);
  EXPECT_EQ(stream.getText(interval), c.expected);
  EXPECT_EQ(stream.getText(interval), stream.antlr4::ANTLRInputStream::getText(interval));
}

const std::u32string kMixed = U"a\u00E9\u20AC\U0001F600z";  // 1, 2, 3, 4 and 1 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalText,
    testing::Values(
        TextCase{"Whole", kMixed, 0, 4, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        TextCase{"TwoAndThreeBytes", kMixed, 1, 2, "\xC3\xA9\xE2\x82\xAC"},
        TextCase{"FourBytesAlone", kMixed, 3, 3, "\xF0\x9F\x98\x80"},
        TextCase{"FirstCodePoint", kMixed, 0, 0, "a"},
        TextCase{"LastCodePoint", kMixed, 4, 4, "z"},
        TextCase{"StopBeyondTheEnd", kMixed, 3, 99, "\xF0\x9F\x98\x80z"},
        TextCase{"StartAtTheEnd", kMixed, 5, 5, ""},
        TextCase{"EmptyBeforeStart", kMixed, 2, 1, ""},
        TextCase{"EndOfInputToken", kMixed, 5, 4, ""},
        TextCase{"ReversedTakesTheRest", kMixed, 3, 1, "\xF0\x9F\x98\x80z"},
        TextCase{"NegativeStart", kMixed, -1, 2, ""},
        TextCase{"NegativeStop", kMixed, 0, -1, ""},
        TextCase{"EmptyStream", U"", 0, 0, ""},
        TextCase{"ReplacementAndNul", std::u32string(U"\uFFFD\0\uFEFF", 3), 0, 2,
                 std::string("\xEF\xBF\xBD\0\xEF\xBB\xBF", 7)}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// The tool's decoder never yields these, but other callers of the stream
// see what the runtime gives: a surrogate as three bytes, a code point
// beyond Unicode as an exception.
TEST(CodePointStreamText, CodePointsThatAreNoScalarValues) {
  CodePointStream surrogate(std::u32string{U'a', char32_t{0xD800}});
  EXPECT_EQ(surrogate.getText(Interval(ssize_t{0}, ssize_t{1})), "a\xED\xA0\x80");
  CodePointStream beyond(std::u32string{U'a', char32_t{0x110000}});
  EXPECT_EQ(beyond.getText(Interval(ssize_t{0}, ssize_t{0})), "a");
  EXPECT_THROW(beyond.getText(Interval(ssize_t{0}, ssize_t{1})), std::range_error);
}

}  // namespace
