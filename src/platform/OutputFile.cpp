#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileDescriptor.h"
#include "platform/IoFailure.h"

namespace org::velmora {
namespace {

bool runsOutOfSpace(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

void reserveSpace(int fd, off_t size) {
  if (size == 0) return;
  if (::fallocate(fd, 0, 0, size) != 0 && runsOutOfSpace(errno)) {
    throw transferFailure(errno);
  }
  // Any other refusal (a file system without fallocate) just means no
  // reservation: the write below still reports a real shortage.
}

void writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw transferFailure(errno);
    }
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

void writeOutputFile(const std::string& path, std::string_view bytes) {
  const int fd = openRetrying(path, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) throw openFailure(path, errno);
  FileDescriptor file(fd);

  struct stat info;
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  off_t size = static_cast<off_t>(bytes.size());
  if (regular) {
    reserveSpace(fd, size);
  }
  writeAll(fd, bytes);
  if (regular && ::ftruncate(fd, size) != 0) throw transferFailure(errno);
  if (const int error = file.close()) throw transferFailure(error);
}

}  // namespace org::velmora
