// nubrex: single-crystal data reduction.
#include <string>
#include <vector>

#include "tools/nubrex/control_file.h"

int main(int argc, char** argv) {
  // Leaves out the program name, so a start without arguments passes an empty list.
  std::vector<std::string> args(argv + 1, argv + argc);
  tools::nubrex::Nubrex_Run run;
  return tools::nubrex::Nubrex_Main(run, args);
}
