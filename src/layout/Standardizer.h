#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "antlr4-runtime.h"
#include "dts/DTSBaseListener.h"
#include "layout/LinearTokenStreamRewriter.h"

namespace org::velmora {

// Node path -> token index of the name token (the last name with that path).
using PathIndex = std::unordered_map<std::string, std::size_t>;

// Walks the parse tree once and records the canonical layout as rewriter
// edits (TABs by brace depth, a blank after names and "=", CR LF after the
// header, "{" and ";"), indexing every name by its node path. Afterwards
// put() replaces property values by path; rewriter.getText() renders the file.
// Tokens in error nodes never reach visitTerminal: they keep no layout and
// are not indexed, but the rewriter still renders them.
class Standardizer : public dts::DTSBaseListener {
 public:
  explicit Standardizer(antlr4::BufferedTokenStream* tokens);

  void visitTerminal(antlr4::tree::TerminalNode* node) override;

  // Replaces the token two after the name at `path` (the value after "=") by
  // `value`, printing "modify path ..." and one result line.
  void put(const std::string& path, const std::string& value);

  // Brace depth: "{" visited minus "}" visited; may fall below zero.
  std::int32_t tabCnt() const { return tabCnt_; }
  // Raw path of the entry being read; below the root "/" it starts with "//".
  const std::string& lastKey() const { return lastKey_; }
  const PathIndex& pathIndex() const { return map_; }

  LinearTokenStreamRewriter rewriter;

 private:
  void enterName(const antlr4::Token& name);
  const std::string& tabs(std::size_t count);
  void leaveEntry();
  bool hasTokenOfType(std::size_t index, std::size_t type) const;

  std::int32_t tabCnt_ = 0;
  antlr4::BufferedTokenStream* tokens_;
  std::string lastKey_;
  PathIndex map_;
  std::vector<std::string> tabRuns_;  // [n]: n TABs
};

}  // namespace org::velmora
