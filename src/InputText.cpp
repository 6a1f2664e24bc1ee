#include "InputText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Utf8.h"

namespace org::velmora {
namespace {

std::runtime_error unreadable(const std::string& path, int error) {
  return std::runtime_error("cannot read " + path + ": " + std::strerror(error));
}

}  // namespace

std::string readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw unreadable(path, errno);
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw unreadable(path, error);
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::u32string decodeUtf8Lenient(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  while (at < bytes.size()) {
    Utf8Step step = decodeUtf8Step(data + at, bytes.size() - at);
    text.push_back(step.valid ? step.codePoint : U'\uFFFD');
    at += step.length;
  }
  return text;
}

}  // namespace org::velmora
