#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "antlr4-runtime.h"

namespace org::velmora::dts {

// A 64 KiB block, aligned to its size, that CompactTokens are placed in one
// after the other: no allocator header per token, and a token finds its
// block from its own address. The block also holds what all its tokens
// share: their token source and input stream.
//
// One reference is held by whoever fills the block (the lexer) and one by
// each token in it; the last release frees it. Tokens may be released from
// any thread; only the holder places new ones.
class CompactTokenBlock {
 public:
  static constexpr std::size_t kBytes = std::size_t{64} << 10;

  // A new, empty block; the caller holds its first reference.
  static CompactTokenBlock* create(antlr4::TokenSource* source, antlr4::CharStream* input);
  // The block that `object`, placed by allocate(), lies in.
  static CompactTokenBlock* of(const void* object) {
    return reinterpret_cast<CompactTokenBlock*>(reinterpret_cast<std::uintptr_t>(object) &
                                                ~std::uintptr_t{kBytes - 1});
  }

  CompactTokenBlock(const CompactTokenBlock&) = delete;
  CompactTokenBlock& operator=(const CompactTokenBlock&) = delete;

  // Room for one object of `bytes` (a multiple of 8) with a reference for
  // it, or nullptr when the block is full.
  void* allocate(std::size_t bytes);
  void release();

  antlr4::TokenSource* source() const { return source_; }
  antlr4::CharStream* input() const { return input_; }

 private:
  CompactTokenBlock(antlr4::TokenSource* source, antlr4::CharStream* input);
  ~CompactTokenBlock() = default;

  std::atomic<std::size_t> references_{1};
  antlr4::TokenSource* const source_;
  antlr4::CharStream* const input_;
  std::size_t used_;  // bytes from the start of the block
};

}  // namespace org::velmora::dts
