#pragma once
// The front door through which a program reads a crystal structure from a
// text file: the cell, the space group and the atom list (and for QRL texts a
// job description and molecules).  The caller names the format with a short
// code, compared on its first three characters without regard to case:
//   "cif"  the CIF structure reader (cif_structure.h)
//   "pcr"  the control-file phase reader (pcr_phase.h)
//   "shx"  the SHELX instruction-file reader (shelx_reader.h)
//   any other code, or none: the QRL keyword structure reader (qrl_reader.h)
// The extension of the file name is never looked at.
#include <optional>
#include <string>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/struct_job.h"
#include "orbelin/molecules/molecular_crystal.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/text_files.h"

namespace orbelin::formats {

// Reads one structure.  Resets the job (when given), the atom list and the
// space group, clears Format_Error, loads the text and calls the reader of the
// format; the cell is written only by the reader.
//   phase  which phase (CIF data block, control-file phase, QRL phase block),
//          1-based; the first when absent (the SHELX reader has one);
//   job    reset whatever the format, filled by the QRL reader only;
//   copy   with lines, they are the text to read and the file is not opened
//          (its name then serves the messages only); without lines, the
//          file's lines are stored in it;
//   frame  the Cartesian frame code of the cell ("A" when absent).
// An empty or missing file: "The file <name> contains nothing" and no reader
// is called.  Tabs are read as blanks and lines are never cut.  Messages of
// the readers name the file.
void Read_Structure_File(std::string_view file_name, crystal::Cell_Type& cell,
                         symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                         std::string_view format = {}, std::optional<int> phase = std::nullopt,
                         Struct_Job* job = nullptr, text::File_Lines* copy = nullptr,
                         std::optional<char> frame = std::nullopt);

// Reads one molecular crystal: the same loading and readers, into the
// crystal's cell, group and free atoms, and for QRL texts also the molecule
// blocks of the phase (qrl_molecules.h), read whatever the structure read
// gave.  The crystal is emptied first; the free atoms read are kept even
// after a failure (Format_Error then holds the first one).  Molecules of a
// crystal whose cell has positive a, b and c are marked as placed in it.
void Read_Molecular_Crystal_File(std::string_view file_name, molecules::Molecular_Crystal& crystal,
                                 std::string_view format = {},
                                 std::optional<int> phase = std::nullopt, Struct_Job* job = nullptr,
                                 text::File_Lines* copy = nullptr,
                                 std::optional<char> frame = std::nullopt);

// Loads the whole file into the copy (emptied first); "The file <name>
// contains nothing" in Format_Error when it has no line.  Format_Error is not
// cleared first.
void File_Contents_Check(std::string_view file_name, text::File_Lines& copy);

// The lines of a file as the readers take them (tabs as blanks); empty for a
// missing or empty file.
std::vector<std::string> Load_Structure_Lines(std::string_view file_name);
// Why a file gave no lines: "The file <name> does not exist", "... is no
// regular file" or "... contains nothing".
std::string Nothing_Message(std::string_view name);

}  // namespace orbelin::formats
