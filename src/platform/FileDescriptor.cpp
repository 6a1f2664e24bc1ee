#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace org::velmora {
namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{1} << 16;

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() {
  const int fd = fd_;
  fd_ = -1;
  // After EINTR the descriptor is gone on Linux: nothing to retry.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int openRetrying(const std::string& path, int flags, int mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int readToEnd(int fd, std::string& bytes) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(bytes.size() + static_cast<std::size_t>(info.st_size));
  }
  // On the heap: without a thread of its own the run may have only a small
  // stack, and this buffer would fill it.
  const std::unique_ptr<char[]> buffer(new char[kReadChunkBytes]);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.get(), kReadChunkBytes);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.append(buffer.get(), static_cast<std::size_t>(got));
  }
}

}  // namespace org::velmora
