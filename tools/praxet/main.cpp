// praxet: instrument raw data (numors) into pattern files.
#include <string>
#include <vector>

#include "tools/praxet/command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tools::praxet::Praxet_Run run;
  return tools::praxet::Praxet_Main(run, args);
}
