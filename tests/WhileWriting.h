#pragma once

// Runs of the built binary in which something happens while it writes its
// output file.
#include <signal.h>
#include <sys/inotify.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

struct HeldRun {
  // Whether the run was stopped while its new file existed, that is after
  // the file got text and before its rename.
  bool heldWhileWriting = false;
  ProcessResult result;
};

// Runs `argv`, which writes the output file `target` (holding `oldText`),
// and holds it still (SIGSTOP) as soon as the new file beside the target
// (".NAME.dtsslots-XXXXXX") first gets text. When that file is still there,
// the run is in the middle of its write: `whileHeld` gets its pid, and the
// run resumes, taking first what `whileHeld` sent it. A run that finished
// its write before it could be held (a busy machine) is not a fault: the
// target gets `oldText` back and the run is tried again, up to five times.
inline HeldRun runHeldWhileWriting(const std::vector<std::string>& argv, const std::string& target,
                                   const std::string& oldText,
                                   const std::function<void(pid_t)>& whileHeld) {
  const std::filesystem::path path(target);
  const std::string directory = path.parent_path().string();
  const std::string newFile = "." + path.filename().string() + ".dtsslots-";
  const auto newFileThere = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename().string().rfind(newFile, 0) == 0) return true;
    }
    return false;
  };
  HeldRun run;
  for (int attempt = 0; attempt < 5 && !run.heldWhileWriting; ++attempt) {
    std::ofstream(target, std::ios::binary | std::ios::trunc) << oldText;
    DirectoryWatch watch(directory, IN_MODIFY);
    StartedProcess process(argv);
    if (process.pid() > 0 && watch.waitFor(newFile, std::chrono::seconds(60)) != "" &&
        process.holdStill()) {
      run.heldWhileWriting = newFileThere();
      if (run.heldWhileWriting) whileHeld(process.pid());
      process.resume();
    }
    run.result = process.wait();
  }
  return run;
}

// The same, sending `signal` while the run is held.
inline HeldRun runSignalledWhileWriting(const std::vector<std::string>& argv,
                                        const std::string& target, const std::string& oldText,
                                        int signal) {
  return runHeldWhileWriting(argv, target, oldText, [signal](pid_t pid) { ::kill(pid, signal); });
}

}  // namespace org::velmora::testing
