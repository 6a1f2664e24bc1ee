// Interim entry: parses its argument and prints the syntax diagnostics.
#include <fstream>
#include <iostream>

#include "antlr4-runtime.h"
#include "DTSLexer.h"
#include "DTSParser.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cout << "Usage: dtsslots <path to dts file> [output path]\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  antlr4::ANTLRInputStream input(in);
  org::velmora::dts::DTSLexer lexer(&input);
  antlr4::CommonTokenStream tokens(&lexer);
  org::velmora::dts::DTSParser parser(&tokens);
  parser.dts();
  return 0;
}
