#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace org::velmora {

// Node path -> token index of a name, for the last name entered with that
// path. Paths are compared as exact strings.
//
// A path is stored as its components (the texts between its "/"s) in a
// table of (parent entry, component) pairs, shared by every path with the
// same beginning, so the index grows with the names read, not with the
// lengths of their paths. A lookup walks the table component by component.
class PathIndex {
 public:
  // An entry of the table: the path made of the components on the way to it.
  using Entry = std::uint32_t;
  // The entry of the path with no components yet; its first component
  // follows (the empty one before the leading "/" of "/a").
  static constexpr Entry kStart = 0;

  PathIndex();

  // The entry of `parent`'s path followed by "/" and `component` (or of
  // `component` alone below kStart), added when new.
  Entry child(Entry parent, std::string_view component);

  // Records `tokenIndex` for the path of `entry`, replacing an earlier one.
  void set(Entry entry, std::size_t tokenIndex);

  std::optional<std::size_t> find(std::string_view path) const;

  // Every recorded path with its token index, in no particular order.
  std::vector<std::pair<std::string, std::size_t>> paths() const;

 private:
  static constexpr std::size_t kUnset = SIZE_MAX;
  struct Node {
    const char* name;
    std::size_t nameLength;
    std::size_t tokenIndex;  // kUnset: no name has this path
    Entry parent;
  };
  struct Key {
    Entry parent;
    std::string_view name;
    bool operator==(const Key& other) const {
      return parent == other.parent && name == other.name;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string_view>()(key.name) * 31 + key.parent;
    }
  };

  std::optional<Entry> existingChild(Entry parent, std::string_view component) const;
  std::string pathOf(Entry entry) const;

  std::string_view nameOf(const Node& node) const { return {node.name, node.nameLength}; }
  std::string_view keep(std::string_view text);

  std::vector<Node> nodes_;  // [kStart] is the start
  std::unordered_map<Key, Entry, KeyHash> children_;
  // Component texts, once per entry, in blocks that never move.
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  std::size_t blockRoom_ = 0;  // in the last of textBlocks_
  std::vector<std::unique_ptr<char[]>> largeTexts_;
};

}  // namespace org::velmora
