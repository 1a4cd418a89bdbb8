#pragma once
// Dalmeno's run: one magnetic CIF, or every file named in a list file
// (extension ".buf", up to 300 names, one a line), each turned into the
// control file code.pcr in the working folder.
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace tools::dalmeno {

// Runs the program on its arguments (the program name left out) in the
// working folder: "--force" lets a control file that exists be replaced; the
// first other argument names the file.  Messages go to out, one a line.
// Returns 0 when every file was converted, 1 otherwise (nothing is written
// for the file that failed and for the names after it).
int Run_Dalmeno(std::span<const std::string> arguments, std::ostream& out,
                const std::filesystem::path& work_folder = ".");

}  // namespace tools::dalmeno
