// The run's order and outcomes, in process: App::main with a block directory
// of the test's own in place of /sys/block.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "App.h"
#include "StreamCapture.h"
#include "TempDir.h"

using org::velmora::testing::StreamCapture;
using org::velmora::testing::TempDir;
using org::velmora::testing::fileExists;
using org::velmora::testing::readFile;

using org::velmora::App;

namespace {

// The version header alone, which the cases with their own body put in front of it.
const std::string kHeader = "/dts-v1/;\n";
// An unindented board with LF line ends, so its formatted form differs in both indentation and
// line ends.
const std::string kBoard =
    "/dts-v1/;\n/ {\n internal_slot@1 { ahci { pcie_root = \"x\"; ata_port = <0xff>; }; };\n};\n";
// The app's output for kBoard: one tab per nesting level and CRLF after every line, with the
// property texts unchanged.
const std::string kBoardFormatted =
    "/dts-v1/;\r\n/ {\r\n\tinternal_slot@1 {\r\n\t\tahci {\r\n"
    "\t\t\tpcie_root = \"x\";\r\n\t\t\tata_port = <0xff>;\r\n\t\t};\r\n\t};\r\n};\r\n";

// Exit status and the two captured streams of one run.
struct AppOutcome {
  int status;
  std::string out;
  std::string err;
};

// Both streams are captured only while App::main runs with `blockDirectory` in place of
// /sys/block. An exception from main leaves this function uncaught, so the tests that expect one
// call App directly.
AppOutcome runApp(const std::vector<std::string>& args, const std::string& blockDirectory) {
  StreamCapture out(std::cout);
  StreamCapture err(std::cerr);
  const int status = App(blockDirectory).main(args);
  return AppOutcome{status, out.text(), err.text()};
}

class AppRun : public testing::Test {
 protected:
  TempDir dir;
  // The comma operator writes a placeholder file first, so the blocks directory exists but holds
  // no disk entry, and then returns the directory's path.
  std::string blocks() const { return dir.write("blocks/.keep", ""), dir / "blocks"; }
};

// "@" stands for the input file's path and "%D" for the test's directory.
std::string expand(std::string text, const std::string& input, const TempDir& dir) {
  // Every '@' is replaced first and every "%D" after, so "@.out" with input "/t/board.dts" becomes
  // "/t/board.dts.out".
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, input);
  for (std::size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir.path());
  return text;
}

// One run that must succeed and write a file.
struct WrittenRun {
  const char* name;
  std::string input;              // the input file's text
  std::vector<std::string> args;  // with "@" and "%D"
  const char* existingOutput;     // what the output path holds before; nullptr: nothing
  const char* output;             // where the result is expected, with "@" and "%D"
  // Expected bytes of the output file after the run.
  std::string written;
  // Expected standard error, which is empty unless the parser reports something.
  std::string err;
};

// Makes gtest print only the case name.
void PrintTo(const WrittenRun& c, std::ostream* out) { *out << c.name; }

class Written : public testing::TestWithParam<WrittenRun> {};

TEST_P(Written, HoldsTheFormattedTextAndLeavesTheInput) {
  const WrittenRun& c = GetParam();
  TempDir dir;
  const std::string input = dir.write("board.dts", c.input);
  const std::string output = expand(c.output, input, dir);
  // The relative path is the expanded output with the directory and its slash cut off, so `output`
  // must lie directly under `dir`: "%D/out.dts" gives "out.dts".
  if (c.existingOutput != nullptr) dir.write(output.substr(dir.path().size() + 1), c.existingOutput);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(expand(arg, input, dir));
  // An empty block directory lists no disks, which is why standard output must stay empty.
  dir.write("blocks/.keep", "");
  AppOutcome run = runApp(args, dir / "blocks");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(readFile(output), c.written);
  if (output != input) {
    EXPECT_EQ(readFile(input), c.input);
  }
}

// The third argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Runs, Written,
    testing::Values(
        WrittenRun{"DefaultOutputPathAppendsOut", kBoard, {"@"}, nullptr, "@.out",
                   kBoardFormatted, ""},
        WrittenRun{"SameFileTwiceIsReplaced", kBoard, {"@", "@"}, nullptr, "@", kBoardFormatted,
                   ""},
        WrittenRun{"TrailingSlashOfTheOutputPathIsDropped", kBoard, {"@", "%D/result/"}, nullptr,
                   "%D/result", kBoardFormatted, ""},
        WrittenRun{"LongerExistingOutputHoldsExactlyTheNewText", kBoard, {"@", "%D/out.dts"},
                   "a longer text than the formatted board, by far: ..........................."
                   "...............................................................",
                   "%D/out.dts", kBoardFormatted, ""},
        WrittenRun{"InvalidUtf8InAStringBecomesReplacementCharacter",
                   kHeader + "/ { s = \"a\xff\xc3z\"; };\n", {"@"}, nullptr, "@.out",
                   "/dts-v1/;\r\n/ {\r\n\ts = \"a\xEF\xBF\xBD\xEF\xBF\xBDz\";\r\n};\r\n", ""},
        // The stray ";" is reported, and rendered without layout edits.
        WrittenRun{"SyntaxErrorsAreReportedAndTheOutputStillWritten",
                   kHeader + "/ {\n\ta = <1>;;\n};\n", {"@"}, nullptr, "@.out",
                   "/dts-v1/;\r\n/ {\r\n\ta = <1>;\r\n;};\r\n",
                   "line 3:9 extraneous input ';' expecting {'}', KEY}\n"}),
    [](const testing::TestParamInfo<WrittenRun>& info) { return info.param.name; });

TEST_F(AppRun, UnreadableInputStopsBeforeTheListingIsOpened) {
  // The block directory does not exist either: a listing opened would say so
  // on standard output instead of the failure leaving the run.
  StreamCapture out(std::cout);
  // A missing input throws out of main instead of giving a status line, and it does so before the
  // missing block directory is listed or any .out file is created.
  EXPECT_THROW(App(dir / "no-blocks").main({dir / "missing.dts"}), std::runtime_error);
  EXPECT_EQ(out.text(), "");
  EXPECT_FALSE(fileExists(dir / "missing.dts.out"));
}

TEST_F(AppRun, InputThatIsADirectoryIsUnreadable) {
  // Opening a directory as the input file fails the same way as a missing file.
  EXPECT_THROW(App(blocks()).main({dir.path()}), std::runtime_error);
}

// One run that must end with status 1 and a single error line.
struct FailureCase {
  const char* name;
  // Builds the block directory and the output path inside `dir`.
  std::string (*blockDirectory)(const TempDir& dir);
  std::string (*outputPath)(const TempDir& dir);
  // Expected line, with "%D" standing for the directory's path.
  const char* line;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Same as AppRun::blocks: an existing block directory with no disk entries.
std::string blockDirectoryOf(const TempDir& dir) { return dir.write("blocks/.keep", ""), dir / "blocks"; }
std::string missingDirectory(const TempDir& dir) { return dir / "nothing"; }
// A regular file used as a block directory, so the listing cannot be opened.
std::string fileNotDirectory(const TempDir& dir) { return dir.write("plain", "x"); }
std::string normalOutput(const TempDir& dir) { return dir / "out.dts"; }
std::string directoryOutput(const TempDir& dir) { return dir.write("outdir/.keep", ""), dir / "outdir"; }
std::string outputInMissingDirectory(const TempDir& dir) { return dir / "none/out.dts"; }
// A path below a regular file, so the output cannot be opened.
std::string outputBelowAFile(const TempDir& dir) { return dir.write("plain", "x") + "/out.dts"; }
// Opening /dev/full succeeds, but every write to it fails with no space left on the device.
std::string fullDevice(const TempDir&) { return "/dev/full"; }

class HandledFailure : public testing::TestWithParam<FailureCase> {};

// Only standard output and the status are checked: the line is "update dts error:" followed by the
// failure text.
TEST_P(HandledFailure, PrintsOneLineAndEndsWithStatusOne) {
  TempDir dir;
  std::string input = dir.write("board.dts", kBoard);
  std::string output = GetParam().outputPath(dir);
  AppOutcome run = runApp({input, output}, GetParam().blockDirectory(dir));
  std::string expected = GetParam().line;
  // Replaces every "%D" with the temporary directory's path, as expand does.
  for (std::size_t at; (at = expected.find("%D")) != std::string::npos;) {
    expected.replace(at, 2, dir.path());
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, expected + "\n");
}

// The listing failures and a missing output directory give the path alone. The other output
// failures add the system's text after ": ", and the failing write on /dev/full gives that text
// without a path.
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
  // A link that names itself, so opening it as the output fails with ELOOP.
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  AppOutcome run = runApp({input, loop}, blocks());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "update dts error:" + loop +
                         ": Too many levels of symbolic links or unable to access attributes of "
                         "symbolic link\n");
}

// Shows that the disk listing runs and prints before the output file is opened.
TEST_F(AppRun, DiskLinesComeBeforeTheOutputFailure) {
  std::string input = dir.write("board.dts", kBoard);
  // A disk entry whose driver is not ahci yields the two lines "driver = none" and "not ahci".
  dir.write("blocks/sata1/device/qorv_block_info", "driver=none\n");
  std::string output = directoryOutput(dir);
  AppOutcome run = runApp({input, output}, dir / "blocks");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "driver = none\nnot ahci\nupdate dts error:" + output + ": Is a directory\n");
}

}  // namespace
