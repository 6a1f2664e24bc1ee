#include "App.h"

#include <utility>

#include "disks/DiskScan.h"
#include "platform/Console.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystemPath.h"
#include "platform/InputText.h"
#include "platform/IoFailure.h"
#include "platform/OutputFile.h"

namespace org::velmora {
namespace {

// Entries of the block-device directory whose names begin with these four
// letters are SATA disks.
constexpr const char* kDiskNamePrefix = "sata";

}  // namespace

App::App(std::string blockDirectory) : blockDirectory_(std::move(blockDirectory)) {}

int App::main(const std::vector<std::string>& args) {
  if (args.size() != 1 && args.size() != 2) {
    printLine(kUsage);
    return 1;
  }
  const std::string inputPath = toFileSystemPath(args[0]);
  const std::string outputPath = toFileSystemPath(args.size() == 2 ? args[1] : args[0] + ".out");

  // Every layout edit and the whole path index exist before any disk is read.
  input_ = std::make_unique<LaidOutDts>(readWholeFile(inputPath));
  return scanAndWrite(outputPath);
}

// Scans the disks, closes the listing, writes the output. Only I/O
// failures of opening the listing and of the output file are handled here;
// the listing is closed before any failure is reported. It is closed
// before the write, so that once the output has replaced its target
// nothing is left that could still fail the run.
int App::scanAndWrite(const std::string& outputPath) {
  Standardizer& standardizer = input_->standardizer();
  const std::string directory = toFileSystemPath(blockDirectory_);
  const std::string diskPrefix =
      (directory == "/" ? "" : directory) + "/" + kDiskNamePrefix;
  DirectoryListing listing;
  try {
    listing.open(directory);
    while (auto entry = listing.next()) {
      if (isSataDisk(diskPrefix, *entry)) {
        processDisk(diskPrefix, standardizer, *entry);
      }
    }
    listing.close();
    writeOutputFile(outputPath,
                    [&standardizer](TextSink& sink) { standardizer.rewriter.render(sink); });
  } catch (const IoFailure& failure) {
    listing.closeQuietly();
    printLine(std::string("update dts error:") + failure.what());
    return 1;
  } catch (...) {
    listing.closeQuietly();
    throw;
  }
  return 0;
}

}  // namespace org::velmora
