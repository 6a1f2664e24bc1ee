#include "TextLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "IoFailure.h"
#include "Utf8Check.h"

namespace org::velmora {
namespace {

// Closes the descriptor when a failure leaves early; the first failure is
// the one reported, so an error of this close is dropped.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // Closes now and reports an error of the close.
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw transferFailure(errno);
  }

 private:
  int fd_;
};

std::string readAll(const OpenFile& file) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw transferFailure(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c != '\n' && c != '\r') {
      ++at;
      continue;
    }
    lines.emplace_back(text.substr(start, at - start));
    at += (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
    start = at;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> readUtf8Lines(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw openFailure(path, errno);
  OpenFile file(fd);

  const std::string bytes = readAll(file);
  // A decoding failure is part of the read, so it wins over a failed close.
  if (const auto fault = findUtf8Fault(bytes)) {
    throw IoFailure("Input length = " + std::to_string(fault->length));
  }
  file.close();
  // Valid UTF-8 needs no conversion, and LF and CR never occur inside a
  // multi-byte sequence, so the lines can be cut in the bytes themselves.
  return splitLines(bytes);
}

}  // namespace org::velmora
