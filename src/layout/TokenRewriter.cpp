/*
 * Records edits against a token stream and renders them in one pass. Inserts are kept per position
 * as indexes into texts_, deduplicated by view address and length through textOf(). Replacements
 * sit in a map keyed by first token. A second insert at one position goes through joined(), which
 * builds the combined text in a deque so its storage never moves. render() walks the positions,
 * emitting each one's inserts and then the token or the replacement text.
 */
#include "layout/TokenRewriter.h"

#include <stdexcept>

namespace org::velmora {

TokenRewriter::TokenRewriter(antlr4::BufferedTokenStream* tokens)
    : tokens_(tokens), texts_(1) {
  // Usually built after the parse has filled the stream: one slot per token
  // and one past the end, allocated once.
  slots_.reserve(tokens->size() + 1);
}

// Position size() is accepted because it holds inserts after the last token; slots grow lazily, so
// positions past the last edit cost nothing.
TokenRewriter::Slot& TokenRewriter::slotAt(std::size_t position) {
  if (position > tokens_->size()) {
    throw std::out_of_range("rewrite position " + std::to_string(position) +
                            " beyond the token stream (size " +
                            std::to_string(tokens_->size()) + ")");
  }
  if (position >= slots_.size()) slots_.resize(position + 1);
  return slots_[position];
}

std::uint32_t TokenRewriter::textOf(std::string_view view) {
  // Index 0 is reserved for the empty text, so an empty view never takes a map entry.
  if (view.empty()) return 0;
  // Most positions of a file get one of a few texts: look the last one up
  // before the map.
  const std::uint32_t last = static_cast<std::uint32_t>(texts_.size() - 1);
  if (texts_[last].data() == view.data() && texts_[last].size() == view.size()) return last;
  // Views are identified by address and length, not by content: two equal texts at different
  // addresses get separate ids.
  auto [entry, added] = textIds_.try_emplace(ViewKey{view.data(), view.size()}, 0);
  if (added) {
    if (texts_.size() > UINT32_MAX - 1) throw std::length_error("rewriter: too many insert texts");
    texts_.push_back(view);
    entry->second = static_cast<std::uint32_t>(texts_.size() - 1);
  }
  return entry->second;
}

// Each call adds a new string, so each joined text gets its own id; the deque keeps earlier
// strings in place as it grows.
std::uint32_t TokenRewriter::joined(std::string_view first, std::string_view second) {
  std::string& text = joinedTexts_.emplace_back();
  text.reserve(first.size() + second.size());
  text.append(first).append(second);
  return textOf(text);
}

void TokenRewriter::insertBefore(std::size_t index, std::string_view text) {
  Slot& slot = slotAt(index);
  if (text.empty()) return;
  slot.before = slot.before == 0 ? textOf(text) : joined(text, texts_[slot.before]);
}

void TokenRewriter::insertAfter(std::size_t index, std::string_view text) {
  Slot& slot = slotAt(index + 1);
  if (text.empty()) return;
  slot.after = slot.after == 0 ? textOf(text) : joined(texts_[slot.after], text);
}

void TokenRewriter::replace(std::size_t first, std::size_t last, std::string text) {
  if (first > last || last >= tokens_->size()) {
    throw std::invalid_argument("replace: tokens " + std::to_string(first) + ".." +
                                std::to_string(last) + " not in the stream (size " +
                                std::to_string(tokens_->size()) + ")");
  }
  // next is the first replacement starting at or after first. With 5..8 recorded, a request for
  // 7..9 finds its previous run ending at 8, which is at least 7, so it is refused. A second 5..8
  // is the same run and overwrites the first.
  auto next = replacements_.lower_bound(first);
  const bool sameRun = next != replacements_.end() && next->first == first &&
                       next->second.last == last;
  const bool overlapsNext = next != replacements_.end() && next->first <= last;
  const bool overlapsPrevious =
      next != replacements_.begin() && std::prev(next)->second.last >= first;
  if (!sameRun && (overlapsNext || overlapsPrevious)) {
    throw std::invalid_argument("replace: tokens " + std::to_string(first) + ".." +
                                std::to_string(last) + " overlap an earlier replacement");
  }
  replacements_[first] = Replacement{last, std::move(text)};
}

void TokenRewriter::emitInserted(TextSink& sink, std::size_t position) const {
  if (position >= slots_.size()) return;
  const Slot& slot = slots_[position];
  sink.append(texts_[slot.after]);
  sink.append(texts_[slot.before]);
}

void TokenRewriter::render(TextSink& sink) const {
  const std::size_t size = tokens_->size();
  auto replacement = replacements_.begin();
  for (std::size_t i = 0; i < size; ++i) {
    emitInserted(sink, i);
    if (replacement != replacements_.end() && replacement->first == i) {
      sink.append(replacement->second.text);
      // Setting i to last lets the loop's ++i resume after the run; slots inside the run are never
      // emitted.
      i = replacement->second.last;
      ++replacement;
      continue;
    }
    antlr4::Token* token = tokens_->get(i);
    // The EOF token contributes no text; only the inserts at its position are written.
    if (token->getType() != antlr4::Token::EOF) sink.append(token->getText());
  }
  emitInserted(sink, size);  // after the last token
  sink.flush();
}

std::string TokenRewriter::getText() const {
  std::string text;
  StringSink sink(text);
  render(sink);
  return text;
}

}  // namespace org::velmora
