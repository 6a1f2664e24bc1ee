/*
 * Wraps opendir, readdir and closedir. open() keeps the directory path for building entry paths
 * and error texts, next() yields entries until the end, and close() or the destructor releases the
 * handle.
 */
#include "platform/DirectoryListing.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/IoFailure.h"

namespace org::velmora {

DirectoryListing::~DirectoryListing() { closeQuietly(); }

void DirectoryListing::open(const std::string& directory) {
  directory_ = directory;
  dir_ = ::opendir(directory.c_str());
  if (dir_ == nullptr) {
    int error = errno;
    // ENOTDIR is reported as ENOENT, so a non-directory shows like a missing one.
    throw openFailure(directory, error == ENOTDIR ? ENOENT : error);
  }
}

std::optional<std::string> DirectoryListing::next() {
  for (;;) {
    // readdir returns null both at the end and on failure; only a set errno tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir_);
    if (entry == nullptr) {
      if (errno != 0) {
        throw std::runtime_error("cannot read the listing of " + directory_ + ": " +
                                 std::strerror(errno));
      }
      return std::nullopt;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // For "/" the prefix is dropped, so entries read "/name" rather than "//name".
    return (directory_ == "/" ? "" : directory_) + "/" + name;
  }
}

void DirectoryListing::close() {
  DIR* dir = dir_;
  // dir_ is cleared first, so the destructor does not close the handle again even when closedir
  // fails.
  dir_ = nullptr;
  if (dir != nullptr && ::closedir(dir) != 0) {
    throw std::runtime_error("cannot close the listing of " + directory_ + ": " +
                             std::strerror(errno));
  }
}

void DirectoryListing::closeQuietly() noexcept {
  if (dir_ != nullptr) ::closedir(dir_);
  dir_ = nullptr;
}

}  // namespace org::velmora
