#include "NodePathIndex.h"

#include <algorithm>
#include <functional>

#include "DTSParser.h"

namespace org::velmora {

void NodePathIndex::applyName(std::string& lastKey, const std::string& text) {
  if (text == "/") {
    lastKey = "/";
  } else {
    lastKey += '/';
    lastKey += text;
  }
}

void NodePathIndex::cut(std::string& lastKey) {
  // A ";" drops the last level. A path without "/" can only be empty here
  // (a name "/" below the top level resets the path, so the enclosing
  // entries' ";" find nothing left to cut); it stays empty, and later names
  // are read as if directly below the root.
  const std::size_t lastSlash = lastKey.rfind('/');
  if (lastSlash == std::string::npos) {
    lastKey.clear();
  } else {
    lastKey.erase(lastSlash);
  }
}

void NodePathIndex::nodePathOf(const std::string& lastKey, std::string& nodePath) {
  // Below the root "/" the raw path starts with "//"; only that first one
  // is folded, as a name may itself contain "//".
  const std::size_t doubleSlash = lastKey.find("//");
  if (doubleSlash == std::string::npos) {
    nodePath = lastKey;
  } else {
    nodePath.assign(lastKey, 0, doubleSlash + 1);
    nodePath.append(lastKey, doubleSlash + 2, std::string::npos);
  }
}

std::uint64_t NodePathIndex::defaultHash(std::string_view nodePath) {
  return std::hash<std::string_view>{}(nodePath);
}

void NodePathIndex::markVisited(std::size_t tokenIndex) {
  if (tokenIndex >= visited_.size()) visited_.resize(tokenIndex + 1);
  visited_[tokenIndex] = true;
}

void NodePathIndex::enterName(std::size_t tokenIndex, const std::string& text) {
  if (tokenIndex == INVALID_INDEX) return;  // not in the stream: cannot be replayed
  if (names_++ % kSnapshotSpacing == 0) snapshots_.push_back({tokenIndex, lastKey_});
  markVisited(tokenIndex);
  applyName(lastKey_, text);
  nodePathOf(lastKey_, scratch_);
  latestByHash_.insert_or_assign(hash_(scratch_), tokenIndex);
}

void NodePathIndex::leaveEntry(std::size_t tokenIndex) {
  if (tokenIndex == INVALID_INDEX) return;
  markVisited(tokenIndex);
  cut(lastKey_);
}

template <typename OnName>
void NodePathIndex::replay(std::size_t first, std::size_t lastToken,
                           antlr4::TokenStream& tokens, OnName onName) const {
  std::string lastKey = snapshots_[first].lastKey;
  std::string nodePath;
  const std::size_t end = std::min(lastToken + 1, visited_.size());
  for (std::size_t i = snapshots_[first].tokenIndex; i < end; ++i) {
    if (!visited_[i]) continue;
    antlr4::Token* token = tokens.get(i);
    // Only names and ";" are marked.
    if (token->getType() == dts::DTSParser::SEMICOLON) {
      cut(lastKey);
    } else {
      applyName(lastKey, token->getText());
      nodePathOf(lastKey, nodePath);
      onName(i, nodePath);
    }
  }
}

std::optional<std::size_t> NodePathIndex::find(const std::string& nodePath,
                                               antlr4::TokenStream& tokens) const {
  const auto candidate = latestByHash_.find(hash_(nodePath));
  if (candidate == latestByHash_.end()) return std::nullopt;  // no path has this hash
  const std::size_t tokenIndex = candidate->second;
  // The last snapshot at or before the candidate.
  const auto after = std::upper_bound(
      snapshots_.begin(), snapshots_.end(), tokenIndex,
      [](std::size_t index, const Snapshot& snapshot) { return index < snapshot.tokenIndex; });
  const std::size_t first = static_cast<std::size_t>(after - snapshots_.begin()) - 1;
  bool confirmed = false;
  replay(first, tokenIndex, tokens, [&](std::size_t index, const std::string& path) {
    if (index == tokenIndex) confirmed = path == nodePath;
  });
  if (confirmed) return tokenIndex;
  // Another path has the same hash and a later name: look at every name.
  std::optional<std::size_t> found;
  replay(0, visited_.size(), tokens, [&](std::size_t index, const std::string& path) {
    if (path == nodePath) found = index;
  });
  return found;
}

PathIndex NodePathIndex::all(antlr4::TokenStream& tokens) const {
  PathIndex index;
  if (snapshots_.empty()) return index;
  replay(0, visited_.size(), tokens, [&](std::size_t tokenIndex, const std::string& path) {
    index[path] = tokenIndex;
  });
  return index;
}

}  // namespace org::velmora
