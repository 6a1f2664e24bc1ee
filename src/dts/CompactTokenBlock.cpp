/*
 * Lays a block out as one 64 KiB allocation aligned to its own size, with the block object at its
 * start and objects bumped in after it. The count starts at one for the creator; allocate() adds
 * one per object, and release() destroys and frees the block when the count reaches zero.
 */
#include "dts/CompactTokenBlock.h"

#include <cstdlib>
#include <new>

namespace org::velmora::dts {

CompactTokenBlock* CompactTokenBlock::create(antlr4::TokenSource* source,
                                             antlr4::CharStream* input) {
  // Alignment to kBytes is what lets of() find the block by masking an object's address.
  void* memory = std::aligned_alloc(kBytes, kBytes);
  if (memory == nullptr) throw std::bad_alloc();
  return new (memory) CompactTokenBlock(source, input);
}

// The first object starts at the header size rounded up to 8, e.g. a 36-byte header puts it at 40.
CompactTokenBlock::CompactTokenBlock(antlr4::TokenSource* source, antlr4::CharStream* input)
    : source_(source), input_(input), used_((sizeof(CompactTokenBlock) + 7) & ~std::size_t{7}) {}

void* CompactTokenBlock::allocate(std::size_t bytes) {
  if (kBytes - used_ < bytes) return nullptr;
  void* place = reinterpret_cast<char*>(this) + used_;
  used_ += bytes;
  references_.fetch_add(1, std::memory_order_relaxed);
  return place;
}

void CompactTokenBlock::release() {
  // acq_rel makes the thread that frees the block see the other threads' earlier writes.
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    this->~CompactTokenBlock();
    std::free(this);
  }
}

}  // namespace org::velmora::dts
