// Writes one generated DTS file: a large file within the tool's grammar
// (DtsGenerator.h) or, with --board, a board file (BoardDtsGenerator.h).
// Usage: dts_generate [--board] BYTES SEED OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BoardDtsGenerator.h"
#include "DtsGenerator.h"

int main(int argc, char** argv) {
  const bool board = argc > 1 && std::strcmp(argv[1], "--board") == 0;
  if (argc != 4 + (board ? 1 : 0)) {
    std::fprintf(stderr, "usage: %s [--board] BYTES SEED OUTPUT\n", argv[0]);
    return 2;
  }
  char** args = argv + (board ? 2 : 1);
  const std::size_t bytes = std::strtoull(args[0], nullptr, 10);
  const unsigned seed = static_cast<unsigned>(std::strtoul(args[1], nullptr, 10));
  const std::string text = board ? dtsbench::BoardDtsGenerator(seed).generate(bytes)
                                 : dtsbench::DtsGenerator(seed).generate(bytes);
  std::FILE* out = std::fopen(args[2], "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    std::perror(args[2]);
    return 1;
  }
  return 0;
}
