#pragma once

#include <string>
#include <vector>

// Runs a program to its end and keeps what it printed.
struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv);

// Runs the built dtsslots with `args` in a private mount namespace in which
// `blockDirectory` is bind-mounted over /sys/block. Tests call
// mountNamespaceRefusal() first and skip when it returns a reason.
ProcessResult runToolOverBlockDirectory(const std::string& blockDirectory,
                                        const std::vector<std::string>& args);
std::string mountNamespaceRefusal();
