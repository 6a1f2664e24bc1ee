/*
 * Normalizes a path in one pass: each slash that follows a slash is skipped while copying, then
 * one trailing slash goes.
 */
#include "platform/FileSystemPath.h"

namespace org::velmora {

std::string toFileSystemPath(const std::string& text) {
  std::string path;
  path.reserve(text.size());
  for (char c : text) {
    if (c == '/' && !path.empty() && path.back() == '/') continue;
    path.push_back(c);
  }
  // A size above one keeps a lone "/" intact.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace org::velmora
