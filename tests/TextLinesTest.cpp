/*
 * Checks splitLines against a table of texts. CR, LF and CRLF each end a line, a final terminator
 * adds no empty line, and other control characters stay inside the line.
 */
#include "disks/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Printable.h"

namespace org::velmora {
namespace {

struct LinesCase {
  std::string text;
  std::vector<std::string> lines;
};

// gtest shows a failing case by its text, passed through testing::printable.
void PrintTo(const LinesCase& c, std::ostream* out) { *out << testing::printable(c.text); }

class SplitLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SplitLinesTest, CutsAtEveryTerminator) {
  EXPECT_EQ(GetParam().lines, splitLines(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLinesTest,
    ::testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\n", {"a"}},
                      LinesCase{"a\r", {"a"}}, LinesCase{"a\r\n", {"a"}},
                      LinesCase{"\n", {""}}, LinesCase{"a\n\n", {"a", ""}},
                      LinesCase{"a\r\n\r\n", {"a", ""}},
                      LinesCase{"a\n\rb", {"a", "", "b"}},  // LF CR: two terminators
                      LinesCase{"a\rb\r\nc\nd", {"a", "b", "c", "d"}},
                      LinesCase{"\ta\x01 \n", {"\ta\x01 "}}));

}  // namespace
}  // namespace org::velmora
