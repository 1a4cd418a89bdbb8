// halvorn: the magnetic space-group information program (a console menu).
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "tools/halvorn/menu.h"

int main(int, char** argv) {
  std::error_code ec;
  // The error_code overload does not throw; when the link cannot be read, argv[0] made absolute
  // against the working folder stands in for the program's path.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv[0], ec);
  tools::halvorn::Menu_Options options;
  options.terminal = isatty(STDOUT_FILENO) != 0;
  return tools::halvorn::Halvorn_Main(std::cin, std::cout, exe.parent_path().string(), options);
}
