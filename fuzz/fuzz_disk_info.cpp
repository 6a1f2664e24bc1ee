// Fuzz target: arbitrary bytes as one disk's information file, read by
// readDiskInfo and then taken through the per-disk step, which puts its
// values into a small board laid out by the tool's own Standardizer.
//
// Expected outcomes: a map, MalformedDiskInfo, an IoFailure exactly when
// the bytes are not valid UTF-8, and the step's ProcessExit. Anything else
// is a finding.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "disks/DiskInfo.h"
#include "disks/DiskScan.h"
#include "dts/StringContent.h"
#include "layout/LaidOutDts.h"
#include "platform/IoFailure.h"
#include "platform/ProcessExit.h"
#include "platform/Utf8Check.h"

namespace {

using org::velmora::DiskInfo;

// <dir>/sata1/device/qorv_block_info, made once per process in a fresh
// directory under /dev/shm (memory, when it exists) or $TMPDIR.
std::string gDirectory;
std::string gEntry;
std::string gInfoFile;

[[noreturn]] void fail(const std::string& what) {
  std::cerr.clear();
  std::cerr << "fuzz_disk_info: " << what << '\n';
  std::abort();
}

void removeTree() {
  if (gDirectory.empty()) return;
  ::unlink(gInfoFile.c_str());
  ::rmdir((gEntry + "/device").c_str());
  ::rmdir(gEntry.c_str());
  ::rmdir(gDirectory.c_str());
}

void makeTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
  std::string pattern = base + "/fuzz_disk_info.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a directory under " + base);
  gDirectory = pattern;
  gEntry = gDirectory + "/sata1";
  gInfoFile = org::velmora::diskInfoPath(gEntry);
  if (::mkdir(gEntry.c_str(), 0700) != 0 || ::mkdir((gEntry + "/device").c_str(), 0700) != 0) {
    fail("cannot create " + gEntry + "/device");
  }
  std::atexit(removeTree);
}

void writeInfoFile(std::string_view bytes) {
  const int fd = ::open(gInfoFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot write " + gInfoFile);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) fail("cannot write " + gInfoFile);
    done += static_cast<std::size_t>(wrote);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The step prints every pair: keep the log readable and the run fast.
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::badbit);
  makeTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  writeInfoFile(bytes);
  const bool validUtf8 = !org::velmora::findUtf8Fault(bytes);

  DiskInfo info;
  try {
    info = org::velmora::readDiskInfo(gEntry);
  } catch (const org::velmora::IoFailure&) {
    if (validUtf8) fail("IoFailure on a readable, valid UTF-8 file");
    return 0;
  } catch (const org::velmora::MalformedDiskInfo&) {
    return 0;
  }
  if (!validUtf8) fail("invalid UTF-8 read without an IoFailure");

  // The per-disk step on the same file, into slot "1" of a fresh board.
  // Whatever the file holds, the rendering keeps the board's shape: only the
  // two values between "= " and ";" may change.
  static const std::string kBoard =
      "/dts-v1/;\n/ { internal_slot@1 { ahci { pcie_root = \"\"; ata_port = <0>; }; }; };\n";
  static const std::string kBeforeRoot =
      "/dts-v1/;\r\n/ {\r\n\tinternal_slot@1 {\r\n\t\tahci {\r\n\t\t\tpcie_root = ";
  static const std::string kBeforePort = ";\r\n\t\t\tata_port = ";
  static const std::string kAfterPort = ";\r\n\t\t};\r\n\t};\r\n};\r\n";
  org::velmora::LaidOutDts board(kBoard);
  try {
    org::velmora::processDisk(gDirectory + "/sata", board.standardizer(), gEntry);
  } catch (const org::velmora::MalformedDiskInfo&) {
  } catch (const org::velmora::ProcessExit&) {
    fail("the step's I/O failed on a file read just before");
  }
  const std::string text = board.standardizer().rewriter.getText();
  const std::size_t portAt = text.rfind(kBeforePort);
  if (text.rfind(kBeforeRoot, 0) != 0 || portAt == std::string::npos ||
      text.size() < kAfterPort.size() ||
      text.compare(text.size() - kAfterPort.size(), kAfterPort.size(), kAfterPort) != 0) {
    fail("the board lost its shape: " + text);
  }
  // The pcie_root value is one DTS string whose text needs no escape.
  const std::string root = text.substr(kBeforeRoot.size(), portAt - kBeforeRoot.size());
  if (root.size() < 2 || root.front() != '"' || root.back() != '"' ||
      org::velmora::dts::firstCharNeedingEscape(root.substr(1, root.size() - 2))) {
    fail("pcie_root is not one plain string: " + root);
  }
  return 0;
}
