/*
 * Keeps every edit in the slot of the position it lands on and renders in one pass from the first
 * position to the last. Slots hold indexes into texts_; the first text at a position is looked up
 * among interned texts so equal ones share an entry, and a second insert there copies it into a
 * text of the slot's own. Replacements live in a map keyed by token index beside a flag vector,
 * and getText emits at each position the inserted text and then the replacement or the token's
 * text. Each public overload goes through a check that refuses any program but the default.
 */
#include "layout/LinearTokenStreamRewriter.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace org::velmora {

using antlr4::IllegalArgumentException;
using antlr4::IndexOutOfBoundsException;
using antlr4::Token;
using antlr4::UnsupportedOperationException;

// texts_[0] is the empty text and is marked shared, so an append to a slot still at 0 takes the
// lookup path and never writes into it.
LinearTokenStreamRewriter::LinearTokenStreamRewriter(antlr4::TokenStream* tokens)
    : antlr4::TokenStreamRewriter(tokens), texts_(1), textShared_(1, true) {
  // Usually built after the parse has filled the stream: one slot per token
  // and one past the end, allocated once.
  slots_.reserve(tokens->size() + 1);
}

void LinearTokenStreamRewriter::requireDefaultProgram(const std::string& programName) {
  // Named programs are refused here rather than merged into the default one's slots.
  if (programName != DEFAULT_PROGRAM_NAME) {
    throw UnsupportedOperationException("rewrite program \"" + programName +
                                        "\": only the default program is supported");
  }
}

size_t LinearTokenStreamRewriter::indexOf(Token* t) {
  // A null token or one without a stream index cannot name a position.
  if (t == nullptr || t->getTokenIndex() == INVALID_INDEX) {
    throw IllegalArgumentException("rewrite of a token that is not in the stream");
  }
  return t->getTokenIndex();
}

LinearTokenStreamRewriter::Slot& LinearTokenStreamRewriter::slotAt(size_t position) {
  // Position size() is the one after the last token (an insert after it).
  if (position > tokens->size()) {
    throw IndexOutOfBoundsException("rewrite position " + std::to_string(position) +
                                    " beyond the token stream (size " +
                                    std::to_string(tokens->size()) + ")");
  }
  // Slots grow only up to the highest position edited; positions beyond hold no inserts.
  if (position >= slots_.size()) {
    slots_.resize(position + 1);
  }
  return slots_[position];
}

template <typename Iterator>
void LinearTokenStreamRewriter::appendTo(std::uint32_t& textIndex, Iterator first,
                                         Iterator last) {
  // An empty text changes nothing, so the slot keeps index 0 or its shared text.
  if (first == last) return;
  // A text the slot already owns belongs to this position alone and grows in place.
  if (!textShared_[textIndex]) {
    texts_[textIndex].append(first, last);
    return;
  }
  if (textIndex == 0) {
    // The first text at a position: usually one that other positions got
    // recently, so a few are compared before the map is asked.
    for (const std::uint32_t recent : recentShared_) {
      const std::string& known = texts_[recent];
      // Sizes are compared first so that std::equal never reads past the end of the known text.
      if (known.size() == static_cast<size_t>(std::distance(first, last)) &&
          std::equal(first, last, known.begin())) {
        textIndex = recent;
        return;
      }
    }
    // A new key gets a fresh shared entry in texts_ and an existing one reuses its index, so equal
    // first texts at many positions name one entry.
    auto [entry, added] = sharedTexts_.try_emplace(std::string(first, last), 0);
    if (added) entry->second = addText(entry->first, true);
    textIndex = entry->second;
    // The four-entry ring overwrites its oldest index; e.g. the fifth text looked up goes to entry
    // 4 % 4 = 0.
    recentShared_[nextRecent_++ % recentShared_.size()] = textIndex;
    return;
  }
  // A second insert at a position whose text is shared: the copy takes the new bytes, other
  // positions keep the shared text, and the slot's index now names a text of its own.
  std::string text = texts_[textIndex];
  text.append(first, last);
  textIndex = addText(std::move(text), false);
}

std::uint32_t LinearTokenStreamRewriter::addText(std::string text, bool shared) {
  // Slots hold 32-bit indexes, so no more than UINT32_MAX texts can be named.
  if (texts_.size() >= UINT32_MAX) {
    throw std::length_error("rewriter: too many distinct insert texts");
  }
  texts_.push_back(std::move(text));
  textShared_.push_back(shared);
  return static_cast<std::uint32_t>(texts_.size() - 1);
}

// --- inserts ---------------------------------------------------------------

void LinearTokenStreamRewriter::insertAfter(Token* t, const std::string& text) {
  // The token and short overloads resolve to a stream index and end in the named-program form.
  insertAfter(DEFAULT_PROGRAM_NAME, indexOf(t), text);
}

void LinearTokenStreamRewriter::insertAfter(size_t index, const std::string& text) {
  insertAfter(DEFAULT_PROGRAM_NAME, index, text);
}

void LinearTokenStreamRewriter::insertAfter(const std::string& programName, Token* t,
                                            const std::string& text) {
  insertAfter(programName, indexOf(t), text);
}

void LinearTokenStreamRewriter::insertAfter(const std::string& programName, size_t index,
                                            const std::string& text) {
  requireDefaultProgram(programName);
  // INVALID_INDEX + 1 would wrap to 0 and put the text before the first token.
  if (index == INVALID_INDEX) {
    throw IllegalArgumentException("insertAfter: invalid token index");
  }
  // Afters at one position are appended, so they render in recording order; e.g. insertAfter(3,
  // "a") then insertAfter(3, "b") give "ab" in front of token 4.
  appendTo(slotAt(index + 1).afterText, text.begin(), text.end());
  // The sum of all edit text sizes, used only to size the output buffer in getText.
  editBytes_ += text.size();
}

void LinearTokenStreamRewriter::insertBefore(Token* t, const std::string& text) {
  insertBefore(DEFAULT_PROGRAM_NAME, indexOf(t), text);
}

void LinearTokenStreamRewriter::insertBefore(size_t index, const std::string& text) {
  insertBefore(DEFAULT_PROGRAM_NAME, index, text);
}

void LinearTokenStreamRewriter::insertBefore(const std::string& programName, Token* t,
                                             const std::string& text) {
  insertBefore(programName, indexOf(t), text);
}

void LinearTokenStreamRewriter::insertBefore(const std::string& programName, size_t index,
                                             const std::string& text) {
  requireDefaultProgram(programName);
  // Appending the reversed text puts it in front once rendering reverses the whole back; e.g.
  // insertBefore(2, "ab") then insertBefore(2, "cd") store "badc" and render "cdab".
  appendTo(slotAt(index).beforeTextReversed, text.rbegin(), text.rend());
  editBytes_ += text.size();
}

// --- replacements ----------------------------------------------------------

void LinearTokenStreamRewriter::replace(size_t index, const std::string& text) {
  replace(DEFAULT_PROGRAM_NAME, index, index, text);
}

void LinearTokenStreamRewriter::replace(size_t from, size_t to, const std::string& text) {
  replace(DEFAULT_PROGRAM_NAME, from, to, text);
}

void LinearTokenStreamRewriter::replace(Token* indexT, const std::string& text) {
  size_t index = indexOf(indexT);
  replace(DEFAULT_PROGRAM_NAME, index, index, text);
}

void LinearTokenStreamRewriter::replace(Token* from, Token* to, const std::string& text) {
  replace(DEFAULT_PROGRAM_NAME, indexOf(from), indexOf(to), text);
}

void LinearTokenStreamRewriter::replace(const std::string& programName, Token* from,
                                        Token* to, const std::string& text) {
  replace(programName, indexOf(from), indexOf(to), text);
}

void LinearTokenStreamRewriter::replace(const std::string& programName, size_t from,
                                        size_t to, const std::string& text) {
  requireDefaultProgram(programName);
  // `to` must name a real token; the position past the last token only takes inserts.
  if (from > to || to >= tokens->size()) {
    throw IllegalArgumentException("replace: range invalid: " + std::to_string(from) + ".." +
                                   std::to_string(to) + " (size " +
                                   std::to_string(tokens->size()) + ")");
  }
  if (from != to) {
    throw UnsupportedOperationException("replace: only single tokens can be replaced");
  }
  // The flags are sized to the whole stream on the first replacement, so later ones index them
  // directly.
  if (replaced_.size() <= from) {
    replaced_.resize(tokens->size(), false);
  }
  replaced_[from] = true;
  // A later replacement of the same token overwrites the entry, so the last one wins; the inserts
  // at that position are untouched.
  replacements_[from] = text;
  editBytes_ += text.size();
}

void LinearTokenStreamRewriter::Delete(size_t index) {
  replace(DEFAULT_PROGRAM_NAME, index, index, "");
}

void LinearTokenStreamRewriter::Delete(size_t from, size_t to) {
  replace(DEFAULT_PROGRAM_NAME, from, to, "");
}

void LinearTokenStreamRewriter::Delete(Token* indexT) {
  replace(indexT, "");
}

void LinearTokenStreamRewriter::Delete(Token* from, Token* to) {
  replace(from, to, "");
}

void LinearTokenStreamRewriter::Delete(const std::string& programName, size_t from,
                                       size_t to) {
  replace(programName, from, to, "");
}

void LinearTokenStreamRewriter::Delete(const std::string& programName, Token* from,
                                       Token* to) {
  replace(programName, from, to, "");
}

// --- program management ----------------------------------------------------

void LinearTokenStreamRewriter::rollback(size_t instructionIndex) {
  rollback(DEFAULT_PROGRAM_NAME, instructionIndex);
}

void LinearTokenStreamRewriter::rollback(const std::string& programName, size_t) {
  requireDefaultProgram(programName);
  throw UnsupportedOperationException("rollback: edits are merged per position");
}

void LinearTokenStreamRewriter::deleteProgram() {
  deleteProgram(DEFAULT_PROGRAM_NAME);
}

void LinearTokenStreamRewriter::deleteProgram(const std::string& programName) {
  requireDefaultProgram(programName);
  slots_.clear();
  // resize(1) keeps the empty text at index 0 with its shared flag, as the constructor set them.
  texts_.resize(1);
  textShared_.resize(1);
  sharedTexts_.clear();
  // Index 0 names the empty text, which never matches, since appendTo returns before comparing an
  // empty range.
  recentShared_.fill(0);
  replacements_.clear();
  replaced_.clear();
  editBytes_ = 0;
}

// --- rendering -------------------------------------------------------------

void LinearTokenStreamRewriter::appendInserted(std::string& out, size_t position) const {
  // Positions beyond the highest one edited have no slot and nothing inserted.
  if (position >= slots_.size()) {
    return;
  }
  const Slot& slot = slots_[position];
  // Insert-after text goes first, then the insert-before text reversed back so that the latest
  // comes first.
  out += texts_[slot.afterText];
  const std::string& before = texts_[slot.beforeTextReversed];
  out.append(before.rbegin(), before.rend());
}

std::string LinearTokenStreamRewriter::getText() {
  // The whole stream including its EOF token; on an empty stream the interval is 0..-1, so only
  // text past the end is emitted.
  return getText(DEFAULT_PROGRAM_NAME, antlr4::misc::Interval(
                                           ssize_t{0}, static_cast<ssize_t>(tokens->size()) - 1));
}

std::string LinearTokenStreamRewriter::getText(const std::string& programName) {
  return getText(programName, antlr4::misc::Interval(
                                  ssize_t{0}, static_cast<ssize_t>(tokens->size()) - 1));
}

std::string LinearTokenStreamRewriter::getText(const antlr4::misc::Interval& interval) {
  return getText(DEFAULT_PROGRAM_NAME, interval);
}

std::string LinearTokenStreamRewriter::getText(const std::string& programName,
                                               const antlr4::misc::Interval& interval) {
  requireDefaultProgram(programName);
  const ssize_t size = static_cast<ssize_t>(tokens->size());
  // The interval is clamped to the stream; e.g. 5..100 over 20 tokens renders positions 5 to 19.
  const ssize_t start = std::max<ssize_t>(interval.a, 0);
  const ssize_t stop = std::min<ssize_t>(interval.b, size - 1);

  std::string out;
  if (start == 0 && stop == size - 1) {
    // The whole text: token texts take at most the input's code points
    // (whitespace is dropped); non-ASCII text may still grow the buffer.
    size_t estimate = editBytes_;
    if (antlr4::TokenSource* source = tokens->getTokenSource()) {
      if (antlr4::CharStream* input = source->getInputStream()) {
        estimate += input->size();
      }
    }
    out.reserve(estimate);
  }

  for (ssize_t i = start; i <= stop; ++i) {
    const size_t position = static_cast<size_t>(i);
    appendInserted(out, position);
    // replaced_ may be empty or shorter than the stream, so the bound is checked before the flag.
    if (position < replaced_.size() && replaced_[position]) {
      out += replacements_.at(position);
      continue;
    }
    Token* token = tokens->get(position);
    // The EOF token renders as nothing, though the text inserted at its position was emitted
    // above.
    if (token->getType() != Token::EOF) {
      out += token->getText();
    }
  }
  // Text inserted after the last token lies beyond the stream.
  if (stop == size - 1) {
    // Only a render reaching the last token includes these; e.g. insertAfter on the EOF token
    // lands at position size().
    for (size_t position = static_cast<size_t>(size); position < slots_.size(); ++position) {
      appendInserted(out, position);
    }
  }
  return out;
}

}  // namespace org::velmora
