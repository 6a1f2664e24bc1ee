#include "InputText.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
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
  // Each byte gives at most one code point: size once, write through a
  // pointer, cut to the length written.
  std::u32string text(bytes.size(), U'\0');
  char32_t* out = text.data();
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    // Runs of ASCII, the bulk of a DTS file, eight bytes at a time.
    while (at + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + at, sizeof word);
      if (word & 0x8080808080808080u) break;
      for (std::size_t i = 0; i < 8; ++i) out[i] = data[at + i];
      out += 8;
      at += 8;
    }
    if (at == size) break;
    Utf8Step step = decodeUtf8Step(data + at, size - at);
    *out++ = step.valid ? step.codePoint : U'\uFFFD';
    at += step.length;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace org::velmora
