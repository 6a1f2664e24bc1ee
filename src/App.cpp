#include "App.h"

#include <memory>

#include "antlr4-runtime.h"
#include "CodePointStream.h"
#include "Console.h"
#include "DTSLexer.h"
#include "DirectoryListing.h"
#include "DiskScanWithStandardizer.h"
#include "FileSystemPath.h"
#include "GuardedDTSParser.h"
#include "InputText.h"
#include "IoFailure.h"
#include "IterativeTreeWalker.h"
#include "OutputFile.h"
#include "Standardizer.h"

namespace org::velmora {
namespace {

// Entries of the block-device directory whose names begin with these four
// letters are SATA disks.
constexpr const char* kDiskNamePrefix = "sata";

// Steps 6 to 8: scan the disks, write the output, close the listing. Only
// I/O failures of opening the listing and of the output file are handled
// here; the listing is closed before any failure is reported.
int scanAndWrite(Standardizer& standardizer, const std::string& blockDirectory,
                 const std::string& outputPath) {
  const std::string directory = toFileSystemPath(blockDirectory);
  const std::string diskPrefix =
      (directory == "/" ? "" : directory) + "/" + kDiskNamePrefix;
  DirectoryListing listing;
  try {
    listing.open(directory);
    while (auto entry = listing.next()) {
      if (isSataDisk(diskPrefix, *entry)) processDisk(diskPrefix, standardizer, *entry);
    }
    writeOutputFile(outputPath, standardizer.rewriter.getText());
  } catch (const IoFailure& failure) {
    listing.closeQuietly();
    printLine(std::string("update dts error:") + failure.what());
    return 1;
  } catch (...) {
    listing.closeQuietly();
    throw;
  }
  listing.close();
  return 0;
}

}  // namespace

int App::main(const std::vector<std::string>& args) { return run(args, kBlockDirectory); }

int App::run(const std::vector<std::string>& args, const std::string& blockDirectory) {
  if (args.size() != 1 && args.size() != 2) {
    printLine(kUsage);
    return 1;
  }
  const std::string inputPath = toFileSystemPath(args[0]);
  const std::string outputPath = toFileSystemPath(args.size() == 2 ? args[1] : args[0] + ".out");

  dts::CodePointStream chars(repairUtf8Lenient(readWholeFile(inputPath)));
  dts::DTSLexer lexer(&chars);
  antlr4::CommonTokenStream tokens(&lexer);
  dts::GuardedDTSParser parser(&tokens);
  dts::DTSParser::DtsContext* tree = parser.dts();

  Standardizer standardizer(&tokens);
  dts::IterativeTreeWalker().walk(&standardizer, tree);

  return scanAndWrite(standardizer, blockDirectory, outputPath);
}

}  // namespace org::velmora
