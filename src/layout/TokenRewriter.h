#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "antlr4-runtime.h"
#include "platform/TextSink.h"

namespace org::velmora {

// The edits of one rendering of a token stream: text inserted before or
// after tokens, and runs of tokens replaced by text. Rendering walks the
// stream once, from its first token to end of input:
//   - at each position it emits the text inserted there, then the token's
//     own text or, where a replaced run starts, the replacement text;
//   - an insert after token i is an insert at position i + 1; position
//     size() follows the last token, and end of input has no text of its
//     own, but what is inserted in front of it is emitted;
//   - at one position every insert-after text comes first, in the order
//     recorded, then the insert-before texts, the latest in front;
//   - a replacement keeps the text inserted at its first position in front
//     of it; text inserted inside the run goes with the replaced tokens.
//
// Inserted texts are kept as views, not copies: a position costs 8 bytes
// and equal views are stored once, so the caller's texts (a line end, a
// blank, runs of TABs) must outlive the rewriter. Recording is amortised
// O(1) and rendering is linear in the size of the output.
class TokenRewriter {
 public:
  // `tokens` is read when edits are recorded and when rendering.
  explicit TokenRewriter(antlr4::BufferedTokenStream* tokens);
  TokenRewriter(const TokenRewriter&) = delete;
  TokenRewriter& operator=(const TokenRewriter&) = delete;

  // `text` is kept as a view: its storage must outlive the rewriter.
  void insertBefore(std::size_t index, std::string_view text);
  void insertAfter(std::size_t index, std::string_view text);

  // Tokens `first` to `last` (inclusive, last < size()) render as `text`.
  // A later replacement of the same run wins; runs that overlap otherwise
  // are refused (std::invalid_argument).
  void replace(std::size_t first, std::size_t last, std::string text);

  // The whole stream with every edit applied, into `sink` (flushed).
  void render(TextSink& sink) const;
  std::string getText() const;

 private:
  // The edits at one position, as indexes into texts_ (0: none).
  struct Slot {
    std::uint32_t after = 0;
    std::uint32_t before = 0;
  };
  struct Replacement {
    std::size_t last;
    std::string text;
  };
  struct ViewKey {
    const char* data;
    std::size_t size;
    bool operator==(const ViewKey& other) const {
      return data == other.data && size == other.size;
    }
  };
  struct ViewKeyHash {
    std::size_t operator()(const ViewKey& key) const {
      return std::hash<const void*>()(key.data) ^ (key.size * 0x9E3779B97F4A7C15u);
    }
  };

  Slot& slotAt(std::size_t position);
  std::uint32_t textOf(std::string_view view);
  std::uint32_t joined(std::string_view first, std::string_view second);
  void emitInserted(TextSink& sink, std::size_t position) const;

  antlr4::BufferedTokenStream* tokens_;
  std::vector<Slot> slots_;
  std::vector<std::string_view> texts_;  // [0] is the empty text
  std::unordered_map<ViewKey, std::uint32_t, ViewKeyHash> textIds_;
  std::deque<std::string> joinedTexts_;  // where several inserts share a position
  std::map<std::size_t, Replacement> replacements_;  // by first token
};

}  // namespace org::velmora
