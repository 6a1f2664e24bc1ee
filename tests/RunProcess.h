#pragma once

#include <string>
#include <vector>

// Runs a program to its end and keeps what it printed.
struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, or 0
  std::string out;
  std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv);

// Runs `argv` in a private mount namespace in which it may mount: plain
// `unshare --mount` where that works (root), else inside a user namespace
// that maps the caller to root (`unshare --map-root-user --mount`), so a
// normal user can run these too where the kernel allows user namespaces.
// Tests call mountNamespaceRefusal() first and skip (fail under CI) when it
// returns a reason.
ProcessResult runInMountNamespace(const std::vector<std::string>& argv);
std::string mountNamespaceRefusal();
// The words that start a command in such a namespace ("unshare" ...).
const std::vector<std::string>& mountNamespaceCommand();

// Runs the built dtsslots with `args` in a private mount namespace in which
// `blockDirectory` is bind-mounted over /sys/block.
ProcessResult runToolOverBlockDirectory(const std::string& blockDirectory,
                                        const std::vector<std::string>& args);
