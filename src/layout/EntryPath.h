#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "layout/PathIndex.h"

namespace org::velmora {

// The path of the entry being read, kept name by name as the walk meets
// names and ";"s, together with the index entry of its node path.
//
// The raw path is built from the names: a name that is exactly "/" sets it
// to "/", any other name appends "/" and the name, and each ";" cuts it
// back to the part before its last "/" (a path without "/" becomes empty).
// A name may itself hold "/", and so add several levels, of which its ";"
// cuts only the last. The node path is the raw path with its first "//"
// folded to "/": below a top-level entry named "/" every raw path begins
// with "//", and a "//" further on stays.
//
// The raw path is held as its components (the texts between its "/"s),
// each with the index entry of the node path it ends, so a name costs the
// components it adds and never a copy of the whole path.
class EntryPath {
 public:
  explicit EntryPath(PathIndex& index);

  // Takes in a name and returns the index entry of its node path.
  PathIndex::Entry enterName(std::string_view name);

  // The ";" that ends an entry.
  void leaveEntry();

 private:
  struct Level {
    PathIndex::Entry nodePath;  // of the raw path up to this component
    // Position of the first empty component after the first one, up to
    // here; npos when there is none. It marks the "//" that is folded once
    // a component follows it.
    std::size_t firstEmpty;
  };

  void clear();
  void push(std::string_view component);

  PathIndex& index_;
  std::vector<Level> levels_;  // one per component; the empty path has one
};

}  // namespace org::velmora
