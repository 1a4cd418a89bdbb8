#pragma once
// The program: the code of the run from the command line or the console, the
// input file XX.qrl or XX.smb, the report XX.bsr and the control-file block
// XX.qv, the analysis driver and the analysis of every site.
#include <iosfwd>
#include <string>
#include <vector>

namespace tools::somneth {

// Runs the program on the arguments (the first one, when present and not
// blank, is the code); returns the exit status: 0 after a normal end, 1 when
// the input cannot be read or a site failed.
int Run_Somneth(const std::vector<std::string>& args, std::ostream& console, std::istream& input);

}  // namespace tools::somneth
