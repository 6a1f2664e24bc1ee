#pragma once

#include <sys/types.h>

#include <string>

namespace org::velmora {

// A new file that is either renamed over its target or removed: a failure
// removes it when the object goes, and any signal whose default action ends
// the process (the list in EndingSignals.h: SIGTERM, SIGHUP, SIGUSR1,
// SIGXCPU, SIGABRT, the real-time ones, the faults and the rest) removes it
// and then takes the action it had before, which ends the process by that
// same signal. What cannot be caught can leave it behind: SIGKILL (also
// from a hard limit on CPU time), signal 32, which the C library keeps for
// its threads, or the machine stopping.
//
// The handlers are installed by the first object and stay: with no file to
// remove they hand the signal on to the action it had before. They run on
// an alternate signal stack, so that a thread whose stack is exhausted
// still removes the file. A signal the process ignores when the first
// object is made stays ignored and changes nothing. One object at a time.
// The process's other threads must hold these signals back (the thread
// that waits for the run's thread does, see LargeStack.h), so that the
// handler runs on the thread that makes, renames and removes the file.
class TemporaryFile {
 public:
  TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file unless it was renamed.
  ~TemporaryFile();

  // Creates `path`, which must not exist yet, for writing with `mode` (less
  // the umask). Returns the descriptor, or -1 with errno set; after a
  // failure another path may be tried.
  int create(const std::string& path, mode_t mode);

  // Renames the file to `target`. Returns 0, or the errno of the failure
  // (the file then stays, to be removed when the object goes).
  int renameTo(const std::string& target);

 private:
  std::string path_;
  bool exists_ = false;
};

}  // namespace org::velmora
