// trovik [name]: searches the propagation vector that indexes the satellites
// of name.sat (or of the file named), writing name.kup.
#include <iostream>
#include <string>
#include <vector>

#include "tools/trovik/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  if (argc > 1) args.emplace_back(argv[1]);
  return tools::trovik::Trovik_Main(args, std::cin, std::cout);
}
