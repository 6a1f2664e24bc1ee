// Stack that a parse takes beyond its nesting levels, and that a whole run
// takes: the part of the stack the nesting limit must keep back (see
// kStackBytesKept in GuardedDTSParser.h) and the least a run can live with.
// Usage: dts_stack_beyond_levels SAMPLE.dts BLOCK_DIRECTORY 2>/dev/null
// (the error reports of the shapes below go to standard error, the way the
// tool makes them), e.g. with samples/board.dts and samples/sys-block.
// Build with and without sanitizers to compare.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "../tests/NestedDts.h"
#include "App.h"
#include "StackHighWater.h"
#include "dts/DtsPipeline.h"
#include "dts/GuardedDTSParser.h"

namespace {

using org::velmora::dts::DtsPipeline;
using org::velmora::dts::kMaxNestingDepth;
using org::velmora::testing::nestedDts;

constexpr std::size_t kStackBytes = std::size_t{256} << 20;

// What the innermost node holds, and whether the file closes its nodes.
struct Shape {
  const char* name;
  const char* innermost;
  bool closed;
};

const Shape kShapes[] = {
    {"closed", "a = <1>;\n", true},
    {"cut off", "a = <1>;\n", false},
    {"extraneous token", "a = <1> <2>;\n", true},
    {"missing token", "a = <1>\n", true},
    {"no viable alternative", "a <1>;\n", true},
    {"unfinished list", "a = <1>, ;\n", true},
    {"lexer errors", "a = <1>; #$! \"open\n", true},
    {"cut off in a string", "a = \"open", false},
};


// Stack the parse of `text` goes below the caller of tree().
__attribute__((noinline)) void parseFrom(DtsPipeline& pipeline, std::uintptr_t& start) {
  start = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  try {
    pipeline.tree();
  } catch (const std::exception&) {
    // NestingTooDeep: its unwinding is part of what is measured.
  }
}

// `measure()` in a child process of its own, so that what a process does
// only once (binding a symbol at its first call, the first exception) is
// part of every measurement.
template <typename Measure>
auto inChild(Measure measure) {
  using Result = decltype(measure());
  Result result{};
  int channel[2];
  if (pipe(channel) != 0) return result;
  std::fflush(nullptr);  // what is printed so far, printed once
  const pid_t child = fork();
  if (child == 0) {
    result = measure();
    const ssize_t wrote = write(channel[1], &result, sizeof result);
    _exit(wrote == sizeof result ? 0 : 1);
  }
  close(channel[1]);
  if (read(channel[0], &result, sizeof result) != sizeof result) result = Result{};
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return result;
}

// Stack the parse of `text` takes on a `stackBytes` stack; `limit` gets the
// nesting limit the parse had.
std::size_t parseStack(const std::string& text, std::size_t stackBytes = kStackBytes,
                       std::size_t* limit = nullptr) {
  auto pipeline = std::make_unique<DtsPipeline>(text);
  std::uintptr_t start = 0;
  const std::uintptr_t lowest =
      stackbench::lowestTouched([&] { parseFrom(*pipeline, start); }, stackBytes);
  if (limit != nullptr) *limit = pipeline->parser().nestingLimit();
  return start - lowest;
}

__attribute__((noinline)) void runFrom(const std::vector<std::string>& args,
                                       const std::string& blockDirectory, std::uintptr_t& start) {
  start = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  try {
    org::velmora::App(blockDirectory).main(args);
  } catch (const std::exception&) {
  }
}

// Stack a whole run takes (with `args` and disks listed in
// `blockDirectory`); its progress lines go to /dev/null, written as usual.
std::size_t runStack(const std::vector<std::string>& args, const std::string& blockDirectory) {
  return inChild([&] {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    std::uintptr_t start = 0;
    const std::uintptr_t lowest =
        stackbench::lowestTouched([&] { runFrom(args, blockDirectory, start); }, kStackBytes);
    return start - lowest;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dts_stack_beyond_levels SAMPLE.dts BLOCK_DIRECTORY\n");
    return 2;
  }
  // A level's cost, from two depths of the plain shape.
  const std::size_t low = 1000;
  const std::size_t high = 11000;
  const Shape& plain = kShapes[0];
  const std::size_t lowBytes =
      inChild([&] { return parseStack(nestedDts(low, plain.closed, plain.innermost)); });
  const std::size_t highBytes =
      inChild([&] { return parseStack(nestedDts(high, plain.closed, plain.innermost)); });
  const double perLevel = static_cast<double>(highBytes - lowBytes) / (high - low);
  std::printf("a level: %.1f bytes\nbeyond the levels, by depth:\n", perLevel);
  std::printf("%-24s %8s %8s %8s %8s\n", "", "1", "3", "100", "10000");
  for (const Shape& shape : kShapes) {
    std::printf("%-24s", shape.name);
    for (std::size_t depth : {1, 3, 100, 10000}) {
      const std::size_t used =
          inChild([&] { return parseStack(nestedDts(depth, shape.closed, shape.innermost)); });
      std::printf(" %8.0f", used - perLevel * depth);
    }
    std::printf("\n");
  }
  // The limit's own refusal, on stacks whose room sets it low: a file
  // deeper than any limit is refused one level past it.
  const std::string tooDeep = nestedDts(kMaxNestingDepth + 1, plain.closed, plain.innermost);
  for (std::size_t stackBytes : {std::size_t{64} << 10, std::size_t{256} << 10,
                                 std::size_t{1} << 20, std::size_t{4} << 20}) {
    struct Refusal {
      std::size_t used;
      std::size_t limit;
    };
    const Refusal refusal = inChild([&] {
      Refusal measured{};
      measured.used = parseStack(tooDeep, stackBytes, &measured.limit);
      return measured;
    });
    std::printf("refused as too deep on a %4zu KB stack: limit %5zu, %8.0f beyond\n",
                stackBytes >> 10, refusal.limit, refusal.used - perLevel * refusal.limit);
  }

  const std::string output = "/tmp/dts_stack_beyond_levels.out";
  const std::size_t run = runStack({argv[1], output}, argv[2]);
  std::remove(output.c_str());
  const std::size_t failedRun = runStack({argv[1], "/nonexistent/out.dts"}, argv[2]);
  std::printf("a whole run of %s: %zu bytes; writing nowhere: %zu bytes\n", argv[1], run,
              failedRun);
  return 0;
}
