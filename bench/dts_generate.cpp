// Writes one generated DTS file (see DtsGenerator.h).
// Usage: dts_generate BYTES SEED OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DtsGenerator.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BYTES SEED OUTPUT\n", argv[0]);
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const std::string text = dtsbench::DtsGenerator(seed).generate(bytes);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
