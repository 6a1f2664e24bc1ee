// The pipeline's lexer, its simulator, compact tokens and node arenas
// against the runtime's own: the generated lexer and parser with the
// runtime's simulators, CommonTokens and tree building must give the same
// tokens (every field), the same tree and the same reports on standard
// error, on valid text, lexical and syntax errors, non-ASCII text, repaired
// UTF-8, empty input, deep nesting and files of many tokens.
//
// The grammar's DFA is shared by all lexers (and all parsers) of a process;
// each order test first empties it, so the one that lexes first builds the
// DFA and the other reads what it built, whatever ran before in the same
// process. Both orders are tested, and a second pipeline shows that a
// fresh edge table over a built DFA agrees.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DtsTestSupport.h"
#include "dts/CodePointStream.h"
#include "dts/DTSLexer.h"
#include "dts/DTSLexerTable.h"
#include "dts/FastDTSLexer.h"
#include "dts/GuardedDTSParser.h"
#include "platform/InputText.h"

namespace {

using org::velmora::dts::DtsPipeline;

// The tool's parser (error recovery, nesting bound) building its tree the
// runtime's way, every node allocated and tracked by the runtime.
struct RuntimeTreeParser : org::velmora::dts::GuardedDTSParser {
  using GuardedDTSParser::GuardedDTSParser;
  antlr4::Token* consume() override { return DTSParser::consume(); }
};

// The runtime's way: generated lexer and parser with the runtime's
// simulators, CommonTokens.
struct RuntimeParse {
  explicit RuntimeParse(const std::string& bytes)
      : chars(org::velmora::repairUtf8Lenient(bytes)), lexer(&chars), tokens(&lexer),
        parser(&tokens) {}

  org::velmora::dts::CodePointStream chars;
  org::velmora::dts::DTSLexer lexer;
  antlr4::CommonTokenStream tokens;
  RuntimeTreeParser parser;
};

// What a parse gave: the tree, the reports, and every token of the stream
// with all its fields (token source and input stream as "own" when they
// are the parse's lexer and character stream).
struct Outcome {
  std::string tree;
  std::vector<std::string> reports;
  std::vector<std::string> tokens;
};

std::string fields(antlr4::Token* token, antlr4::TokenSource* lexer, antlr4::CharStream* chars) {
  return std::to_string(token->getType()) + " '" + token->getText() + "' " +
         std::to_string(token->getLine()) + ":" + std::to_string(token->getCharPositionInLine()) +
         " ch" + std::to_string(token->getChannel()) + " #" +
         std::to_string(token->getTokenIndex()) + " [" + std::to_string(token->getStartIndex()) +
         "," + std::to_string(token->getStopIndex()) + "] " +
         (token->getTokenSource() == lexer ? "own" : "other") + "/" +
         (token->getInputStream() == chars ? "own" : "other") + " " + token->toString();
}

template <typename Parse>
Outcome outcomeOf(const Parse& parse, antlr4::Parser& parser, antlr4::CommonTokenStream& tokens,
                  antlr4::TokenSource* lexer, antlr4::CharStream* chars) {
  Outcome outcome;
  org::velmora::testing::StreamCapture capture(std::cerr);
  outcome.tree = dtstest::render(parse(), parser);
  tokens.fill();  // tokens after a failed parse too
  outcome.reports = capture.lines();
  for (antlr4::Token* token : tokens.getTokens()) {
    outcome.tokens.push_back(fields(token, lexer, chars));
  }
  return outcome;
}

Outcome runtimeOutcome(const std::string& text) {
  RuntimeParse run(text);
  return outcomeOf([&] { return run.parser.dts(); }, run.parser, run.tokens, &run.lexer,
                   &run.chars);
}

Outcome pipelineOutcome(const std::string& text) {
  DtsPipeline pipeline(text);
  return outcomeOf([&] { return pipeline.tree(); }, pipeline.parser(), pipeline.tokens(),
                   &pipeline.lexer(), &pipeline.chars());
}

void expectSame(const Outcome& pipeline, const Outcome& runtime) {
  EXPECT_EQ(pipeline.tree, runtime.tree);
  EXPECT_EQ(pipeline.reports, runtime.reports);
  ASSERT_EQ(pipeline.tokens.size(), runtime.tokens.size());
  for (std::size_t i = 0; i < runtime.tokens.size(); ++i) {
    ASSERT_EQ(pipeline.tokens[i], runtime.tokens[i]) << "token " << i;
  }
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct ParityCase {
  const char* name;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const ParityCase& c) { return out << c.name; }

const std::string kHeader = "/dts-v1/;\n";

const ParityCase kCases[] = {
    {"Empty", ""},
    {"WhitespaceOnly", " \t\r\n \n"},
    {"HeaderOnly", "/dts-v1/;"},
    {"Valid", kHeader + "/ {\n\tmodel = \"x\";\n\ta = <1 2>, [00 01], \"s\";\n"
                        "\tn@1 {\n\t\tb = -1.5e+3;\n\t};\n};\n"},
    {"CrAndCrLfLineEnds", kHeader + "/ {\r\n\ta = \"x\";\r\tb = <1>;\n\r\n};\r"},
    {"LexicalErrors", kHeader + "/ {\n\ta = #1;\n\tb = 'x';\n\tc = 01.5;\n};\n"},
    {"UnterminatedString", kHeader + "/ {\n\ta = \"abc\n"},
    {"NonAsciiInValues", kHeader + u8"/ { a = \"\u00e9\u20ac\U0001F600\"; b = <\u00e9>; };\n"},
    {"NonAsciiOutsideValues", kHeader + u8"/ { \u00e9t\u00e9 = \"1\"; x\u20acy = <2>; };\n"},
    {"InvalidUtf8", "\xff\xfe" + kHeader + "/ { a = \"\xc3\"; \xed\xa0\x80 = <1>; };\xf0\x9f"},
    {"ByteOrderMark", "\xef\xbb\xbf" + kHeader + "/ { };\n"},
    {"ControlCharacters", kHeader + "/ { a = \"" + '\0' + "\x01\"; \x7f = <1>; \x1f };"},
    {"SyntaxErrors", kHeader + "/ {\n\ta = ;\n\tb <1>;\n\t= = ;\n\tc { d = \"e\" };\n};};\n"},
    {"ListErrors", kHeader + "/ { a = \"x\", ; b = , <1>; c = <1>, <2> <3>; };\n"},
    {"NoHeader", "/ { a = \"x\"; };\n"},
    {"DeepNestingClosed", kHeader + "/ " + repeat("a {", 2000) + repeat("};", 2000) + "};"},
    {"DeepNestingOpen", kHeader + "/ " + repeat("a {", 2000)},
    {"ManyTokens", kHeader + "/ {\n" + repeat("\tname@1 = \"v\", <1 2>, [03];\n", 3000) + "};\n"},
    {"LongToken", kHeader + "/ { a = \"" + std::string(200000, 'x') + "\"; };\n"},
    {"ManyLexicalErrors", repeat("#\xc3\xa9!", 3000)},
};

// Empties the DFA that every lexer and every parser of the process share,
// and checks that it is empty.
void forgetSharedDfa() {
  antlr4::ANTLRInputStream nothing("");
  org::velmora::dts::DTSLexer lexer(&nothing);
  antlr4::CommonTokenStream tokens(&lexer);
  org::velmora::dts::DTSParser parser(&tokens);
  auto* lexing = lexer.getInterpreter<antlr4::atn::LexerATNSimulator>();
  auto* parsing = parser.getInterpreter<antlr4::atn::ParserATNSimulator>();
  lexing->clearDFA();
  parsing->clearDFA();
  for (const auto& dfa : {std::cref(lexing->_decisionToDFA), std::cref(parsing->decisionToDFA)}) {
    for (const antlr4::dfa::DFA& decision : dfa.get()) ASSERT_TRUE(decision.states.empty());
  }
}

class DtsRuntimeParityTest : public testing::TestWithParam<ParityCase> {
 protected:
  void SetUp() override { forgetSharedDfa(); }
};

TEST_P(DtsRuntimeParityTest, PipelineFirstThenRuntime) {
  const Outcome pipeline = pipelineOutcome(GetParam().text);  // builds the shared DFA
  const Outcome runtime = runtimeOutcome(GetParam().text);
  expectSame(pipeline, runtime);
  expectSame(pipelineOutcome(GetParam().text), runtime);  // fresh tables, built DFA
}

TEST_P(DtsRuntimeParityTest, RuntimeFirstThenPipeline) {
  const Outcome runtime = runtimeOutcome(GetParam().text);  // builds the shared DFA
  expectSame(pipelineOutcome(GetParam().text), runtime);
}

INSTANTIATE_TEST_SUITE_P(Cases, DtsRuntimeParityTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParityCase>& info) {
                           return std::string(info.param.name);
                         });

// Far more tokens than the texts below have: a lexer that never ends its
// input fails instead of running on.
constexpr std::size_t kMaxTokens = 100000;

// All tokens of a lexer, read one at a time by `next`.
template <typename Next>
std::vector<std::string> lexAll(Next next, antlr4::TokenSource* lexer, antlr4::CharStream* chars) {
  std::vector<std::string> tokens;
  for (bool done = false; !done && tokens.size() < kMaxTokens;) {
    std::unique_ptr<antlr4::Token> token = next();
    tokens.push_back(fields(token.get(), lexer, chars));
    done = token->getType() == antlr4::Token::EOF;
  }
  return tokens;
}

// Two lexers reading in turns, token by token: each lexer's edge table and
// accept record are its own.
TEST(DtsRuntimeParityInterleaved, TwoLexersInTurnsGiveTheirOwnTokens) {
  const std::string first = kHeader + u8"/ { a = \"\u00e9x\"; b = <1 2>; c = #; };\n";
  const std::string second = "\xc3(" + kHeader + "/ { long_name@10 = [00 ff], \"\"; };\r\n";
  org::velmora::testing::StreamCapture capture(std::cerr);
  RuntimeParse runtimeFirst(first);
  RuntimeParse runtimeSecond(second);
  const auto expectedFirst = lexAll([&] { return runtimeFirst.lexer.nextToken(); },
                                    &runtimeFirst.lexer, &runtimeFirst.chars);
  const auto expectedSecond = lexAll([&] { return runtimeSecond.lexer.nextToken(); },
                                     &runtimeSecond.lexer, &runtimeSecond.chars);

  DtsPipeline a(first);
  DtsPipeline b(second);
  std::vector<std::string> aTokens;
  std::vector<std::string> bTokens;
  for (bool aDone = false, bDone = false; (!aDone || !bDone) && aTokens.size() < kMaxTokens;) {
    for (auto [pipeline, tokens, done] : {std::tuple{&a, &aTokens, &aDone},
                                          std::tuple{&b, &bTokens, &bDone}}) {
      if (*done) continue;
      std::unique_ptr<antlr4::Token> token = pipeline->lexer().nextToken();
      tokens->push_back(fields(token.get(), &pipeline->lexer(), &pipeline->chars()));
      *done = token->getType() == antlr4::Token::EOF;
    }
  }
  EXPECT_EQ(aTokens, expectedFirst);
  EXPECT_EQ(bTokens, expectedSecond);
}

// Tokens and reports of the pipeline's lexer (on the tool's stream, where
// it walks the build's ASCII tables) and of the runtime's lexer on `text`.
std::pair<std::vector<std::string>, std::vector<std::string>> lexBoth(const std::string& text) {
  org::velmora::dts::CodePointStream runtimeChars(text);
  org::velmora::dts::CodePointStream fastChars(text);
  org::velmora::dts::DTSLexer runtimeLexer(&runtimeChars);
  org::velmora::dts::FastDTSLexer fastLexer(&fastChars);
  org::velmora::testing::StreamCapture capture(std::cerr);
  auto expected = lexAll([&] { return runtimeLexer.nextToken(); }, &runtimeLexer, &runtimeChars);
  for (std::string& line : capture.lines()) expected.push_back(line);
  const std::size_t runtimeReports = capture.lines().size();
  auto tokens = lexAll([&] { return fastLexer.nextToken(); }, &fastLexer, &fastChars);
  const std::vector<std::string> reports = capture.lines();
  tokens.insert(tokens.end(), reports.begin() + runtimeReports, reports.end());
  return {tokens, expected};
}

// Every edge of the build's tables: a text that reaches each state by a
// shortest way, followed by each ASCII character once and twice, lexes as
// the runtime lexes it.
TEST(DtsRuntimeParityTables, EveryStateAndCharacterLexesAsTheRuntime) {
  namespace table = org::velmora::dts::lexer_table;
  std::vector<std::string> ways(table::kStates);
  std::vector<bool> reached(table::kStates, false);
  std::deque<std::size_t> queue = {0};
  reached[0] = true;
  while (!queue.empty()) {
    const std::size_t state = queue.front();
    queue.pop_front();
    for (std::size_t c = 0; c < 128; ++c) {
      const std::size_t target = table::kEdges[state][c];
      if (target != 0 && !reached[target - 1]) {
        reached[target - 1] = true;
        ways[target - 1] = ways[state] + static_cast<char>(c);
        queue.push_back(target - 1);
      }
    }
  }
  for (std::size_t state = 0; state < table::kStates; ++state) {
    ASSERT_TRUE(reached[state]) << "state " << state << " cannot be reached";
    for (std::size_t c = 0; c < 128; ++c) {
      for (const std::string& tail : {std::string(1, static_cast<char>(c)),
                                      std::string(2, static_cast<char>(c))}) {
        const auto [tokens, expected] = lexBoth(ways[state] + tail);
        ASSERT_EQ(tokens, expected) << "state " << state << ", character " << c;
      }
    }
  }
}

// On a character stream other than the tool's, the lexer reads through the
// stream's virtual functions: same tokens as the runtime's lexer there too.
TEST(DtsRuntimeParityOtherStream, RuntimeInputStreamGivesTheRuntimeTokens) {
  for (const ParityCase& c : kCases) {
    const std::string text = org::velmora::repairUtf8Lenient(c.text);
    antlr4::ANTLRInputStream runtimeChars(text);
    antlr4::ANTLRInputStream fastChars(text);
    org::velmora::dts::DTSLexer runtimeLexer(&runtimeChars);
    org::velmora::dts::FastDTSLexer fastLexer(&fastChars);
    org::velmora::testing::StreamCapture capture(std::cerr);
    const auto expected =
        lexAll([&] { return runtimeLexer.nextToken(); }, &runtimeLexer, &runtimeChars);
    const auto expectedReports = capture.lines();
    const auto tokens = lexAll([&] { return fastLexer.nextToken(); }, &fastLexer, &fastChars);
    const auto reports = capture.lines();
    EXPECT_EQ(tokens, expected) << c.name;
    EXPECT_EQ(std::vector<std::string>(reports.begin() + expectedReports.size(), reports.end()),
              expectedReports)
        << c.name;
  }
}

}  // namespace
