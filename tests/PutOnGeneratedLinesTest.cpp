// put() on generated one-line entry lists whose values hold no "=" or "{":
// however the lexer cuts the line into tokens, put() replaces exactly the
// named property's value, whatever ";" or brackets it holds. No other entry
// on the line is lost or changed, and the output parses cleanly.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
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
// inside another value and every line lexes without error. Only the named
// value's first item, which no token can run into, holds both.
const std::string kCellsText = "0x1 ;,<[>";
const std::string kBytesText = "0a1 ;,<[]";
const std::string kAnyCellsText = "0x1 ;,<[>]";
const std::string kAnyBytesText = "0a1 ;,<[]>";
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
    line.value = value(true);
    line.text = kName + " = " + line.value + blank() + ";";
    const std::size_t others = below(4);
    for (std::size_t i = 0; i < others; ++i) {
      line.text += " n" + std::to_string(i) + " = " + value(false) + blank() + ";";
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

  std::string item(bool anyBracket) {
    switch (below(3)) {
      case 0:
        return "<" + text(anyBracket ? kAnyCellsText : kCellsText) + ">";
      case 1:
        return "[" + text(anyBracket ? kAnyBytesText : kBytesText) + "]";
      default:
        return "\"" + text(kStringText) + "\"";
    }
  }

  // One item, or a list of up to three; `first` for the named value.
  std::string value(bool first) {
    std::string result = item(first);
    for (std::size_t more = below(3); more > 0; --more) {
      result += blank() + "," + blank() + item(false);
    }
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

// The rendering of `board`, with or without the put, and whether the parse
// reported nothing.
struct Rendering {
  std::string text;
  bool clean;
};

Rendering render(const std::string& board, bool withPut) {
  StreamCapture errors(std::cerr);
  ParsedDts dts(board);
  if (withPut) {
    StreamCapture quiet(std::cout);
    dts.standardizer().put(kPath, kPut);
  }
  return {dts.render(), errors.text().empty()};
}

bool parsesCleanly(const std::string& text) { return render(text, false).clean; }

// The rendering with the put must be the one without it with some text
// starting at the value replaced by kPut; that text, blanks aside, must be
// the value as written.
::testing::AssertionResult replacesExactlyTheValue(const Line& line) {
  const std::string board = boardWith(line.text);
  const Rendering before = render(board, false);
  if (!before.clean) return ::testing::AssertionFailure() << "the generated line does not parse";
  const std::string after = render(board, true).text;

  const std::string lead = kName + " = ";
  const std::size_t start = before.text.find(lead) + lead.size();
  if (after.compare(0, start, before.text, 0, start) != 0 ||
      after.compare(start, kPut.size(), kPut) != 0) {
    return ::testing::AssertionFailure() << "no " << kPut << " at the value's start:\n" << after;
  }
  const std::size_t restSize = after.size() - start - kPut.size();
  if (restSize > before.text.size() - start ||
      after.compare(start + kPut.size(), restSize, before.text, before.text.size() - restSize) !=
          0) {
    return ::testing::AssertionFailure() << "text after the put value changed:\n" << after;
  }
  const std::string replaced = before.text.substr(start, before.text.size() - restSize - start);
  if (withoutBlanks(replaced) != withoutBlanks(line.value)) {
    return ::testing::AssertionFailure()
           << "replaced \"" << replaced << "\", not the value \"" << line.value << "\"";
  }
  if (!parsesCleanly(after)) {
    return ::testing::AssertionFailure() << "the output does not parse:\n" << after;
  }
  return ::testing::AssertionSuccess();
}

TEST(PutOnGeneratedLines, ReplacesExactlyTheNamedValue) {
  LineGenerator generator(1);
  for (int i = 0; i < 3000; ++i) {
    const Line line = generator.next();
    ASSERT_TRUE(replacesExactlyTheValue(line)) << "line: " << line.text;
  }
}

}  // namespace
}  // namespace org::velmora
