#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "antlr4-runtime.h"

namespace org::velmora {

// Node path -> token index of the name token (the last name with that path).
using PathIndex = std::unordered_map<std::string, std::size_t>;

// The raw path of the entry being read and the index from node paths to
// name tokens, for names and ";" visited in token order.
//
// Node paths run to a hundred bytes and a file has a name every forty, so
// the index keeps no paths: only a hash of each node path with its latest
// name token, which tokens were visited, and the raw path at every 1024th
// name. A lookup replays the names from the snapshot before the candidate
// to confirm its path, so the result is exact even when two paths share a
// hash; the whole index is rebuilt the same way when asked for.
class NodePathIndex {
 public:
  using Hash = std::uint64_t (*)(std::string_view nodePath);
  static std::uint64_t defaultHash(std::string_view nodePath);

  // `hash` is for tests, which need paths that share a hash.
  explicit NodePathIndex(Hash hash = defaultHash) : hash_(hash) {}

  // A name token: "/" resets the raw path, any other text is appended
  // after a "/". Tokens must be entered in stream order; one without a
  // stream index (conjured by error recovery, never walked) is ignored.
  void enterName(std::size_t tokenIndex, const std::string& text);
  // A ";" token: cuts the raw path back before its last "/".
  void leaveEntry(std::size_t tokenIndex);

  const std::string& lastKey() const { return lastKey_; }

  // The name token of `nodePath`, read from `tokens` (the stream whose
  // tokens were entered).
  std::optional<std::size_t> find(const std::string& nodePath,
                                  antlr4::TokenStream& tokens) const;
  PathIndex all(antlr4::TokenStream& tokens) const;

 private:
  struct Snapshot {
    std::size_t tokenIndex;  // a name token
    std::string lastKey;     // the raw path just before it
  };
  static constexpr std::size_t kSnapshotSpacing = 1024;

  static void applyName(std::string& lastKey, const std::string& text);
  static void cut(std::string& lastKey);
  // The node path: the raw path with its first "//" folded to "/".
  static void nodePathOf(const std::string& lastKey, std::string& nodePath);
  void markVisited(std::size_t tokenIndex);
  // Calls onName(tokenIndex, nodePath) for the visited names from snapshot
  // `first` on, up to token `lastToken`.
  template <typename OnName>
  void replay(std::size_t first, std::size_t lastToken, antlr4::TokenStream& tokens,
              OnName onName) const;

  Hash hash_;
  std::string lastKey_;
  std::string scratch_;  // the current node path, reused
  std::unordered_map<std::uint64_t, std::size_t> latestByHash_;
  std::vector<bool> visited_;  // by token index: names and ";" the walk visited
  std::vector<Snapshot> snapshots_;
  std::size_t names_ = 0;
};

}  // namespace org::velmora
