#include "platform/TextSink.h"

namespace org::velmora {

TextSink::TextSink(std::size_t bufferBytes)
    : buffer_(new char[bufferBytes]), capacity_(bufferBytes) {}

void TextSink::flush() {
  if (used_ == 0) return;
  const std::size_t used = used_;
  used_ = 0;
  write(std::string_view(buffer_.get(), used));
}

void TextSink::appendLarge(std::string_view text) {
  flush();
  if (text.size() >= capacity_) {
    write(text);  // no point copying a piece larger than the buffer
    return;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}

}  // namespace org::velmora
