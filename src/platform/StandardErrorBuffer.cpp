#include "platform/StandardErrorBuffer.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/EndingSignals.h"

namespace org::velmora {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

// Hands `size` bytes to standard error; false when it cannot take them.
// Safe in a signal handler.
bool writeOut(const char* text, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t wrote = ::write(STDERR_FILENO, text, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// std::cerr's buffer. The kept text is buffer_[written_, used_): both
// counters change only once the bytes they count are in place, so a signal
// handler that interrupts the writing thread writes out exactly what is
// kept and not yet out.
class StandardErrorBuffer final : public std::streambuf {
 public:
  // From a signal handler: writes out what is kept, once; afterwards the
  // buffer takes no more text.
  void writeOutOnSignal() noexcept {
    if (ended_.exchange(true)) return;
    const std::size_t from = written_.load();
    const std::size_t to = used_.load();
    if (to > from) writeOut(buffer_ + from, to - from);
  }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (ended_.load()) return count;
    const auto size = static_cast<std::size_t>(count);
    if (size > kBufferBytes - used_.load()) {
      if (!writeKept()) return 0;
      if (size > kBufferBytes) return writeOut(text, size) ? count : 0;
    }
    const std::size_t used = used_.load();
    std::memcpy(buffer_ + used, text, size);
    used_.store(used + size);
    return count;
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char text = traits_type::to_char_type(c);
    return xsputn(&text, 1) == 1 ? c : traits_type::eof();
  }

  int sync() override { return writeKept() ? 0 : -1; }

 private:
  bool writeKept() {
    if (ended_.load()) return true;
    const std::size_t to = used_.load();
    bool wrote = true;
    // written_ follows every write, so that a signal handler interrupting
    // this loop writes out only the rest.
    for (std::size_t from = written_.load(); from < to;) {
      const ssize_t count = ::write(STDERR_FILENO, buffer_ + from, to - from);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        wrote = false;
        break;
      }
      from += static_cast<std::size_t>(count);
      written_.store(from);
    }
    // Emptied even when standard error refused the text: it is lost, as a
    // failed write of an unbuffered stream loses it.
    written_.store(to);
    used_.store(0);
    written_.store(0);
    return wrote;
  }

  char buffer_[kBufferBytes];
  std::atomic<std::size_t> written_{0};
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> ended_{false};
};

StandardErrorBuffer* gBuffer = nullptr;

// By signal number: the action each had before the handler.
struct sigaction gPrevious[_NSIG];

void onEndingSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  gBuffer->writeOutOnSignal();
  errno = savedErrno;
  takeFormerAction(signal, info, gPrevious[signal]);
}

}  // namespace

void bufferStandardError() {
  if (gBuffer != nullptr) return;
  // Never destroyed: the streams are flushed at exit, after static objects
  // of this file could have gone.
  gBuffer = new StandardErrorBuffer;
  std::cerr.flush();
  std::cerr.rdbuf(gBuffer);
  std::cerr.unsetf(std::ios::unitbuf);

  useAlternateSignalStack();
  struct sigaction action {};
  action.sa_sigaction = onEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  installForEndingSignals(action, gPrevious);
}

}  // namespace org::velmora
