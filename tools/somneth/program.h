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
// the input cannot be read, a site failed or the outputs cannot be written.
// The outputs are written only when the analysis ran to its end.
int Run_Somneth(const std::vector<std::string>& args, std::ostream& console, std::istream& input);

// The analysis of the lines of an input file: the driver and every site,
// the report on `report`, the block lines on `block` (after its header) and
// the messages on `console`; report_name is the name the last message
// shows, input_name the name the messages that stop the run give the input
// file; `ended` tells whether the analysis ran to its end (a site it
// abandoned included) or was stopped.  Returns the exit status.
int Run_Analysis(const std::vector<std::string>& lines, std::ostream& report, std::ostream& block,
                 std::ostream& console, const std::string& report_name,
                 const std::string& input_name = {}, bool* ended = nullptr);

}  // namespace tools::somneth
