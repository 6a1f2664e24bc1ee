#include "platform/Console.h"

#include <iostream>

namespace org::velmora {

void printLine(const std::string& line) {
  std::cerr.flush();
  std::cout << line << '\n';
  std::cout.flush();
}

void printErrorLine(const std::string& line) {
  std::cout.flush();
  // One piece, so that no signal finds half a line kept.
  std::cerr << line + '\n';
  std::cerr.flush();
}

}  // namespace org::velmora
