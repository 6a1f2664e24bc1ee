// Syntax errors: the exact reports on standard error and the repaired tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DtsTestSupport.h"

namespace {

using dtstest::parse;
using dtstest::render;

// The usual frame: header, root line, the body line after one tab, closing line.
std::string inRoot(const std::string& body) {
  return "/dts-v1/;\n/ {\n\t" + body + "\n};\n";
}

struct ParseCase {
  const char* name;
  std::string input;
  std::vector<std::string> reports;
  // (rule ...) per context, "!" marks a recorded failure; err:x is a skipped
  // token, new:x a conjured one.
  std::string tree;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class DtsParserRecoveryTest : public testing::TestWithParam<ParseCase> {};

TEST_P(DtsParserRecoveryTest, ReportsAndTree) {
  const ParseCase& c = GetParam();
  auto parsed = parse(c.input);
  EXPECT_EQ(parsed->reports, c.reports);
  EXPECT_EQ(render(parsed->tree, parsed->parser), c.tree);
}

const ParseCase kCases[] = {
    // Accepted input.
    {"PropertyAsOnlyEntry", "/dts-v1/;\na = <1>;\n", {},
     "(dts /dts-v1/; (pair a = (value <1>) ;) <EOF>)"},
    {"EmptyNodeBody", inRoot("n { };"), {},
     "(dts /dts-v1/; (pair / (dic { (pair n (dic { }) ;) }) ;) <EOF>)"},
    {"TwoValueList", inRoot("c = \"a\", \"b\";"), {},
     "(dts /dts-v1/; (pair / (dic { (pair c = (array (value \"a\") , (value \"b\")) ;) }) ;) <EOF>)"},

    // File structure.
    {"EmptyFile", "", {"line 1:0 mismatched input '<EOF>' expecting VERSION"}, "(dts!)"},
    {"HeaderOnly", "/dts-v1/;", {"line 1:9 mismatched input '<EOF>' expecting KEY"},
     "(dts /dts-v1/; (pair!) <EOF>)"},
    {"NoHeader", "/ {\n\ta = <1>;\n};\n", {"line 1:0 missing VERSION at '/'"},
     "(dts new:<missing VERSION> (pair / (dic { (pair a = (value <1>) ;) }) ;) <EOF>)"},
    {"HeaderTwice", "/dts-v1/;\n/dts-v1/;\n/ {\n\ta = <1>;\n};\n",
     {"line 2:0 extraneous input '/dts-v1/;' expecting KEY"},
     "(dts /dts-v1/; (pair err:/dts-v1/; / (dic { (pair a = (value <1>) ;) }) ;) <EOF>)"},
    {"EndsInsideRoot", "/dts-v1/;\n/ {\n\ta = <1>;\n",
     {"line 4:0 extraneous input '<EOF>' expecting {'}', KEY}"},
     "(dts /dts-v1/; (pair / (dic! { (pair a = (value <1>) ;)) new:<missing ';'>) <EOF>)"},
    {"RootWithoutSemicolon", "/dts-v1/;\n/ {\n\ta = <1>;\n}\n",
     {"line 5:0 missing ';' at '<EOF>'"},
     "(dts /dts-v1/; (pair / (dic { (pair a = (value <1>) ;) }) new:<missing ';'>) <EOF>)"},
    {"SecondRoot", "/dts-v1/;\n/ {\n\ta = <1>;\n};\n/ { };\n",
     {"line 5:0 mismatched input '/' expecting <EOF>"},
     "(dts! /dts-v1/; (pair / (dic { (pair a = (value <1>) ;) }) ;) err:/ err:{ err:} err:;)"},

    // Entries.
    {"NameWithoutValue", inRoot("a;"), {"line 3:2 no viable alternative at input 'a;'"},
     "(dts /dts-v1/; (pair / (dic { (pair!) (pair! err:a) err:; }) ;) <EOF>)"},
    {"BareInteger", inRoot("a = 5;"), {"line 3:5 no viable alternative at input 'a=5'"},
     "(dts /dts-v1/; (pair / (dic { (pair!) (pair! err:a err:=) (pair!) (pair! err:5) err:; }) ;) "
     "<EOF>)"},
    {"PropertyWithoutSemicolon", "/dts-v1/;\n/ {\n\ta = <1>\n\tb = <2>;\n};\n",
     {"line 4:1 no viable alternative at input 'a=<1>b'"},
     "(dts /dts-v1/; (pair / (dic { (pair!) (pair! err:a err:= err:<1>) (pair b = (value <2>) ;) }) "
     ";) <EOF>)"},
    {"NodeWithoutSemicolon", "/dts-v1/;\n/ {\n\tn { }\n\tm { };\n};\n",
     {"line 4:1 missing ';' at 'm'"},
     "(dts /dts-v1/; (pair / (dic { (pair n (dic { }) new:<missing ';'>) (pair m (dic { }) ;) }) ;) "
     "<EOF>)"},
    {"EqualsBeforeBrace", inRoot("n = { };"),
     {"line 3:5 no viable alternative at input 'n={'",
      "line 4:0 mismatched input '}' expecting <EOF>"},
     "(dts! /dts-v1/; (pair / (dic { (pair!) (pair! err:n err:= err:{) }) ;) err:} err:;)"},
    {"DoubleSemicolon", inRoot("a = <1>;;"), {"line 3:9 extraneous input ';' expecting {'}', KEY}"},
     "(dts /dts-v1/; (pair / (dic { (pair a = (value <1>) ;) err:; }) ;) <EOF>)"},
    {"DoubleSemicolonThenProperty", "/dts-v1/;\n/ {\n\ta = <1>;;\n\tb = <2>;\n};\n",
     {"line 3:9 extraneous input ';' expecting {'}', KEY}",
      "line 4:1 mismatched input 'b' expecting <EOF>"},
     "(dts! /dts-v1/; (pair / (dic { (pair a = (value <1>) ;) new:<missing '}'>) ;) err:b err:= "
     "err:<2> err:; err:} err:;)"},
    // Only failures since the last matched token count as repeated: n's ';'
    // fails in the state that m's ';' failed in before '{' was matched, yet
    // no extra token is consumed.
    {"RepeatCheckForgetsEarlierFailures", "/dts-v1/;\n/ {\n\tm { } <1>\n\tn {\n",
     {"line 3:7 mismatched input '<1>' expecting ';'",
      "line 5:0 mismatched input '<EOF>' expecting {'}', KEY}"},
     "(dts /dts-v1/; (pair / (dic! { (pair! m (dic { }) err:<1>) (pair! n (dic! {))) "
     "new:<missing ';'>) <EOF>)"},
    {"LabelBeforeNode", inRoot("label: node { };"),
     {"line 3:6 token recognition error at: ':'",
      "line 3:8 no viable alternative at input 'labelnode'"},
     "(dts /dts-v1/; (pair / (dic { (pair!) (pair! err:label) (pair node (dic { }) ;) }) ;) <EOF>)"},

    // Lists.
    {"IntegerListElement", inRoot("c = <1>, 5;"),
     {"line 3:10 mismatched input '5' expecting {STRING, NUMBER2, ARR, NUMBER}"},
     "(dts /dts-v1/; (pair / (dic { (pair c = (array (value <1>) , (value!)) err:5 ;) }) ;) <EOF>)"},
    {"EmptyListElement", inRoot("c = <1>, ;"),
     {"line 3:10 missing {STRING, NUMBER2, ARR, NUMBER} at ';'"},
     "(dts /dts-v1/; (pair / (dic { (pair c = (array (value <1>) , (value)) ;) }) ;) <EOF>)"},
    {"ExtraListValue", inRoot("c = 1.5, 2.5 3.5;"),
     {"line 3:14 extraneous input '3.5' expecting ';'"},
     "(dts /dts-v1/; (pair / (dic { (pair c = (array (value 1.5) , (value 2.5)) err:3.5 ;) }) ;) "
     "<EOF>)"},
    // The report names what could have continued or ended the list.
    {"TwoExtraListValues", inRoot("c = 1.5, 2.5 3.5 4.5;"),
     {"line 3:14 mismatched input '3.5' expecting {',', ';'}"},
     "(dts /dts-v1/; (pair / (dic { (pair! c = (array (value 1.5) , (value 2.5)) err:3.5 err:4.5) "
     "err:; }) ;) <EOF>)"},
    {"DoubleComma", inRoot("c = 1.5,, 2.5;"), {"line 3:8 no viable alternative at input 'c=1.5,,'"},
     "(dts /dts-v1/; (pair / (dic { (pair!) (pair! err:c err:= err:1.5) (pair!) (pair! err:,, "
     "err:2.5) err:; }) ;) <EOF>)"},
    // The point where a list could end is kept until a later check finds its
    // token expected: inside a node the next entry check forgets it...
    {"ListEndForgottenInNode", "/dts-v1/;\n/ {\n\tc = \"a\", \"b\";\n};\n/ { };\n",
     {"line 5:0 mismatched input '/' expecting <EOF>"},
     "(dts! /dts-v1/; (pair / (dic { (pair c = (array (value \"a\") , (value \"b\")) ;) }) ;) err:/ "
     "err:{ err:} err:;)"},
    // ...but after a top-level list no check runs before the end of input.
    {"ListEndKeptAtTopLevel", "/dts-v1/;\nc = \"a\", \"b\"; x y\n",
     {"line 2:14 mismatched input 'x' expecting {',', ';'}"},
     "(dts! /dts-v1/; (pair c = (array (value \"a\") , (value \"b\")) ;) err:x err:y)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DtsParserRecoveryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                           return std::string(info.param.name);
                         });

// A conjured token takes the expected type and the position of the token it
// was inserted before (of the one before that at end of input), and it is not
// in the token stream.
TEST(DtsConjuredTokenTest, TypeTextPositionAndIndex) {
  struct Expected {
    std::string input;
    size_t type;
    std::string text;
    size_t line, column;
  };
  const Expected cases[] = {
      {"/ {\n};\n", org::velmora::dts::DTSParser::VERSION, "<missing VERSION>", 1, 0},
      {"/dts-v1/;\n/ {\n\tn { }\n\tm { };\n};\n", org::velmora::dts::DTSParser::SEMICOLON,
       "<missing ';'>", 4, 1},
      {"/dts-v1/;\n/ {\n}\n", org::velmora::dts::DTSParser::SEMICOLON, "<missing ';'>", 3, 0},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.input);
    auto parsed = parse(c.input);
    std::vector<antlr4::Token*> conjured;
    std::vector<antlr4::tree::ParseTree*> pending{parsed->tree};
    while (!pending.empty()) {
      antlr4::tree::ParseTree* node = pending.back();
      pending.pop_back();
      if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(node)) {
        conjured.push_back(error->getSymbol());
      }
      pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    ASSERT_EQ(conjured.size(), 1u);
    antlr4::Token* token = conjured.front();
    EXPECT_EQ(token->getType(), c.type);
    EXPECT_EQ(token->getText(), c.text);
    EXPECT_EQ(token->getTokenIndex(), INVALID_INDEX);
    EXPECT_EQ(token->getLine(), c.line);
    EXPECT_EQ(token->getCharPositionInLine(), c.column);
    for (antlr4::Token* streamed : parsed->tokens.getTokens()) EXPECT_NE(streamed, token);
  }
}

}  // namespace
