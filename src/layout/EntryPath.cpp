#include "layout/EntryPath.h"

namespace org::velmora {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

EntryPath::EntryPath(PathIndex& index) : index_(index) { clear(); }

void EntryPath::clear() {
  levels_.clear();
  levels_.push_back({index_.child(PathIndex::kStart, ""), kNone});
}

void EntryPath::push(std::string_view component) {
  const std::size_t at = levels_.size();
  const std::size_t firstEmpty = levels_.back().firstEmpty;
  // When the component before this one is the first empty one, the "//"
  // in front of this component is the one folded: this component follows
  // the node path that ends before it.
  const PathIndex::Entry parent =
      firstEmpty == at - 1 ? levels_[at - 2].nodePath : levels_[at - 1].nodePath;
  const PathIndex::Entry nodePath = index_.child(parent, component);
  levels_.push_back({nodePath, firstEmpty == kNone && component.empty() ? at : firstEmpty});
}

PathIndex::Entry EntryPath::enterName(std::string_view name) {
  if (name == "/") {
    clear();
    push("");
  } else {
    for (std::size_t start = 0;;) {
      const std::size_t slash = name.find('/', start);
      if (slash == std::string_view::npos) {
        push(name.substr(start));
        break;
      }
      push(name.substr(start, slash - start));
      start = slash + 1;
    }
  }
  return levels_.back().nodePath;
}

void EntryPath::leaveEntry() {
  // A path without "/" (one component) can only be empty here: a name "/"
  // below the top level resets the path, so the enclosing entries' ";" find
  // nothing left to cut. It stays empty, and later names read as if
  // directly below the root.
  if (levels_.size() == 1) {
    clear();
  } else {
    levels_.pop_back();
  }
}

}  // namespace org::velmora
