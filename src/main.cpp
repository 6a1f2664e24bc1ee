// Process entry: hands the arguments to App and turns what escapes it into
// the exit status.
#include <csignal>
#include <exception>
#include <string>
#include <vector>

#include "App.h"
#include "dts/GuardedDTSParser.h"
#include "platform/Console.h"
#include "platform/FileSystemPath.h"
#include "platform/HeapReservation.h"
#include "platform/KeepUntilExit.h"
#include "platform/LargeStack.h"
#include "platform/ProcessExit.h"
#include "platform/StandardErrorBuffer.h"

int main(int argc, char** argv) {
  using namespace org::velmora;
  // A reader that stops early (dtsslots board.dts | head -1) must not end
  // the run: writes to its pipe then just fail, and the console drops them.
  std::signal(SIGPIPE, SIG_IGN);
  // A limit on file size (ulimit -f) makes the output's write fail, as a
  // full disk does, instead of killing the run with its new file left.
  std::signal(SIGXFSZ, SIG_IGN);
  // Reports are gathered and written in large pieces; every line on
  // standard output writes out standard error first (see Console.h). After
  // the two above: signals the process ignores keep being ignored.
  bufferStandardError();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) reserveHeapForInput(toFileSystemPath(args[0]));
  try {
    return runWithLargeStack([&] {
      App app;
      const int status = app.main(args);
      keepUntilProcessExit(app.takeParsedInput());
      return status;
    }, kRunStackBytes, dts::kLeastRunStackBytes);
  } catch (const ProcessExit& exit) {
    return exit.status;
  } catch (const std::exception& failure) {
    printErrorLine(std::string("dtsslots: ") + failure.what());
    return 1;
  } catch (...) {
    printErrorLine("dtsslots: unexpected failure");
    return 1;
  }
}
