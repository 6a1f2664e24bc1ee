// The run's order and outcomes, in process: App::main with a block directory
// of the test's own in place of /sys/block.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "App.h"
#include "TempDir.h"

using org::velmora::testing::TempDir;
using org::velmora::testing::fileExists;
using org::velmora::testing::readFile;

using org::velmora::App;

namespace {

const std::string kHeader = "/dts-v1/;\n";
const std::string kBoard =
    "/dts-v1/;\n/ {\n internal_slot@1 { ahci { pcie_root = \"x\"; ata_port = <0xff>; }; };\n};\n";
const std::string kBoardFormatted =
    "/dts-v1/;\r\n/ {\r\n\tinternal_slot@1 {\r\n\t\tahci {\r\n"
    "\t\t\tpcie_root = \"x\";\r\n\t\t\tata_port = <0xff>;\r\n\t\t};\r\n\t};\r\n};\r\n";

struct AppOutcome {
  int status;
  std::string out;
  std::string err;
};

AppOutcome runApp(const std::vector<std::string>& args, const std::string& blockDirectory) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = App(blockDirectory).main(args);
  AppOutcome run{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return run;
}

class AppRun : public testing::Test {
 protected:
  TempDir dir;
  std::string blocks() const { return dir.write("blocks/.keep", ""), dir / "blocks"; }
};

TEST_F(AppRun, DefaultOutputPathAppendsOut) {
  std::string input = dir.write("board.dts", kBoard);
  AppOutcome run = runApp({input}, blocks());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile(input + ".out"), kBoardFormatted);
  EXPECT_EQ(readFile(input), kBoard);
}

TEST_F(AppRun, SameFileTwiceIsReplacedByTheFormattedText) {
  std::string input = dir.write("board.dts", kBoard);
  AppOutcome run = runApp({input, input}, blocks());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(input), kBoardFormatted);
}

TEST_F(AppRun, TrailingSlashOfTheOutputPathIsDropped) {
  std::string input = dir.write("board.dts", kBoard);
  AppOutcome run = runApp({input, dir / "result/"}, blocks());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir / "result"), kBoardFormatted);
}

TEST_F(AppRun, LongerExistingOutputHoldsExactlyTheNewText) {
  std::string input = dir.write("board.dts", kBoard);
  std::string output = dir.write("out.dts", std::string(10000, 'x'));
  AppOutcome run = runApp({input, output}, blocks());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(output), kBoardFormatted);
}

TEST_F(AppRun, InvalidUtf8InAStringBecomesReplacementCharacter) {
  std::string input = dir.write("board.dts", kHeader + "/ { s = \"a\xff\xc3z\"; };\n");
  AppOutcome run = runApp({input}, blocks());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(input + ".out"),
            "/dts-v1/;\r\n/ {\r\n\ts = \"a\xEF\xBF\xBD\xEF\xBF\xBDz\";\r\n};\r\n");
}

TEST_F(AppRun, SyntaxErrorsAreReportedAndTheOutputStillWritten) {
  std::string input = dir.write("board.dts", kHeader + "/ {\n\ta = <1>;;\n};\n");
  AppOutcome run = runApp({input}, blocks());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "line 3:9 extraneous input ';' expecting {'}', KEY}\n");
  // The stray ';' is rendered without layout edits.
  EXPECT_EQ(readFile(input + ".out"), "/dts-v1/;\r\n/ {\r\n\ta = <1>;\r\n;};\r\n");
}

TEST_F(AppRun, UnreadableInputStopsBeforeTheListingIsOpened) {
  // The block directory does not exist either: a listing opened would say so
  // on standard output instead of the failure leaving the run.
  testing::internal::CaptureStdout();
  EXPECT_THROW(App(dir / "no-blocks").main({dir / "missing.dts"}), std::runtime_error);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fileExists(dir / "missing.dts.out"));
}

TEST_F(AppRun, InputThatIsADirectoryIsUnreadable) {
  EXPECT_THROW(App(blocks()).main({dir.path()}), std::runtime_error);
}

struct FailureCase {
  const char* name;
  // Builds the block directory and the output path inside `dir`.
  std::string (*blockDirectory)(const TempDir& dir);
  std::string (*outputPath)(const TempDir& dir);
  // Expected line, with "%D" standing for the directory's path.
  const char* line;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::string blockDirectoryOf(const TempDir& dir) { return dir.write("blocks/.keep", ""), dir / "blocks"; }
std::string missingDirectory(const TempDir& dir) { return dir / "nothing"; }
std::string fileNotDirectory(const TempDir& dir) { return dir.write("plain", "x"); }
std::string normalOutput(const TempDir& dir) { return dir / "out.dts"; }
std::string directoryOutput(const TempDir& dir) { return dir.write("outdir/.keep", ""), dir / "outdir"; }
std::string outputInMissingDirectory(const TempDir& dir) { return dir / "none/out.dts"; }
std::string outputBelowAFile(const TempDir& dir) { return dir.write("plain", "x") + "/out.dts"; }
std::string fullDevice(const TempDir&) { return "/dev/full"; }

class HandledFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(HandledFailure, PrintsOneLineAndEndsWithStatusOne) {
  TempDir dir;
  std::string input = dir.write("board.dts", kBoard);
  std::string output = GetParam().outputPath(dir);
  AppOutcome run = runApp({input, output}, GetParam().blockDirectory(dir));
  std::string expected = GetParam().line;
  for (std::size_t at; (at = expected.find("%D")) != std::string::npos;) {
    expected.replace(at, 2, dir.path());
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HandledFailure,
    testing::Values(
        FailureCase{"ListingMissing", missingDirectory, normalOutput, "update dts error:%D/nothing"},
        FailureCase{"ListingNotADirectory", fileNotDirectory, normalOutput,
                    "update dts error:%D/plain"},
        FailureCase{"OutputIsADirectory", blockDirectoryOf, directoryOutput,
                    "update dts error:%D/outdir: Is a directory"},
        FailureCase{"OutputDirectoryMissing", blockDirectoryOf, outputInMissingDirectory,
                    "update dts error:%D/none/out.dts"},
        FailureCase{"OutputBelowAFile", blockDirectoryOf, outputBelowAFile,
                    "update dts error:%D/plain/out.dts: Not a directory"},
        FailureCase{"WriteFails", blockDirectoryOf, fullDevice,
                    "update dts error:No space left on device"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(AppRun, SymbolicLinkLoopNamesTheLoop) {
  std::string input = dir.write("board.dts", kBoard);
  std::string loop = dir / "loop";
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  AppOutcome run = runApp({input, loop}, blocks());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "update dts error:" + loop +
                         ": Too many levels of symbolic links or unable to access attributes of "
                         "symbolic link\n");
}

TEST_F(AppRun, DiskLinesComeBeforeTheOutputFailure) {
  std::string input = dir.write("board.dts", kBoard);
  dir.write("blocks/sata1/device/qorv_block_info", "driver=none\n");
  std::string output = directoryOutput(dir);
  AppOutcome run = runApp({input, output}, dir / "blocks");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "driver = none\nnot ahci\nupdate dts error:" + output + ": Is a directory\n");
}

}  // namespace
