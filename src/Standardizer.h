#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "antlr4-runtime.h"
#include "DTSBaseListener.h"
#include "LinearTokenStreamRewriter.h"
#include "NodePathIndex.h"

namespace org::velmora {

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
  const std::string& lastKey() const { return map_.lastKey(); }
  // Every node path with its name token, rebuilt from the walk's record.
  PathIndex pathIndex() const { return map_.all(*tokens_); }

  LinearTokenStreamRewriter rewriter;

 private:
  const std::string& tabs(std::size_t count);
  bool hasTokenOfType(std::size_t index, std::size_t type) const;

  std::int32_t tabCnt_ = 0;
  antlr4::BufferedTokenStream* tokens_;
  NodePathIndex map_;
  std::vector<std::string> tabRuns_;  // [n]: n TABs
};

}  // namespace org::velmora
