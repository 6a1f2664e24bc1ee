/*
 * Checks how disk info files are split and read. splitInfoLine cuts one line at each '='. infoKey
 * takes the first piece and infoValue the second, and both throw MalformedDiskInfo when that piece
 * is missing. readDiskInfo reads entry/device/qorv_block_info, cuts it into lines at CR, LF or
 * CRLF, and maps each key to its value. It throws IoFailure for open, read and encoding failures,
 * and MalformedDiskInfo for bad lines and repeated keys. One case reads from an unprivileged child
 * process, because file permissions do not bind root.
 */
#include "disks/DiskInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/IoFailure.h"
#include "Printable.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace org::velmora {
namespace {

using testing::TempDir;

// --- splitting one line ------------------------------------------------------

struct LineCase {
  std::string line;
  std::vector<std::string> pieces;
  std::string key;    // when the line has a key
  std::string value;  // when it has a value
  // Expected failure text; when it is empty, both infoKey and infoValue must succeed.
  std::string error;  // the failure of infoKey or infoValue, else empty
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << testing::printable(c.line); }

class SplitInfoLineTest : public ::testing::TestWithParam<LineCase> {};

// The key is read before the value, so a line with no pieces fails on the key, with kNoKey, and
// never reaches the value.
TEST_P(SplitInfoLineTest, GivesPiecesKeyAndValue) {
  const LineCase& c = GetParam();
  const std::vector<std::string> pieces = splitInfoLine(c.line);
  EXPECT_EQ(c.pieces, pieces);
  try {
    const std::string key = infoKey(pieces);
    EXPECT_EQ(c.key, key);
    const std::string value = infoValue(pieces);
    EXPECT_EQ(c.value, value);
    EXPECT_EQ("", c.error);
  } catch (const MalformedDiskInfo& failure) {
    EXPECT_EQ(c.error, failure.what());
  }
}

// Failure text when a line has only one piece; kNoKey below is the text when it has none.
const std::string kNoValue = "Index 1 out of bounds for length 1";
const std::string kNoKey = "Index 0 out of bounds for length 0";

// Trailing empty pieces are dropped but inner ones are kept, and nothing is trimmed. "k==v" gives
// {"k", "", "v"}, "k==" gives {"k"}, and "=" gives no pieces at all.
INSTANTIATE_TEST_SUITE_P(
    Examples, SplitInfoLineTest,
    ::testing::Values(LineCase{"driver=ahci", {"driver", "ahci"}, "driver", "ahci", ""},
                      LineCase{"a=b=c", {"a", "b", "c"}, "a", "b", ""},
                      LineCase{"k=v=", {"k", "v"}, "k", "v", ""},
                      LineCase{"=v", {"", "v"}, "", "v", ""},
                      LineCase{"k==v", {"k", "", "v"}, "k", "", ""},
                      LineCase{"k = v", {"k ", " v"}, "k ", " v", ""},
                      LineCase{"k=", {"k"}, "k", "", kNoValue},
                      LineCase{"k==", {"k"}, "k", "", kNoValue},
                      LineCase{"k", {"k"}, "k", "", kNoValue},
                      LineCase{"", {""}, "", "", kNoValue},
                      LineCase{"   ", {"   "}, "   ", "", kNoValue},
                      LineCase{"=", {}, "", "", kNoKey},
                      LineCase{"===", {}, "", "", kNoKey}));

// --- reading a whole file ----------------------------------------------------

class ReadDiskInfoTest : public ::testing::Test {
 protected:
  // Path of the disk entry, like a /sys/block entry; readDiskInfo is given this path.
  std::string entry() const { return dir.path() + "/sata1"; }
  std::string infoPath() const { return entry() + "/device/qorv_block_info"; }
  void writeInfo(const std::string& bytes) const { dir.write("sata1/device/qorv_block_info", bytes); }

  // The text of the I/O failure that reading the entry raises.
  std::string ioFailureText() const {
    // Returns the IoFailure's text; a read that succeeds, or that throws something else, is a test
    // failure.
    try {
      readDiskInfo(entry());
    } catch (const IoFailure& failure) {
      return failure.what();
    }
    // Records the failure and returns "", so the caller's comparison fails as well.
    ADD_FAILURE() << "no I/O failure";
    return "";
  }

  TempDir dir;
};

enum class Outcome { kRead, kIoFailure, kMalformed };

struct FileCase {
  std::string name;
  std::string bytes;
  Outcome outcome;
  // The expected key-to-value map, when the case reads successfully.
  DiskInfo info;        // kRead
  std::string message;  // otherwise
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class ReadDiskInfoFileTest : public ReadDiskInfoTest,
                             public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReadDiskInfoFileTest, ReadsOrRefuses) {
  const FileCase& c = GetParam();
  writeInfo(c.bytes);
  try {
    const DiskInfo info = readDiskInfo(entry());
    EXPECT_EQ(Outcome::kRead, c.outcome);
    EXPECT_EQ(c.info, info);
  } catch (const IoFailure& failure) {
    EXPECT_EQ(Outcome::kIoFailure, c.outcome);
    EXPECT_EQ(c.message, failure.what());
  } catch (const MalformedDiskInfo& failure) {
    EXPECT_EQ(Outcome::kMalformed, c.outcome);
    EXPECT_EQ(c.message, failure.what());
  }
}

// A single terminator at the end adds no line, but a second one adds an empty line, which has no
// value. LF followed by CR counts as two terminators. A leading byte-order mark stays part of the
// first key. A repeated key is refused even when its value is the same. A byte sequence that does
// not decode fails as IoFailure even after an earlier malformed line, so the whole file is decoded
// before any line is split.
const FileCase kFileCases[] = {
    {"Empty", "", Outcome::kRead, {}, ""},
    {"OneLineNoTerminator", "driver=ahci", Outcome::kRead, {{"driver", "ahci"}}, ""},
    {"OneTerminatorAtEnd", "driver=ahci\r\n", Outcome::kRead, {{"driver", "ahci"}}, ""},
    {"MixedTerminators", "a=1\rb=2\r\nc=3\nd=4", Outcome::kRead,
     {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, ""},
    {"TwoLfAtEnd", "driver=ahci\n\n", Outcome::kMalformed, {}, kNoValue},
    {"TwoCrLfAtEnd", "driver=ahci\r\n\r\n", Outcome::kMalformed, {}, kNoValue},
    {"LfCrIsTwoTerminators", "a=1\n\rb=2", Outcome::kMalformed, {}, kNoValue},
    {"ByteOrderMarkStartsFirstKey", "\xEF\xBB\xBF" "driver=ahci", Outcome::kRead,
     {{"\xEF\xBB\xBF" "driver", "ahci"}}, ""},
    {"KeysAreExact", "Driver=ahci\ndriver=ahci\ndriver =x", Outcome::kRead,
     {{"Driver", "ahci"}, {"driver", "ahci"}, {"driver ", "x"}}, ""},
    {"OtherKeysAndControlCharacters", "a=b=c\nk==v\nt\t=\x01", Outcome::kRead,
     {{"a", "b"}, {"k", ""}, {"t\t", "\x01"}}, ""},
    {"DuplicateWithSameValue", "driver=ahci\ndriver=ahci", Outcome::kMalformed, {},
     "Duplicate key driver (attempted merging values ahci and ahci)"},
    {"DuplicateEmptyKey", "=a\n=b", Outcome::kMalformed, {},
     "Duplicate key  (attempted merging values a and b)"},
    {"DuplicateBeforeEmptyLine", "k=1\nk=2\n\n", Outcome::kMalformed, {},
     "Duplicate key k (attempted merging values 1 and 2)"},
    {"OnlySeparators", "driver=ahci\n==", Outcome::kMalformed, {}, kNoKey},
    {"BlanksOnly", "  ", Outcome::kMalformed, {}, kNoValue},
    {"BadEncodingWinsOverEarlierMalformedLine", "a=1\nbroken\nc=3\nd=4\ne=\xFF", Outcome::kIoFailure,
     {}, "Input length = 1"},
    {"TruncatedSequenceAtEnd", "driver=ahci\npciepath=\xF0\x9F\x98", Outcome::kIoFailure, {},
     "Input length = 3"},
    {"BadContinuation", "k=\xE2\x82" "A", Outcome::kIoFailure, {}, "Input length = 2"},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadDiskInfoFileTest, ::testing::ValuesIn(kFileCases));

TEST_F(ReadDiskInfoTest, MissingFileGivesItsPath) {
  std::filesystem::create_directories(entry());
  // The path alone, with no system text, both when only the file is missing and, in the next test,
  // when the entry is missing too.
  EXPECT_EQ(infoPath(), ioFailureText());
}

TEST_F(ReadDiskInfoTest, MissingEntryGivesTheInfoPath) {
  EXPECT_EQ(infoPath(), ioFailureText());
}

TEST_F(ReadDiskInfoTest, SymbolicLinkLoopGivesLoopText) {
  std::filesystem::create_directories(entry() + "/device");
  // A relative link that names itself in its own directory.
  ASSERT_EQ(0, ::symlink("qorv_block_info", infoPath().c_str()));
  EXPECT_EQ(infoPath() + ": " + std::strerror(ELOOP) +
                " or unable to access attributes of symbolic link",
            ioFailureText());
}

TEST_F(ReadDiskInfoTest, OtherOpenErrorGivesPathAndSystemText) {
  // A regular file where the device directory belongs makes the open fail with ENOTDIR.
  dir.write("sata1/device", "a regular file where a directory belongs");
  EXPECT_EQ(infoPath() + ": " + std::strerror(ENOTDIR), ioFailureText());
}

TEST_F(ReadDiskInfoTest, DirectoryFailsWhileReading) {
  // Opening a directory succeeds and only the read fails, so the text is the system's alone, with
  // no path.
  std::filesystem::create_directories(infoPath());
  EXPECT_EQ(std::strerror(EISDIR), ioFailureText());
}

TEST_F(ReadDiskInfoTest, FollowsLinks) {
  dir.write("real/qorv_block_info", "driver=ahci\n");
  std::filesystem::create_directories(entry());
  // The device directory is a link to another directory, and the info file is read through it.
  ASSERT_EQ(0, ::symlink((dir.path() + "/real").c_str(), (entry() + "/device").c_str()));
  EXPECT_EQ((DiskInfo{{"driver", "ahci"}}), readDiskInfo(entry()));
}

// Permissions do not bind root, so the read happens in a child that is not.
TEST_F(ReadDiskInfoTest, UnreadableFileGivesItsPath) {
  using std::filesystem::perms;
  writeInfo("driver=ahci\n");
  std::filesystem::permissions(infoPath(), perms::none);
  // Every directory on the way stays open to others: only the file refuses.
  for (const std::string& directory : {dir.path(), entry(), entry() + "/device"}) {
    // Group and others may traverse every directory, so the unprivileged child reaches the file
    // and fails only on the file's own permissions.
    std::filesystem::permissions(directory, perms::owner_all | perms::group_exec | perms::others_exec);
  }
  // runUnprivileged returns the string that the lambda produced in the child, here the failure
  // text, which must be the bare path.
  EXPECT_EQ(infoPath(), testing::runUnprivileged([this]() -> std::string {
    try {
      readDiskInfo(entry());
    } catch (const IoFailure& failure) {
      return failure.what();
    }
    return "no I/O failure";
  }));
}

}  // namespace
}  // namespace org::velmora
