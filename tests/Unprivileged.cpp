#include "Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace org::velmora::testing {

namespace {

constexpr uid_t kNobody = 65534;

// Runs in the child: gives up root, then does the work. Returns the text
// for the parent, prefixed with one status byte: 'r' result, 'e' setup failed.
std::string childReport(const std::function<std::string()>& work,
                        const std::vector<gid_t>& groups) {
  if (::geteuid() == 0) {
    // Supplementary groups first, then the group, then the user: only root
    // may change the first two.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0) {
      return std::string("e") + "cannot become nobody: " + std::strerror(errno);
    }
    if (::geteuid() == 0 || ::getuid() == 0) return "estill root after setuid";
  }
  try {
    return "r" + work();
  } catch (const std::exception& e) {
    return std::string("rexception: ") + e.what();
  }
}

void writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string runUnprivileged(const std::function<std::string()>& work,
                            const std::vector<gid_t>& supplementaryGroups) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    writeAll(pipeEnds[1], childReport(work, supplementaryGroups));
    // No exit handlers: the parent's test framework and buffers stay theirs.
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  const std::string report = readAll(pipeEnds[0]);
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
    throw std::runtime_error("the unprivileged child did not finish: " + report);
  }
  if (report[0] != 'r') throw std::runtime_error(report.substr(1));
  return report.substr(1);
}

}  // namespace org::velmora::testing
