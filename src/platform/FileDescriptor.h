#pragma once

#include <string>

namespace org::velmora {

// An open file descriptor, closed when the object goes (the error of that
// close is dropped: it only runs when another failure is already leaving).
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }

  // Closes now. Returns 0, or the errno of a failed close.
  int close();

 private:
  int fd_;
};

// Opens `path` with `flags` (and `mode` when creating), retrying when a
// signal interrupts. Returns the descriptor, or -1 with errno set.
int openRetrying(const std::string& path, int flags, int mode = 0);

// Appends everything left to read from `fd` to `bytes`. Returns 0 at end of
// file, or the errno of a failed read.
int readToEnd(int fd, std::string& bytes);

}  // namespace org::velmora
