// Process entry: hands the arguments to App and turns what escapes it into
// the exit status.
#include <exception>
#include <string>
#include <vector>

#include "App.h"
#include "Console.h"
#include "FileSystemPath.h"
#include "HeapReservation.h"
#include "LargeStack.h"
#include "ProcessExit.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    org::velmora::reserveHeapForInput(org::velmora::toFileSystemPath(args[0]));
  }
  try {
    return org::velmora::runWithLargeStack([&] { return org::velmora::App::main(args); });
  } catch (const org::velmora::ProcessExit& exit) {
    return exit.status;
  } catch (const std::exception& failure) {
    org::velmora::printErrorLine(std::string("dtsslots: ") + failure.what());
    return 1;
  } catch (...) {
    org::velmora::printErrorLine("dtsslots: unexpected failure");
    return 1;
  }
}
