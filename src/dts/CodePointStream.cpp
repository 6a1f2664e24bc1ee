#include "CodePointStream.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace org::velmora::dts {
namespace {

std::size_t utf8Length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;  // a surrogate too, as the runtime's converter does
  if (c <= 0x10FFFF) return 4;
  throw std::range_error("code point above U+10FFFF in the input");
}

std::string encodeUtf8(const char32_t* codePoints, std::size_t count) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += utf8Length(codePoints[i]);
  std::string text(bytes, '\0');
  char* out = text.data();
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = codePoints[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

}  // namespace

CodePointStream::CodePointStream(std::u32string codePoints) {
  _data = std::move(codePoints);
  p = 0;
}

std::string CodePointStream::getText(const antlr4::misc::Interval& interval) {
  if (interval.a < 0 || interval.b < 0) return "";
  const std::size_t size = _data.size();
  const std::size_t start = static_cast<std::size_t>(interval.a);
  if (start >= size) return "";
  const std::size_t stop = std::min(static_cast<std::size_t>(interval.b), size - 1);
  // An interval that ends before it starts gives "" when empty (b = a - 1);
  // otherwise its count wraps and, as in the base, the rest of the stream is
  // taken.
  const std::size_t count = std::min(stop - start + 1, size - start);
  return encodeUtf8(_data.data() + start, count);
}

}  // namespace org::velmora::dts
