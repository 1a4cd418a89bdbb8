#pragma once
// The run of Trovik: file names from the command line or the console, the
// reading of the satellite file, the search, the CPU-time report and the end
// prompt.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tools::trovik {

struct File_Names {
  std::string input;
  std::string results;
};

// The names of one argument: with a dot in its file-name part the argument
// is the input and the results are named up to that part's last dot + ".kup";
// otherwise it is a code: code.sat and code.kup.
File_Names Names_From_Argument(const std::string& argument);


// The whole program; args are the command-line arguments after the program
// name.  Returns the exit status: 0 after a search, 1 after any failure.
int Trovik_Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out);

}  // namespace tools::trovik
