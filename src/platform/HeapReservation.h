#pragma once

#include <string>

namespace org::velmora {

// A run allocates about 25 bytes per input byte, in millions of small
// objects (tokens, tree nodes) that live until the end. This sets glibc's
// allocator up for one process-long heap - one arena, no separate
// mappings, nothing given back - and grows the heap once by the expected
// working set, so that it is not grown piece by piece. The growth is
// address space; of it, the part that a run of this input is bound to
// touch (20 bytes per input byte) is made resident at once, 4 KB pages
// faulted in by one system call instead of one trap each. The rest
// becomes resident when first touched. No transparent huge pages: where
// idle memory has been given back, each first touch of one zeroes 2 MB,
// which makes a run after an idle spell slower than with 4 KB pages, and a
// small file would pay for 2 MB it never uses.
//
// Call it first thing in the process, before any thread starts, with the
// path of the input file. It never fails: without the file's size, or
// where the space cannot be had, the heap simply grows as usual. Under a
// limit on address space it leaves room for a stack thread (see
// LargeStack.h). It does nothing in sanitizer builds, whose allocators are
// their own.
void reserveHeapForInput(const std::string& inputPath);

}  // namespace org::velmora
