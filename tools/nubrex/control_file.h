#pragma once
// Nubrex's run: the command line (the code of the control file code.red,
// or none for the console questions), the control file's three fixed lines
// and keyword lines, the tolerance of index comparisons, the files of the
// run, the reading of the reflections, the head of the listing, then the
// reduction and the output files.
//
// The three output files code.out, code.int and code.rej are written to
// temporary files and put in place together only when the run ends normally,
// so that a run that stops (or a full disk) leaves earlier results as they
// were; an input file that is one of them is refused.
#include <istream>
#include <string>
#include <vector>

#include "tools/nubrex/run_record.h"

namespace tools::nubrex {

// Reads the keyword lines of the control file that follow its third line.
void Read_Control_Keywords(Nubrex_Run& r, std::istream& in, int first_line_number);

// The head of the listing: banner, files, layout of the reflections and
// the options of the run (applies the scale and the transformed vector).
void Write_Run_Header(Nubrex_Run& r);

// The whole program on its arguments (the program's name not included);
// returns the exit status, 0 when the run ended normally.
int Nubrex_Main(Nubrex_Run& r, const std::vector<std::string>& args);

}  // namespace tools::nubrex
