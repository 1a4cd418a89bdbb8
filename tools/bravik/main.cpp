// bravik [code]: distances, angles, bond-length distributions, polyhedron
// distortions and bond-valence sums of the structure in code.qrl or code.cif.
#include <iostream>
#include <string>
#include <vector>

#include "tools/bravik/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  if (argc > 1) args.emplace_back(argv[1]);
  return tools::bravik::Bravik_Main(args, std::cin, std::cout);
}
