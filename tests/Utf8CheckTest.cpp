#include "platform/Utf8Check.h"

#include <gtest/gtest.h>

#include <string>

#include "Printable.h"

namespace org::velmora {
namespace {

struct FaultCase {
  std::string bytes;
  std::size_t offset;
  std::size_t length;  // 0: no fault
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << testing::printable(c.bytes); }

class Utf8FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Utf8FaultTest, ReportsFirstFaultWithDecoderLength) {
  const FaultCase& c = GetParam();
  const auto fault = findUtf8Fault(c.bytes);
  if (c.length == 0) {
    EXPECT_FALSE(fault.has_value());
    return;
  }
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(c.offset, fault->offset);
  EXPECT_EQ(c.length, fault->length);
}

// The failure text carries these lengths: a byte that starts nothing counts
// 1, an ill-formed sequence its maximal subpart, and a sequence after ED
// the bytes up to the one that shows the encoded surrogate.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8FaultTest,
    ::testing::Values(
        FaultCase{"", 0, 0}, FaultCase{"plain=ascii\r\n", 0, 0},
        FaultCase{"\xC2\x80\xDF\xBF", 0, 0},                  // U+0080, U+07FF
        FaultCase{"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", 0, 0},  // around the surrogates
        FaultCase{"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", 0, 0},  // U+10000, U+10FFFF
        FaultCase{"\xEF\xBB\xBF" "a", 0, 0},                  // a byte-order mark is a character
        FaultCase{"ab\x80", 2, 1},                            // lone continuation byte
        FaultCase{"\xBF", 0, 1},
        FaultCase{"\xC0\x80", 0, 1},                          // C0, C1 start nothing
        FaultCase{"\xC1\xBF", 0, 1},
        FaultCase{"\xF5\x80\x80\x80", 0, 1},                  // above U+10FFFF by its lead
        FaultCase{"\xF8\x88\x80\x80\x80", 0, 1},
        FaultCase{"\xFF", 0, 1},
        FaultCase{"\xC2" "A", 0, 1},
        FaultCase{"x\xC2", 1, 1},                             // cut off at the end
        FaultCase{"\xE2\x82" "A", 0, 2},
        FaultCase{"\xE2\x82", 0, 2},
        FaultCase{"\xE2", 0, 1},
        FaultCase{"\xE0\x80\x80", 0, 1},                      // overlong
        FaultCase{"\xE0\x9F", 0, 1},
        FaultCase{"\xF0\x9F\x98", 0, 3},
        FaultCase{"\xF0\x9F\x98" "A", 0, 3},
        FaultCase{"\xF0\x9F" "A", 0, 2},
        FaultCase{"\xF0\x8F\xBF\xBF", 0, 1},                  // overlong
        FaultCase{"\xF4\x90\x80\x80", 0, 1},                  // above U+10FFFF
        FaultCase{"\xF4\x90", 0, 1},
        FaultCase{"\xED\xA0\x80", 0, 3},                      // encoded surrogate: see header
        FaultCase{"\xED\xBF\xBF", 0, 3},
        FaultCase{"\xED\xA0" "A", 0, 2},
        FaultCase{"\xED\xA0", 0, 2},
        FaultCase{"\xE2\x82\xAC\x80\xC2", 3, 1}));            // only the first fault counts

}  // namespace
}  // namespace org::velmora
