// Standard error of the built binary: the lexer's and parser's reports are
// buffered, and still come out whole, before what the run prints after
// them, and when a signal ends the run.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <sstream>
#include <string>
#include <vector>

#include "CiSkipPolicy.h"
#include "RunProcess.h"
#include "StandardErrorPipe.h"
#include "TempDir.h"
#include "WhileWriting.h"

using org::velmora::testing::propertiesForALongWrite;
using org::velmora::testing::HeldRun;
using org::velmora::testing::ProcessWithErrorPipe;
using org::velmora::testing::runSignalledWhileWriting;
using org::velmora::testing::TempDir;

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A file that lexes with one report per node ("#" is no character of the
// grammar) and otherwise parses; `plainLines`, properties without reports,
// follow the nodes.
std::string boardWithReports(std::size_t nodes, const std::string& plainLines = "") {
  return "/dts-v1/;\n/ {\n\tinternal_slot@1 {\n\t\tahci {\n\t\t\tpcie_root = \"x\";\n"
         "\t\t\tata_port = <1>;\n\t\t};\n\t};\n" +
         repeat("\tnode {\n\t\t#size = <1>;\n\t\tvalue = \"" + std::string(200, 'v') +
                    "\";\n\t};\n",
                nodes) +
         plainLines + "};\n";
}

TEST(AppBinaryStandardError, ReportsComeBeforeTheLinesPrintedAfterThem) {
  std::string refusal = mountNamespaceRefusal();
  if (!refusal.empty()) SKIP_OR_FAIL_UNDER_CI(refusal);
  TempDir dir;
  // A disk whose information lacks the pciepath: its pairs go to standard
  // output, then the failure to standard error.
  dir.write("blocks/sata1/device/qorv_block_info", "driver=ahci\nata_port_no=1\n");
  const std::string input = dir.write("board.dts", boardWithReports(3));
  const ProcessResult run = runInMountNamespace(
      {"sh", "-c", "mount --bind \"$0\" /sys/block && exec \"$@\" 2>&1", dir / "blocks",
       DTSSLOTS_BINARY, input});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> both = lines(run.out);
  ASSERT_EQ(both.size(), 6u) << run.out;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(both[i], "line " + std::to_string(10 + 4 * i) + ":2 token recognition error at: '#'");
  }
  EXPECT_TRUE((both[3] == "driver = ahci" && both[4] == "ata_port_no = 1") ||
              (both[4] == "driver = ahci" && both[3] == "ata_port_no = 1"))
      << run.out;
  EXPECT_EQ(both[5], "dtsslots: no pciepath in /sys/block/sata1/device/qorv_block_info");
}

TEST(AppBinaryStandardError, ReportsComeOutWhenASignalEndsTheRun) {
  TempDir dir;
  const std::string input = dir.write("board.dts", boardWithReports(400, propertiesForALongWrite()));
  const ProcessResult normal = runProcess({DTSSLOTS_BINARY, input, dir / "normal.out"});
  ASSERT_EQ(normal.status, 0);
  ASSERT_EQ(lines(normal.err).size(), 400u);

  // SIGTERM in the middle of the write: every report is made by then and,
  // with no line on standard output yet, still kept.
  const HeldRun cut =
      runSignalledWhileWriting({DTSSLOTS_BINARY, input, dir / "cut.out"}, dir / "cut.out", "",
                               SIGTERM);
  ASSERT_TRUE(cut.heldWhileWriting);
  EXPECT_EQ(cut.result.signal, SIGTERM) << "status " << cut.result.status;
  EXPECT_EQ(cut.result.err, normal.err);
}

// More reports than the buffer holds: each one that does not fit sends the
// kept ones out first, and none is lost, whole lines in their order.
TEST(AppBinaryStandardError, ReportsBeyondTheBufferAllComeOut) {
  TempDir dir;
  constexpr std::size_t kReports = 3000;  // some 130 KB
  const std::string input = dir.write("board.dts", boardWithReports(kReports));
  const ProcessResult run = runProcess({DTSSLOTS_BINARY, input, dir / "out"});
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> reports = lines(run.err);
  ASSERT_EQ(reports.size(), kReports);
  for (std::size_t i = 0; i < kReports; ++i) {
    ASSERT_EQ(reports[i], "line " + std::to_string(10 + 4 * i) + ":2 token recognition error at: '#'");
  }
}

// A signal that lands while a write of kept reports is blocked on a full
// pipe, part of its text passed: what the reader gets is still the start of
// the full report text, in whole lines, none of them twice.
class SignalDuringAReportWrite : public testing::TestWithParam<int> {};

TEST_P(SignalDuringAReportWrite, ReaderGetsTheStartOfTheReportsOnce) {
  const int signal = GetParam();
  TempDir dir;
  constexpr std::size_t kReports = 3000;  // some 130 KB, two buffers
  const std::string input = dir.write("board.dts", boardWithReports(kReports));
  const ProcessResult whole = runProcess({DTSSLOTS_BINARY, input, dir / "whole.out"});
  ASSERT_EQ(whole.status, 0);

  ProcessWithErrorPipe run({DTSSLOTS_BINARY, input, dir / "cut.out"});
  ASSERT_GT(run.pid(), 0);
  ASSERT_TRUE(run.waitUntilBlockedWritingErrors(std::chrono::seconds(60)));
  ASSERT_EQ(::kill(run.pid(), signal), 0);
  const ProcessResult cut = run.readAllAndWait();

  EXPECT_EQ(cut.signal, signal) << "status " << cut.status;
  ASSERT_FALSE(cut.err.empty());
  EXPECT_EQ(cut.err.back(), '\n') << "the last line is cut";
  ASSERT_LE(cut.err.size(), whole.err.size());
  const std::size_t differ =
      std::mismatch(cut.err.begin(), cut.err.end(), whole.err.begin()).first - cut.err.begin();
  EXPECT_EQ(differ, cut.err.size())
      << "not the start of the reports from line " << lines(cut.err.substr(0, differ)).size()
      << " of standard error on: " << cut.err.substr(differ, 120);
  EXPECT_FALSE(::org::velmora::testing::fileExists(dir / "cut.out"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAReportWrite, testing::Values(SIGTERM, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
