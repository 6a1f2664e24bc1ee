#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora {

// A TokenStreamRewriter whose rendering is one pass over the token stream.
//
// The runtime's C++ rewriter keeps a flat list of operations and, at getText,
// compares every operation with every earlier one, which is quadratic in the
// number of edits. It also places an insert-after in front of an earlier
// insert-before at the same position, where the Java runtime (4.10 and later)
// puts the insert-after text first.
//
// This class records each edit in a slot of the position it lands on:
//   - insertAfter(i, x) is an insert at position i + 1 (position size() is
//     after the last token);
//   - at one position all insert-after texts come first, in the order they
//     were recorded, then the insert-before texts, the latest in front
//     (Java's "insert afters first, then insert befores; I.i.u I.i.v gives
//     vu");
//   - replace(i, x) swaps token i's text for x; the text inserted at i stays
//     in front of it, whether inserted before or after the replacement, and a
//     later replacement of the same token wins;
//   - end of input has no text, but text inserted before it is emitted.
// Recording is amortised O(1) and getText is linear in the size of the
// output.
//
// Only the default program and single-token replacements are supported; the
// other operations of the base throw rather than silently do something else.
// The base's own rewrite list stays empty, so no inherited non-virtual member
// may be relied on.
class LinearTokenStreamRewriter : public antlr4::TokenStreamRewriter {
 public:
  explicit LinearTokenStreamRewriter(antlr4::TokenStream* tokens);

  void insertAfter(antlr4::Token* t, const std::string& text) override;
  void insertAfter(size_t index, const std::string& text) override;
  void insertAfter(const std::string& programName, antlr4::Token* t,
                   const std::string& text) override;
  void insertAfter(const std::string& programName, size_t index,
                   const std::string& text) override;

  void insertBefore(antlr4::Token* t, const std::string& text) override;
  void insertBefore(size_t index, const std::string& text) override;
  void insertBefore(const std::string& programName, antlr4::Token* t,
                    const std::string& text) override;
  void insertBefore(const std::string& programName, size_t index,
                    const std::string& text) override;

  void replace(size_t index, const std::string& text) override;
  void replace(size_t from, size_t to, const std::string& text) override;
  void replace(antlr4::Token* indexT, const std::string& text) override;
  void replace(antlr4::Token* from, antlr4::Token* to,
               const std::string& text) override;
  void replace(const std::string& programName, size_t from, size_t to,
               const std::string& text) override;
  void replace(const std::string& programName, antlr4::Token* from,
               antlr4::Token* to, const std::string& text) override;

  // A deletion is a replacement by nothing; the inserted text stays.
  void Delete(size_t index) override;
  void Delete(size_t from, size_t to) override;
  void Delete(antlr4::Token* indexT) override;
  void Delete(antlr4::Token* from, antlr4::Token* to) override;
  void Delete(const std::string& programName, size_t from, size_t to) override;
  void Delete(const std::string& programName, antlr4::Token* from,
              antlr4::Token* to) override;

  // Single operations cannot be undone: slots keep no history.
  void rollback(size_t instructionIndex) override;
  void rollback(const std::string& programName, size_t instructionIndex) override;
  void deleteProgram() override;
  void deleteProgram(const std::string& programName) override;

  std::string getText() override;
  std::string getText(const std::string& programName);
  std::string getText(const antlr4::misc::Interval& interval) override;
  std::string getText(const std::string& programName,
                      const antlr4::misc::Interval& interval) override;

 private:
  // The edits at one position, as indexes into texts_ (0: nothing). Most
  // positions of a real file get one of a few texts (a line end, a blank, a
  // run of TABs), so a position costs 8 bytes and equal texts are stored
  // once. Insert-before texts are stored with their bytes reversed, so that
  // putting a later one in front is an append.
  struct Slot {
    std::uint32_t afterText = 0;
    std::uint32_t beforeTextReversed = 0;
  };

  static void requireDefaultProgram(const std::string& programName);
  static size_t indexOf(antlr4::Token* t);
  Slot& slotAt(size_t position);
  // Appends [first, last) to the text that `textIndex` names. A shared text
  // is copied first, so that the slot gets a text of its own and further
  // appends to it are amortised O(1).
  template <typename Iterator>
  void appendTo(std::uint32_t& textIndex, Iterator first, Iterator last);
  std::uint32_t addText(std::string text, bool shared);
  void appendInserted(std::string& out, size_t position) const;

  std::vector<Slot> slots_;
  std::vector<std::string> texts_;                  // [0] is the empty text
  std::vector<bool> textShared_;                    // parallel to texts_
  std::unordered_map<std::string, std::uint32_t> sharedTexts_;
  std::array<std::uint32_t, 4> recentShared_{};  // indexes into texts_; 0 matches nothing
  size_t nextRecent_ = 0;
  std::unordered_map<size_t, std::string> replacements_;
  std::vector<bool> replaced_;
  size_t editBytes_ = 0;
};

}  // namespace org::velmora
