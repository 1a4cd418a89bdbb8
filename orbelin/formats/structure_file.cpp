#include "orbelin/formats/structure_file.h"

#include <algorithm>

#include "orbelin/formats/cif_structure.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/pcr_phase.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/shelx_reader.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

std::string Nothing_Message(std::string_view name) {
  return "The file " + std::string(name) + " contains nothing";
}

// The format reader of the code.
void Dispatch(std::string_view format, std::span<const std::string> lines, crystal::Cell_Type& cell,
              symmetry::Spg_Record& spg, crystal::Atom_List& atoms, std::optional<int> phase,
              Struct_Job* job, std::optional<char> frame) {
  const std::string code =
      text::Lower_Case(format.substr(0, std::min<std::size_t>(3, format.size())));
  if (code == "cif")
    Read_Cif_Structure(lines, cell, spg, atoms, frame, phase);
  else if (code == "pcr")
    Read_PCR_Phase(lines, cell, spg, atoms, frame, phase);
  else if (code == "shx")
    Read_Shx_Structure(lines, cell, spg, atoms, frame);
  else
    Read_QRL_Structure(lines, cell, spg, atoms, frame, phase, job);
}

}  // namespace

std::vector<std::string> Load_Structure_Lines(std::string_view file_name) {
  const std::string name(text::Trim_Right(file_name));
  std::vector<std::string> lines;
  const int n = text::Count_File_Lines(name);
  if (n == 0) return lines;
  text::Read_File_Lines(name, n, lines);
  text::Init_Err_String();
  for (std::string& l : lines) std::replace(l.begin(), l.end(), '\t', ' ');
  return lines;
}

void Read_Structure_File(std::string_view file_name, crystal::Cell_Type& cell,
                         symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                         std::string_view format, std::optional<int> phase, Struct_Job* job,
                         text::File_Lines* copy, std::optional<char> frame) {
  if (job) Reset_Struct_Job(*job);
  crystal::Release_Atom_List(atoms);
  spg = symmetry::Spg_Record{};
  Reset_Format_Error();
  const std::string name(text::Trim_Right(file_name));
  Format_Source_Guard source(name);

  std::vector<std::string> lines;
  if (copy && !copy->lines.empty()) {
    lines = copy->lines;
    for (std::string& l : lines) std::replace(l.begin(), l.end(), '\t', ' ');
  } else {
    lines = Load_Structure_Lines(name);
    if (lines.empty()) {
      Format_Error.set(Nothing_Message(name));
      return;
    }
    if (copy) copy->lines = lines;
  }
  Dispatch(format, lines, cell, spg, atoms, phase, job, frame);
}

void File_Contents_Check(std::string_view file_name, text::File_Lines& copy) {
  copy.lines.clear();
  const std::string name(text::Trim_Right(file_name));
  copy.lines = Load_Structure_Lines(name);
  if (copy.lines.empty()) Format_Error.set(Nothing_Message(name));
}

}  // namespace orbelin::formats
