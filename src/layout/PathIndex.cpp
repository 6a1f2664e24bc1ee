/*
 * Maps slash-separated paths to token indexes through a trie of nodes. child() follows or extends
 * it one component at a time, and set() records a token index on a node. find() splits a path at
 * each "/" and follows only existing children, while paths() rebuilds each recorded path by
 * climbing parent links. Component texts are copied into blocks that never move, because both the
 * nodes and the children_ keys hold views of them.
 */
#include "layout/PathIndex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace org::velmora {
namespace {

// Texts longer than a quarter of a block get their own allocation, so a block never loses more
// than a quarter of its size to a text that did not fit.
constexpr std::size_t kTextBlockBytes = std::size_t{1} << 16;

}  // namespace

PathIndex::PathIndex() { nodes_.push_back(Node{nullptr, 0, kUnset, kStart}); }

std::string_view PathIndex::keep(std::string_view text) {
  if (text.empty()) return {};
  char* at;
  if (text.size() > kTextBlockBytes / 4) {
    // A long text gets a block of its own; the current block keeps its room.
    at = largeTexts_.emplace_back(new char[text.size()]).get();
  } else {
    // When the text does not fit, the rest of the current block stays unused and a fresh block
    // begins; with 100 bytes left, a 200-byte text leaves those 100 behind.
    if (text.size() > blockRoom_) {
      textBlocks_.emplace_back(new char[kTextBlockBytes]);
      blockRoom_ = kTextBlockBytes;
    }
    at = textBlocks_.back().get() + (kTextBlockBytes - blockRoom_);
    blockRoom_ -= text.size();
  }
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

std::optional<PathIndex::Entry> PathIndex::existingChild(Entry parent,
                                                         std::string_view component) const {
  const auto found = children_.find(Key{parent, component});
  if (found == children_.end()) return std::nullopt;
  return found->second;
}

PathIndex::Entry PathIndex::child(Entry parent, std::string_view component) {
  if (const auto existing = existingChild(parent, component)) return *existing;
  // Entry is 32 bits wide; this check keeps the cast below from wrapping.
  if (nodes_.size() > UINT32_MAX) throw std::length_error("path index: too many paths");
  const std::string_view name = keep(component);
  const Entry entry = static_cast<Entry>(nodes_.size());
  nodes_.push_back(Node{name.data(), name.size(), kUnset, parent});
  // The key views the kept copy rather than the caller's component, so it stays valid after the
  // caller's text is gone.
  children_.emplace(Key{parent, name}, entry);
  return entry;
}

void PathIndex::set(Entry entry, std::size_t tokenIndex) {
  nodes_.at(entry).tokenIndex = tokenIndex;
}

std::optional<std::size_t> PathIndex::find(std::string_view path) const {
  Entry entry = kStart;
  // For "a/b" the loop looks up "a" below kStart, then "b" below that; "/a" looks up the empty
  // component first, and "" looks up one empty component.
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view component = slash == std::string_view::npos
                                            ? path.substr(start)
                                            : path.substr(start, slash - start);
    const auto next = existingChild(entry, component);
    if (!next) return std::nullopt;
    entry = *next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  const std::size_t tokenIndex = nodes_[entry].tokenIndex;
  if (tokenIndex == kUnset) return std::nullopt;
  return tokenIndex;
}

std::string PathIndex::pathOf(Entry entry) const {
  std::vector<std::string_view> components;
  // Components are gathered from the leaf upward, then joined in reverse order.
  for (; entry != kStart; entry = nodes_[entry].parent) {
    components.push_back(nameOf(nodes_[entry]));
  }
  std::string path;
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    if (it != components.rbegin()) path += '/';
    path.append(*it);
  }
  return path;
}

std::vector<std::pair<std::string, std::size_t>> PathIndex::paths() const {
  std::vector<std::pair<std::string, std::size_t>> result;
  // Entry 0 is kStart and has no path of its own, so the scan starts at 1.
  for (Entry entry = 1; entry < nodes_.size(); ++entry) {
    const std::size_t tokenIndex = nodes_[entry].tokenIndex;
    if (tokenIndex != kUnset) result.emplace_back(pathOf(entry), tokenIndex);
  }
  return result;
}

}  // namespace org::velmora
