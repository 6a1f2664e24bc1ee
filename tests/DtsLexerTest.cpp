// The lexer on its own: token types and texts, and the reports of dropped
// characters as the console listener prints them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DtsTestSupport.h"

namespace {

// One table row. The input is kept as code points and encoded to UTF-8 only when lexed, so cases
// such as U+00E9 or U+FFFD are written as code points, while expected tokens and reports hold the
// UTF-8 bytes.
struct LexCase {
  // Also becomes the instantiated test's name, so it must be unique in the table and use only
  // letters, digits or underscores.
  const char* name;
  std::u32string input;
  std::vector<std::string> tokens;   // display name and text; end of input included
  std::vector<std::string> reports;  // lines on standard error
};

// Lets gtest print a failing parameter by its name instead of dumping its fields.
std::ostream& operator<<(std::ostream& out, const LexCase& c) { return out << c.name; }

// Tokens as "NAME text@line:column" when positions matter, else "NAME text".
std::vector<std::string> lex(const std::u32string& input, bool positions,
                             std::vector<std::string>& reports) {
  // The lexer comes from this same pipeline, so its vocabulary names the token types read back
  // below.
  org::velmora::dts::DtsPipeline pipeline(dtstest::utf8(input));
  org::velmora::dts::DTSLexer& lexer = pipeline.lexer();
  // Capture starts before lexAll, so each recognition error the console listener prints while
  // lexing ends up in `reports`.
  org::velmora::testing::StreamCapture capture(std::cerr);
  pipeline.lexAll();
  // Overwrites rather than appends, so one vector can be reused across calls, as the positions
  // test does.
  reports = capture.lines();
  std::vector<std::string> result;
  // The list includes the end-of-input token, hence "EOF <EOF>" closing every expected list;
  // dropped characters give no token, only a report.
  for (antlr4::Token* token : pipeline.tokens().getTokens()) {
    // Literal tokens show their quoted literal, e.g. "';' ;", and named ones their name, e.g. "KEY
    // a".
    std::string shown = lexer.getVocabulary().getDisplayName(token->getType()) + " " + token->getText();
    if (positions) {
      // Line counts from 1 and column from 0: after a byte-order mark the header shows as 1:1.
      shown += "@" + std::to_string(token->getLine()) + ":" +
               std::to_string(token->getCharPositionInLine());
    }
    result.push_back(shown);
  }
  return result;
}

// Each char becomes one code point, so only ASCII text maps one to one; the non-ASCII cases use
// U"" literals instead.
std::u32string ascii(const char* text) { return std::u32string(text, text + std::char_traits<char>::length(text)); }

class DtsLexerTest : public testing::TestWithParam<LexCase> {};

TEST_P(DtsLexerTest, TokensAndReports) {
  const LexCase& c = GetParam();
  std::vector<std::string> reports;
  // Without positions, rows compare only types and texts; positions have their own test.
  EXPECT_EQ(lex(c.input, false, reports), c.tokens);
  EXPECT_EQ(reports, c.reports);
}

// Example row: "01.5" gives KEY 01, a report for the '.', then KEY 5, because a fraction after a
// leading zero forms no NUMBER and the dot matches no rule.
const LexCase kCases[] = {
    {"Empty", ascii(""), {"EOF <EOF>"}, {}},
    {"WhitespaceOnly", ascii(" \t\r\n \n"), {"EOF <EOF>"}, {}},
    {"LoneSlashIsKey", ascii("/"), {"KEY /", "EOF <EOF>"}, {}},
    {"IntegersAreKeys", ascii("5 -1 0x10 1e5 2e-3 00 -"),
     {"KEY 5", "KEY -1", "KEY 0x10", "KEY 1e5", "KEY 2e-3", "KEY 00", "KEY -", "EOF <EOF>"}, {}},
    {"NumbersNeedFractionOrSignedExponent", ascii("1.5 1E+5 -0.25 0.5e-1"),
     {"NUMBER 1.5", "NUMBER 1E+5", "NUMBER -0.25", "NUMBER 0.5e-1", "EOF <EOF>"}, {}},
    {"DanglingExponent", ascii("1.5e"), {"NUMBER 1.5", "KEY e", "EOF <EOF>"}, {}},
    {"MinusAfterNumber", ascii("1.5-2"), {"NUMBER 1.5", "KEY -2", "EOF <EOF>"}, {}},
    {"LeadingZeroBeforeFraction", ascii("01.5"), {"KEY 01", "KEY 5", "EOF <EOF>"},
     {"line 1:2 token recognition error at: '.'"}},
    {"TrailingDot", ascii("1."), {"KEY 1", "EOF <EOF>"},
     {"line 1:1 token recognition error at: '.'"}},
    {"LeadingPlus", ascii("+1"), {"KEY 1", "EOF <EOF>"},
     {"line 1:0 token recognition error at: '+'"}},
    {"Header", ascii("/dts-v1/;"), {"VERSION /dts-v1/;", "EOF <EOF>"}, {}},
    {"HeaderWithBlank", ascii("/dts-v1/ ;"), {"KEY /dts-v1/", "';' ;", "EOF <EOF>"}, {}},
    {"HeaderThenName", ascii("/dts-v1/;x"), {"VERSION /dts-v1/;", "KEY x", "EOF <EOF>"}, {}},
    {"OtherVersion", ascii("/dts-v2/;"), {"KEY /dts-v2/", "';' ;", "EOF <EOF>"}, {}},
    {"LoneComma", ascii(","), {"',' ,", "EOF <EOF>"}, {}},
    {"CommaInsideName", ascii("a,b"), {"KEY a,b", "EOF <EOF>"}, {}},
    {"CommaAfterString", ascii("\"s\",b"), {"STRING \"s\"", "KEY ,b", "EOF <EOF>"}, {}},
    {"AngleValueRunsToLastClose", ascii("a = <1>; b = <2>;"),
     {"KEY a", "'=' =", "NUMBER2 <1>; b = <2>", "';' ;", "EOF <EOF>"}, {}},
    {"TwoCellListsAreOneValue", ascii("<1>, <2>"), {"NUMBER2 <1>, <2>", "EOF <EOF>"}, {}},
    {"ByteListTakesExtraBracket", ascii("[00 11]]"), {"ARR [00 11]]", "EOF <EOF>"}, {}},
    {"TwoStrings", ascii("\"a\", \"b\""), {"STRING \"a\"", "',' ,", "STRING \"b\"", "EOF <EOF>"}, {}},
    {"EscapedQuote", ascii(R"("a\"b")"), {R"(STRING "a\"b")", "EOF <EOF>"}, {}},
    {"UnicodeAndSlashEscapes", ascii(R"("\u00e9\/")"), {R"(STRING "\u00e9\/")", "EOF <EOF>"}, {}},
    {"DoubleSlashIsKey", ascii("//"), {"KEY //", "EOF <EOF>"}, {}},
    {"BlockComment", ascii("/* x */"), {"KEY /", "KEY x", "KEY /", "EOF <EOF>"},
     {"line 1:1 token recognition error at: '*'", "line 1:5 token recognition error at: '*'"}},
    {"HashName", ascii("#address-cells = <1>;"),
     {"KEY address-cells", "'=' =", "NUMBER2 <1>", "';' ;", "EOF <EOF>"},
     {"line 1:0 token recognition error at: '#'"}},
    {"DotInName", ascii("node.name"), {"KEY node", "KEY name", "EOF <EOF>"},
     {"line 1:4 token recognition error at: '.'"}},
    {"TwoDots", ascii("12.34.56"), {"NUMBER 12.34", "KEY 56", "EOF <EOF>"},
     {"line 1:5 token recognition error at: '.'"}},
    {"StringBrokenByLineFeed", ascii("\"abc\ndef\""), {"KEY def", "EOF <EOF>"},
     {"line 1:0 token recognition error at: '\"abc\\n'",
      "line 2:3 token recognition error at: '\"'"}},
    {"InvalidEscape", ascii(R"("a\qb" c)"), {"KEY b", "EOF <EOF>"},
     {R"(line 1:0 token recognition error at: '"a\q')",
      R"(line 1:5 token recognition error at: '" c')"}},
    {"TabInString", ascii("\"a\tb\""), {"KEY b", "EOF <EOF>"},
     {"line 1:0 token recognition error at: '\"a\\t'",
      "line 1:4 token recognition error at: '\"'"}},
    {"QuoteInAngleValue", ascii("<\""), {"EOF <EOF>"},
     {"line 1:0 token recognition error at: '<\"'"}},
    {"FormFeed", ascii("a\fb"), {"KEY a", "KEY b", "EOF <EOF>"},
     {"line 1:1 token recognition error at: '\f'"}},
    {"NonAsciiLetter", U"\u00e9 \"\u00e9\"", {"STRING \"\xc3\xa9\"", "EOF <EOF>"},
     {"line 1:0 token recognition error at: '\xc3\xa9'"}},
    {"ReplacementCharacter", U"\ufffd \"\ufffd\"", {"STRING \"\xef\xbf\xbd\"", "EOF <EOF>"},
     {"line 1:0 token recognition error at: '\xef\xbf\xbd'"}},
    {"CrLfLineEnds", ascii("a\r\n+"), {"KEY a", "EOF <EOF>"},
     {"line 2:0 token recognition error at: '+'"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DtsLexerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LexCase>& info) {
                           // The row's name is the suffix of the test name, e.g.
                           // Cases/DtsLexerTest.TokensAndReports/Empty.
                           return std::string(info.param.name);
                         });

// Columns count code points from the last line feed; a carriage return is a
// column, and a dropped byte-order mark still takes column 0.
TEST(DtsLexerPositionsTest, LinesAndColumns) {
  std::vector<std::string> reports;
  // The mark is dropped with a report at column 0 yet still takes that column, so the
  // nine-character header starts at 1 and end of input lands at 1 + 9 = 10.
  EXPECT_EQ(lex(U"\ufeff/dts-v1/;", true, reports),
            (std::vector<std::string>{"VERSION /dts-v1/;@1:1", "EOF <EOF>@1:10"}));
  EXPECT_EQ(reports, std::vector<std::string>{"line 1:0 token recognition error at: '\xef\xbb\xbf'"});

  EXPECT_EQ(lex(ascii("a\r\n\tb \"x\ny\" c"), true, reports),
            (std::vector<std::string>{"KEY a@1:0", "KEY b@2:1", "KEY y@3:0", "EOF <EOF>@3:4"}));
  // Each dropped run is reported at its first character: the broken string at 2:3, and the stray
  // quote with its blank at 3:1.
  EXPECT_EQ(reports, (std::vector<std::string>{"line 2:3 token recognition error at: '\"x\\n'",
                                               "line 3:1 token recognition error at: '\" c'"}));
}

}  // namespace
