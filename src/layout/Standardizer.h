#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "antlr4-runtime.h"
#include "dts/DTSBaseListener.h"
#include "layout/EntryPath.h"
#include "layout/PathIndex.h"
#include "layout/TabRuns.h"
#include "layout/TokenRewriter.h"

namespace org::velmora {

// Walks the parse tree once and records the canonical layout as rewriter
// edits (TABs by brace depth, a blank after names and "=", CR LF after the
// header, "{" and ";"), indexing every name by its node path. Afterwards
// put() replaces property values by path; rewriter.render() writes the file.
// Tokens in error nodes never reach visitTerminal: they keep no layout and
// are not indexed, but the rewriter still renders them.
class Standardizer : public dts::DTSBaseListener {
 public:
  explicit Standardizer(antlr4::BufferedTokenStream* tokens);

  void visitTerminal(antlr4::tree::TerminalNode* node) override;

  // Replaces the value of the property at node path `path` by `value`,
  // printing "modify path <path>" and then "[ok] value <value>", or
  // "[err] path not found", or "[err] path not correct" when the name is
  // not followed by "=" and a value. The value is what findValueSpan()
  // finds after the "=".
  void put(const std::string& path, const std::string& value);

  const PathIndex& pathIndex() const { return map_; }

  TokenRewriter rewriter;

 private:
  // Brace depth: "{" visited minus "}" visited; may fall below zero, and
  // then no TABs are written until it is above zero again.
  std::int32_t tabCnt_ = 0;
  antlr4::BufferedTokenStream* tokens_;
  PathIndex map_;
  EntryPath entryPath_{map_};
  TabRuns tabs_;
};

}  // namespace org::velmora
