#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ParsedDts.h"
#include "StreamCapture.h"
#include "layout/Standardizer.h"

namespace org::velmora {
namespace {

using testing::ParsedDts;

// The path index as a table, for comparisons.
using IndexTable = std::map<std::string, size_t>;

IndexTable tableOf(const PathIndex& index) {
  IndexTable table;
  for (const auto& [path, tokenIndex] : index.paths()) table.emplace(path, tokenIndex);
  return table;
}

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

const char* const kSlotBoardOneLine =
    "/dts-v1/; / { model = <1>; internal_slot@1 { ahci { pcie_root = \"00:17.0\"; "
    "ata_port = <0x00>; }; }; };";

const char* const kSlotBoardSpread =
    "/dts-v1/;\n\n/ {\n  model =\t<1> ;\r\n  internal_slot@1 {\n    ahci {\n"
    "      pcie_root = \"00:17.0\";\n      ata_port = <0x00>;\n    };\n  };\n};\n";

const std::vector<std::string> kSlotBoardLines = {
    "/dts-v1/;",
    "/ {",
    "\tmodel = <1>;",
    "\tinternal_slot@1 {",
    "\t\tahci {",
    "\t\t\tpcie_root = \"00:17.0\";",
    "\t\t\tata_port = <0x00>;",
    "\t\t};",
    "\t};",
    "};",
};

class SlotBoard : public ::testing::TestWithParam<const char*> {};

TEST_P(SlotBoard, RendersCanonicalLayoutAndIndexesEveryName) {
  ParsedDts dts(GetParam());

  EXPECT_EQ(dts.render(), crlfLines(kSlotBoardLines));
  const IndexTable expected = {
      {"/", 1},
      {"/model", 3},
      {"/internal_slot@1", 7},
      {"/internal_slot@1/ahci", 9},
      {"/internal_slot@1/ahci/pcie_root", 11},
      {"/internal_slot@1/ahci/ata_port", 15},
  };
  EXPECT_EQ(tableOf(dts.standardizer().pathIndex()), expected);
}

INSTANTIATE_TEST_SUITE_P(InputLayouts, SlotBoard,
                         ::testing::Values(kSlotBoardOneLine, kSlotBoardSpread));

// --- layout and path index --------------------------------------------------

struct LayoutCase {
  const char* name;
  std::string input;
  std::string output;
  IndexTable index;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, RendersAndIndexes) {
  const LayoutCase& c = GetParam();
  ParsedDts dts(c.input);

  EXPECT_EQ(dts.render(), c.output);
  EXPECT_EQ(tableOf(dts.standardizer().pathIndex()), c.index);
}

// Entries with bracketed values stand on lines of their own: a value in angle
// or square brackets runs to the last closing bracket of its line.
const LayoutCase kLayoutCases[] = {
    {"EmptyBodyOneLevelDown", "/dts-v1/; / { n { }; };",
     crlfLines({"/dts-v1/;", "/ {", "\tn {", "\t};", "};"}),
     {{"/", 1}, {"/n", 3}}},
    {"ListOverTwoLinesJoinsWithComma", "/dts-v1/;\n/ {\n\tk = <1>,\n\t<2>;\n};\n",
     crlfLines({"/dts-v1/;", "/ {", "\tk = <1>,<2>;", "};"}),
     {{"/", 1}, {"/k", 3}}},
    {"TokenTextCopiedWithInnerBlanks",
     "/dts-v1/; / {\nreg = <0x1  0x2>;\ns = \"a  b\";\nm = [00  11];\n};",
     crlfLines({"/dts-v1/;", "/ {", "\treg = <0x1  0x2>;", "\ts = \"a  b\";", "\tm = [00  11];",
                "};"}),
     {{"/", 1}, {"/reg", 3}, {"/s", 7}, {"/m", 11}}},
    {"TopLevelEntryNotNamedRoot", "/dts-v1/; a {\nb = <1>;\n};",
     crlfLines({"/dts-v1/;", "a {", "\tb = <1>;", "};"}),
     {{"/a", 1}, {"/a/b", 3}}},
    {"NameWithSlashCutsOnlyItsLastLevel", "/dts-v1/; / {\na/b = <1>;\nc = <2>;\n};",
     crlfLines({"/dts-v1/;", "/ {", "\ta/b = <1>;", "\tc = <2>;", "};"}),
     {{"/", 1}, {"/a/b", 3}, {"/a/c", 7}}},
    {"OnlyFirstDoubleSlashFolded", "/dts-v1/; / {\nx//y = <1>;\n};",
     crlfLines({"/dts-v1/;", "/ {", "\tx//y = <1>;", "};"}),
     {{"/", 1}, {"/x//y", 3}}},
    {"LaterNameWithSamePathWins",
     "/dts-v1/; / {\ns@1 {\np = <1>;\nq = <2>;\n};\ns@1 {\np = <3>;\n};\n};",
     crlfLines({"/dts-v1/;", "/ {", "\ts@1 {", "\t\tp = <1>;", "\t\tq = <2>;", "\t};", "\ts@1 {",
                "\t\tp = <3>;", "\t};", "};"}),
     {{"/", 1}, {"/s@1", 15}, {"/s@1/p", 17}, {"/s@1/q", 9}}},
    // The inner name "/" resets the path; the ";" of "a" then finds no "/"
    // and leaves the path empty, so "b" reads as a child of the root.
    {"CutOfPathWithoutSlashLeavesItEmpty", "/dts-v1/; / {\na { / = <1>;\n};\nb = <2>;\n};",
     crlfLines({"/dts-v1/;", "/ {", "\ta {", "\t\t/ = <1>;", "\t};", "\tb = <2>;", "};"}),
     {{"/", 5}, {"/a", 3}, {"/b", 11}}},
    // The second ";" is an error node: rendered, but no line end, no cut.
    {"StraySemicolonRenderedWithoutEdits", "/dts-v1/;\n/ {\n\ta = <1>;;\n};\n",
     crlfLines({"/dts-v1/;", "/ {", "\ta = <1>;", ";};"}),
     {{"/", 1}, {"/a", 3}}},
    // 3.5 is skipped by the parser and lands directly against its neighbours.
    {"SkippedValueRenderedWithoutEdits", "/dts-v1/;\n/ {\n\tc = 1.5, 2.5 3.5;\n};\n",
     crlfLines({"/dts-v1/;", "/ {", "\tc = 1.5,2.53.5;", "};"}),
     {{"/", 1}, {"/c", 3}}},
    // The missing ";" after n's "}" is conjured: not rendered and, being an
    // error node, it does not cut the path, so m indexes below n.
    {"ConjuredSemicolonNotRendered", "/dts-v1/;\n/ {\n\tn { }\n\tm { };\n};\n",
     "/dts-v1/;\r\n/ {\r\n\tn {\r\n\t}\tm {\r\n\t};\r\n};\r\n",
     {{"/", 1}, {"/n", 3}, {"/n/m", 6}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Layout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- put ----------------------------------------------------------------------

struct PutCase {
  const char* name;
  std::string input;
  std::string path;
  std::string value;
  std::string console;
  std::string output;
};

void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }

class Put : public ::testing::TestWithParam<PutCase> {};

TEST_P(Put, PrintsItsLinesAndReplacesAtMostOneValue) {
  const PutCase& c = GetParam();
  ParsedDts dts(c.input);
  const IndexTable indexBefore = tableOf(dts.standardizer().pathIndex());

  {
    testing::StreamCapture out(std::cout);
    dts.standardizer().put(c.path, c.value);
    EXPECT_EQ(out.text(), c.console);
  }

  EXPECT_EQ(dts.render(), c.output);
  EXPECT_EQ(tableOf(dts.standardizer().pathIndex()), indexBefore);
}

std::vector<std::string> slotBoardLinesWith(size_t line, const std::string& text) {
  std::vector<std::string> lines = kSlotBoardLines;
  lines[line - 1] = text;
  return lines;
}

// A put of <0x07> on "ata_port = `value`;", the root's one entry, which
// renders as "ata_port = `rendered`;".
PutCase ataPortPut(const char* name, const std::string& value, const std::string& rendered) {
  return {name,
          "/dts-v1/; / {\nata_port = " + value + ";\n};",
          "/ata_port",
          "<0x07>",
          "modify path /ata_port\n[ok] value <0x07>\n",
          crlfLines({"/dts-v1/;", "/ {", "\tata_port = " + rendered + ";", "};"})};
}

const char* const kTwoSlots =
    "/dts-v1/; / {\ns@1 {\np = <1>;\nq = <2>;\n};\ns@1 {\np = <3>;\n};\n};";

const PutCase kPutCases[] = {
    {"CellsProperty", kSlotBoardOneLine, "/internal_slot@1/ahci/ata_port", "<0x05>",
     "modify path /internal_slot@1/ahci/ata_port\n[ok] value <0x05>\n",
     crlfLines(slotBoardLinesWith(7, "\t\t\tata_port = <0x05>;"))},
    {"StringProperty", kSlotBoardOneLine, "/internal_slot@1/ahci/pcie_root", "\"0000:00:1f.2\"",
     "modify path /internal_slot@1/ahci/pcie_root\n[ok] value \"0000:00:1f.2\"\n",
     crlfLines(slotBoardLinesWith(6, "\t\t\tpcie_root = \"0000:00:1f.2\";"))},
    {"NodeIsNotAProperty", kSlotBoardOneLine, "/internal_slot@1/ahci", "<0x05>",
     "modify path /internal_slot@1/ahci\n[err] path not correct\n", crlfLines(kSlotBoardLines)},
    {"MissingPath", kSlotBoardOneLine, "/internal_slot@2/ahci/ata_port", "<0x05>",
     "modify path /internal_slot@2/ahci/ata_port\n[err] path not found\n",
     crlfLines(kSlotBoardLines)},
    // A list is one value: all of it is replaced.
    {"ListReplacedWhole", "/dts-v1/; / {\nk = <1>,\n<2>, [03];\n};", "/k", "<9>",
     "modify path /k\n[ok] value <9>\n", crlfLines({"/dts-v1/;", "/ {", "\tk = <9>;", "};"})},
    {"StringListReplacedWhole", "/dts-v1/; / {\npcie_root = \"old-a\", \"old-b\";\n};",
     "/pcie_root", "\"00:17.0\"", "modify path /pcie_root\n[ok] value \"00:17.0\"\n",
     crlfLines({"/dts-v1/;", "/ {", "\tpcie_root = \"00:17.0\";", "};"})},
    // A "<...>" value runs to the last ">" of its line, so one token may hold
    // the ";" and the next entries: only the value is replaced.
    {"EntryAfterCellsOnSameLineKept", "/dts-v1/; / {\nata_port = <0xff>; speed = <3>;\n};",
     "/ata_port", "<0x01>", "modify path /ata_port\n[ok] value <0x01>\n",
     crlfLines({"/dts-v1/;", "/ {", "\tata_port = <0x01>; speed = <3>;", "};"})},
    {"EntryAfterBytesOnSameLineKept", "/dts-v1/; / {\nb = [01]; c = [02];\n};", "/b", "[ff]",
     "modify path /b\n[ok] value [ff]\n",
     crlfLines({"/dts-v1/;", "/ {", "\tb = [ff]; c = [02];", "};"})},
    {"EntryAfterListOnSameLineKept", "/dts-v1/; / {\nk = <1>, <2>; j = <3>;\n};", "/k",
     "<9>", "modify path /k\n[ok] value <9>\n",
     crlfLines({"/dts-v1/;", "/ {", "\tk = <9>; j = <3>;", "};"})},
    {"ListAfterCellsOnSameLineKept", "/dts-v1/; / {\nk = <1>; j = <2>, <3>;\n};", "/k", "<9>",
     "modify path /k\n[ok] value <9>\n",
     crlfLines({"/dts-v1/;", "/ {", "\tk = <9>; j = <2>, <3>;", "};"})},
    // A token that swallowed the next entry is cut at the first ";" that a
    // name and "=" or "{" follow: the value ends at the last closing bracket
    // before that ";" (else at its last non-blank), and the rest stays.
    ataPortPut("SemicolonInCellsEntryAfterKept", "<1;2>; other = <3>", "<0x07>; other = <3>"),
    ataPortPut("SemicolonInBytesEntryAfterKept", "[1;2]; other = [3]", "<0x07>; other = [3]"),
    ataPortPut("TextAfterSemicolonInCellsKept", "<1;2>x; y = <3>", "<0x07>x; y = <3>"),
    ataPortPut("ListEndingInSemicolonCellsEntryAfterKept", "\"a\", <1;2>; x = <3>",
               "<0x07>; x = <3>"),
    ataPortPut("EntryAfterSemicolonWithoutBracketKept", "<1; x = <2;3>; y = <4>",
               "<0x07>; x = <2;3>; y = <4>"),
    ataPortPut("BlankBeforeSemicolonKeptWithEntry", "<1 ;vendor,dev-id= <2>",
               "<0x07> ;vendor,dev-id= <2>"),
    ataPortPut("NodeAfterSemicolonKept", "<1; n { a = <2>", "<0x07>; n { a = <2>"),
    // A list written within one token is one value up to the swallowed entry.
    ataPortPut("ListInOneTokenBeforeEntryReplacedWhole", "<1>, <2;3>; other = <4>",
               "<0x07>; other = <4>"),
    // Closing brackets of either kind end the value: a "]" in a "<...>" token
    // or a ">" in a "[...]" one stops it short of the next entry.
    ataPortPut("SquareBracketBeforeSemicolonInCellsEndsValue", "<1]; x = <2>", "<0x07>; x = <2>"),
    ataPortPut("AngleBracketAfterSemicolonInBytesEndsValue", "[1;2>; other = [3]",
               "<0x07>; other = [3]"),
    // Any other ";" is part of the value: its token is replaced whole, and a
    // list goes on past it.
    ataPortPut("SemicolonInCellsAloneReplacedWhole", "<1;2>", "<0x07>"),
    ataPortPut("SemicolonAfterClosingBracketInBytesIsValue", "[1>2;3]", "<0x07>"),
    ataPortPut("SemicolonBeforeClosingBracketInBytesIsValue", "[;>3]", "<0x07>"),
    ataPortPut("SemicolonBeforeSquareBracketInCellsIsValue", "<;]>", "<0x07>"),
    ataPortPut("NameWithoutEqualsAfterSemicolonIsValue", "<5>, <6;7>", "<0x07>"),
    ataPortPut("EqualsWithoutNameAfterSemicolonIsValue", "<1;=>, <2>", "<0x07>"),
    ataPortPut("ListGoesOnPastValueHoldingSemicolon", "\"a\", [1>2;3], \"b\"", "<0x07>"),
    // A ";" inside a quoted string is part of the string.
    {"SemicolonInStringIsValue", "/dts-v1/; / {\ns = \"a; b\";\n};", "/s", "\"c\"",
     "modify path /s\n[ok] value \"c\"\n", crlfLines({"/dts-v1/;", "/ {", "\ts = \"c\";", "};"})},
    // A list that does not end in ";" is not a value the parser accepted:
    // only its first token is replaced, as for a single value.
    {"UnendedListReplacesFirstToken", "/dts-v1/; / {\nk = 1.5, 2.5 3.5;\n};", "/k", "9",
     "modify path /k\n[ok] value 9\n", crlfLines({"/dts-v1/;", "/ {", "\tk = 9,2.53.5;", "};"})},
    {"SamePathEditsLaterNode", kTwoSlots, "/s@1/p", "<7>", "modify path /s@1/p\n[ok] value <7>\n",
     crlfLines({"/dts-v1/;", "/ {", "\ts@1 {", "\t\tp = <1>;", "\t\tq = <2>;", "\t};", "\ts@1 {",
                "\t\tp = <7>;", "\t};", "};"})},
    {"PropertyOnlyInEarlierNodeStillFound", kTwoSlots, "/s@1/q", "<8>",
     "modify path /s@1/q\n[ok] value <8>\n",
     crlfLines({"/dts-v1/;", "/ {", "\ts@1 {", "\t\tp = <1>;", "\t\tq = <8>;", "\t};", "\ts@1 {",
                "\t\tp = <3>;", "\t};", "};"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, Put, ::testing::ValuesIn(kPutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- put at the end of the token stream ---------------------------------------

// The parser only indexes names followed by "{" or by "=", a value and more,
// so these streams are walked token by token instead, as a walk over a
// damaged tree could present them.
struct StreamEndCase {
  const char* name;
  std::string input;
  size_t tokensRead;  // how much of the stream has been filled; 0 = all
};

void PrintTo(const StreamEndCase& c, std::ostream* os) { *os << c.name; }

class PutAtStreamEnd : public ::testing::TestWithParam<StreamEndCase> {};

TEST_P(PutAtStreamEnd, ReportsPathNotCorrectAndRendersUnchanged) {
  const StreamEndCase& c = GetParam();
  dts::DtsPipeline pipeline(c.input);
  antlr4::CommonTokenStream& tokens = pipeline.tokens();
  if (c.tokensRead == 0) {
    tokens.fill();
  } else {
    tokens.LT(static_cast<ssize_t>(c.tokensRead));
  }
  Standardizer standardizer(&tokens);
  for (size_t i = 0; i < tokens.size(); ++i) {
    antlr4::tree::TerminalNodeImpl node(tokens.get(i));
    standardizer.visitTerminal(&node);
  }
  ASSERT_TRUE(standardizer.pathIndex().find("/a"));
  const std::string before = standardizer.rewriter.getText();

  {
    testing::StreamCapture out(std::cout);
    standardizer.put("/a", "<0x05>");
    EXPECT_EQ(out.text(), "modify path /a\n[err] path not correct\n");
  }
  EXPECT_EQ(standardizer.rewriter.getText(), before);
}

const StreamEndCase kStreamEndCases[] = {
    {"NameThenEndOfInput", "/dts-v1/; a", 0},
    {"EqualsThenEndOfInput", "/dts-v1/; a =", 0},
    {"NameIsLastTokenRead", "/dts-v1/; a = <1>;", 2},
    {"EqualsIsLastTokenRead", "/dts-v1/; a = <1>;", 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, PutAtStreamEnd, ::testing::ValuesIn(kStreamEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace org::velmora
