// Times the dtsslots binary end to end against `dtc -I dts -O dts` on
// generated DTS files of several sizes, and prints one table row per size.
//
//   dtc_compare --dtsslots=PATH [--dtsslots=PATH ...] --dtc=PATH --dir=DIR
//               [--sizes=MB,...] [--runs=N] [--seed=N] [--idle=SECONDS]
//
// Sizes below 1 MB are board files (BoardDtsGenerator.h): the sizes users
// run, with labels, #include lines, comments and references outside the
// tool's grammar, so its error reports and recovery are timed too; dtc
// reads the same text with the #include lines commented out. Sizes of 1 MB
// and more are large files within the grammar (DtsGenerator.h).
//
// This program moves itself into a private mount namespace with an empty
// directory over /sys/block (it needs root), so dtsslots finds no disk and
// only formats; both tools are started directly, without a wrapper. Before
// timing, each file must be accepted by dtc (exit 0) and by dtsslots
// (exit 0; for a large file also nothing on standard error). Runs are
// interleaved in pairs, an odd number of them, the order within a pair
// turning from pair to pair (A B, B A, A B, ...); the table holds medians,
// and the ratio is the median of the pairwise ratios, so drift of a shared
// machine cancels out. --idle pauses before every timed run, so that each
// starts on a machine that sat idle (cold). Peak RSS is what GNU time
// reports for the check run of each tool: time forks the run from a small
// process of its own, whereas a child forked from this program starts its
// count at this program's own peak. 1 MB is 10^6 bytes, 1 KB 10^3.
//
// Given more than one dtsslots binary (builds of different variants), each
// round runs every binary and dtc once, in an order that turns by one place
// from round to round, and each binary gets its own row: its ratio to dtc
// is the median of its pairwise ratios to the dtc run of the same round,
// and vs-first the median of its pairwise ratios to the first binary's run
// of the same round, so variants are compared within one drift.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BoardDtsGenerator.h"
#include "DtsGenerator.h"
#include "SizeList.h"

namespace {

struct Options {
  std::vector<std::string> dtsslots;
  std::string dtc;
  std::string dir;
  std::vector<double> sizes = {0.001, 0.02, 0.2, 10};
  int runs = 41;
  unsigned seed = 1;
  double idleSeconds = 0;
};

struct Run {
  int status = -1;
  double wallSeconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;
};

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// Runs argv with both output streams sent to `outputPath` and waits for it.
Run runCommand(const std::vector<std::string>& argv, const std::string& outputPath) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  Run run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  rusage usage{};
  int status = 0;
  while (wait4(child, &status, 0, &usage) < 0) {
  }
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.userSeconds = seconds(usage.ru_utime);
  run.systemSeconds = seconds(usage.ru_stime);
  return run;
}

// `argv` run by GNU time, which writes the run's peak resident set (KB) as
// the last line of `peakPath`.
std::vector<std::string> withPeak(const std::vector<std::string>& argv,
                                  const std::string& peakPath) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peakPath};
  timed.insert(timed.end(), argv.begin(), argv.end());
  return timed;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The peak, in bytes, that GNU time wrote as the last line of `path`.
double peakBytes(const std::string& path) {
  std::string text = readFile(path);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return std::atof(text.c_str() + (text.rfind('\n') + 1)) * 1024.0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Field>
double medianOf(const std::vector<Run>& runs, Field field) {
  std::vector<double> values;
  for (const Run& run : runs) values.push_back(field(run));
  return median(values);
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string value = arg.substr(arg.find('=') + 1);
    if (startsWith(arg, "--dtsslots=")) options.dtsslots.push_back(value);
    else if (startsWith(arg, "--dtc=")) options.dtc = value;
    else if (startsWith(arg, "--dir=")) options.dir = value;
    else if (startsWith(arg, "--sizes=")) options.sizes = dtsbench::parseSizes(value);
    else if (startsWith(arg, "--runs=")) options.runs = std::atoi(value.c_str());
    else if (startsWith(arg, "--seed=")) options.seed = std::strtoul(value.c_str(), nullptr, 10);
    else if (startsWith(arg, "--idle=")) options.idleSeconds = std::strtod(value.c_str(), nullptr);
    else return false;
  }
  if (options.runs < 1) return false;
  if (options.runs % 2 == 0) ++options.runs;
  return !options.dtsslots.empty() && !options.dtc.empty() && !options.dir.empty() &&
         !options.sizes.empty() && options.idleSeconds >= 0;
}

// Puts this process in a mount namespace of its own in which `emptyDir`
// lies over /sys/block; the children inherit it.
bool hideBlockDevices(const std::string& emptyDir) {
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(emptyDir.c_str(), "/sys/block", nullptr, MS_BIND, nullptr) != 0) {
    std::fprintf(stderr, "cannot put an empty directory over /sys/block (needs root): %s\n",
                 std::strerror(errno));
    return false;
  }
  return true;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary).write(text.data(), text.size());
}

std::string sizeText(double bytes) {
  char text[32];
  if (bytes < 1e6) {
    std::snprintf(text, sizeof text, "%.1f KB", bytes / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  }
  return text;
}

std::size_t countLines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s --dtsslots=PATH [--dtsslots=PATH ...] --dtc=PATH --dir=DIR "
                 "[--sizes=MB,...] [--runs=N] [--seed=N] [--idle=SECONDS]\n",
                 argv[0]);
    return 2;
  }
  const std::string emptyDir = options.dir + "/empty-sys-block";
  mkdir(emptyDir.c_str(), 0755);
  if (!hideBlockDevices(emptyDir)) return 1;
  const std::string log = options.dir + "/run.log";

  std::printf("%d interleaved runs each%s, medians; ratio = median of pairwise dtsslots/dtc\n",
              options.runs, options.idleSeconds > 0 ? " (each after an idle pause)" : "");
  const std::size_t variants = options.dtsslots.size();
  if (variants > 1) {
    for (std::size_t v = 0; v < variants; ++v) {
      std::printf("binary %zu: %s\n", v + 1, options.dtsslots[v].c_str());
    }
  }
  std::printf("%-6s %9s %11s %8s %7s %8s %8s %8s %8s %9s %8s %8s %9s%s\n", "kind", "size",
              "dtsslots-s", "dtc-s", "ratio", "MB/s", "dtc-MB/s", "user-s", "sys-s", "peak-MB",
              "RSS/B", "dtc-RSS/B", "t/t-prev", variants > 1 ? "   binary vs-first" : "");
  std::fflush(stdout);

  std::vector<double> previousSeconds(variants, 0);
  for (double size : options.sizes) {
    const std::size_t target = static_cast<std::size_t>(size * 1e6);
    const bool board = size < 1;
    char name[64];
    std::snprintf(name, sizeof name, "/gen-%gMB", size);
    const std::string input = options.dir + name + ".dts";
    const std::string dtcInput = board ? options.dir + name + ".dtc.dts" : input;
    const std::string ours = options.dir + name + ".dtsslots.out";
    const std::string theirs = options.dir + name + ".dtc.out";
    if (board) {
      const std::string text = dtsbench::BoardDtsGenerator(options.seed).generate(target);
      writeFile(input, text);
      writeFile(dtcInput, dtsbench::BoardDtsGenerator::forDtc(text));
    } else {
      writeFile(input, dtsbench::DtsGenerator(options.seed).generate(target));
    }
    struct stat info {};
    stat(input.c_str(), &info);
    const double bytes = static_cast<double>(info.st_size);

    const std::vector<std::string> dtc = {options.dtc, "-I", "dts", "-O", "dts", "-o", theirs,
                                          dtcInput};
    std::vector<std::vector<std::string>> dtsslots;
    for (const std::string& binary : options.dtsslots) dtsslots.push_back({binary, input, ours});

    // Both tools must take the file as valid input; these runs also give
    // the peak memory.
    const std::string peakPath = options.dir + "/peak";
    const Run dtcCheck = runCommand(withPeak(dtc, peakPath), log);
    if (dtcCheck.status != 0) {
      std::fprintf(stderr, "dtc rejects %s:\n%s", input.c_str(), readFile(log).c_str());
      return 1;
    }
    const std::size_t dtcWarnings = countLines(readFile(log));
    const double dtcPeak = peakBytes(peakPath);
    std::vector<double> oursPeaks;
    std::vector<std::size_t> oursReports;
    for (const std::vector<std::string>& command : dtsslots) {
      const Run oursCheck = runCommand(withPeak(command, peakPath), log);
      oursPeaks.push_back(peakBytes(peakPath));
      const std::string oursLog = readFile(log);
      oursReports.push_back(countLines(oursLog));
      if (oursCheck.status != 0 || (!board && !oursLog.empty())) {
        std::fprintf(stderr, "%s fails on %s (status %d):\n%s", command[0].c_str(),
                     input.c_str(), oursCheck.status, oursLog.c_str());
        return 1;
      }
    }

    // One round runs every binary and dtc once; the order turns by one
    // place each round, so no binary always follows the same run.
    std::vector<std::vector<Run>> oursRuns(variants);
    std::vector<Run> dtcRuns;
    std::vector<std::vector<double>> ratios(variants);
    std::vector<std::vector<double>> vsFirst(variants);
    const auto idle = std::chrono::duration<double>(options.idleSeconds);
    for (int i = 0; i < options.runs; ++i) {
      std::vector<Run> round(variants + 1);
      for (std::size_t k = 0; k <= variants; ++k) {
        const std::size_t slot = (k + static_cast<std::size_t>(i)) % (variants + 1);
        std::this_thread::sleep_for(idle);
        round[slot] = runCommand(slot < variants ? dtsslots[slot] : dtc, "/dev/null");
        if (round[slot].status != 0) {
          std::fprintf(stderr, "a timed run failed on %s\n", input.c_str());
          return 1;
        }
      }
      dtcRuns.push_back(round[variants]);
      for (std::size_t v = 0; v < variants; ++v) {
        oursRuns[v].push_back(round[v]);
        ratios[v].push_back(round[v].wallSeconds / round[variants].wallSeconds);
        vsFirst[v].push_back(round[v].wallSeconds / round[0].wallSeconds);
      }
    }

    const double dtcSeconds = medianOf(dtcRuns, [](const Run& r) { return r.wallSeconds; });
    const double megabytes = bytes / 1e6;
    for (std::size_t v = 0; v < variants; ++v) {
      const double oursSeconds =
          medianOf(oursRuns[v], [](const Run& r) { return r.wallSeconds; });
      char scaling[16] = "-";
      if (previousSeconds[v] > 0) {
        std::snprintf(scaling, sizeof scaling, "%.2f", oursSeconds / previousSeconds[v]);
      }
      char variant[32] = "";
      if (variants > 1) {
        std::snprintf(variant, sizeof variant, " %9zu %8.3f", v + 1, median(vsFirst[v]));
      }
      std::printf("%-6s %9s %11.4f %8.4f %7.2f %8.2f %8.2f %8.3f %8.3f %9.1f %8.1f %8.1f %9s%s\n",
                  board ? "board" : "large", sizeText(bytes).c_str(), oursSeconds, dtcSeconds,
                  median(ratios[v]), megabytes / oursSeconds, megabytes / dtcSeconds,
                  medianOf(oursRuns[v], [](const Run& r) { return r.userSeconds; }),
                  medianOf(oursRuns[v], [](const Run& r) { return r.systemSeconds; }),
                  oursPeaks[v] / 1e6, oursPeaks[v] / bytes, dtcPeak / bytes, scaling, variant);
      if (oursReports[v] > 0) {
        std::printf("%16s (dtsslots reported %zu lexical and syntax errors on the check run)\n",
                    "", oursReports[v]);
      }
      previousSeconds[v] = oursSeconds;
    }
    if (dtcWarnings > 0) {
      std::printf("%16s (dtc printed %zu warning lines on the check run)\n", "", dtcWarnings);
    }
    std::fflush(stdout);
    std::remove(input.c_str());
    std::remove(dtcInput.c_str());
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
  }
  return 0;
}
