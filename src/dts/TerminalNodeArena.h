#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// Terminal nodes of a parse tree (the runtime's TerminalNodeImpl, or its
// ErrorNodeImpl for tokens consumed while recovering from an error), made
// side by side in chunks and destroyed together with the arena.
//
// The runtime's parser allocates each such node on its own and records it
// in its tree tracker: an allocator header and a tracker entry per token of
// the file on top of the node. Nodes made here are the runtime's own types,
// in the same places of the tree.
template <typename Node>
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena();

  Node* make(antlr4::Token* symbol);

 private:
  static constexpr std::size_t kNodesPerChunk = 1024;
  struct alignas(Node) Slot {
    unsigned char bytes[sizeof(Node)];
  };

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t usedInLastChunk_ = kNodesPerChunk;
};

using TerminalNodeArena = NodeArena<antlr4::tree::TerminalNodeImpl>;
using ErrorNodeArena = NodeArena<antlr4::tree::ErrorNodeImpl>;

extern template class NodeArena<antlr4::tree::TerminalNodeImpl>;
extern template class NodeArena<antlr4::tree::ErrorNodeImpl>;

}  // namespace org::velmora::dts
