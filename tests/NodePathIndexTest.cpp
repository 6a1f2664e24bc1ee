// The index keeps hashes and replays names to confirm a lookup: it must
// give exactly what a map of every node path would give, across many
// snapshots and when paths share a hash.
#include <gtest/gtest.h>

#include <string>

#include "DTSParser.h"
#include "NodePathIndex.h"
#include "ParsedDts.h"

namespace org::velmora {
namespace {

using testing::LexedDts;

// Over 2000 names: nested nodes, repeated paths (the later name wins),
// names with "/" and "//", and a name "/" below the top level.
std::string manyNames() {
  std::string text = "/dts-v1/;\n/ {\n";
  for (int n = 0; n < 300; ++n) {
    const std::string id = std::to_string(n % 120);  // paths repeat
    text += "node" + id + " { a = <1>; b/c = <2>; x//y = <3>; inner { d = \"v\"; }; };\n";
  }
  text += "e { / = <1>; }; f = <2>;\n};\n";
  return text;
}

// What the Standardizer does with names and ";" of a walk without errors.
void enterAll(NodePathIndex& index, LexedDts& lexed) {
  for (size_t i = 0; i < lexed.tokens.size(); ++i) {
    antlr4::Token* token = lexed.tokens.get(i);
    if (token->getType() == dts::DTSParser::KEY) index.enterName(i, token->getText());
    if (token->getType() == dts::DTSParser::SEMICOLON) index.leaveEntry(i);
  }
}

struct HashCase {
  const char* name;
  NodePathIndex::Hash hash;
};

class FindMatchesAll : public ::testing::TestWithParam<HashCase> {};

TEST_P(FindMatchesAll, ForEveryPathAndNoOther) {
  LexedDts lexed(manyNames());
  NodePathIndex index(GetParam().hash);
  enterAll(index, lexed);
  const PathIndex all = index.all(lexed.tokens);
  ASSERT_GT(all.size(), 400u);
  for (const auto& [path, token] : all) {
    EXPECT_EQ(index.find(path, lexed.tokens), token) << path;
  }
  for (const char* missing : {"/node999", "//node7", "/node7/", ""}) {
    EXPECT_EQ(index.find(missing, lexed.tokens), std::nullopt) << missing;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hashes, FindMatchesAll,
    ::testing::Values(HashCase{"Default", NodePathIndex::defaultHash},
                      HashCase{"AllPathsCollide", [](std::string_view) -> std::uint64_t {
                                 return 42;
                               }},
                      HashCase{"TwoBuckets", [](std::string_view path) -> std::uint64_t {
                                 return path.size() % 2;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace org::velmora
