// Peak memory of the binary grows with the input, not with the square of
// it: a very long node name under many properties, and deep nesting, whose
// output has a TAB per level on every line. Bounds are generous; a path or
// a TAB run stored whole per name takes many times more.
#include <gtest/gtest.h>

#include <string>

#include "NestedDts.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "platform/Sanitizers.h"

// Sanitizer builds have allocators of their own, whose footprint says
// nothing about the tool's.
#ifndef DTSSLOTS_SANITIZED_ALLOCATOR
namespace {

using org::velmora::testing::TempDir;

struct MemoryCase {
  const char* name;
  std::string (*input)();
  long maxKilobytes;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// One node with a 100 KB name holding 10,000 properties.
std::string longNameManyProperties() {
  std::string text = "/dts-v1/;\n/ {\n" + std::string(100000, 'n') + " {\n";
  for (int i = 0; i < 10000; ++i) text += "p" + std::to_string(i) + " = <1>;\n";
  return text + "};\n};\n";
}

// 6,000 levels of nodes.
std::string deepNesting() { return org::velmora::testing::nestedDts(6000); }

class PeakMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(PeakMemory, StaysLinearInTheInput) {
  TempDir dir;
  const std::string input = dir.write("board.dts", GetParam().input());
  const std::string output = dir / "board.out";
  // GNU time forks the run from its own small process: a process started
  // from this one would count the test process's peak as its own.
  const std::string peak = dir / "peak";
  const ProcessResult run =
      runProcess({"/usr/bin/time", "-f", "%M", "-o", peak, DTSSLOTS_BINARY, input, output});
  ASSERT_EQ(run.status, 0) << run.err;
  const long kilobytes = std::stol(org::velmora::testing::readFile(peak));
  EXPECT_GT(kilobytes, 0);
  EXPECT_LE(kilobytes, GetParam().maxKilobytes) << "peak resident size in KB";
}

const MemoryCase kMemoryCases[] = {
    {"LongNameManyProperties", longNameManyProperties, 64 * 1024},
    {"DeepNesting", deepNesting, 64 * 1024},
};

INSTANTIATE_TEST_SUITE_P(Inputs, PeakMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
