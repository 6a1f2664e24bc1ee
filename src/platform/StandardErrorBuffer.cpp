#include "platform/StandardErrorBuffer.h"

#include <pthread.h>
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

// By signal number: the action each had before the handler.
struct sigaction gPrevious[_NSIG];

// std::cerr's buffer. The kept text is buffer_[written_, used_): both
// counters change only once the bytes they count are in place, so a signal
// handler that interrupts the thread while it keeps text writes out exactly
// what is kept and not yet out.
//
// While text is being written the handler cannot know how much of it a
// write has passed on (a write to a slow pipe or terminal that a signal
// interrupts returns a part), so it only notes the signal; the writing
// code, once the write has returned, writes out the rest and ends the
// process by that signal. Either way every byte goes out once, in order.
class StandardErrorBuffer final : public std::streambuf {
 public:
  // From a signal handler: true when a write is under way and the signal is
  // left to it.
  bool leaveToTheWrite(int signal) noexcept {
    if (!writing_.load()) return false;
    int none = 0;
    pendingSignal_.compare_exchange_strong(none, signal);
    return true;
  }

  // From a signal handler: writes out what is kept, once; afterwards the
  // buffer takes no more text.
  void writeOutOnSignal() noexcept {
    if (!ended_.exchange(true)) writeOutWhatIsKept();
  }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (ended_.load()) return count;
    const auto size = static_cast<std::size_t>(count);
    if (size > kBufferBytes - used_.load()) {
      if (!writeKept()) return 0;
      // Too large for the buffer, which is empty now: written as it stands.
      if (size > kBufferBytes) return writeAll(text, size, [](std::size_t) {}) ? count : 0;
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
  void writeOutWhatIsKept() noexcept {
    const std::size_t from = written_.load();
    const std::size_t to = used_.load();
    if (to > from) writeOut(buffer_ + from, to - from);
  }

  // Writes `size` bytes at `text` to standard error; `passed` gets the
  // count that went out after each part. A signal that lands meanwhile is
  // left to this: once the write under way has returned and its count is
  // taken, the rest goes out and the signal takes its action. False when
  // standard error refused the text.
  template <typename Passed>
  bool writeAll(const char* text, std::size_t size, Passed passed) {
    writing_.store(true);
    bool wrote = true;
    std::size_t done = 0;
    while (done < size && !ended_.load()) {
      const ssize_t count = ::write(STDERR_FILENO, text + done, size - done);
      const int error = errno;
      if (count > 0) {
        done += static_cast<std::size_t>(count);
        passed(done);
      }
      endOnPendingSignal(text + done, size - done);
      if (count < 0 && error == EINTR) continue;
      if (count <= 0) {
        wrote = false;
        break;
      }
    }
    writing_.store(false);
    endOnPendingSignal(text + done, size - done);  // one that came after the last write
    return wrote;
  }

  bool writeKept() {
    if (ended_.load()) return true;
    const std::size_t from = written_.load();
    const std::size_t to = used_.load();
    const bool wrote = writeAll(buffer_ + from, to - from,
                                [&](std::size_t done) { written_.store(from + done); });
    // Emptied even when standard error refused the text: it is lost, as a
    // failed write of an unbuffered stream loses it.
    written_.store(to);
    used_.store(0);
    written_.store(0);
    return wrote;
  }

  // When a signal was left to the write that just returned: writes out the
  // rest of that write's text, `size` bytes at `text` (the kept text, or
  // text too large for the buffer while nothing is kept), then lets the
  // signal take the action it had before the handler. Other signals wait
  // meanwhile, so nothing cuts the text short.
  void endOnPendingSignal(const char* text, std::size_t size) {
    const int signal = pendingSignal_.load();
    if (signal == 0) return;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    if (!ended_.exchange(true)) writeOut(text, size);
    takeFormerAction(signal, nullptr, gPrevious[signal]);
    pendingSignal_.store(0);
    // The signal is taken here; an action that does not end the process
    // lets the run go on, with standard error no longer kept.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  char buffer_[kBufferBytes];
  std::atomic<std::size_t> written_{0};
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> ended_{false};
  std::atomic<bool> writing_{false};     // writeAll() is under way
  std::atomic<int> pendingSignal_{0};    // a signal left to that write, or 0
};

StandardErrorBuffer* gBuffer = nullptr;

void onEndingSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // A fault raised by an instruction would happen again at once: never left.
  if (!raisedByAnInstruction(signal, info) && gBuffer->leaveToTheWrite(signal)) {
    errno = savedErrno;
    return;
  }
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
