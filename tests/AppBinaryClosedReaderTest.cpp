// The built binary with a console stream whose reader has gone (as in
// `dtsslots board.dts | head -1`): the run goes on, writes its output file
// and ends with the status it has with every reader present.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "CiSkipPolicy.h"
#include "RunProcess.h"
#include "TempDir.h"

using org::velmora::testing::TempDir;
using org::velmora::testing::fileExists;
using org::velmora::testing::readFile;

namespace {

// A stray ";" gives a syntax report on standard error; the disk's lines go
// to standard output.
const char* kBoard =
    "/dts-v1/;\n/ {\n internal_slot@1 { ahci { pcie_root = \"\"; ata_port = <0>; }; };\n"
    " a = <1>;;\n};\n";

struct ReaderGone {
  const char* name;
  int fd;  // the stream whose reader is gone
  const char* disk;  // slot 1's information file
  int status;  // the run's status with every reader present
};

void PrintTo(const ReaderGone& run, std::ostream* out) { *out << run.name; }

class ClosedReader : public testing::TestWithParam<ReaderGone> {};

TEST_P(ClosedReader, RunEndsAsWithTheReaderPresent) {
  const std::string refusal = mountNamespaceRefusal();
  if (!refusal.empty()) SKIP_OR_FAIL_UNDER_CI(refusal);
  TempDir dir;
  dir.write("blocks/sata1/device/qorv_block_info", GetParam().disk);
  const std::string input = dir.write("board.dts", kBoard);
  const std::string output = input + ".out";

  // With every reader present: what the run prints, writes and returns.
  ProcessResult full = runToolOverBlockDirectory(dir / "blocks", {input});
  ASSERT_EQ(full.status, GetParam().status) << full.out << full.err;
  ASSERT_NE(full.out, "");
  ASSERT_NE(full.err, "");
  const bool wrote = fileExists(output);
  const std::string written = readFile(output);
  std::remove(output.c_str());

  // That stream's reader gone, the other stream discarded.
  ProcessResult gone =
      StartedProcess(toolOverBlockDirectory(dir / "blocks", {input}), GetParam().fd).wait();
  EXPECT_EQ(gone.signal, 0);
  EXPECT_EQ(gone.status, full.status);
  EXPECT_EQ(fileExists(output), wrote);
  EXPECT_EQ(readFile(output), written);
}

const char* kGoodDisk = "driver=ahci\npciepath=00:17.0\nata_port_no=1\n";
const char* kBadPort = "driver=ahci\npciepath=00:17.0\nata_port_no=x\n";

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedReader,
    testing::Values(ReaderGone{"StandardOutputOfAWrittenRun", 1, kGoodDisk, 0},
                    ReaderGone{"StandardErrorOfAWrittenRun", 2, kGoodDisk, 0},
                    // Its last line, the diagnostic, goes to the closed stream.
                    ReaderGone{"StandardErrorOfAStoppedRun", 2, kBadPort, 1}),
    [](const testing::TestParamInfo<ReaderGone>& info) { return info.param.name; });

}  // namespace
