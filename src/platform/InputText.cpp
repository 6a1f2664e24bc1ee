/*
 * Loads a file whole and makes its UTF-8 well-formed. readWholeFile retries opens interrupted by
 * signals, holds the descriptor so it closes on every exit, and turns failures into runtime errors
 * naming the path. repairUtf8Lenient scans for ill-formed sequences and starts a copy only at the
 * first one, so clean text returns as the same string.
 */
#include "platform/InputText.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/FileDescriptor.h"
#include "platform/Utf8.h"

namespace org::velmora {
namespace {

std::runtime_error unreadable(const std::string& path, int error) {
  return std::runtime_error("cannot read " + path + ": " + std::strerror(error));
}

}  // namespace

std::string readWholeFile(const std::string& path) {
  const int fd = openRetrying(path, O_RDONLY);
  if (fd < 0) throw unreadable(path, errno);
  // Wrapped right after the open, so a throw from the read below still closes it.
  FileDescriptor file(fd);
  std::string bytes;
  if (const int error = readToEnd(fd, bytes)) throw unreadable(path, error);
  return bytes;
}

std::string repairUtf8Lenient(std::string bytes) {
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::string repaired;  // begun at the first ill-formed sequence
  std::size_t copiedUpTo = 0;
  std::size_t at = 0;
  while (at < size) {
    // Runs of ASCII, the bulk of a DTS file, eight bytes at a time.
    while (at + 8 <= size && isAsciiWord(data + at)) at += 8;
    if (at == size) break;
    if (data[at] < 0x80) {
      ++at;
      continue;
    }
    const Utf8Step step = decodeUtf8Step(data + at, size - at);
    if (!step.valid) {
      if (repaired.empty()) repaired.reserve(size + 2);
      // Example: an ill-formed byte at offset 5 copies bytes 0 to 4, then U+FFFD, and copying
      // resumes after the sequence.
      repaired.append(bytes, copiedUpTo, at - copiedUpTo);
      repaired += "\xEF\xBF\xBD";  // U+FFFD
      copiedUpTo = at + step.length;
    }
    at += step.length;
  }
  // copiedUpTo is moved past each replaced sequence, so 0 here means nothing was replaced.
  if (copiedUpTo == 0) return bytes;  // well-formed as it is
  repaired.append(bytes, copiedUpTo, std::string::npos);
  return repaired;
}

}  // namespace org::velmora
