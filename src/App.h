#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layout/LaidOutDts.h"

namespace org::velmora {

// The command line and the order of one run: read and lay out the input,
// scan the disks, write the output.
class App {
 public:
  static constexpr const char* kUsage = "Usage: dtsslots <path to dts file> [output path]";
  static constexpr const char* kBlockDirectory = "/sys/block/";

  // `blockDirectory` is where the disks are listed; tests give the scan a
  // directory of their own.
  explicit App(std::string blockDirectory = kBlockDirectory);

  // The tool's entry: the arguments without the program's name. Returns the
  // exit status for the usage line and for failures the run handles itself;
  // other failures leave as exceptions (the process entry reports them).
  int main(const std::vector<std::string>& args);

  // What the last run parsed (null before one), handed over to the caller.
  std::unique_ptr<LaidOutDts> takeParsedInput() { return std::move(input_); }

 private:
  int scanAndWrite(const std::string& outputPath);

  std::string blockDirectory_;
  std::unique_ptr<LaidOutDts> input_;
};

}  // namespace org::velmora
