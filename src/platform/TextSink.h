#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace org::velmora {

// Where rendered text goes, a piece at a time. Pieces are gathered in a
// fixed buffer and handed on in large chunks, so that a large output never
// has to be held in memory as a whole.
class TextSink {
 public:
  explicit TextSink(std::size_t bufferBytes = std::size_t{1} << 16);
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  virtual ~TextSink() = default;

  void append(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no data at all
    if (text.size() <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      appendLarge(text);
    }
  }

  // Hands on whatever is gathered. Call it once the last piece is in.
  void flush();

 protected:
  // Takes one chunk of the text, in order.
  virtual void write(std::string_view chunk) = 0;

 private:
  void appendLarge(std::string_view text);

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

// Gathers the text in a string.
class StringSink final : public TextSink {
 public:
  explicit StringSink(std::string& out) : TextSink(4096), out_(out) {}

 protected:
  void write(std::string_view chunk) override { out_.append(chunk); }

 private:
  std::string& out_;
};

}  // namespace org::velmora
