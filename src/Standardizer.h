#pragma once
// CONTRACT HEADER (to be completed by the Standardizer work): App relies on
// the constructor, the walk as a listener, put() and rewriter.getText().

#include <cstdint>
#include <string>
#include <unordered_map>

#include "antlr4-runtime.h"
#include "DTSBaseListener.h"
#include "LinearTokenStreamRewriter.h"

namespace org::velmora {

class Standardizer : public dts::DTSBaseListener {
 public:
  explicit Standardizer(antlr4::BufferedTokenStream* tokens);

  void visitTerminal(antlr4::tree::TerminalNode* node) override;

  // Replaces the value after the name at `path` by `value`, printing
  // "modify path ..." and one result line.
  void put(const std::string& path, const std::string& value);

  std::int32_t tabCnt = 0;
  antlr4::BufferedTokenStream* tokens;
  LinearTokenStreamRewriter rewriter;
  std::string lastKey;
  std::unordered_map<std::string, std::size_t> map;
};

}  // namespace org::velmora
