#pragma once

// Runs of the built binary in which something happens while it writes its
// output file.
#include <signal.h>
#include <sys/inotify.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "DirectoryWatch.h"
#include "RunProcess.h"
#include "platform/Sanitizers.h"

namespace org::velmora::testing {

// Property lines for a node's body, enough that writing the output lasts
// long after its first buffer shows (a sanitized binary, which writes more
// slowly, needs fewer).
inline std::string propertiesForALongWrite() {
#ifdef DTSSLOTS_ADDRESS_SANITIZER
  constexpr int kLines = 30000;
#else
  constexpr int kLines = 200000;
#endif
  std::string lines;
  for (int i = 0; i < kLines; ++i) lines += "\tprop" + std::to_string(i) + " = <0x1 0x2 0x3>;\n";
  return lines;
}

// Runs `argv`, which writes the output file `target`, and sends it `signal`
// as soon as the new file beside the target (".NAME.dtsslots-XXXXXX") first
// gets text. `sent` says whether it did; when the new file got no text
// within a minute, the run is only waited for.
inline ProcessResult runSignalledWhileWriting(const std::vector<std::string>& argv,
                                              const std::string& target, int signal,
                                              bool& sent) {
  const std::filesystem::path path(target);
  DirectoryWatch watch(path.parent_path().string(), IN_MODIFY);
  StartedProcess run(argv);
  const std::string newFile = "." + path.filename().string() + ".dtsslots-";
  sent = run.pid() > 0 && watch.waitFor(newFile, std::chrono::seconds(60)) != "" &&
         ::kill(run.pid(), signal) == 0;
  return run.wait();
}

}  // namespace org::velmora::testing
