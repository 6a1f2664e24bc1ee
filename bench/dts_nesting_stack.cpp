// Stack high-water mark and time of parsing and walking deeply nested files.
// Usage: dts_nesting_stack [depth]   (default: the nesting limit)
// Prints one line per file shape, the stack counted from where the parse is
// set up; build with and without sanitizers to see what a nesting level
// costs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "../tests/NestedDts.h"
#include "StackHighWater.h"
#include "dts/DTSBaseListener.h"
#include "dts/DtsPipeline.h"
#include "dts/IterativeTreeWalker.h"

namespace {

using namespace org::velmora::dts;
using org::velmora::testing::nestedDts;

constexpr std::size_t kStackBytes = std::size_t{256} << 20;

struct Run {
  std::string text;
  std::string outcome;
  double seconds = 0;
};


void parseAndWalk(Run* run) {
  auto start = std::chrono::steady_clock::now();
  std::ostringstream reports;  // keep the one report of a cut-off file quiet
  std::streambuf* cerrBuffer = std::cerr.rdbuf(reports.rdbuf());
  try {
    DtsPipeline pipeline(run->text);
    DTSBaseListener listener;
    IterativeTreeWalker().walk(&listener, pipeline.tree());
    run->outcome = "parsed and walked";
  } catch (const std::exception& e) {
    run->outcome = e.what();
  }
  std::cerr.rdbuf(cerrBuffer);
  run->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(const char* shape, std::size_t depth, bool closed) {
  Run run;
  run.text = nestedDts(depth, closed);
  std::uintptr_t start = 0;
  const std::uintptr_t lowest = stackbench::lowestTouched(
      [&] {
        start = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        parseAndWalk(&run);
      },
      kStackBytes);
  if (lowest == 0) {
    std::perror("stack thread");
    return;
  }
  const std::size_t used = start - lowest;
  std::printf("%-9s depth %7zu: %-40s %6.2f s  stack %6.1f MB  %4.0f bytes/level\n", shape, depth,
              run.outcome.c_str(), run.seconds, used / 1048576.0,
              static_cast<double>(used) / static_cast<double>(std::min(depth, kMaxNestingDepth + 1)));
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t depth = argc > 1 ? std::stoul(argv[1]) : kMaxNestingDepth;
  measure("closed", depth, true);
  measure("cut off", depth, false);
  return 0;
}
