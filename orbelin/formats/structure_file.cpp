/*
 * Loads a structure text and hands it to one of four readers chosen by a short format code. Both
 * front-door functions follow the same path: empty the results, clear Format_Error, name the
 * source for messages, take the lines from the supplied copy or the file, then dispatch. The
 * molecular version reads into a local atom list, adds the molecule blocks for QRL texts and moves
 * the atoms into the crystal. If there are no lines, either call ends before a reader runs, with
 * the reason in Format_Error.
 */
#include "orbelin/formats/structure_file.h"

#include <algorithm>
#include <filesystem>

#include "orbelin/formats/cif_structure.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/pcr_phase.h"
#include "orbelin/formats/qrl_molecules.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/shelx_reader.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

std::string Nothing_Message(std::string_view name) {
  // The overloads taking an error code do not throw on a failed query but return false, so a path
  // that cannot be examined is reported as missing.
  std::error_code ec;
  const std::filesystem::path path{std::string(name)};
  if (!std::filesystem::exists(path, ec)) return "The file " + std::string(name) + " does not exist";
  if (!std::filesystem::is_regular_file(path, ec))
    return "The file " + std::string(name) + " is no regular file";
  return "The file " + std::string(name) + " contains nothing";
}

namespace {

// "Cifx" becomes "cif", while a shorter code such as "ci" keeps its length and so matches no named
// reader.
std::string Code_Of(std::string_view format) {
  return text::Lower_Case(format.substr(0, std::min<std::size_t>(3, format.size())));
}

// The format reader of the code.
void Dispatch(std::string_view format, std::span<const std::string> lines, crystal::Cell_Type& cell,
              symmetry::Spg_Record& spg, crystal::Atom_List& atoms, std::optional<int> phase,
              Struct_Job* job, std::optional<char> frame) {
  const std::string code = Code_Of(format);
  if (code == "cif")
    Read_Cif_Structure(lines, cell, spg, atoms, frame, phase);
  else if (code == "pcr")
    Read_PCR_Phase(lines, cell, spg, atoms, frame, phase);
  else if (code == "shx")
    Read_Shx_Structure(lines, cell, spg, atoms, frame);
  else
    Read_QRL_Structure(lines, cell, spg, atoms, frame, phase, job);
}

// The text of a front-door call: the copy's lines, or the file's (stored in
// the copy when it has none).  Empty, with Format_Error set, for a file that
// holds nothing.
std::vector<std::string> Text_Of(const std::string& name, text::File_Lines* copy) {
  std::vector<std::string> lines;
  if (copy && !copy->lines.empty()) {
    lines = copy->lines;
    // Tabs are replaced in the local lines only; the caller's copy keeps its text.
    for (std::string& l : lines) text::Tabs_As_Blanks(l);
    return lines;
  }
  lines = Load_Structure_Lines(name);
  if (lines.empty()) {
    Format_Error.set(Nothing_Message(name));
    return lines;
  }
  // Reached only with lines in hand, so a failed load leaves the copy empty.
  if (copy) copy->lines = lines;
  return lines;
}

}  // namespace

std::vector<std::string> Load_Structure_Lines(std::string_view file_name) {
  const std::string name(text::Trim_Right(file_name));
  std::vector<std::string> lines;
  const int n = text::Count_File_Lines(name);
  if (n == 0) return lines;
  text::Read_File_Lines(name, n, lines);
  return lines;
}

void Read_Structure_File(std::string_view file_name, crystal::Cell_Type& cell,
                         symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                         std::string_view format, std::optional<int> phase, Struct_Job* job,
                         text::File_Lines* copy, std::optional<char> frame) {
  // Results are emptied before loading, so a missing file leaves no atoms or group from an earlier
  // read; the cell is not reset and then keeps its old values.
  if (job) Reset_Struct_Job(*job);
  crystal::Release_Atom_List(atoms);
  spg = symmetry::Spg_Record{};
  Reset_Format_Error();
  const std::string name(text::Trim_Right(file_name));
  // Held in a named variable so that it lasts through loading and reading, until the function
  // returns.
  Format_Source_Guard source(name);
  const std::vector<std::string> lines = Text_Of(name, copy);
  if (lines.empty()) return;
  Dispatch(format, lines, cell, spg, atoms, phase, job, frame);
}

void Read_Molecular_Crystal_File(std::string_view file_name, molecules::Molecular_Crystal& crystal,
                                 std::string_view format, std::optional<int> phase, Struct_Job* job,
                                 text::File_Lines* copy, std::optional<char> frame) {
  if (job) Reset_Struct_Job(*job);
  molecules::Init_Molecular_Crystal(crystal);
  Reset_Format_Error();
  const std::string name(text::Trim_Right(file_name));
  Format_Source_Guard source(name);
  const std::vector<std::string> lines = Text_Of(name, copy);
  if (lines.empty()) return;

  crystal::Atom_List atoms;
  Dispatch(format, lines, crystal.Cell, crystal.Space_Group, atoms, phase, job, frame);
  const std::string code = Code_Of(format);
  // Codes other than these three went to the QRL reader, so the molecule blocks are sought under
  // the same condition; a new code in Dispatch must be added here too.
  if (code != "cif" && code != "pcr" && code != "shx") Read_QRL_Molecules(lines, crystal, phase);
  crystal.N_Free = atoms.Count;
  crystal.Free_Atom = std::move(atoms.Atoms);
  const Vec3F& l = crystal.Cell.Lengths;
  // All three lengths must be positive: with 5, 0 and 7 the loop does not run and no molecule is
  // marked.
  if (l[0] > 0.0f && l[1] > 0.0f && l[2] > 0.0f)
    for (molecules::Molecule_Type& m : crystal.Mol) m.In_Crystal = true;
}

void File_Contents_Check(std::string_view file_name, text::File_Lines& copy) {
  copy.lines.clear();
  const std::string name(text::Trim_Right(file_name));
  copy.lines = Load_Structure_Lines(name);
  if (copy.lines.empty()) Format_Error.set(Nothing_Message(name));
}

}  // namespace orbelin::formats
