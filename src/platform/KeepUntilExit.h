#pragma once

#include <memory>

namespace org::velmora {

// Keeps `object` alive until the process ends instead of destroying it now.
// A run's parsed input is millions of tokens and tree nodes; freeing them
// one by one takes a fifth of the run, while the process is about to give
// all its memory back at once. Reachable from here, none of it counts as a
// leak. A later call for the same type frees the object kept before.
template <typename T>
void keepUntilProcessExit(std::unique_ptr<T> object) {
  static std::unique_ptr<T>* kept = new std::unique_ptr<T>();
  *kept = std::move(object);
}

}  // namespace org::velmora
