#pragma once

#include <string>
#include <vector>

namespace org::velmora {

// The command line and the order of one run.
class App {
 public:
  // The tool's entry: the arguments without the program's name. Returns the
  // exit status for the usage line and for failures the run handles itself;
  // other failures leave as exceptions (the process entry reports them).
  static int main(const std::vector<std::string>& args);

  // The same run over another block-device directory than "/sys/block/",
  // so that tests can give the scan a directory of their own.
  static int run(const std::vector<std::string>& args, const std::string& blockDirectory);

  // How the parsed input is let go when the run returns: freed, or left to
  // the end of the process (main).
  enum class Teardown { Free, AtProcessExit };
  static int run(const std::vector<std::string>& args, const std::string& blockDirectory,
                 Teardown teardown);

  static constexpr const char* kUsage = "Usage: dtsslots <path to dts file> [output path]";
  static constexpr const char* kBlockDirectory = "/sys/block/";
};

}  // namespace org::velmora
