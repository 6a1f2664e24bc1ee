/*
 * Checks that lenient UTF-8 repair keeps well-formed input, including a byte order mark and NUL
 * bytes, and puts one replacement sequence in place of each maximal ill-formed subsequence. It
 * also checks that file system paths lose repeated and trailing slashes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/FileSystemPath.h"
#include "platform/InputText.h"

using org::velmora::repairUtf8Lenient;
using org::velmora::toFileSystemPath;

namespace {

struct RepairCase {
  const char* name;
  std::string bytes;
  std::string text;
};

// Makes gtest print a failing case by its name instead of by its raw bytes.
void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }

class LenientRepair : public testing::TestWithParam<RepairCase> {};

TEST_P(LenientRepair, OneReplacementPerMaximalIllFormedSubsequence) {
  EXPECT_EQ(repairUtf8Lenient(GetParam().bytes), GetParam().text);
}

// Adjacent literals concatenate, so FFFD FFFD stands for two replacements.
#define FFFD "\xEF\xBF\xBD"

// A truncated sequence is replaced once: "\xE2\x82" gives one replacement before "A". A byte that
// cannot continue its lead is replaced on its own: "\xF4\x90\x80\x80" gives four replacements,
// since 0x90 is out of range after 0xF4.
INSTANTIATE_TEST_SUITE_P(
    Utf8, LenientRepair,
    testing::Values(
        RepairCase{"WellFormed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        RepairCase{"ByteOrderMarkKept", "\xEF\xBB\xBF/", "\xEF\xBB\xBF/"},
        RepairCase{"LoneContinuationBytes", "\x80\xBF", FFFD FFFD},
        RepairCase{"TruncatedThenAscii", "\xE2\x82" "A", FFFD "A"},
        RepairCase{"TruncatedAtEnd", "x\xF0\x9F\x98", "x" FFFD},
        RepairCase{"OverlongTwoBytes", "\xC0\x80", FFFD FFFD},
        RepairCase{"OverlongThreeBytes", "\xE0\x80\x80", FFFD FFFD FFFD},
        RepairCase{"EncodedSurrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        RepairCase{"AboveUnicode", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        RepairCase{"NeverALeadByte", "\xF5\xFF", FFFD FFFD},
        RepairCase{"NulIsACharacter", std::string("a\0b", 3), std::string("a\0b", 3)},
        // Long ASCII runs are taken in words; what breaks a word must not be lost.
        RepairCase{"AsciiRunsAroundOtherBytes",
                   "0123456789\xC3\xA9" "abcdefgh\xFF" "ijklmnopq\xE2\x82",
                   "0123456789\xC3\xA9" "abcdefgh" FFFD "ijklmnopq" FFFD}),
    [](const testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

#undef FFFD

// A run of slashes becomes one, and a trailing slash is dropped unless the path is only the root:
// "///" gives "/". A leading "./" is kept.
TEST(FileSystemPathTest, CollapsesSlashRunsAndDropsATrailingSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"board.dts", "board.dts"},     {"result/", "result"},
      {"a//b///c", "a/b/c"},          {"//sys//block//", "/sys/block"},
      {"///", "/"},                   {"./x/", "./x"},
  };
  for (const auto& [text, path] : cases) EXPECT_EQ(toFileSystemPath(text), path) << text;
}

}  // namespace
