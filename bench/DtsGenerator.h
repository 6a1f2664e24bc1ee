#pragma once

// Seeded generator of DTS files that both this tool and dtc accept: the
// header, a root with disk-slot nodes (internal_slot@N/ahci with pcie_root and
// ata_port) and bus trees whose depth grows with the size. Every property is
// on its own line; values are quoted strings, <cells>, [bytes] and lists of
// two to four of them. No sibling group is wider than 16 nodes (dtc compares
// siblings pairwise), names are unique among siblings, there are no decimal
// fractions (dtc has none) and no property names that dtc checks against
// #address-cells or phandles, so dtc warns only about the unit addresses of
// the root's nodes (they have no reg).
#include "DtsTextWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

namespace dtsbench {

class DtsGenerator : private DtsTextWriter {
 public:
  explicit DtsGenerator(unsigned seed) : DtsTextWriter(seed) {}

  // A text of about `targetBytes` bytes (at least the fixed part).
  std::string generate(std::size_t targetBytes) {
    text_.clear();
    text_.reserve(targetBytes + 4096);
    text_ += "/dts-v1/;\n\n/ {\n";
    line(1, "model = \"Velmora NAS 8-bay\";");
    line(1, "compatible = \"velmora,nas8\", \"velmora,nas\";");
    for (std::size_t slot = 1; slot <= kSlots; ++slot) slotNode(slot);
    const std::size_t end = std::max(targetBytes, text_.size());
    for (std::size_t bus = 0; bus < kBuses; ++bus) {
      const std::size_t left = end > text_.size() ? end - text_.size() : 0;
      subtree(1, "bus@" + hex(0x1000 * (bus + 1), false), left / (kBuses - bus));
    }
    text_ += "};\n";
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kBuses = 6;  // root: 2 properties + 14 nodes
  static constexpr std::size_t kMaxChildren = 10;
  static constexpr std::size_t kLeafBytes = 400;  // below this a node gets no children

  // One node with its properties and, while the budget lasts, children that
  // share what is left of it.
  void subtree(std::size_t depth, const std::string& name, std::size_t budget) {
    const std::size_t end = text_.size() + budget;
    line(depth, name + " {");
    properties(depth + 1);
    if (text_.size() + kLeafBytes < end) {
      std::size_t children = 1 + pick(kMaxChildren);
      children = std::min(children, std::max<std::size_t>(1, (end - text_.size()) / kLeafBytes));
      const std::string kind = kKinds[pick(sizeof kKinds / sizeof *kKinds)];
      for (std::size_t i = 0; i < children; ++i) {
        const std::size_t left = end > text_.size() ? end - text_.size() : 0;
        subtree(depth + 1, kind + "-" + std::to_string(i), left / (children - i));
      }
    }
    line(depth, "};");
  }

  std::string cells() {
    std::string text = "<" + hex(pick(1 << 20));
    for (std::size_t n = pick(4); n > 0; --n) text += " " + hex(pick(4096));
    return text + ">";
  }

  std::string bytes() {
    static const char* const kDigits = "0123456789abcdef";
    std::string text = "[";
    for (std::size_t n = 1 + pick(8); n > 0; --n) {
      if (text.size() > 1) text += ' ';
      text += kDigits[pick(16)];
      text += kDigits[pick(16)];
    }
    return text + "]";
  }

  std::string quoted() {
    static const char* const kWords[] = {"okay", "velmora,generic", "bay \\\"a\\\"", "Gerät",
                                         "pcie", "c:\\\\dev", "fast path", "sata-phy"};
    return "\"" + std::string(kWords[pick(sizeof kWords / sizeof *kWords)]) + "\"";
  }

  std::string list() {
    std::string text;
    for (std::size_t n = 2 + pick(3); n > 0; --n) {
      if (!text.empty()) text += ", ";
      const std::size_t kind = pick(4);
      text += kind == 0 ? bytes() : kind == 1 ? quoted() : cells();
    }
    return text;
  }

  // Two to six properties, each name at most once per node.
  void properties(std::size_t depth) {
    static const char* const kNames[] = {"status", "velmora,window", "local-mac-address",
                                         "compatible", "velmora,lanes", "label",
                                         "velmora,blob", "velmora,id"};
    constexpr std::size_t kCount = sizeof kNames / sizeof *kNames;
    std::size_t order[kCount];
    for (std::size_t i = 0; i < kCount; ++i) order[i] = i;
    const std::size_t count = 2 + pick(5);
    for (std::size_t i = 0; i < count; ++i) {
      std::swap(order[i], order[i + pick(kCount - i)]);
      const std::size_t which = order[i];
      std::string value;
      switch (which) {
        case 0: value = pick(2) ? "\"okay\"" : "\"disabled\""; break;
        case 1: value = cells(); break;
        case 2: value = bytes(); break;
        case 3: value = "\"velmora,dev" + std::to_string(pick(100)) + "\", \"velmora,generic\""; break;
        case 4: value = list(); break;
        case 5: value = quoted(); break;
        case 6: value = list(); break;
        default: value = "<" + std::to_string(pick(100000)) + ">"; break;
      }
      line(depth, std::string(kNames[which]) + " = " + value + ";");
    }
  }

  static constexpr const char* kKinds[] = {"device", "bridge", "port", "phy", "ctrl"};

};

}  // namespace dtsbench
