#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/IoFailure.h"
#include "platform/TemporaryFile.h"

namespace org::velmora {
namespace {

constexpr std::size_t kWriteBufferBytes = std::size_t{1} << 18;
constexpr int kMaxLinkHops = 40;  // as the kernel allows for one path
constexpr std::size_t kMaxNameBytes = 255;
constexpr mode_t kOnlyTheCreator = 0600;
constexpr mode_t kNewFileMode = 0666;  // less the umask

// Hands the buffered text to a file descriptor.
class FileSink final : public TextSink {
 public:
  explicit FileSink(int fd) : TextSink(kWriteBufferBytes), fd_(fd) {}

 protected:
  void write(std::string_view chunk) override {
    while (!chunk.empty()) {
      const ssize_t wrote = ::write(fd_, chunk.data(), chunk.size());
      if (wrote < 0) {
        if (errno == EINTR) continue;
        throw transferFailure(errno);
      }
      chunk.remove_prefix(static_cast<std::size_t>(wrote));
    }
  }

 private:
  int fd_;
};

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` names once symbolic links are followed; the file
// itself need not exist (a link may point to a file yet to be made).
std::string followLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
  }
  return path;
}

// Creates `file` as a new, empty file next to `target`, with `mode` less
// the umask. Returns its descriptor, or -1 with errno set.
int createSibling(const std::string& target, mode_t mode, TemporaryFile& file) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string suffix = ".dtsslots-";
  std::string name = nameOf(target);
  name.resize(std::min(name.size(), kMaxNameBytes - 1 - suffix.size() - 6));
  const std::string prefix = directoryOf(target) + "/." + name + suffix;
  // Its state (some 5 KB) stays off the stack, which may be small.
  const auto seed = std::make_unique<std::random_device>();
  std::minstd_rand random((*seed)());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix;
    for (int i = 0; i < 6; ++i) path += kLetters[random() % (sizeof kLetters - 1)];
    const int fd = file.create(path, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes a rename in `directory` durable, by a sync of the directory, or
// else of the whole file system it is on. Everything it needs is opened
// before the rename: what cannot be had then only changes how the rename
// is made durable, never whether the target is replaced. A directory that
// cannot be opened (one its user may write but not read) is reached through
// the new file, `fileFd`.
class RenameSync {
 public:
  RenameSync(const std::string& directory, int fileFd)
      : directory_(openRetrying(directory, O_RDONLY | O_DIRECTORY)),
        fileSystem_(directory_.get() >= 0 ? -1 : ::fcntl(fileFd, F_DUPFD_CLOEXEC, 0)) {}

  void afterRename() {
    // Some file systems cannot sync a directory (EINVAL); the rename is all
    // they do.
    const int dir = directory_.get();
    if (dir >= 0 && (::fsync(dir) == 0 || errno == EINVAL)) return;
    ::syncfs(dir >= 0 ? dir : fileSystem_.get());
  }

 private:
  FileDescriptor directory_;
  FileDescriptor fileSystem_;  // the new file, when the directory is not open
};

// Gives the new file `fd` the owner and group of the file it replaces, as
// far as the process may: a privileged one sets both; any other keeps its
// own ownership, and the old group where it belongs to that group. Before
// the mode is set, since a change of owner clears set-user-ID bits.
void keepOwnerAndGroup(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  // Refused (EPERM): not privileged, or not a member of the old group.
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not a member: the file keeps the group it was made with.
  }
}

void writeInPlace(const std::string& path, const std::function<void(TextSink&)>& render) {
  const int fd = openRetrying(path, O_WRONLY | O_CREAT, kNewFileMode);
  if (fd < 0) throw openFailure(path, errno);
  FileDescriptor file(fd);
  FileSink sink(fd);
  render(sink);
  sink.flush();
  if (const int error = file.close()) throw transferFailure(error);
}

}  // namespace

void writeOutputFile(const std::string& path, const std::function<void(TextSink&)>& render) {
  struct stat existing;
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) throw openFailure(path, errno);
  if (exists && S_ISDIR(existing.st_mode)) throw openFailure(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    writeInPlace(path, render);
    return;
  }
  if (exists) {
    // The file must be writable itself, not only its directory: a
    // read-only file is refused as opening it for writing refuses it.
    const int probe = openRetrying(path, O_WRONLY);
    if (probe < 0) throw openFailure(path, errno);
    ::close(probe);
  }

  const std::string target = followLinks(path);
  TemporaryFile sibling;
  // A file that replaces another is made open to its creator alone, and
  // given the old owner, group and mode before it gets any text: a
  // descriptor that another user opened in between would keep its access,
  // however private the old file was. A new path gets its final mode at
  // once.
  const int fd = createSibling(target, exists ? kOnlyTheCreator : kNewFileMode, sibling);
  if (fd < 0) throw openFailure(path, errno);
  FileDescriptor file(fd);
  if (exists) {
    keepOwnerAndGroup(fd, existing);
    if (::fchmod(fd, existing.st_mode & 07777) != 0) throw transferFailure(errno);
  }

  FileSink sink(fd);
  render(sink);
  sink.flush();
  if (::fsync(fd) != 0) throw transferFailure(errno);
  RenameSync durable(directoryOf(target), fd);
  if (const int error = file.close()) throw transferFailure(error);
  if (const int error = sibling.renameTo(target)) throw openFailure(path, error);
  durable.afterRename();
}

}  // namespace org::velmora
