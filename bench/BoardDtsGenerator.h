#pragma once

// Seeded generator of DTS files shaped like the board files users run,
// 1 to a few hundred KB: a licence line and a comment block, `#include`
// lines, a root with `#address-cells`, the disk-slot nodes
// (internal_slot@N/ahci with pcie_root and ata_port), and peripherals on
// buses below a `soc` node, each with a label (`uart3: serial@...`),
// phandle references in cells (`<&clk 3>`), boolean properties
// (`gpio-controller;`), `/* */` and `//` comments; after the root, nodes
// are amended through references (`&uart3 { ... };`).
//
// Much of that is outside the tool's grammar, so a run over such a file
// reports lexical and syntax errors and recovers from them: that cost is
// part of what a user's run costs.
//
// dtc takes the file as it is except for the `#include` lines (a
// preprocessor runs before dtc in a kernel build): forDtc() comments them
// out. Every reference has its label, every phandle provider its #...-cells,
// every unit address its reg, so dtc reports nothing but the unit
// addresses of the slot nodes (they have no reg).
#include "DtsTextWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace dtsbench {

class BoardDtsGenerator : private DtsTextWriter {
 public:
  explicit BoardDtsGenerator(unsigned seed) : DtsTextWriter(seed) {}

  // A text of about `targetBytes` bytes (at least the fixed part, about
  // 1 KB with two slots).
  std::string generate(std::size_t targetBytes) {
    text_.clear();
    labels_.clear();
    gpios_.clear();
    counts_.entries.clear();
    text_.reserve(targetBytes + 8192);
    // What closing the buses and the root and the amendments will add.
    const std::size_t tail = targetBytes / 16 + 100;
    const std::size_t bodyEnd = targetBytes > tail ? targetBytes - tail : 0;

    text_ += "// SPDX-License-Identifier: (GPL-2.0+ OR MIT)\n";
    text_ += "/*\n * Velmora NAS board, " + std::to_string(pick(90) + 10) +
             " bays.\n *\n * Copyright (C) 2026 Velmora Systems.\n */\n\n";
    text_ += "/dts-v1/;\n\n";
    text_ += "#include <dt-bindings/gpio/gpio.h>\n";
    text_ += "#include <dt-bindings/interrupt-controller/arm-gic.h>\n";
    if (targetBytes > 4000) text_ += "#include \"velmora-nas-common.dtsi\"\n";
    text_ += "\n/ {\n";
    line(1, "model = \"Velmora NAS 8-bay\";");
    line(1, "compatible = \"velmora,nas8\", \"velmora,nas\";");
    line(1, "#address-cells = <1>;");
    line(1, "#size-cells = <1>;");
    line(1, "interrupt-parent = <&gic>;");
    text_ += '\n';
    line(1, "chosen {");
    line(2, "stdout-path = \"serial0:115200n8\";");
    line(1, "};");
    text_ += '\n';
    labelled(1, "gic", "interrupt-controller@e0000000");
    line(2, "compatible = \"arm,gic-400\";");
    line(2, "#interrupt-cells = <3>;");
    line(2, "#address-cells = <0>;");
    line(2, "interrupt-controller;");
    line(2, "reg = <0xe0000000 0x1000>, <0xe0002000 0x2000>;");
    line(1, "};");
    text_ += '\n';
    labelled(1, "clk", "clock-controller@e0010000");
    line(2, "compatible = \"velmora,nas-clk\";");
    line(2, "reg = <0xe0010000 0x1000>;");
    line(2, "#clock-cells = <1>;");
    line(1, "};");

    const std::size_t slots = targetBytes < 4000 ? 2 : 8;
    for (std::size_t slot = 1; slot <= slots; ++slot) slotNode(slot);

    text_ += '\n';
    line(1, "soc {");
    line(2, "compatible = \"simple-bus\";");
    line(2, "#address-cells = <1>;");
    line(2, "#size-cells = <1>;");
    line(2, "ranges;");
    std::size_t bus = 0;
    while (bus == 0 || text_.size() < bodyEnd) {
      busNode(bus++, bodyEnd);
    }
    line(1, "};");
    text_ += "};\n";

    amendments(targetBytes);
    return std::move(text_);
  }

  // The same text for dtc, which reads no `#include` line.
  static std::string forDtc(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(at, 8, "#include") == 0) out += "//";
      out.append(text, at, end - at);
      at = end;
    }
    return out;
  }

 private:
  static constexpr std::size_t kPeripheralsPerBus = 24;
  static constexpr std::size_t kBusBytes = 0x100000;
  static constexpr std::size_t kDeviceBytes = 0x1000;

  static std::string byte(std::size_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02zx", value & 0xff);
    return buffer;
  }

  // A line with a trailing `//` comment now and then.
  void commented(std::size_t depth, const std::string& content, const char* comment) {
    if (pick(4) == 0) {
      line(depth, content + " // " + comment);
    } else {
      line(depth, content);
    }
  }

  void labelled(std::size_t depth, const std::string& label, const std::string& name) {
    labels_.push_back(label);
    line(depth, label + ": " + name + " {");
  }

  std::string label(const char* kind) {
    return std::string(kind) + std::to_string(counts_[kind]++);
  }

  // The slot node, after a blank line and a comment.
  void slotNode(std::size_t slot) {
    text_ += '\n';
    line(1, "/* Bay " + std::to_string(slot) + ": SATA port of the AHCI controller */");
    DtsTextWriter::slotNode(slot);
  }

  void busNode(std::size_t bus, std::size_t bodyEnd) {
    const std::size_t base = 0xf0000000 + bus * kBusBytes;
    text_ += '\n';
    line(2, "bus@" + hex(base, false) + " {");
    line(3, "compatible = \"simple-bus\";");
    line(3, "reg = <" + hex(base) + " " + hex(kBusBytes) + ">;");
    line(3, "#address-cells = <1>;");
    line(3, "#size-cells = <1>;");
    line(3, "ranges;");
    for (std::size_t i = 0; i < kPeripheralsPerBus && text_.size() < bodyEnd; ++i) {
      text_ += '\n';
      peripheral(base + (i + 1) * kDeviceBytes);
    }
    line(2, "};");
  }

  void common(std::size_t address, const char* compatible) {
    line(4, std::string("compatible = \"") + compatible + "\";");
    line(4, "reg = <" + hex(address) + " " + hex(kDeviceBytes) + ">;");
    commented(4, "interrupts = <0 " + std::to_string(32 + pick(200)) + " 4>;", "level, high");
    line(4, "clocks = <&clk " + std::to_string(pick(64)) + ">;");
  }

  void status() { line(4, pick(3) == 0 ? "status = \"okay\";" : "status = \"disabled\";"); }

  void peripheral(std::size_t address) {
    const std::string unit = hex(address, false);
    switch (pick(6)) {
      case 0: {
        if (pick(3) == 0) line(3, "/* Console on header J" + std::to_string(pick(9) + 1) + " */");
        labelled(3, label("uart"), "serial@" + unit);
        common(address, "ns16550a");
        line(4, "reg-shift = <2>;");
        line(4, "reg-io-width = <4>;");
        commented(4, "clock-frequency = <24000000>;", "24 MHz");
        status();
        break;
      }
      case 1: {
        labelled(3, label("i2c"), "i2c@" + unit);
        common(address, "velmora,nas-i2c");
        line(4, "#address-cells = <1>;");
        line(4, "#size-cells = <0>;");
        line(4, "clock-frequency = <100000>;");
        status();
        const std::size_t devices = 1 + pick(3);
        for (std::size_t d = 0; d < devices; ++d) {
          const std::size_t reg = 0x20 + d * 0x10 + pick(8);
          text_ += '\n';
          labelled(4, label("sensor"), "sensor@" + hex(reg, false));
          line(5, "compatible = \"ti,tmp102\";");
          line(5, "reg = <" + hex(reg) + ">;");
          line(5, "#thermal-sensor-cells = <0>;");
          line(4, "};");
        }
        break;
      }
      case 2: {
        const std::string gpio = label("gpio");
        labelled(3, gpio, "gpio@" + unit);
        common(address, "velmora,nas-gpio");
        line(4, "gpio-controller;");
        line(4, "#gpio-cells = <2>;");
        line(4, "ngpios = <32>;");
        line(4, "gpio-line-names = \"bay-led-1\", \"bay-led-2\", \"fan-tach\", \"reset-btn\";");
        gpios_.push_back(gpio);
        break;
      }
      case 3: {
        labelled(3, label("spi"), "spi@" + unit);
        common(address, "velmora,nas-spi");
        line(4, "#address-cells = <1>;");
        line(4, "#size-cells = <0>;");
        status();
        text_ += '\n';
        line(4, "flash@0 {");
        line(5, "compatible = \"jedec,spi-nor\";");
        line(5, "reg = <0>;");
        commented(5, "spi-max-frequency = <50000000>;", "50 MHz");
        text_ += '\n';
        line(5, "partitions {");
        line(6, "compatible = \"fixed-partitions\";");
        line(6, "#address-cells = <1>;");
        line(6, "#size-cells = <1>;");
        const char* const names[] = {"u-boot", "u-boot-env", "kernel", "rootfs"};
        std::size_t offset = 0;
        for (const char* name : names) {
          const std::size_t size = (1 + pick(16)) * 0x10000;
          text_ += '\n';
          line(6, "partition@" + hex(offset, false) + " {");
          line(7, std::string("label = \"") + name + "\";");
          line(7, "reg = <" + hex(offset) + " " + hex(size) + ">;");
          if (offset == 0) line(7, "read-only;");
          line(6, "};");
          offset += size;
        }
        line(5, "};");
        line(4, "};");
        break;
      }
      case 4: {
        const std::string phy = label("phy");
        labelled(3, label("mac"), "ethernet@" + unit);
        common(address, "velmora,nas-gmac");
        line(4, "phy-handle = <&" + phy + ">;");
        line(4, "phy-mode = \"rgmii-id\";");
        line(4, "local-mac-address = [00 " + byte(pick(256)) + " 7a 00 00 " + byte(16 + pick(200)) +
                    "];");
        status();
        text_ += '\n';
        line(4, "mdio {");
        line(5, "#address-cells = <1>;");
        line(5, "#size-cells = <0>;");
        labelled(5, phy, "ethernet-phy@1");
        line(6, "reg = <1>;");
        line(5, "};");
        line(4, "};");
        break;
      }
      default: {
        labelled(3, label("sata"), "sata@" + unit);
        common(address, "velmora,nas-ahci");
        line(4, "ports-implemented = <0xff>;");
        if (!gpios_.empty()) {
          const std::string& gpio = gpios_[pick(gpios_.size())];
          commented(4, "activity-gpios = <&" + gpio + " " + std::to_string(pick(32)) + " 0>;",
                    "active high");
        }
        status();
        break;
      }
    }
    line(3, "};");
  }

  // `&label { ... };` after the root, for about one label in four.
  void amendments(std::size_t targetBytes) {
    std::vector<std::string> candidates;
    for (const std::string& name : labels_) {
      if (name.compare(0, 4, "uart") == 0 || name.compare(0, 3, "i2c") == 0 ||
          name.compare(0, 3, "spi") == 0 || name.compare(0, 3, "mac") == 0 ||
          name.compare(0, 4, "sata") == 0) {
        candidates.push_back(name);
      }
    }
    for (std::size_t i = 0; i < candidates.size() && text_.size() + 40 < targetBytes; ++i) {
      if (pick(2) != 0) continue;
      text_ += '\n';
      text_ += "&" + candidates[i] + " {\n";
      line(1, "status = \"okay\";");
      text_ += "};\n";
    }
  }

  std::vector<std::string> labels_;
  std::vector<std::string> gpios_;
  struct Counts {
    std::size_t& operator[](const std::string& kind) {
      for (auto& [name, count] : entries) {
        if (name == kind) return count;
      }
      return entries.emplace_back(kind, 0).second;
    }
    std::vector<std::pair<std::string, std::size_t>> entries;
  } counts_;
};

}  // namespace dtsbench
