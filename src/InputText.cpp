#include "InputText.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "FileDescriptor.h"
#include "Utf8.h"

namespace org::velmora {
namespace {

std::runtime_error unreadable(const std::string& path, int error) {
  return std::runtime_error("cannot read " + path + ": " + std::strerror(error));
}

}  // namespace

std::string readWholeFile(const std::string& path) {
  const int fd = openRetrying(path, O_RDONLY);
  if (fd < 0) throw unreadable(path, errno);
  FileDescriptor file(fd);
  std::string bytes;
  if (const int error = readToEnd(fd, bytes)) throw unreadable(path, error);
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
