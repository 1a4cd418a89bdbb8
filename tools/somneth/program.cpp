#include "tools/somneth/program.h"

namespace tools::somneth {

int Run_Somneth(const std::vector<std::string>&, std::ostream&, std::istream&) { return 0; }

}  // namespace tools::somneth
