// ferrindo [in [out]]: the molecules of a QRL file converted between their
// descriptions and written as rigid-body blocks for the engine (out.tpcr).
#include <iostream>
#include <string>
#include <vector>

#include "tools/ferrindo/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tools::ferrindo::Ferrindo_Main(args, std::cin, std::cout);
}
