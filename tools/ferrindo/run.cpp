/*
 * Works out the input and output names, loads the molecules through Read_Input, lets
 * Convert_Molecules turn them into blocks and stores the text with Replace_File. Control runs
 * straight down through a chain of checks, and a failed one reports on `out` and ends the run with
 * status 1. The text of the output file gathers in a string stream, separate from the progress
 * written to `out`, so a run stopped by an earlier check leaves the disk as it was.
 */
#include "tools/ferrindo/run.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/ferrindo/convert.h"
#include "tools/ferrindo/input.h"

namespace tools::ferrindo {

using orbelin::text::Trim_Right;
using orbelin::text::Write_I;

namespace {

// Clearing first means a read that gets nothing leaves no earlier text in the name. Ferrindo_Main
// ignores the result and goes by the name itself: blank input ends the run, blank output falls
// back to the input.
bool Read_Line(std::istream& in, std::string& line) {
  line.clear();
  return orbelin::text::Read_Text_Line(in, line);
}

// The banner, with the suite's release centred under it.
std::vector<std::string> Banner() {
  return {"  ----------------------------------------------------------------------",
          "  PROGRAM FERRINDO: Conversion of molecules to rigid bodies for Quorvane",
          "  ----------------------------------------------------------------------",
          std::string(14, ' ') + "(" + orbelin::text::Release_Credit() + ")",
          "                  "};
}

int No_Molecule(std::ostream& out) {
  out << "  => No molecule is loaded!... program interrupted!\n";
  return 1;
}

}  // namespace

int Ferrindo_Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  std::string input_name, output_name;
  if (args.size() >= 3) return No_Molecule(out);
  if (args.empty()) {
    out << " =>  Input Data File (.qrl ): ";
    out.flush();
    Read_Line(in, input_name);
    out << " => Output Data File (.tpcr): ";
    out.flush();
    Read_Line(in, output_name);
    input_name = input_name.substr(0, 150);
    output_name = output_name.substr(0, 150);
  } else {
    input_name = args[0];
    if (args.size() == 2) output_name = args[1];
  }
  if (orbelin::text::Trim(input_name).empty()) return No_Molecule(out);
  input_name = Complete_Input_Name(input_name);
  // The fallback takes the completed input name, so "quartz" has become "quartz.qrl" by now and
  // yields "quartz.tpcr".
  if (orbelin::text::Trim(output_name).empty()) output_name = input_name;
  output_name = Output_Name(output_name);
  // Compared after both names have their final form: the input "a.tpcr" given alone also yields
  // the output "a.tpcr", and the run must stop before it overwrites its own source.
  if (orbelin::text::Same_File(input_name, output_name)) {
    out << " => The output file would replace the input file: " << output_name << '\n';
    return 1;
  }

  orbelin::text::Text_Input input_file(input_name);
  if (!input_file) {
    out << " => The input file cannot be opened: " << input_name << '\n';
    return 1;
  }
  Ferrindo_Input input;
  Read_Input(input_file, input, out, input_name);
  input_file.close();
  // One unreadable molecule refuses the whole run, even when molecules before it were read.
  if (input.molecule_failed) {
    out << " => A molecule of " << input_name << " cannot be read: " << output_name
        << " has not been written\n";
    return 1;
  }
  if (input.molecules.empty()) return No_Molecule(out);
  if (!input.cell_given) out << " => No cell given! ... program interrupted!\n";

  // The output is held until it is complete and then replaces an earlier
  // one as a whole: an input without molecules or a failed write leaves the
  // earlier output as it was.
  std::ostringstream file;
  for (const std::string& line : Banner()) file << line << '\n';
  file << "  Information about the unit cell and reference frames: \n";
  for (const std::string& line : Banner()) out << line << '\n';
  out << " => Number of molecules read: " << Write_I(static_cast<long long>(input.molecules.size()), 2)
      << '\n';
  for (std::size_t k = 0; k < input.molecules.size(); ++k) {
    const auto& m = input.molecules[k];
    out << "        Name of molecule #" << Write_I(static_cast<long long>(k + 1), 2) << ": "
        << Trim_Right(m.Name) << '\n';
    out << "        Type of coordinates : " << m.Coor_Type << '\n';
  }

  // Appends to the same stream as the banner, so it has to follow the banner lines. Its outcome is
  // judged after the file is stored, which keeps the reports on disk even when no block came out.
  const Convert_Outcome converted = Convert_Molecules(input, file, out);
  std::string reason;
  if (orbelin::text::Replace_File(output_name, file.str(), reason) !=
      orbelin::text::Replace_Outcome::Done) {
    out << " => Error writing the output file: " << output_name << ": " << reason << '\n';
    return 1;
  }
  out << " => Program finished ... see output file: " << output_name << '\n';
  // The blocks are what the program is for: a run that wrote none failed.
  if (converted.bodies == 0) {
    out << " => No rigid-body block has been written: " << output_name
        << " holds the reports of the molecules alone\n";
    return 1;
  }
  // Here at least one block exists; the file stays, and the status still tells whether every
  // molecule was converted.
  return converted.ok ? 0 : 1;
}

}  // namespace tools::ferrindo
