#pragma once

#include <dirent.h>

#include <optional>
#include <string>

namespace org::velmora {

// A directory listing read one entry at a time, in the order the operating
// system returns the entries; "." and ".." are skipped. Each entry comes as
// the directory's path, "/" and the entry's name.
//
// Opening fails with an IoFailure (a directory that is missing, not a
// directory or not permitted shows as its path alone). Reading the next
// entry or closing fails with a plain std::runtime_error: those are not I/O
// failures for the tool's handlers.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  ~DirectoryListing();

  void open(const std::string& directory);
  std::optional<std::string> next();
  void close();
  // Closes without reporting, for the paths where another failure is
  // already on its way.
  void closeQuietly() noexcept;

 private:
  DIR* dir_ = nullptr;
  std::string directory_;
};

}  // namespace org::velmora
