#include <gtest/gtest.h>

#include <string>

#include "FileSystemPath.h"
#include "InputText.h"

using org::velmora::decodeUtf8Lenient;
using org::velmora::toFileSystemPath;

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u32string text;
};

class LenientDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(LenientDecoding, OneReplacementPerMaximalIllFormedSubsequence) {
  EXPECT_EQ(decodeUtf8Lenient(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, LenientDecoding,
    testing::Values(
        DecodeCase{"WellFormed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        DecodeCase{"ByteOrderMarkKept", "\xEF\xBB\xBF/", U"\uFEFF/"},
        DecodeCase{"LoneContinuationBytes", "\x80\xBF", U"\uFFFD\uFFFD"},
        DecodeCase{"TruncatedThenAscii", "\xE2\x82" "A", U"\uFFFDA"},
        DecodeCase{"TruncatedAtEnd", "x\xF0\x9F\x98", U"x\uFFFD"},
        DecodeCase{"OverlongTwoBytes", "\xC0\x80", U"\uFFFD\uFFFD"},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"NeverALeadByte", "\xF5\xFF", U"\uFFFD\uFFFD"},
        DecodeCase{"NulIsACharacter", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        // Long ASCII runs are taken in words; what breaks a word must not be lost.
        DecodeCase{"AsciiRunsAroundOtherBytes", "0123456789\xC3\xA9" "abcdefgh\xFF" "ijklmnopq\xE2\x82",
                   U"0123456789\u00E9abcdefgh\uFFFDijklmnopq\uFFFD"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(FileSystemPathTest, CollapsesSlashRunsAndDropsATrailingSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"board.dts", "board.dts"},     {"result/", "result"},
      {"a//b///c", "a/b/c"},          {"//sys//block//", "/sys/block"},
      {"///", "/"},                   {"./x/", "./x"},
  };
  for (const auto& [text, path] : cases) EXPECT_EQ(toFileSystemPath(text), path) << text;
}

}  // namespace
