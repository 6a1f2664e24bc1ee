#pragma once

#include <stdexcept>
#include <string>

namespace org::velmora {

// An I/O failure: the one kind of failure that the tool's two handlers take
// (the per-disk step and the handler around the scan and the write). Its
// what() is the text those handlers print. Every other failure derives from
// std::exception only and ends the run with a diagnostic on standard error.
class IoFailure : public std::runtime_error {
 public:
  explicit IoFailure(const std::string& text) : std::runtime_error(text) {}
};

// The failure text for a file or directory that could not be opened, from
// the errno of the failed call:
//   ENOENT, EACCES, EPERM            -> the path alone
//   ELOOP                            -> path ": " strerror " or unable to access attributes of symbolic link"
//   anything else                    -> path ": " strerror
// (ENOTDIR falls under "anything else"; the directory listing, for which a
// path that is not a directory counts as missing, maps it itself.)
IoFailure openFailure(const std::string& path, int error);

// The failure text for a failed read, write or close: strerror alone.
IoFailure transferFailure(int error);

}  // namespace org::velmora
