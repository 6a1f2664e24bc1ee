/*
 * Nodes are built in place in fixed chunks of raw slots and destroyed one by one when the arena
 * goes.
 */
#include "dts/TerminalNodeArena.h"

#include <new>

namespace org::velmora::dts {

template <typename Node>
NodeArena<Node>::~NodeArena() {
  for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
    // Every chunk but the last is full; e.g. 2050 nodes give chunks holding 1024, 1024 and 2.
    const std::size_t used = chunk + 1 == chunks_.size() ? usedInLastChunk_ : kNodesPerChunk;
    for (std::size_t i = 0; i < used; ++i) {
      auto* node = std::launder(reinterpret_cast<Node*>(chunks_[chunk][i].bytes));
      node->~Node();
    }
  }
}

template <typename Node>
Node* NodeArena<Node>::make(antlr4::Token* symbol) {
  // usedInLastChunk_ starts at kNodesPerChunk, so the first call opens the first chunk.
  if (usedInLastChunk_ == kNodesPerChunk) {
    chunks_.emplace_back(new Slot[kNodesPerChunk]);  // left uninitialised
    usedInLastChunk_ = 0;
  }
  Slot& slot = chunks_.back()[usedInLastChunk_];
  auto* node = new (slot.bytes) Node(symbol);
  ++usedInLastChunk_;
  return node;
}

template class NodeArena<antlr4::tree::TerminalNodeImpl>;
template class NodeArena<antlr4::tree::ErrorNodeImpl>;

}  // namespace org::velmora::dts
