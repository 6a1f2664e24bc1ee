// put() on generated one-line entry lists: however the lexer cuts the line
// into tokens, the text put() replaces lies inside the named property's
// value, so no other entry on the line is ever lost.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "ParsedDts.h"
#include "StreamCapture.h"

namespace org::velmora {
namespace {

using testing::ParsedDts;
using testing::StreamCapture;

const std::string kName = "ata_port";
const std::string kPath = "/internal_slot@1/ahci/ata_port";
const std::string kPut = "<0x07>";  // holds a "7", which no generated value does

// Characters between the brackets or quotes of a generated value. A "<...>"
// holds no "]" and a "[...]" no ">", so that the lexer never ends a token
// inside another value and every line lexes without error.
const std::string kCellsText = "0x1 ;,<[>";
const std::string kBytesText = "0a1 ;,<[]";
const std::string kStringText = "0b ;,<>[]";

// One slot body line, "ata_port = V; n0 = V0; ...", and the V it holds.
struct Line {
  std::string text;
  std::string value;
};

class LineGenerator {
 public:
  explicit LineGenerator(std::uint32_t seed) : rng_(seed) {}

  Line next() {
    Line line;
    line.value = value();
    line.text = kName + " = " + line.value + blank() + ";";
    const std::size_t others = below(4);
    for (std::size_t i = 0; i < others; ++i) {
      line.text += " n" + std::to_string(i) + " = " + value() + blank() + ";";
    }
    return line;
  }

 private:
  // Modulo rather than a distribution: the same lines on every library.
  std::size_t below(std::size_t n) { return rng_() % n; }

  std::string blank() { return below(2) == 0 ? "" : " "; }

  std::string text(const std::string& alphabet) {
    std::string result;
    for (std::size_t length = below(6); length > 0; --length) {
      result += alphabet[below(alphabet.size())];
    }
    return result;
  }

  std::string item() {
    switch (below(3)) {
      case 0:
        return "<" + text(kCellsText) + ">";
      case 1:
        return "[" + text(kBytesText) + "]";
      default:
        return "\"" + text(kStringText) + "\"";
    }
  }

  // One item, or a list of up to three.
  std::string value() {
    std::string result = item();
    for (std::size_t more = below(3); more > 0; --more) result += blank() + "," + blank() + item();
    return result;
  }

  std::mt19937 rng_;
};

std::string boardWith(const std::string& line) {
  return "/dts-v1/;\n/ {\n\tinternal_slot@1 {\n\t\tahci {\n\t\t\tpcie_root = \"00:17.0\";\n\t\t\t" +
         line + "\n\t\t};\n\t};\n};\n";
}

// The rendering drops the blanks between tokens; compare without any.
std::string withoutBlanks(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

// The rendering with the put must be the one without it, with some text
// starting at the value replaced by kPut; that text, blanks aside, must be
// a start of the value as written.
::testing::AssertionResult replacesOnlyInsideValue(const Line& line) {
  const std::string board = boardWith(line.text);
  const std::string before = ParsedDts(board).render();
  ParsedDts edited(board);
  {
    StreamCapture quiet(std::cout);
    edited.standardizer().put(kPath, kPut);
  }
  const std::string after = edited.render();

  const std::string lead = kName + " = ";
  const std::size_t start = before.find(lead) + lead.size();
  if (after.compare(0, start, before, 0, start) != 0 ||
      after.compare(start, kPut.size(), kPut) != 0) {
    return ::testing::AssertionFailure() << "no " << kPut << " at the value's start:\n" << after;
  }
  const std::size_t restSize = after.size() - start - kPut.size();
  if (restSize > before.size() - start ||
      after.compare(start + kPut.size(), restSize, before, before.size() - restSize) != 0) {
    return ::testing::AssertionFailure() << "text after the put value changed:\n" << after;
  }
  const std::string replaced = before.substr(start, before.size() - restSize - start);
  const std::string bareReplaced = withoutBlanks(replaced);
  const std::string bareValue = withoutBlanks(line.value);
  if (bareReplaced.empty() || bareValue.compare(0, bareReplaced.size(), bareReplaced) != 0) {
    return ::testing::AssertionFailure()
           << "replaced \"" << replaced << "\", which is not inside the value \"" << line.value
           << "\"";
  }
  return ::testing::AssertionSuccess();
}

TEST(PutOnGeneratedLines, ReplacesOnlyTextInsideTheNamedValue) {
  LineGenerator generator(1);
  for (int i = 0; i < 3000; ++i) {
    const Line line = generator.next();
    ASSERT_TRUE(replacesOnlyInsideValue(line)) << "line: " << line.text;
  }
}

}  // namespace
}  // namespace org::velmora
