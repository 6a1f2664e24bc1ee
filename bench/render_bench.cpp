// Measures the formatting path of one run on generated DTS files: lex and
// parse, walk with the Standardizer, render the rewriter's text.
//
//   render_bench [--sizes=MB[,MB...]] [--seed=N]
//
// Each size runs in a child process of its own, so the peak resident size
// that it reports (getrusage ru_maxrss) belongs to that size alone. The peak
// includes the generated text itself; "rss-gen" subtracts the resident size
// measured right after generating it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "antlr4-runtime.h"
#include "DTSLexer.h"
#include "DTSParser.h"
#include "Standardizer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds a syntactically valid DTS text of at least `targetBytes` bytes:
// a root with a few properties, then alternating disk-slot nodes
// (internal_slot@N/ahci with pcie_root and ata_port) and bus trees of random
// depth with string, cell, byte and list properties.
class DtsGenerator {
 public:
  explicit DtsGenerator(unsigned seed) : random_(seed) {}

  std::string generate(size_t targetBytes) {
    text_.clear();
    text_.reserve(targetBytes + 4096);
    text_ += "/dts-v1/;\n\n/ {\n";
    line(1, "model = \"Velmora NAS 8-bay\";");
    line(1, "compatible = \"velmora,nas8\", \"velmora,nas\";");
    line(1, "address-cells = <0x2>;");
    size_t slot = 1;
    size_t bus = 0;
    while (text_.size() < targetBytes) {
      if (pick(4) == 0) {
        slotNode(slot++);
      } else {
        busNode(bus++);
      }
    }
    text_ += "};\n";
    return std::move(text_);
  }

 private:
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  std::string hex(size_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%zx", value);
    return buffer;
  }

  void line(size_t depth, const std::string& content) {
    text_.append(depth, '\t');
    text_ += content;
    text_ += '\n';
  }

  void slotNode(size_t slot) {
    line(1, "internal_slot@" + std::to_string(slot) + " {");
    line(2, "label = \"bay " + std::to_string(slot) + "\";");
    line(2, "ahci {");
    line(3, "pcie_root = \"00:" + std::to_string(10 + pick(20)) + "." + std::to_string(pick(8)) +
                "\";");
    line(3, "ata_port = <" + hex(pick(32)) + ">;");
    line(2, "};");
    line(1, "};");
  }

  void busNode(size_t bus) {
    line(1, "bus@" + hex(0x1000 * (bus + 1)) + " {");
    properties(2);
    const size_t children = 1 + pick(4);
    for (size_t i = 0; i < children; ++i) {
      deviceNode(2, 2 + pick(10), i);
    }
    line(1, "};");
  }

  void deviceNode(size_t depth, size_t maxDepth, size_t index) {
    line(depth, "device@" + hex(index) + " {");
    properties(depth + 1);
    if (depth < maxDepth) {
      const size_t children = pick(3);
      for (size_t i = 0; i < children; ++i) {
        deviceNode(depth + 1, maxDepth, i);
      }
    }
    line(depth, "};");
  }

  void properties(size_t depth) {
    const size_t count = 2 + pick(5);
    for (size_t i = 0; i < count; ++i) {
      switch (pick(6)) {
        case 0:
          line(depth, "status = \"" + std::string(pick(2) ? "okay" : "disabled") + "\";");
          break;
        case 1:
          line(depth, "reg = <" + hex(pick(1 << 20)) + " " + hex(pick(4096)) + ">;");
          break;
        case 2:
          line(depth, "mac-address = [00 11 22 " + std::to_string(10 + pick(90)) + " 44 55];");
          break;
        case 3:
          line(depth, "compatible = \"velmora,dev" + std::to_string(pick(100)) +
                          "\", \"velmora,generic\";");
          break;
        case 4:  // a list whose cells break lines after each ","
          line(depth, "interrupts = <" + hex(pick(64)) + ">,");
          line(depth + 1, "<" + hex(pick(64)) + " 0x4>;");
          break;
        default:
          line(depth, "voltages = 1.8, 3.3, " + std::to_string(pick(12)) + ".0;");
          break;
      }
    }
  }

  std::mt19937_64 random_;
  std::string text_;
};

long residentKilobytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// CPU seconds of this process so far, in user and in kernel mode. Kernel
// time is mostly page faults of fresh memory, which grow with the peak.
std::pair<double, double> cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs in the child: one size, one result line.
int measure(double megabytes, unsigned seed) {
  const std::string text =
      DtsGenerator(seed).generate(static_cast<size_t>(megabytes * 1024 * 1024));
  const double inputMb = static_cast<double>(text.size()) / (1024 * 1024);
  const long generatedKb = residentKilobytes();
  const std::pair<double, double> cpuBefore = cpuSeconds();

  const Clock::time_point start = Clock::now();
  antlr4::ANTLRInputStream input(text);
  org::velmora::dts::DTSLexer lexer(&input);
  antlr4::CommonTokenStream tokens(&lexer);
  org::velmora::dts::DTSParser parser(&tokens);
  org::velmora::dts::DTSParser::DtsContext* tree = parser.dts();
  const double parseSeconds = secondsSince(start);

  Clock::time_point phase = Clock::now();
  org::velmora::Standardizer standardizer(&tokens);
  antlr4::tree::ParseTreeWalker::DEFAULT.walk(&standardizer, tree);
  const double walkSeconds = secondsSince(phase);

  phase = Clock::now();
  const std::string output = standardizer.rewriter.getText();
  const double renderSeconds = secondsSince(phase);
  const double totalSeconds = secondsSince(start);
  const std::pair<double, double> cpuAfter = cpuSeconds();

  const double peakMb = static_cast<double>(peakKilobytes()) / 1024;
  const double beyondGenMb = static_cast<double>(peakKilobytes() - generatedKb) / 1024;
  std::printf(
      "%9.1f %10zu %6zu %8.2f %8.2f %8.2f %8.2f %7.2f %7.2f %8.2f %7.3f %9.0f %8.0f %8.1f\n",
      inputMb, tokens.size(), parser.getNumberOfSyntaxErrors(), parseSeconds, walkSeconds,
      renderSeconds, totalSeconds, cpuAfter.first - cpuBefore.first,
      cpuAfter.second - cpuBefore.second, inputMb / totalSeconds, renderSeconds / inputMb,
      peakMb, beyondGenMb, beyondGenMb / inputMb);
  std::fflush(stdout);
  return output.empty() ? 1 : 0;
}

std::vector<double> parseSizes(const std::string& list) {
  std::vector<double> sizes;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) {
    char* end = nullptr;
    const double size = std::strtod(item.c_str(), &end);
    if (end == item.c_str() || *end != '\0' || !(size > 0)) {
      return {};
    }
    sizes.push_back(size);
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> sizes = {1, 10, 100};
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      sizes = parseSizes(arg.substr(8));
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

  std::printf("%9s %10s %6s %8s %8s %8s %8s %7s %7s %8s %7s %9s %8s %8s\n", "input-MB",
              "tokens", "errors", "parse-s", "walk-s", "render-s", "total-s", "user-s",
              "sys-s", "MB/s", "rend/MB", "peak-MB", "rss-gen", "rssg/MB");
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
