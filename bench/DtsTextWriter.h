#pragma once

// What the benchmark's DTS generators share: a seeded random source, the
// text being written, and the small writers for its lines and numbers.
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>

namespace dtsbench {

class DtsTextWriter {
 protected:
  explicit DtsTextWriter(unsigned seed) : random_(seed) {}

  // A number in [0, n).
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  static std::string hex(std::size_t value, bool prefix = true) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, prefix ? "0x%zx" : "%zx", value);
    return buffer;
  }

  // `content` on a line of its own, indented by `depth` TABs.
  void line(std::size_t depth, const std::string& content) {
    text_.append(depth, '\t');
    text_ += content;
    text_ += '\n';
  }

  std::mt19937_64 random_;
  std::string text_;
};

}  // namespace dtsbench
