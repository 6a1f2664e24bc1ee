#pragma once

#include <string>

namespace org::velmora {

// A run allocates about 24 bytes per input byte, in millions of small
// objects (tokens, tree nodes) that live until the end. This sets glibc's
// allocator up for one process-long heap - one arena, no separate
// mappings, nothing given back - and grows the heap once by the expected
// working set, so that it is not grown piece by piece. The growth is
// address space; of it, the part that a run of this input is bound to
// touch (20 bytes per input byte) is made resident at once, by one system
// call instead of one trap per page. The rest becomes resident when first
// touched.
//
// Transparent huge pages are asked for over the whole 2 MB pages that lie
// inside what the run will touch (24 bytes per input byte), and nowhere
// else, before the resident part is made resident, which it then is in
// 2 MB pages. On 4 KB pages every page of the working set costs a fault
// and a TLB entry, and on a virtual machine a TLB miss walks two page
// tables: without huge pages a file of 1 or 10 MB took 1.3x to 1.7x the
// time (transparent huge pages set to madvise, on a virtual machine).
//
// Why only inside the working set, and why it should hold on other
// machines: huge pages cost what a run's first touch of them costs, 2 MB
// zeroed and, where a host has taken back the memory its guest left idle,
// 2 MB backed again. Over pages the run fills anyway that is the same
// memory it would fault in 4 KB at a time, so the cost is one the run pays
// on any page size, and the saving in faults and TLB misses comes on top;
// at most the last 2 MB page is partly used. Over the whole reservation,
// or for a small input, a run would instead pay for 2 MB pages of which it
// uses a part: a file of a few KB would hold 2 MB more, and after an idle
// spell have them zeroed and backed again for nothing. A small input (under
// about 90 KB, and up to about 170 KB depending on where the heap starts)
// has no whole 2 MB page inside its working set and keeps 4 KB pages.
// Where transparent huge pages are off the request does nothing; where
// they are always on the kernel uses them everywhere anyway.
//
// Call it first thing in the process, before any thread starts, with the
// path of the input file. It never fails: without the file's size, or
// where the space cannot be had, the heap simply grows as usual. Under a
// limit on address space it leaves room for a stack thread (see
// LargeStack.h). It does nothing in sanitizer builds, whose allocators are
// their own.
void reserveHeapForInput(const std::string& inputPath);

}  // namespace org::velmora
