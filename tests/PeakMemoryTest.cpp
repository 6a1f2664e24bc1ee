// Peak memory of the binary grows with the input, not with the square of
// it: a very long node name under many properties, and deep nesting, whose
// output has a TAB per level on every line. Bounds are generous; a path or
// a TAB run stored whole per name takes many times more.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Sanitizers.h"

extern char** environ;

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
std::string deepNesting() {
  const int depth = 6000;
  std::string text = "/dts-v1/;\n/ {\n";
  for (int level = 1; level < depth; ++level) text += "n {\n";
  text += "a = <1>;\n";
  for (int level = 0; level < depth; ++level) text += "};\n";
  return text;
}

class PeakMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(PeakMemory, StaysLinearInTheInput) {
  TempDir dir;
  const std::string input = dir.write("board.dts", GetParam().input());
  const std::string output = dir / "board.out";
  std::vector<char*> argv = {const_cast<char*>(DTSSLOTS_BINARY), const_cast<char*>(input.c_str()),
                             const_cast<char*>(output.c_str()), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, DTSSLOTS_BINARY, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LE(usage.ru_maxrss, GetParam().maxKilobytes) << "peak resident size in KB";
}

const MemoryCase kMemoryCases[] = {
    {"LongNameManyProperties", longNameManyProperties, 64 * 1024},
    {"DeepNesting", deepNesting, 64 * 1024},
};

INSTANTIATE_TEST_SUITE_P(Inputs, PeakMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
