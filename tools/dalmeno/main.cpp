// Dalmeno: magnetic CIF files to control files of the refinement engine.
//   dalmeno [--force] file.mcif | file | list.buf
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/dalmeno/dalmeno.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tools::dalmeno::Run_Dalmeno(arguments, std::cout, std::filesystem::current_path());
}
