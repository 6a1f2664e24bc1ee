#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// Terminal nodes of a parse tree, made side by side in chunks and destroyed
// together with the arena.
//
// The runtime's parser allocates each terminal node on its own and records
// it in its tree tracker: an allocator header and a tracker entry per token
// of the file on top of the node. Nodes made here are the runtime's
// TerminalNodeImpl, in the same places of the tree.
class TerminalNodeArena {
 public:
  TerminalNodeArena() = default;
  TerminalNodeArena(const TerminalNodeArena&) = delete;
  TerminalNodeArena& operator=(const TerminalNodeArena&) = delete;
  ~TerminalNodeArena();

  antlr4::tree::TerminalNodeImpl* make(antlr4::Token* symbol);

 private:
  static constexpr std::size_t kNodesPerChunk = 1024;
  struct alignas(antlr4::tree::TerminalNodeImpl) Slot {
    unsigned char bytes[sizeof(antlr4::tree::TerminalNodeImpl)];
  };

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t usedInLastChunk_ = kNodesPerChunk;
};

}  // namespace org::velmora::dts
