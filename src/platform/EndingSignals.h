#pragma once

#include <signal.h>

#include <vector>

namespace org::velmora {

// The signals whose default action ends the process and that a handler can
// catch: the standard ones (SIGHUP ... SIGSYS, the faults among them) and
// every real-time signal the C library leaves to programs. Whatever cleans
// up before the process ends by a signal handles this one list, so that no
// such signal can end a run without its cleanup. Worked out once; not
// async-signal-safe the first time: for installing handlers.
const std::vector<int>& endingSignals();

// The same signals as a set, for a handler's mask or for holding them back.
const sigset_t& endingSignalSet();

// Installs `action` for every ending signal that the process does not
// ignore, and keeps in `former`, by signal number, the action each had; a
// signal the process ignores stays ignored. The signals are held back while
// this runs, so none meets a half-made setup. Not async-signal-safe.
void installForEndingSignals(const struct sigaction& action, struct sigaction (&former)[_NSIG]);

// Whether `signal` is a fault that the kernel raised for what an instruction
// did (a bad access, a division by zero): returning from the handler runs
// that instruction again. Async-signal-safe.
bool raisedByAnInstruction(int signal, const siginfo_t* info);

// Ends a handler for `signal`: puts back `former`, the action the signal had
// before the handler was installed, and lets the signal take it. A fault
// raised by an instruction (a bad access, a division by zero) happens again
// when the handler returns and then meets `former`; any other signal is sent
// again and is taken once the handler returns. Async-signal-safe.
void takeFormerAction(int signal, const siginfo_t* info, const struct sigaction& former);

// Gives the calling thread an alternate signal stack, unless it has one, so
// that a handler installed with SA_ONSTACK still runs when the thread's own
// stack is exhausted. Threads start without one: every thread that may take
// such a signal calls this. The stack lasts until the thread ends.
void useAlternateSignalStack();

}  // namespace org::velmora
