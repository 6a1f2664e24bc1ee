// Phase times of one run of the tool, in process, on generated DTS files
// (DtsGenerator.h): read the input, lay it out (repair, lex, parse and the
// Standardizer's walk, through the tool's own LaidOutDts), render the
// rewriter's text into the output file.
//
//   render_bench [--sizes=MB[,MB...]] [--seed=N]      (1 MB = 10^6 bytes)
//
// Each size runs in a child process of its own with the heap set up as the
// tool sets it up, so the peak resident size it reports (getrusage
// ru_maxrss) belongs to that size alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DtsGenerator.h"
#include "SizeList.h"
#include "dts/DtsPipeline.h"
#include "platform/HeapReservation.h"
#include "platform/InputText.h"
#include "platform/OutputFile.h"
#include "layout/LaidOutDts.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point& phase) {
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - phase).count();
  phase = now;
  return seconds;
}

// Runs in the child: one size, one result line.
int measure(double megabytes, unsigned seed) {
  char base[] = "/tmp/render_bench.XXXXXX";
  const int fd = mkstemp(base);
  if (fd < 0) return 1;
  close(fd);
  const std::string input = base;
  const std::string output = input + ".out";
  {
    const std::string text =
        dtsbench::DtsGenerator(seed).generate(static_cast<size_t>(megabytes * 1e6));
    std::ofstream(input, std::ios::binary).write(text.data(), text.size());
  }
  org::velmora::reserveHeapForInput(input);

  const Clock::time_point start = Clock::now();
  Clock::time_point phase = start;
  std::string bytes = org::velmora::readWholeFile(input);
  const double readSeconds = secondsSince(phase);

  // The tool's own objects: lexing, parsing and the Standardizer's walk
  // interleave in one phase, as in a run.
  org::velmora::LaidOutDts laidOut(std::move(bytes));
  const double layoutSeconds = secondsSince(phase);
  org::velmora::Standardizer& standardizer = laidOut.standardizer();
  org::velmora::dts::DtsPipeline& pipeline = laidOut.pipeline();

  org::velmora::writeOutputFile(output, [&standardizer](org::velmora::TextSink& sink) {
    standardizer.rewriter.render(sink);
  });
  const double renderSeconds = secondsSince(phase);
  const double totalSeconds = secondsSince(phase = start);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double inputMb = static_cast<double>(pipeline.chars().size()) / 1e6;
  std::printf("%8.1f %9zu %6zu %7.3f %8.3f %8.3f %7.3f %7.2f %8.0f %6.1f\n",
              inputMb, pipeline.tokens().size(), pipeline.parser().getNumberOfSyntaxErrors(),
              readSeconds, layoutSeconds, renderSeconds, totalSeconds,
              inputMb / totalSeconds, usage.ru_maxrss / 1024.0,
              usage.ru_maxrss * 1024.0 / static_cast<double>(pipeline.chars().size()));
  std::fflush(stdout);
  std::remove(input.c_str());
  std::remove(output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> sizes = {1, 10, 100};
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      sizes = dtsbench::parseSizes(arg.substr(8));
    } else if (arg.rfind("--seed=", 0) == 0) {
      seed = static_cast<unsigned>(std::strtoul(arg.c_str() + 7, nullptr, 10));
    } else {
      sizes.clear();
    }
    if (sizes.empty()) {
      std::fprintf(stderr, "usage: %s [--sizes=MB[,MB...]] [--seed=N]\n", argv[0]);
      return 2;
    }
  }

  std::printf("%8s %9s %6s %7s %8s %8s %7s %7s %8s %6s\n", "input-MB", "tokens",
              "errors", "read-s", "layout-s", "render-s", "total-s",
              "MB/s", "peak-MB", "RSS/B");
  std::fflush(stdout);
  int status = 0;
  for (double size : sizes) {
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      _exit(measure(size, seed));
    }
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) {
      std::fprintf(stderr, "size %.1f MB: child failed (status %d)\n", size, childStatus);
      status = 1;
    }
  }
  return status;
}
