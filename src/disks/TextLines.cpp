#include "disks/TextLines.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/FileDescriptor.h"
#include "platform/IoFailure.h"
#include "platform/Utf8Check.h"

namespace org::velmora {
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
  const int fd = openRetrying(path, O_RDONLY);
  if (fd < 0) throw openFailure(path, errno);
  FileDescriptor file(fd);

  std::string bytes;
  if (const int error = readToEnd(fd, bytes)) throw transferFailure(error);
  // A decoding failure is part of the read, so it wins over a failed close.
  if (const auto fault = findUtf8Fault(bytes)) {
    throw IoFailure("Input length = " + std::to_string(fault->length));
  }
  if (const int error = file.close()) throw transferFailure(error);
  // Valid UTF-8 needs no conversion, and LF and CR never occur inside a
  // multi-byte sequence, so the lines can be cut in the bytes themselves.
  return splitLines(bytes);
}

}  // namespace org::velmora
