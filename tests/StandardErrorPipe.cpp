/*
 * Runs a program whose standard error is a pipe of about one page that the test drains only when
 * it chooses, so a test can catch the program blocked in a write to descriptor 2.
 * waitUntilBlockedWritingErrors() polls until the pipe is full and a thread sits in write(2) on
 * descriptor 2; readAllAndWait() then drains the pipe to end of file and reaps the program.
 */
#include "StandardErrorPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

extern char** environ;

namespace org::velmora::testing {
namespace {

// Whether one of `pid`'s threads is inside write(2) on descriptor 2: its
// /proc syscall line starts with the call's number and its first argument.
bool writingToStandardError(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* directory = ::opendir(tasks.c_str());
  if (directory == nullptr) return false;
  // Each syscall file starts with the call number and then its arguments in hex, so the prefix is
  // the write number followed by " 0x2 ".
  const std::string writeCall = std::to_string(SYS_write) + " 0x2 ";
  bool writing = false;
  while (const dirent* entry = ::readdir(directory)) {
    // Skips the . and .. entries.
    if (entry->d_name[0] == '.') continue;
    std::ifstream call(tasks + "/" + entry->d_name + "/syscall");
    std::string line;
    std::getline(call, line);
    if (line.rfind(writeCall, 0) == 0) writing = true;
  }
  ::closedir(directory);
  return writing;
}

}  // namespace

ProcessWithErrorPipe::ProcessWithErrorPipe(const std::vector<std::string>& argv) {
  int ends[2];
  // O_CLOEXEC keeps both ends out of the child, except the write end that dup2 puts on descriptor
  // 2.
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  reader_ = ends[0];
  ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(::sysconf(_SC_PAGESIZE)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
  posix_spawnattr_t attributes;
  startAsAShellDoes(&attributes);
  std::vector<char*> raw;
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  if (posix_spawnp(&pid_, raw[0], &actions, &attributes, raw.data(), environ) != 0) pid_ = -1;
  ::close(ends[1]);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

ProcessWithErrorPipe::~ProcessWithErrorPipe() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (reader_ >= 0) ::close(reader_);
}

bool ProcessWithErrorPipe::waitUntilBlockedWritingErrors(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const long pipeBytes = ::fcntl(reader_, F_GETPIPE_SZ);
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int waiting = 0;
    // A full pipe alone is not enough; the /proc check confirms a thread is blocked in that write.
    if (::ioctl(reader_, FIONREAD, &waiting) == 0 && waiting >= pipeBytes &&
        writingToStandardError(pid_)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

ProcessResult ProcessWithErrorPipe::readAllAndWait() {
  ProcessResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(reader_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // 0 is end of file; any error other than EINTR also stops reading.
    if (got <= 0) break;
    result.err.append(buffer, static_cast<std::size_t>(got));
  }
  if (pid_ > 0) {
    int wstatus = 0;
    while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  }
  return result;
}

}  // namespace org::velmora::testing
