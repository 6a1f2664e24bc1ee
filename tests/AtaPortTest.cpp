/*
 * Checks parseAtaPortNumber and formatAtaPort together. Each text that has an expected form must
 * parse and format to exactly that form, and each text whose expected form is empty must be
 * refused.
 */
#include "disks/AtaPort.h"

#include <gtest/gtest.h>

#include <string>

#include "Printable.h"

namespace org::velmora {
namespace {

struct PortCase {
  std::string text;
  std::string formatted;  // empty: malformed
};

void PrintTo(const PortCase& c, std::ostream* out) { *out << testing::printable(c.text); }

class AtaPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(AtaPortTest, ParsesAndFormats) {
  const PortCase& c = GetParam();
  const auto port = parseAtaPortNumber(c.text);
  if (c.formatted.empty()) {
    // The streamed message is evaluated only when the check fails, that is, only when a value is
    // present to dereference.
    EXPECT_FALSE(port.has_value()) << "parsed as " << *port;
    return;
  }
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(c.formatted, formatAtaPort(*port));
}

// These accept an optional sign, leading zeros and any value in the signed 32-bit range.
// Formatting gives lowercase hexadecimal with at least two digits inside angle brackets, and
// negatives as their 32-bit pattern, so "-1" gives <0xffffffff>.
INSTANTIATE_TEST_SUITE_P(
    Valid, AtaPortTest,
    ::testing::Values(PortCase{"0", "<0x00>"}, PortCase{"7", "<0x07>"}, PortCase{"+7", "<0x07>"},
                      PortCase{"007", "<0x07>"}, PortCase{"+5", "<0x05>"}, PortCase{"-0", "<0x00>"},
                      PortCase{"+0", "<0x00>"}, PortCase{"26", "<0x1a>"}, PortCase{"255", "<0xff>"},
                      PortCase{"256", "<0x100>"}, PortCase{"300", "<0x12c>"},
                      PortCase{"2147483647", "<0x7fffffff>"},
                      PortCase{"00000000002147483647", "<0x7fffffff>"},
                      PortCase{"-1", "<0xffffffff>"}, PortCase{"-2147483648", "<0x80000000>"}));

// These are refused: a sign alone, surrounding whitespace, a hexadecimal prefix, repeated signs,
// separators, values one past either end of the 32-bit range, and digits that are not ASCII.
INSTANTIATE_TEST_SUITE_P(
    Malformed, AtaPortTest,
    ::testing::Values(PortCase{"", ""}, PortCase{"+", ""}, PortCase{"-", ""}, PortCase{" 5", ""},
                      PortCase{"5 ", ""}, PortCase{"5\n", ""}, PortCase{"0x5", ""},
                      PortCase{"+-5", ""}, PortCase{"--5", ""}, PortCase{"1_0", ""},
                      PortCase{"2147483648", ""}, PortCase{"-2147483649", ""},
                      PortCase{"99999999999999999999999", ""},
                      PortCase{"\xD9\xA3", ""}));  // ARABIC-INDIC DIGIT THREE

}  // namespace
}  // namespace org::velmora
