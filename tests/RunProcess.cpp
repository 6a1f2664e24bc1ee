#include "RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string tempPath(const char* tag) {
  std::string pattern = std::string(P_tmpdir) + "/dtsslots-" + tag + "-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd >= 0) close(fd);
  return pattern;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv) {
  std::string outPath = tempPath("out");
  std::string errPath = tempPath("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
  std::vector<char*> raw;
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  ProcessResult result;
  pid_t pid;
  if (posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

namespace {

struct MountNamespace {
  std::vector<std::string> command;  // the unshare words that work here
  std::string refusal;               // why neither works; empty when one does
};

// Tries each way once per process: can it bind-mount over /sys/block?
const MountNamespace& mountNamespace() {
  static const MountNamespace found = [] {
    MountNamespace result;
    std::string empty = tempPath("probe");
    std::remove(empty.c_str());
    if (mkdir(empty.c_str(), 0755) != 0) {
      result.refusal = "cannot make a probe directory";
      return result;
    }
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"unshare", "--mount"},
          std::vector<std::string>{"unshare", "--map-root-user", "--mount"}}) {
      std::vector<std::string> probe = command;
      probe.insert(probe.end(), {"sh", "-c", "mount --bind \"$0\" /sys/block", empty});
      ProcessResult run = runProcess(probe);
      if (run.status == 0) {
        result.command = command;
        result.refusal.clear();
        break;
      }
      std::string words;
      for (const std::string& word : command) words += (words.empty() ? "" : " ") + word;
      result.refusal += "`" + words + "` refused: " +
                        (run.err.empty() ? "status " + std::to_string(run.status) + "\n" : run.err);
    }
    rmdir(empty.c_str());
    if (!result.refusal.empty()) {
      result.refusal = "no private mount namespace (needs root or unprivileged user "
                       "namespaces): " + result.refusal;
    }
    return result;
  }();
  return found;
}

}  // namespace

std::string mountNamespaceRefusal() { return mountNamespace().refusal; }

const std::vector<std::string>& mountNamespaceCommand() { return mountNamespace().command; }

ProcessResult runInMountNamespace(const std::vector<std::string>& argv) {
  std::vector<std::string> full = mountNamespace().command;
  full.insert(full.end(), argv.begin(), argv.end());
  return runProcess(full);
}

ProcessResult runToolOverBlockDirectory(const std::string& blockDirectory,
                                        const std::vector<std::string>& args) {
  std::vector<std::string> argv = {
      "sh", "-c", "mount --bind \"$0\" /sys/block && exec \"$@\"", blockDirectory, DTSSLOTS_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runInMountNamespace(argv);
}
