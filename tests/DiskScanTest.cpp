// The per-disk step on a real board: the values go through the tool's own
// Standardizer::put, so the tests see its lines and the rendered text.
#include "disks/DiskScan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disks/DiskInfo.h"
#include "platform/ProcessExit.h"
#include "ParsedDts.h"
#include "StreamCapture.h"
#include "TempDir.h"

namespace org::velmora {
namespace {

using testing::ParsedDts;
using testing::StreamCapture;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Two slots: "1", and "01" to tell the slot text from a slot number.
const std::string kBoard =
    "/dts-v1/;\n/ {\n"
    " internal_slot@1 { ahci { pcie_root = \"\"; ata_port = <0>; }; };\n"
    " internal_slot@01 { ahci { pcie_root = \"\"; ata_port = <0>; }; };\n"
    "};\n";
const std::string kNoRoot = "\"\"";
const std::string kNoPort = "<0>";

std::string renderedSlot(const std::string& slot, const std::string& root,
                         const std::string& port) {
  return "\tinternal_slot@" + slot + " {\r\n\t\tahci {\r\n\t\t\tpcie_root = " + root +
         ";\r\n\t\t\tata_port = " + port + ";\r\n\t\t};\r\n\t};\r\n";
}

// kBoard rendered with these values in its slots.
std::string rendered(const std::string& root1 = kNoRoot, const std::string& port1 = kNoPort,
                     const std::string& root01 = kNoRoot, const std::string& port01 = kNoPort) {
  return "/dts-v1/;\r\n/ {\r\n" + renderedSlot("1", root1, port1) +
         renderedSlot("01", root01, port01) + "};\r\n";
}

class ProcessDiskTest : public ::testing::Test {
 protected:
  std::string prefix() const { return dir.path() + "/sata"; }
  std::string entry(const std::string& name) const { return dir.path() + "/" + name; }
  void writeInfo(const std::string& name, const std::string& bytes) const {
    dir.write(name + "/device/qorv_block_info", bytes);
  }

  // Runs the step for the entry `name` on a fresh kBoard, keeps the board's
  // rendering in `text` and returns the printed lines.
  Lines run(const std::string& name) {
    ParsedDts board(kBoard);
    StreamCapture out(std::cout);
    processDisk(prefix(), board.standardizer(), entry(name));
    text = board.render();
    return out.lines();
  }

  // Runs the step, expects it to fail with MalformedDiskInfo whose text holds
  // `needle`, keeps the rendering in `text` and returns the lines printed
  // before the failure.
  Lines runFailing(const std::string& name, const std::string& needle) {
    ParsedDts board(kBoard);
    StreamCapture out(std::cout);
    try {
      processDisk(prefix(), board.standardizer(), entry(name));
      ADD_FAILURE() << "no failure";
    } catch (const MalformedDiskInfo& failure) {
      EXPECT_NE(std::string::npos, std::string(failure.what()).find(needle)) << failure.what();
    }
    text = board.render();
    return out.lines();
  }

  TempDir dir;
  std::string text;  // the board's rendering after the last run
};

// The pair lines come first in no fixed order; the rest is exact.
void expectOutput(const Lines& lines, std::multiset<std::string> pairs, const Lines& rest) {
  ASSERT_GE(lines.size(), pairs.size()) << ::testing::PrintToString(lines);
  const auto restBegin = lines.begin() + static_cast<std::ptrdiff_t>(pairs.size());
  EXPECT_EQ(pairs, std::multiset<std::string>(lines.begin(), restBegin));
  EXPECT_EQ(rest, Lines(restBegin, lines.end()));
}

const std::string kAhci = "driver=ahci\npciepath=0000:00:17.0\nata_port_no=3\nmodel=X 1\n";
const std::multiset<std::string> kAhciPairs = {"driver = ahci", "pciepath = 0000:00:17.0",
                                               "ata_port_no = 3", "model = X 1"};

TEST_F(ProcessDiskTest, AhciDiskPutsBothValuesAndEndsWithEntry) {
  writeInfo("sata1", kAhci);
  expectOutput(run("sata1"), kAhciPairs,
               {"modify path /internal_slot@1/ahci/pcie_root", "[ok] value \"0000:00:17.0\"",
                "modify path /internal_slot@1/ahci/ata_port", "[ok] value <0x03>", entry("sata1")});
  EXPECT_EQ(rendered("\"0000:00:17.0\"", "<0x03>"), text);
}

TEST_F(ProcessDiskTest, SlotTextIsTheRestOfTheEntryUnparsed) {
  struct Case {
    std::string name;
    std::string slot;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {"sata", "", false, rendered()},
      {"satax", "x", false, rendered()},
      {"sata01", "01", true, rendered(kNoRoot, kNoPort, "\"0000:00:17.0\"", "<0x03>")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeInfo(c.name, kAhci);
    const std::string base = "/internal_slot@" + c.slot + "/ahci/";
    expectOutput(run(c.name), kAhciPairs,
                 {"modify path " + base + "pcie_root",
                  c.found ? "[ok] value \"0000:00:17.0\"" : "[err] path not found",
                  "modify path " + base + "ata_port",
                  c.found ? "[ok] value <0x03>" : "[err] path not found", entry(c.name)});
    EXPECT_EQ(c.text, text);
  }
}

TEST_F(ProcessDiskTest, OtherDriverPrintsNotAhciAndNeedsNoOtherKey) {
  // {information line, its pair line}; "driver==x" gives the empty value.
  const std::pair<std::string, std::string> cases[] = {{"driver=AHCI", "driver = AHCI"},
                                                       {"driver=ahci ", "driver = ahci "},
                                                       {"driver=nvme", "driver = nvme"},
                                                       {"driver==x", "driver = "}};
  for (const auto& [line, pair] : cases) {
    SCOPED_TRACE(line);
    writeInfo("sata1", line + "\n");
    expectOutput(run("sata1"), {pair}, {"not ahci"});
    EXPECT_EQ(rendered(), text);
  }
}

TEST_F(ProcessDiskTest, PciePathIsQuotedVerbatim) {
  // {information line, value put}; "pciepath==x" gives the empty value.
  // From U+0020 up every character stands for itself in a DTS string.
  const std::pair<std::string, std::string> cases[] = {
      {"pciepath==x", "\"\""},
      {"pciepath=0000:00:17.0", "\"0000:00:17.0\""},
      {"pciepath= 0:1f.2 ~\x7F\xC3\xA9", "\" 0:1f.2 ~\x7F\xC3\xA9\""}};
  for (const auto& [line, value] : cases) {
    SCOPED_TRACE(line);
    writeInfo("sata1", "driver=ahci\nata_port_no=1\n" + line + "\n");
    const Lines lines = run("sata1");
    ASSERT_EQ(8u, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ("[ok] value " + value, lines[4]);
    EXPECT_EQ(rendered(value, "<0x01>"), text);
  }
}

TEST_F(ProcessDiskTest, MissingDriverStopsAfterThePairLines) {
  writeInfo("sata1", "");
  EXPECT_EQ(Lines{}, runFailing("sata1", "driver"));
  writeInfo("sata1", "pciepath=x\n");
  expectOutput(runFailing("sata1", "driver"), {"pciepath = x"}, {});
  EXPECT_EQ(rendered(), text);
}

TEST_F(ProcessDiskTest, MissingPciePathStopsBeforeAnyPut) {
  writeInfo("sata1", "driver=ahci\nata_port_no=3\n");
  expectOutput(runFailing("sata1", "no pciepath in " + diskInfoPath(entry("sata1"))),
               {"driver = ahci", "ata_port_no = 3"}, {});
  EXPECT_EQ(rendered(), text);
}

// A pciepath that would end the string early, escape its closing quote or
// hold a character the grammar refuses stops the step where a missing one
// does: after the pair lines, before any put.
TEST_F(ProcessDiskTest, PciePathThatCannotStandInADtsStringStopsBeforeAnyPut) {
  // {pciepath, the character named}
  const std::pair<std::string, std::string> cases[] = {
      {"00:17.0\"x", "U+0022"}, {"a\"b\\c", "U+0022"}, {"00:17.0\\", "U+005C"},
      {"00:17\t.0", "U+0009"},  {"\x01", "U+0001"},     {"p\x1F", "U+001F"}};
  for (const auto& [pciePath, named] : cases) {
    SCOPED_TRACE(pciePath);
    writeInfo("sata1", "driver=ahci\nata_port_no=3\npciepath=" + pciePath + "\n");
    expectOutput(runFailing("sata1", "pciepath cannot stand inside a DTS string (it holds " +
                                         named + ") in " + diskInfoPath(entry("sata1"))),
                 {"driver = ahci", "ata_port_no = 3", "pciepath = " + pciePath}, {});
    EXPECT_EQ(rendered(), text);
  }
}

TEST_F(ProcessDiskTest, BadOrMissingAtaPortStopsAfterThePcieRootPut) {
  for (const std::string line : {"ata_port_no= 5", "ata_port_no=0x5", "ata_port_no=2147483648",
                                 "ata_port_no=+", "other=1"}) {
    SCOPED_TRACE(line);
    writeInfo("sata1", "driver=ahci\npciepath=p\n" + line + "\n");
    const std::string pair = line.substr(0, line.find('=')) + " = " + line.substr(line.find('=') + 1);
    expectOutput(runFailing("sata1", "ata_port_no"), {"driver = ahci", "pciepath = p", pair},
                 {"modify path /internal_slot@1/ahci/pcie_root", "[ok] value \"p\""});
    EXPECT_EQ(rendered("\"p\""), text);
  }
}

TEST_F(ProcessDiskTest, UnreadableInfoPrintsFailureLineAndEndsProcess) {
  const std::pair<std::string, std::string> cases[] = {
      {"sata1", entry("sata1") + "/device/qorv_block_info"}, {"sata2", "Input length = 1"}};
  writeInfo("sata2", "driver=ahci\n\x80");
  for (const auto& [name, failure] : cases) {
    SCOPED_TRACE(name);
    ParsedDts board(kBoard);
    StreamCapture out(std::cout);
    try {
      processDisk(prefix(), board.standardizer(), entry(name));
      ADD_FAILURE() << "the process was not ended";
    } catch (const ProcessExit& exit) {
      EXPECT_EQ(1, exit.status);
    }
    EXPECT_EQ(Lines{"update path: " + entry(name) + " to dts error: " + failure}, out.lines());
    EXPECT_EQ(rendered(), board.render());
  }
}

TEST_F(ProcessDiskTest, MalformedInfoPassesWithoutOutput) {
  writeInfo("sata1", "driver=ahci\ndriver=nvme\n");
  EXPECT_EQ(Lines{}, runFailing("sata1", "Duplicate key driver"));
  EXPECT_EQ(rendered(), text);
}

TEST(IsSataDiskTest, TakesEntriesStartingWithThePrefix) {
  const std::string prefix = "/sys/block/sata";
  for (const std::string name : {"sata1", "sata12", "sata", "satax"}) {
    EXPECT_TRUE(isSataDisk(prefix, "/sys/block/" + name)) << name;
  }
  for (const std::string name : {"SATA1", "sda", "nvme0n1", "sat"}) {
    EXPECT_FALSE(isSataDisk(prefix, "/sys/block/" + name)) << name;
  }
}

}  // namespace
}  // namespace org::velmora
