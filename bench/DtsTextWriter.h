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

  // The disk-slot node of bay `slot`, one level below the root.
  void slotNode(std::size_t slot) {
    line(1, "internal_slot@" + std::to_string(slot) + " {");
    line(2, "label = \"bay " + std::to_string(slot) + "\";");
    line(2, "ahci {");
    line(3, "pcie_root = \"00:" + std::to_string(10 + pick(20)) + "." + std::to_string(pick(8)) +
                "\";");
    line(3, "ata_port = <" + hex(pick(32)) + ">;");
    line(2, "};");
    line(1, "};");
  }

  std::mt19937_64 random_;
  std::string text_;
};

}  // namespace dtsbench
