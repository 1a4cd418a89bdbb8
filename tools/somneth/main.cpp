// somneth: representation analysis of magnetic structures.  The only
// argument is the code of the input file (XX for XX.smb, or a file name with
// its extension); without it the program asks for the code.
#include <iostream>
#include <string>
#include <vector>

#include "tools/somneth/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tools::somneth::Run_Somneth(args, std::cout, std::cin);
}
