#include "disks/DiskScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Console.h"
#include "disks/DiskInfo.h"
#include "platform/ProcessExit.h"
#include "StdoutCapture.h"
#include "TempDir.h"

namespace org::velmora {
namespace {

using testing::StdoutCapture;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Stands in for the Standardizer: knows a set of property paths and prints
// what its put prints.
class FakeSlots {
 public:
  explicit FakeSlots(std::set<std::string> known) : known_(std::move(known)) {}

  SlotValuePut put() {
    return [this](const std::string& path, const std::string& value) {
      calls.emplace_back(path, value);
      printLine("modify path " + path);
      printLine(known_.count(path) ? "[ok] value " + value : "[err] path not found");
    };
  }

  std::vector<std::pair<std::string, std::string>> calls;

 private:
  std::set<std::string> known_;
};

class ProcessDiskTest : public ::testing::Test {
 protected:
  std::string prefix() const { return dir.path() + "/sata"; }
  std::string entry(const std::string& name) const { return dir.path() + "/" + name; }
  void writeInfo(const std::string& name, const std::string& bytes) const {
    dir.write(name + "/device/qorv_block_info", bytes);
  }

  // Runs the step for the entry `name` and returns the printed lines.
  Lines run(const std::string& name) {
    StdoutCapture out;
    processDisk(prefix(), slots.put(), entry(name));
    return out.lines();
  }

  // Runs the step, expects it to fail with MalformedDiskInfo whose text holds
  // `needle`, and returns the lines printed before the failure.
  Lines runFailing(const std::string& name, const std::string& needle) {
    StdoutCapture out;
    try {
      processDisk(prefix(), slots.put(), entry(name));
      ADD_FAILURE() << "no failure";
    } catch (const MalformedDiskInfo& failure) {
      EXPECT_NE(std::string::npos, std::string(failure.what()).find(needle)) << failure.what();
    }
    return out.lines();
  }

  TempDir dir;
  FakeSlots slots{{"/internal_slot@1/ahci/pcie_root", "/internal_slot@1/ahci/ata_port"}};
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
}

TEST_F(ProcessDiskTest, SlotTextIsTheRestOfTheEntryUnparsed) {
  const std::pair<std::string, std::string> cases[] = {{"sata", ""}, {"sata01", "01"}, {"satax", "x"}};
  for (const auto& [name, slot] : cases) {
    SCOPED_TRACE(name);
    writeInfo(name, kAhci);
    const std::string base = "/internal_slot@" + slot + "/ahci/";
    expectOutput(run(name), kAhciPairs,
                 {"modify path " + base + "pcie_root", "[err] path not found",
                  "modify path " + base + "ata_port", "[err] path not found", entry(name)});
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
  }
  EXPECT_TRUE(slots.calls.empty());
}

TEST_F(ProcessDiskTest, PciePathIsQuotedVerbatim) {
  // {information line, value put}; "pciepath==x" gives the empty value.
  const std::pair<std::string, std::string> cases[] = {{"pciepath=a\"b\\c", "\"a\"b\\c\""},
                                                       {"pciepath==x", "\"\""}};
  for (const auto& [line, value] : cases) {
    SCOPED_TRACE(line);
    writeInfo("sata1", "driver=ahci\nata_port_no=1\n" + line + "\n");
    slots.calls.clear();
    run("sata1");
    ASSERT_EQ(2u, slots.calls.size());
    EXPECT_EQ(value, slots.calls[0].second);
  }
}

TEST_F(ProcessDiskTest, MissingDriverStopsAfterThePairLines) {
  writeInfo("sata1", "");
  EXPECT_EQ(Lines{}, runFailing("sata1", "driver"));
  writeInfo("sata1", "pciepath=x\n");
  expectOutput(runFailing("sata1", "driver"), {"pciepath = x"}, {});
}

TEST_F(ProcessDiskTest, MissingPciePathStopsBeforeAnyPut) {
  writeInfo("sata1", "driver=ahci\nata_port_no=3\n");
  expectOutput(runFailing("sata1", "pciepath"), {"driver = ahci", "ata_port_no = 3"}, {});
  EXPECT_TRUE(slots.calls.empty());
}

TEST_F(ProcessDiskTest, BadOrMissingAtaPortStopsAfterThePcieRootPut) {
  for (const std::string line : {"ata_port_no= 5", "ata_port_no=0x5", "ata_port_no=2147483648",
                                 "ata_port_no=+", "other=1"}) {
    SCOPED_TRACE(line);
    writeInfo("sata1", "driver=ahci\npciepath=p\n" + line + "\n");
    const std::string pair = line.substr(0, line.find('=')) + " = " + line.substr(line.find('=') + 1);
    expectOutput(runFailing("sata1", "ata_port_no"), {"driver = ahci", "pciepath = p", pair},
                 {"modify path /internal_slot@1/ahci/pcie_root", "[ok] value \"p\""});
  }
}

TEST_F(ProcessDiskTest, UnreadableInfoPrintsFailureLineAndEndsProcess) {
  const std::pair<std::string, std::string> cases[] = {
      {"sata1", entry("sata1") + "/device/qorv_block_info"}, {"sata2", "Input length = 1"}};
  writeInfo("sata2", "driver=ahci\n\x80");
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    StdoutCapture out;
    try {
      processDisk(prefix(), slots.put(), entry(name));
      ADD_FAILURE() << "the process was not ended";
    } catch (const ProcessExit& exit) {
      EXPECT_EQ(1, exit.status);
    }
    EXPECT_EQ(Lines{"update path: " + entry(name) + " to dts error: " + text}, out.lines());
  }
}

TEST_F(ProcessDiskTest, MalformedInfoPassesWithoutOutput) {
  writeInfo("sata1", "driver=ahci\ndriver=nvme\n");
  EXPECT_EQ(Lines{}, runFailing("sata1", "Duplicate key driver"));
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
