/*
 * Runs one search from start to end: it settles the two file names, reads and checks the satellite
 * lines, echoes them, searches, and puts the finished results in place. A failed check ends the
 * run early with status 1, and each exit goes through Finish, which waits for a line of input.
 * Messages go straight to the console, while the results text collects in memory and reaches the
 * disk in the last step.
 */
#include "tools/trovik/run.h"

#include <ctime>
#include <filesystem>
#include <sstream>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/trovik/satellites.h"
#include "tools/trovik/search.h"

namespace tools::trovik {

namespace fs = std::filesystem;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

// A dot counts only after the last slash of either kind. data/a.b.sat is kept as input and gives
// data/a.b.kup, while data.v2/run has its dot in the folder part and becomes data.v2/run.sat and
// data.v2/run.kup.
File_Names Names_From_Argument(const std::string& argument) {
  const std::size_t slash = argument.find_last_of("/\\");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = argument.rfind('.');
  if (dot != std::string::npos && dot >= name_start)
    return {argument, argument.substr(0, dot) + ".kup"};
  return {argument + ".sat", argument + ".kup"};
}

namespace {

bool Read_Line(std::istream& in, std::string& line) {
  line.clear();
  return orbelin::text::Read_Text_Line(in, line);
}

int Finish(std::istream& in, std::ostream& out, int status) {
  out << "\n => Press <enter> to finish \n";
  out.flush();
  std::string line;
  Read_Line(in, line);
  return status;
}

}  // namespace

int Trovik_Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  out << "\n\n";
  for (const std::string& line : Banner()) out << line << '\n';
  out << '\n';

  File_Names names;
  if (!args.empty()) {
    names = Names_From_Argument(args.front());
  } else {
    out << " => Name of the  input file: ";
    out.flush();
    Read_Line(in, names.input);
    if (Trim_Right(names.input).empty()) names.input = "trovik.sat";
    out << " => Name of the output file: ";
    out.flush();
    Read_Line(in, names.results);
    if (Trim_Right(names.results).empty()) names.results = "trovik.kup";
  }
  // Blanks at the end of a typed name or an argument would otherwise become part of the path that
  // is opened.
  names.input = std::string(Trim_Right(names.input));
  names.results = std::string(Trim_Right(names.results));
  const std::clock_t t0 = std::clock();

  // The results file is written only after the search, so that a faulty
  // input or a failed write leaves an earlier results file as it was.
  if (orbelin::text::Same_File(names.input, names.results)) {
    out << " => The results file would replace the input file: " << names.results << '\n';
    return Finish(in, out, 1);
  }
  Search_Setup setup;
  Satellite_List list;
  std::error_code ec;
  // The error code overload does not throw, so a folder, a missing file and a failed query all end
  // in the same message.
  if (!fs::is_regular_file(names.input, ec)) {
    out << " => Warning! ... File: " << names.input << ", not found! \n";
    out << " => Some error has been found \n";
    return Finish(in, out, 1);
  }
  const int nlines = orbelin::text::Count_File_Lines(names.input);
  if (nlines == 0) {
    out << " => The file " << names.input << " contains nothing\n";
    out << " => Some error has been found \n";
    return Finish(in, out, 1);
  }
  std::vector<std::string> lines;
  orbelin::text::Read_File_Lines(names.input, nlines, lines);
  std::string message;
  std::vector<std::string> notices;
  const bool ok = Read_Satellite_Lines(lines, setup, list, message, &notices);
  // Notices are shown before the outcome is tested, so a capped NSOL is still reported when a
  // later line stops the reading.
  for (const std::string& n : notices) out << n << '\n';
  if (!ok) {
    out << message << '\n';
    out << " => Some error has been found \n";
    return Finish(in, out, 1);
  }
  // The results are held until the search has ended and then replace the
  // earlier file as a whole.
  std::ostringstream results;
  // The echo prints the expected R-factor, which Read_Satellite_Lines sets only on success, so it
  // must come after the test above.
  Write_Echo(setup, list, results, out);
  for (const std::string& n : notices) results << n << '\n';
  Search_Result result;
  Search_Propagation_Vector(setup, list, out, results, result);

  const double t = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  // The same report goes to both streams: 180 CPU seconds print as 180.00, 3.00 and 0.05.
  for (std::ostream* s : {&out, static_cast<std::ostream*>(&results)}) {
    *s << "\n                  Total CPU-Time \n\n";
    *s << "             CPU-seconds: " << Write_F(t, 14, 2) << '\n';
    *s << "             CPU-minutes: " << Write_F(t / 60.0, 14, 2) << '\n';
    *s << "             CPU-hours  : " << Write_F(t / 3600.0, 14, 2) << '\n';
  }
  std::string reason;
  // A failed replacement gives status 1 although the search itself has run to its end.
  if (orbelin::text::Replace_File(names.results, results.str(), reason) !=
      orbelin::text::Replace_Outcome::Done) {
    out << " => Error writing the results file: " << names.results << ": " << reason << '\n';
    return Finish(in, out, 1);
  }
  return Finish(in, out, 0);
}

}  // namespace tools::trovik
