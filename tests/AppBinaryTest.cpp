// The built binary end to end. Runs that read /sys/block do so in a private
// mount namespace with a fixture bind-mounted over it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CiSkipPolicy.h"
#include "PairRuns.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "WhileWriting.h"

using org::velmora::testing::TempDir;
using org::velmora::testing::fileExists;
using org::velmora::testing::withPairRunsSorted;
using org::velmora::testing::readFile;

namespace {

// Holds the sample board and the "sys-block" fixture that the sample test bind-mounts over
// /sys/block.
const std::string kSampleDir = std::string(DTSSLOTS_SOURCE_DIR) + "/samples";

// Splits on '\n' with getline, so a final newline yields no empty last element: "a\nb\n" gives
// {"a", "b"}, and a last line without a newline is still kept.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The do/while(0) wrapper lets the macro stand as one statement after an if; when no private mount
// namespace can be made, the test is skipped, or failed under CI.
#define SKIP_WITHOUT_MOUNT_NAMESPACE()                               \
  do {                                                               \
    std::string refusal = mountNamespaceRefusal();                   \
    if (!refusal.empty()) SKIP_OR_FAIL_UNDER_CI(refusal);            \
  } while (0)

// Both too few arguments (none) and too many (three) must print usage on standard output and
// create neither the default output nor the named one.
TEST(AppBinary, WrongArgumentCountPrintsUsageAndTouchesNothing) {
  TempDir dir;
  std::string input = dir.write("board.dts", "/dts-v1/;\n/ { };\n");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {DTSSLOTS_BINARY}, {DTSSLOTS_BINARY, input, dir / "b", dir / "c"}}) {
    ProcessResult run = runProcess(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Usage: dtsslots <path to dts file> [output path]\n");
    EXPECT_EQ(run.err, "");
  }
  // input + ".out" is the default output path, as the one-argument runs below show.
  EXPECT_FALSE(fileExists(input + ".out"));
  EXPECT_FALSE(fileExists(dir / "b"));
}

TEST(AppBinary, MissingInputIsADiagnosticOnStandardError) {
  TempDir dir;
  ProcessResult run = runProcess({DTSSLOTS_BINARY, dir / "missing.dts"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The diagnostic must name the missing path, and no default output may appear beside it.
  EXPECT_NE(run.err.find(dir / "missing.dts"), std::string::npos) << run.err;
  EXPECT_FALSE(fileExists(dir / "missing.dts.out"));
}

TEST(AppBinary, SampleBoardGetsItsSlotsFilled) {
  SKIP_WITHOUT_MOUNT_NAMESPACE();
  TempDir dir;
  ProcessResult run = runToolOverBlockDirectory(
      kSampleDir + "/sys-block", {kSampleDir + "/board.dts", dir / "board.out"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  // The formatted text uses "\r\n" line ends and a tab per level, and the slots' empty values are
  // filled from the fixture's disks.
  EXPECT_EQ(readFile(dir / "board.out"),
            "/dts-v1/;\r\n/ {\r\n"
            "\tmodel = \"Sample storage board\";\r\n"
            "\tcompatible = \"vendor,storage-board\";\r\n"
            "\tinternal_slot@1 {\r\n\t\tlabel = \"front left\";\r\n\t\tahci {\r\n"
            "\t\t\tpcie_root = \"00:17.0\";\r\n\t\t\tata_port = <0x01>;\r\n\t\t};\r\n\t};\r\n"
            "\tinternal_slot@2 {\r\n\t\tlabel = \"front right\";\r\n\t\tahci {\r\n"
            "\t\t\tpcie_root = \"00:1f.2\";\r\n\t\t\tata_port = <0x02>;\r\n\t\t};\r\n\t};\r\n"
            "\tleds {\r\n\t\tstatus = <0x1 0x2>;\r\n\t\tcolors = \"green\",\"amber\";\r\n"
            "\t\tmac = [00 11 22 33 44 55];\r\n\t};\r\n"
            "};\r\n");
  // Each disk's lines stay together: its pairs (any order), two puts, its path.
  std::vector<std::string> out = lines(run.out);
  // Two disks, nine lines each: four key/value pairs, the pcie_root modify line and its result,
  // the ata_port modify line and its result, then the disk's /sys/block path.
  ASSERT_EQ(out.size(), 2u * 9u);
  for (std::size_t first = 0; first < out.size(); first += 9) {
    std::string entry = out[first + 8];
    ASSERT_TRUE(entry == "/sys/block/sata1" || entry == "/sys/block/sata2") << entry;
    // "/sys/block/sata" is 15 characters, so "/sys/block/sata2" leaves "2".
    std::string slot = entry.substr(15);
    std::vector<std::string> pairs(out.begin() + first, out.begin() + first + 4);
    // Sorting makes the pairs' printed order irrelevant; after it "ata_port_no" comes before
    // "driver", and only those first two are checked.
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs[0], "ata_port_no = " + slot);
    EXPECT_EQ(pairs[1], "driver = ahci");
    EXPECT_EQ(out[first + 4], "modify path /internal_slot@" + slot + "/ahci/pcie_root");
    EXPECT_EQ(out[first + 6], "modify path /internal_slot@" + slot + "/ahci/ata_port");
    // The value is built as "<0x0" + slot, e.g. "<0x01>" for slot 1, so it holds for single-digit
    // slots only.
    EXPECT_EQ(out[first + 7], "[ok] value <0x0" + slot + ">");
  }
}

// Neither sda nor nvme0n1 is a sata entry, so nothing is printed and the input is only reformatted
// into the default output.
TEST(AppBinary, NoSataEntryJustFormats) {
  SKIP_WITHOUT_MOUNT_NAMESPACE();
  TempDir dir;
  dir.write("blocks/sda/device/qorv_block_info", "driver=ahci\n");
  dir.write("blocks/nvme0n1/size", "1\n");
  std::string input = dir.write("board.dts", "/dts-v1/;\n/ { a = <1>; };\n");
  ProcessResult run = runToolOverBlockDirectory(dir / "blocks", {input});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile(input + ".out"), "/dts-v1/;\r\n/ {\r\n\ta = <1>;\r\n};\r\n");
}

// For rows whose standard error stays empty (an I/O failure of one disk is
// reported on standard output).
constexpr const char* kStderrEmpty = "";

// One row per way a disk's information can fail; each run must end with the given status and no
// output file.
struct DiskFailure {
  const char* name;
  const char* infoFile;  // nullptr: no information file at all
  int status;
  const char* out;       // exact standard output; nullptr: see the test
  const char* err;       // exact standard error
};

void PrintTo(const DiskFailure& c, std::ostream* out) { *out << c.name; }

class DiskFailureRun : public testing::TestWithParam<DiskFailure> {};

// The board has an internal_slot@1/ahci node, so the run looks up sata1 and reaches the
// information file.
TEST_P(DiskFailureRun, StopsWithoutAnOutputFile) {
  SKIP_WITHOUT_MOUNT_NAMESPACE();
  TempDir dir;
  if (GetParam().infoFile != nullptr) {
    dir.write("blocks/sata1/device/qorv_block_info", GetParam().infoFile);
  } else {
    // An empty .keep makes the device directory exist while the information file does not.
    dir.write("blocks/sata1/device/.keep", "");
  }
  std::string input = dir.write(
      "board.dts",
      "/dts-v1/;\n/ { internal_slot@1 { ahci { pcie_root = \"\"; ata_port = <0>; }; }; };\n");
  ProcessResult run = runToolOverBlockDirectory(dir / "blocks", {input});
  EXPECT_EQ(run.status, GetParam().status);
  if (GetParam().out != nullptr) {
    // Pair lines are compared with their runs sorted, since their order may vary.
    EXPECT_EQ(withPairRunsSorted(run.out), withPairRunsSorted(GetParam().out));
  } else {  // stopped between the two puts
    EXPECT_NE(run.out.find("modify path /internal_slot@1/ahci/pcie_root\n[ok] value \"p\"\n"),
              std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ahci/ata_port"), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.err, GetParam().err);
  // Whatever the failure, the default output must not be created.
  EXPECT_FALSE(fileExists(input + ".out"));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DiskFailureRun,
    testing::Values(
        DiskFailure{"InformationFileMissing", nullptr, 1,
                    "update path: /sys/block/sata1 to dts error: "
                    "/sys/block/sata1/device/qorv_block_info\n",
                    kStderrEmpty},
        DiskFailure{"InvalidUtf8", "driver=ahci\n\xff\n", 1,
                    "update path: /sys/block/sata1 to dts error: Input length = 1\n", kStderrEmpty},
        DiskFailure{"MalformedLine", "driver=ahci\nk=\n", 1, "",
                    "dtsslots: Index 1 out of bounds for length 1\n"},
        DiskFailure{"NoDriver", "pciepath=p\n", 1, "pciepath = p\n",
                    "dtsslots: no driver in /sys/block/sata1/device/qorv_block_info\n"},
        DiskFailure{"BadAtaPort", "driver=ahci\npciepath=p\nata_port_no=0x1\n", 1, nullptr,
                    "dtsslots: ata_port_no is not a 32-bit decimal integer: \"0x1\" in "
                    "/sys/block/sata1/device/qorv_block_info\n"},
        DiskFailure{"PciePathWithQuote", "driver=ahci\npciepath=00:17.0\"x\nata_port_no=1\n", 1,
                    "ata_port_no = 1\npciepath = 00:17.0\"x\ndriver = ahci\n",
                    "dtsslots: pciepath cannot stand inside a DTS string (it holds U+0022) in "
                    "/sys/block/sata1/device/qorv_block_info\n"},
        DiskFailure{"PciePathEndingInBackslash",
                    "driver=ahci\npciepath=00:17.0\\\nata_port_no=1\n", 1,
                    "ata_port_no = 1\npciepath = 00:17.0\\\ndriver = ahci\n",
                    "dtsslots: pciepath cannot stand inside a DTS string (it holds U+005C) in "
                    "/sys/block/sata1/device/qorv_block_info\n"},
        DiskFailure{"PciePathWithTab", "driver=ahci\npciepath=00:17\t.0\nata_port_no=1\n", 1,
                    "ata_port_no = 1\npciepath = 00:17\t.0\ndriver = ahci\n",
                    "dtsslots: pciepath cannot stand inside a DTS string (it holds U+0009) in "
                    "/sys/block/sata1/device/qorv_block_info\n"}),
    [](const testing::TestParamInfo<DiskFailure>& info) { return info.param.name; });

}  // namespace

namespace {

// A file system too small for the formatted text: writing the input over
// itself must leave the input as it was, not cut short.
TEST(AppBinary, FullFileSystemKeepsTheInputWrittenOverItself) {
  SKIP_WITHOUT_MOUNT_NAMESPACE();
  TempDir dir;
  std::string text = "/dts-v1/;\n/ {\n";
  // Each line is 7 bytes and becomes "\ta = <1>;\r\n", 11 bytes: about 28 KB in, about 44 KB out,
  // so the copy fits the 32 KB tmpfs but the formatted text does not.
  for (int i = 0; i < 4000; ++i) text += "a=<1>;\n";  // grows by half when formatted
  text += "};\n";
  dir.write("board.dts", text);
  dir.write("blocks/.keep", "");
  dir.write("small/.keep", "");
  // $0 is the directory and $1 the binary; the input is also the output, the status is kept, and
  // the file is copied out of the tmpfs before it vanishes with the namespace.
  ProcessResult run = runInMountNamespace(
      {"sh", "-c",
       "mount --bind \"$0/blocks\" /sys/block && mount -t tmpfs -o size=32k tmpfs \"$0/small\" && "
       "cp \"$0/board.dts\" \"$0/small/board.dts\" && "
       "\"$1\" \"$0/small/board.dts\" \"$0/small/board.dts\"; status=$?; "
       "cp \"$0/small/board.dts\" \"$0/after.dts\"; exit $status",
       dir.path(), DTSSLOTS_BINARY});
  EXPECT_EQ(run.status, 1) << run.err;
  // The failed write is reported on standard output with the system's message for ENOSPC.
  EXPECT_EQ(run.out, "update dts error:No space left on device\n");
  const std::string after = readFile(dir / "after.dts");
  // Only the size is printed on failure, since the texts are some 28 KB.
  EXPECT_TRUE(after == text) << "the input now holds " << after.size() << " bytes, not its "
                             << text.size();
}

}  // namespace

namespace {

using org::velmora::testing::HeldRun;
using org::velmora::testing::propertiesForALongWrite;
using org::velmora::testing::runHeldWhileWriting;
using org::velmora::testing::strayFiles;

// A target that cannot be renamed over (a mount point): the run fails
// before the target changes, and the new file is gone.
TEST(AppBinary, FailedRenameLeavesNoNewFile) {
  // Binding "other" over the target makes it a mount point, which cannot be renamed over, so the
  // final rename fails with EBUSY.
  SKIP_WITHOUT_MOUNT_NAMESPACE();
  TempDir dir;
  dir.write("blocks/.keep", "");
  dir.write("other", "mounted\n");
  const std::string target = dir.write("out/target.dts", "old\n");
  const std::string input = dir.write("board.dts", "/dts-v1/;\n/ { a = <1>; };\n");
  ProcessResult run = runInMountNamespace(
      {"sh", "-c",
       "mount --bind \"$0/blocks\" /sys/block && mount --bind \"$0/other\" \"$2\" && "
       "exec \"$1\" \"$0/board.dts\" \"$2\"",
       dir.path(), DTSSLOTS_BINARY, target});
  EXPECT_EQ(run.status, 1) << run.err;
  // The message names the target and the system's text for EBUSY.
  EXPECT_EQ(run.out, "update dts error:" + target + ": Device or resource busy\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(target), "old\n");
  // Only the original target may remain in "out"; the new file must have been removed after the
  // failed rename.
  EXPECT_EQ(strayFiles(dir / "out", {"target.dts"}), std::vector<std::string>{});
}

// Whether `pid` holds a descriptor of the directory `path`.
bool holdsDirectory(pid_t pid, const std::string& path) {
  struct stat wanted {};
  // A path that cannot be stat'ed counts as not held.
  if (::stat(path.c_str(), &wanted) != 0) return false;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    struct stat held {};
    if (::stat(entry.path().c_str(), &held) == 0 && S_ISDIR(held.st_mode) &&
        held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino) {
      return true;
    }
  }
  return false;
}

// The listing of /sys/block is closed before the output is written, so
// nothing after the rename can turn a replaced target into a failed run.
TEST(AppBinary, ListingIsClosedWhileTheOutputIsWritten) {
  SKIP_WITHOUT_MOUNT_NAMESPACE();
  TempDir dir;
  dir.write("blocks/sda/device/qorv_block_info", "driver=ahci\n");
  const std::string input =
      dir.write("board.dts", "/dts-v1/;\n/ {\n" + propertiesForALongWrite() + "};\n");
  const std::string target = dir / "out.dts";
  // Starts true so that, if the callback never runs, the final expectation fails instead of
  // passing.
  bool listingOpen = true;
  const HeldRun held = runHeldWhileWriting(
      toolOverBlockDirectory(dir / "blocks", {input, target}), target, "",
      [&](pid_t pid) { listingOpen = holdsDirectory(pid, dir / "blocks"); });
  ASSERT_TRUE(held.heldWhileWriting);
  EXPECT_EQ(held.result.status, 0) << held.result.err;
  EXPECT_FALSE(listingOpen);
}

}  // namespace
