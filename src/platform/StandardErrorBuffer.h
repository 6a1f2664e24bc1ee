#pragma once

namespace org::velmora {

// Makes std::cerr buffered for the rest of the process. A run on a board
// file reports hundreds of lexical and syntax errors; written and flushed
// one by one they cost a system call or more each.
//
// Afterwards, text written to std::cerr is kept and goes out:
//   - at every flush of std::cerr: each console line of the tool flushes
//     standard error before it writes (see Console.h), so standard output
//     and standard error keep the order in which the run produced them;
//   - when the kept text would not fit: what is kept goes out first, so
//     that a line written in one piece (as every report is) is never cut;
//   - when the process ends normally (the C++ streams are flushed at exit);
//   - when a signal ends the process: a handler for every signal whose
//     default action ends it (EndingSignals.h) writes the kept text out and
//     then lets the signal take its previous action. A signal that lands
//     while kept text is being written is left to that write, which then
//     writes out the rest and lets the signal take its action: the reader
//     gets the start of the text, in whole lines, each once, also from a
//     slow pipe or terminal. The handler runs on an alternate signal stack,
//     so a thread whose stack is exhausted still writes the text out (the
//     calling thread gets one here; other threads that may take signals
//     get their own). Signals the process ignores stay ignored.
// Call it once, early in main (after setting the signals the process
// ignores), before any thread starts. Nothing written to std::cerr before
// the call is affected.
void bufferStandardError();

}  // namespace org::velmora
