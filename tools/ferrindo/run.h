#pragma once
// The run of Ferrindo: the input and output names from the command line or
// the console, the molecules, frames and cell of the input QRL file, and the
// output .tpcr file: banner, cell report, molecule reports and the
// rigid-body blocks of every molecule with a frame line.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tools::ferrindo {

// The whole program; args are the command-line arguments after the program
// name (none: both names are asked for; one: the input; two: input and
// output; more: refused).  Returns the exit status: 0 after a run in which
// every molecule was converted, 1 otherwise.  The output is not written when
// the input cannot be read or holds no molecule, and never replaces the
// input.
int Ferrindo_Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out);

}  // namespace tools::ferrindo
