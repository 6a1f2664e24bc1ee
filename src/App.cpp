#include "App.h"

#include <memory>
#include <optional>
#include <utility>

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

// What a run builds from the input: the character stream, the tokens, the
// parse tree (owned by the parser) and the Standardizer over them.
struct ParsedInput {
  explicit ParsedInput(std::string utf8)
      : chars(std::move(utf8)), lexer(&chars), tokens(&lexer), parser(&tokens) {}

  dts::CodePointStream chars;
  dts::DTSLexer lexer;
  antlr4::CommonTokenStream tokens;
  dts::GuardedDTSParser parser;
  std::optional<Standardizer> standardizer;  // built after the parse
};

// A run of the tool keeps its input here until the process ends: freeing
// millions of tokens and tree nodes one by one takes a fifth of the run,
// and the process is about to give all its memory back at once. Reachable
// from here, none of it counts as a leak.
ParsedInput* inputKeptUntilExit = nullptr;

}  // namespace

int App::main(const std::vector<std::string>& args) {
  return run(args, kBlockDirectory, Teardown::AtProcessExit);
}

int App::run(const std::vector<std::string>& args, const std::string& blockDirectory) {
  return run(args, blockDirectory, Teardown::Free);
}

int App::run(const std::vector<std::string>& args, const std::string& blockDirectory,
             Teardown teardown) {
  if (args.size() != 1 && args.size() != 2) {
    printLine(kUsage);
    return 1;
  }
  const std::string inputPath = toFileSystemPath(args[0]);
  const std::string outputPath = toFileSystemPath(args.size() == 2 ? args[1] : args[0] + ".out");

  auto input = std::make_unique<ParsedInput>(repairUtf8Lenient(readWholeFile(inputPath)));
  dts::DTSParser::DtsContext* tree = input->parser.dts();

  Standardizer& standardizer = input->standardizer.emplace(&input->tokens);
  dts::IterativeTreeWalker().walk(&standardizer, tree);

  const int status = scanAndWrite(standardizer, blockDirectory, outputPath);
  if (teardown == Teardown::AtProcessExit) {
    delete inputKeptUntilExit;  // a second run in one process frees the first
    inputKeptUntilExit = input.release();
  }
  return status;
}

}  // namespace org::velmora
