#pragma once

#include <string>

namespace org::velmora {

// A run allocates about 25 bytes per input byte, in millions of small
// objects (tokens, tree nodes) that live until the end. On 4 KB pages each
// page costs a fault and a TLB entry; on a virtual machine that costs about
// as much as the parse itself. This sets glibc's allocator up for one
// process-long heap - one arena, no separate mappings, nothing given back -
// and reserves address space for the expected working set, advised to use
// transparent huge pages. The reservation is only address space: pages
// still become resident when first touched.
//
// Call it first thing in the process, before any thread starts, with the
// path of the input file. It never fails: without the file's size, or
// where the space cannot be had, the heap simply grows as usual. Under a
// limit on address space it leaves room for a stack thread (see
// LargeStack.h). It does
// nothing in sanitizer builds, whose allocators are their own.
void reserveHeapForInput(const std::string& inputPath);

}  // namespace org::velmora
