/*
 * Starts test programs with posix_spawn and collects how they ended and what they printed.
 * StartedProcess sends standard output and error to two temporary files that wait() reads back
 * after reaping, or points one stream at a pipe whose read end is already closed. holdStill()
 * keeps any status it reaps in endedStatus_, so wait() never reaps twice. A probe run once per
 * process picks the first unshare command that can bind-mount over /sys/block, and the namespace
 * helpers put that command before the words they run.
 */
#include "RunProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
  // mkstemp creates the file and makes the name unique; the spawn actions open it without O_CREAT,
  // so it must already exist.
  std::string pattern = std::string(P_tmpdir) + "/dtsslots-" + tag + "-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd >= 0) close(fd);
  return pattern;
}

}  // namespace

void startAsAShellDoes(posix_spawnattr_t* attributes) {
  posix_spawnattr_init(attributes);
  sigset_t signals;
  // Every signal returns to its default action, so an ignored SIGPIPE in this process is not
  // inherited and a write to a pipe without reader ends the child.
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(attributes, &signals);
  posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

StartedProcess::StartedProcess(const std::vector<std::string>& argv, int streamWithReaderGone) {
  outPath_ = tempPath("out");
  errPath_ = tempPath("err");
  int ends[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  startAsAShellDoes(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (streamWithReaderGone != 0 && pipe(ends) == 0) {
    // Closing the read end before the spawn leaves the child a pipe with no reader at all.
    close(ends[0]);
    // The other output stream goes to /dev/null: with 1 descriptor 2 is opened there, with 2
    // descriptor 1.
    posix_spawn_file_actions_addopen(&actions, 3 - streamWithReaderGone, "/dev/null", O_WRONLY,
                                     0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], streamWithReaderGone);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_TRUNC, 0);
  }
  std::vector<char*> raw;
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  // pid_ of -1 marks a failed start; wait() then reaps nothing and reads the empty files.
  if (posix_spawnp(&pid_, raw[0], &actions, &attributes, raw.data(), environ) != 0) pid_ = -1;
  // Closing the parent's write end leaves the child's copy as the only one.
  if (ends[1] >= 0) close(ends[1]);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

StartedProcess::~StartedProcess() {
  if (pid_ > 0) {
    // Only a process not yet reaped has pid_ above 0, since wait() sets it to -1.
    kill(pid_, SIGKILL);
    wait();
  }
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
}

bool StartedProcess::holdStill() {
  if (pid_ <= 0 || endedStatus_ != -1 || kill(pid_, SIGSTOP) != 0) return false;
  int wstatus = 0;
  // WUNTRACED makes waitpid return on the stop; if the child ended instead, its status is reaped
  // here and kept.
  while (waitpid(pid_, &wstatus, WUNTRACED) < 0 && errno == EINTR) {
  }
  if (WIFSTOPPED(wstatus)) return true;
  endedStatus_ = wstatus;
  return false;
}

void StartedProcess::resume() {
  if (pid_ > 0 && endedStatus_ == -1) kill(pid_, SIGCONT);
}

ProcessResult StartedProcess::wait() {
  ProcessResult result;
  if (pid_ > 0) {
    int wstatus = endedStatus_;
    // A status already reaped by holdStill() is used as it is, since waitpid on that pid would
    // fail.
    while (endedStatus_ == -1 && waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  }
  result.out = slurp(outPath_);
  result.err = slurp(errPath_);
  return result;
}

ProcessResult runProcess(const std::vector<std::string>& argv) {
  return StartedProcess(argv).wait();
}

namespace {

struct MountNamespace {
  std::vector<std::string> command;  // the unshare words that work here
  std::string refusal;               // why neither works; empty when one does
};

// Tries each way once per process: can it bind-mount over /sys/block?
const MountNamespace& mountNamespace() {
  // The static is initialised once, so the probe runs at most once per process.
  static const MountNamespace found = [] {
    MountNamespace result;
    std::string empty = tempPath("probe");
    // Only the unique name is wanted: the file goes and a directory takes its place.
    std::remove(empty.c_str());
    if (mkdir(empty.c_str(), 0755) != 0) {
      result.refusal = "cannot make a probe directory";
      return result;
    }
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"unshare", "--mount"},
          std::vector<std::string>{"unshare", "--map-root-user", "--mount"}}) {
      std::vector<std::string> probe = command;
      // sh hands the directory over as $0, so the probe bind-mounts that empty directory over
      // /sys/block.
      probe.insert(probe.end(), {"sh", "-c", "mount --bind \"$0\" /sys/block", empty});
      ProcessResult run = runProcess(probe);
      // The first command whose probe exits 0 wins; its success clears reasons gathered from an
      // earlier command.
      if (run.status == 0) {
        result.command = command;
        result.refusal.clear();
        break;
      }
      std::string words;
      for (const std::string& word : command) words += (words.empty() ? "" : " ") + word;
      // For instance "`unshare --mount` refused: status 1" when that probe printed nothing.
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

std::vector<std::string> toolOverBlockDirectory(const std::string& blockDirectory,
                                                const std::vector<std::string>& args) {
  std::vector<std::string> argv = mountNamespace().command;
  // $0 is the block directory and $@ the binary with args; exec replaces the shell, so status and
  // output are the tool's own.
  argv.insert(argv.end(), {"sh", "-c", "mount --bind \"$0\" /sys/block && exec \"$@\"",
                           blockDirectory, DTSSLOTS_BINARY});
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ProcessResult runToolOverBlockDirectory(const std::string& blockDirectory,
                                        const std::vector<std::string>& args) {
  return runProcess(toolOverBlockDirectory(blockDirectory, args));
}
