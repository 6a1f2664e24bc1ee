// Compact tokens beyond what a parse reads from them (DtsRuntimeParityTest
// compares those with CommonToken): the lexer really emits them, they
// outlive their lexer and their blocks, and the setters keep values at the
// edges of their room or refuse them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "antlr4-runtime.h"
#include "dts/CodePointStream.h"
#include "dts/CompactToken.h"
#include "dts/FastDTSLexer.h"

namespace {

using org::velmora::dts::CodePointStream;
using org::velmora::dts::CompactToken;
using org::velmora::dts::FastDTSLexer;

std::string manyProperties(std::size_t count) {
  std::string text = "/dts-v1/;\n/ {\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += "\tp" + std::to_string(i) + " = <" + std::to_string(i) + ">;\n";
  }
  return text + "};\n";
}

// Many blocks' worth of tokens, read after the lexer is gone and deleted in
// an order unrelated to their blocks: texts come from the input stream and
// every block is freed once (AddressSanitizer builds check both).
TEST(CompactTokenLifetime, TokensOutliveTheirLexerAndBlocks) {
  const std::size_t properties = 5000;  // 20000 tokens, about ten blocks
  CodePointStream chars(manyProperties(properties));
  std::vector<std::unique_ptr<antlr4::Token>> tokens;
  {
    FastDTSLexer lexer(&chars);
    tokens = lexer.getAllTokens();
  }
  ASSERT_EQ(tokens.size(), 3 + 4 * properties + 2);  // header, "/ {", properties, "};"
  for (const auto& token : tokens) {
    ASSERT_NE(dynamic_cast<CompactToken*>(token.get()), nullptr) << token->toString();
  }
  EXPECT_EQ(tokens[0]->getText(), "/dts-v1/;");
  EXPECT_EQ(tokens[tokens.size() - 4]->getText(), "<4999>");
  EXPECT_EQ(tokens.back()->getInputStream(), &chars);
  for (std::size_t i = 0; i < tokens.size(); i += 2) tokens[i].reset();
  for (std::size_t i = tokens.size(); i-- > 0;) {
    if (i % 2 == 0) continue;
    if (i >= 3 && i < 3 + 4 * properties) {
      EXPECT_EQ(tokens[i]->getLine(), (i - 3) / 4 + 3) << i;  // property k on line k + 3
    }
    tokens[i].reset();
  }
}

// A second input for the same lexer starts a block of its own: tokens keep
// the stream they were read from.
TEST(CompactTokenLifetime, TokensKeepTheirInputStream) {
  CodePointStream first("/dts-v1/;");
  CodePointStream second("abc");
  FastDTSLexer lexer(&first);
  std::unique_ptr<antlr4::Token> fromFirst = lexer.nextToken();
  lexer.setInputStream(&second);
  std::unique_ptr<antlr4::Token> fromSecond = lexer.nextToken();
  EXPECT_EQ(fromFirst->getInputStream(), &first);
  EXPECT_EQ(fromFirst->getText(), "/dts-v1/;");
  EXPECT_EQ(fromSecond->getInputStream(), &second);
  EXPECT_EQ(fromSecond->getText(), "abc");
}

struct SetterCase {
  const char* name;
  std::function<void(antlr4::WritableToken&)> set;
  std::function<std::size_t(const antlr4::Token&)> get;
  std::size_t expected;  // what get() reads after set(); unused if it throws
  bool throws;
};

std::ostream& operator<<(std::ostream& out, const SetterCase& c) { return out << c.name; }

constexpr std::size_t k32 = std::size_t{1} << 32;

const SetterCase kSetterCases[] = {
    {"EndOfInputTypeKeepsFullWidth", [](auto& t) { t.setType(antlr4::Token::EOF); },
     [](const auto& t) { return t.getType(); }, antlr4::Token::EOF, false},
    {"LargestOrdinaryType", [](auto& t) { t.setType(0xFFFE); },
     [](const auto& t) { return t.getType(); }, 0xFFFE, false},
    {"TypeThatWouldReadAsEndOfInput", [](auto& t) { t.setType(0xFFFF); }, nullptr, 0, true},
    {"UnsetTokenIndex", [](auto& t) { t.setTokenIndex(INVALID_INDEX); },
     [](const auto& t) { return t.getTokenIndex(); }, INVALID_INDEX, false},
    {"LargestTokenIndex", [](auto& t) { t.setTokenIndex(k32 - 2); },
     [](const auto& t) { return t.getTokenIndex(); }, k32 - 2, false},
    {"TokenIndexThatWouldReadAsUnset", [](auto& t) { t.setTokenIndex(k32 - 1); }, nullptr, 0,
     true},
    {"LargestChannel", [](auto& t) { t.setChannel(255); },
     [](const auto& t) { return t.getChannel(); }, 255, false},
    {"ChannelTooLarge", [](auto& t) { t.setChannel(256); }, nullptr, 0, true},
    {"LargestLine", [](auto& t) { t.setLine(k32 - 1); },
     [](const auto& t) { return t.getLine(); }, k32 - 1, false},
    {"LineTooLarge", [](auto& t) { t.setLine(k32); }, nullptr, 0, true},
    {"ColumnTooLarge", [](auto& t) { t.setCharPositionInLine(k32); }, nullptr, 0, true},
    // The text is the input's: an empty one (CommonToken's "none") keeps
    // it, and there is no room for another.
    {"EmptyTextKeepsTheInputs", [](auto& t) { t.setText(""); },
     [](const auto& t) { return t.getText() == "key" ? std::size_t{1} : 0; }, 1, false},
    {"TextOfItsOwn", [](auto& t) { t.setText("other"); }, nullptr, 0, true},
};

class CompactTokenSetterTest : public testing::TestWithParam<SetterCase> {};

TEST_P(CompactTokenSetterTest, KeepsValueOrRefusesIt) {
  const SetterCase& c = GetParam();
  CodePointStream chars("key");
  FastDTSLexer lexer(&chars);
  std::unique_ptr<antlr4::Token> token = lexer.nextToken();
  auto& writable = dynamic_cast<antlr4::WritableToken&>(*token);
  const std::string before = token->toString();
  if (c.throws) {
    EXPECT_THROW(c.set(writable), std::out_of_range);
    EXPECT_EQ(token->toString(), before);  // unchanged
  } else {
    c.set(writable);
    EXPECT_EQ(c.get(*token), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompactTokenSetterTest, testing::ValuesIn(kSetterCases),
                         [](const testing::TestParamInfo<SetterCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
