// Stack high-water mark and time of parsing and walking deeply nested files.
// Usage: dts_nesting_stack [depth]   (default: the nesting limit)
// Prints one line per file shape; build with and without sanitizers to see
// what a nesting level costs.
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "dts/DTSBaseListener.h"
#include "dts/DtsPipeline.h"
#include "dts/IterativeTreeWalker.h"

namespace {

using namespace org::velmora::dts;

constexpr std::size_t kStackBytes = std::size_t{256} << 20;
constexpr unsigned char kUntouched = 0xA5;

struct Run {
  std::string text;
  std::string outcome;
  double seconds = 0;
};

std::string nested(std::size_t depth, bool closed) {
  std::string text = "/dts-v1/;\n/ {\n";
  for (std::size_t level = 1; level < depth; ++level) text += "n {\n";
  text += "a = <1>;\n";
  if (closed) {
    for (std::size_t level = 0; level < depth; ++level) text += "};\n";
  }
  return text;
}

void* parseAndWalk(void* raw) {
  auto* run = static_cast<Run*>(raw);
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
  return nullptr;
}

// Runs on a stack of our own, pre-filled so that the deepest touched byte
// can be found afterwards.
void measure(const char* shape, std::size_t depth, bool closed) {
  void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (stack == MAP_FAILED) {
    std::perror("mmap");
    return;
  }
  std::memset(stack, kUntouched, kStackBytes);
  Run run;
  run.text = nested(depth, closed);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attr, parseAndWalk, &run) == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  auto* bytes = static_cast<unsigned char*>(stack);
  std::size_t untouched = 0;
  while (untouched < kStackBytes && bytes[untouched] == kUntouched) ++untouched;
  std::size_t used = kStackBytes - untouched;
  std::printf("%-9s depth %7zu: %-40s %6.2f s  stack %6.1f MB  %4.0f bytes/level\n", shape, depth,
              run.outcome.c_str(), run.seconds, used / 1048576.0,
              static_cast<double>(used) / static_cast<double>(std::min(depth, kMaxNestingDepth + 1)));
  munmap(stack, kStackBytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t depth = argc > 1 ? std::stoul(argv[1]) : kMaxNestingDepth;
  measure("closed", depth, true);
  measure("cut off", depth, false);
  return 0;
}
