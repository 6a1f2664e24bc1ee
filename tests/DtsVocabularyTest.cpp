// Token vocabulary and rule names shared by the lexer and the parser; the
// error messages are worded from these.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DtsTestSupport.h"

namespace {

using org::velmora::dts::DTSLexer;
using org::velmora::dts::DTSParser;

// A pipeline over empty text lends its lexer and parser to the tests. The references are declared
// after pipeline, so the pipeline is built before they bind to it.
struct Tables {
  org::velmora::dts::DtsPipeline pipeline{""};
  DTSLexer& lexer = pipeline.lexer();
  DTSParser& parser = pipeline.parser();
};

// A display name is the literal name when there is one, else the symbolic name, else the type
// number as text. That is why types 0 and 14 show as "0" and "14", and why types 1 to 3 show only
// quoted literals.
TEST(DtsVocabularyTest, DisplayNames) {
  Tables t;
  const std::vector<std::string> expected = {
      "EOF", "0", "'{'", "'}'", "','", "STRING", "NUMBER2", "ARR", "KEY", "NUMBER",
      "WS", "'='", "';'", "'/'", "VERSION", "14"};
  // Both recognizers are cast to the base pointer so the braced list has one element type. The
  // lexer and the parser must show the same list.
  for (const antlr4::Recognizer* recognizer :
       {static_cast<antlr4::Recognizer*>(&t.lexer), static_cast<antlr4::Recognizer*>(&t.parser)}) {
    std::vector<std::string> shown;
    shown.push_back(recognizer->getVocabulary().getDisplayName(antlr4::Token::EOF));
    // Types 0 through 14 run one past the highest token type, 13, so both edges of the vocabulary
    // are covered.
    for (size_t type = 0; type <= 14; ++type) {
      shown.push_back(recognizer->getVocabulary().getDisplayName(type));
    }
    EXPECT_EQ(shown, expected);
  }
}

TEST(DtsVocabularyTest, LiteralAndSymbolicNames) {
  Tables t;
  const antlr4::dfa::Vocabulary& vocabulary = t.parser.getVocabulary();
  // EQ, SEMICOLON and ROOT have both names; VERSION has no literal one.
  EXPECT_EQ(vocabulary.getLiteralName(DTSParser::EQ), "'='");
  EXPECT_EQ(vocabulary.getSymbolicName(DTSParser::EQ), "EQ");
  EXPECT_EQ(vocabulary.getSymbolicName(DTSParser::SEMICOLON), "SEMICOLON");
  EXPECT_EQ(vocabulary.getLiteralName(DTSParser::ROOT), "'/'");
  // A missing name comes back as an empty string: VERSION has no literal, and T__0 has no symbolic
  // name.
  EXPECT_EQ(vocabulary.getLiteralName(DTSParser::VERSION), "");
  EXPECT_EQ(vocabulary.getSymbolicName(DTSParser::T__0), "");
  EXPECT_EQ(vocabulary.getSymbolicName(antlr4::Token::EOF), "EOF");
  // Index 0 is "<INVALID>", and indexes 1 to 13 are the token types' display names, so the list
  // holds maxTokenType + 1 entries.
  EXPECT_EQ(t.parser.getTokenNames(),
            (std::vector<std::string>{"<INVALID>", "'{'", "'}'", "','", "STRING", "NUMBER2",
                                      "ARR", "KEY", "NUMBER", "WS", "'='", "';'", "'/'",
                                      "VERSION"}));
  EXPECT_EQ(t.lexer.getTokenNames(), t.parser.getTokenNames());
  EXPECT_EQ(t.lexer.getATN().maxTokenType, 13u);
  EXPECT_EQ(t.parser.getATN().maxTokenType, 13u);
}

TEST(DtsVocabularyTest, RuleNamesMatchContexts) {
  Tables t;
  EXPECT_EQ(t.parser.getRuleNames(),
            (std::vector<std::string>{"dts", "dic", "pair", "array", "value"}));
  // Contexts built with a null parent and invoking state 0 only serve to read their rule index.
  // Each index must match its position in getRuleNames.
  EXPECT_EQ(DTSParser::DtsContext(nullptr, 0).getRuleIndex(), 0u);
  EXPECT_EQ(DTSParser::DicContext(nullptr, 0).getRuleIndex(), 1u);
  EXPECT_EQ(DTSParser::PairContext(nullptr, 0).getRuleIndex(), 2u);
  EXPECT_EQ(DTSParser::ArrayContext(nullptr, 0).getRuleIndex(), 3u);
  EXPECT_EQ(DTSParser::ValueContext(nullptr, 0).getRuleIndex(), 4u);

  // ESC, UNICODE, HEX, SAFECODEPOINT, INT and EXP are lexer rules with no token type of their own:
  // none of them appears among the token names.
  EXPECT_EQ(t.lexer.getRuleNames(),
            (std::vector<std::string>{"T__0", "T__1", "T__2", "STRING", "NUMBER2", "ARR", "KEY",
                                      "ESC", "UNICODE", "HEX", "SAFECODEPOINT", "NUMBER", "INT",
                                      "EXP", "WS", "EQ", "SEMICOLON", "ROOT", "VERSION"}));
  EXPECT_EQ(t.lexer.getChannelNames(), (std::vector<std::string>{"DEFAULT_TOKEN_CHANNEL", "HIDDEN"}));
  EXPECT_EQ(t.lexer.getModeNames(), std::vector<std::string>{"DEFAULT_MODE"});
}

}  // namespace
