#pragma once
// The QRL keyword structure file, the library's own structure format: one
// statement per line, describing one or more crystal phases (cell, space
// group, atoms with their displacement parameters), optionally a job
// (struct_job.h) and molecules (qrl_molecules.h).
//
// Grammar, as the readers here take it:
// - A line's kind is decided on the line without its leading blanks; letter
//   case never matters for a keyword.  A comment line begins with "!"; blank
//   lines and comments are passed over.
// - A statement is recognised by the first word of its line only: the word
//   begins with the keyword ("cell", "spgr", "spaceg", "wave", "rngsl",
//   "trans"); the rest of the line is its argument.
// - Numbers are free format and may carry their uncertainty, 5.4321(3).
// - Phase blocks: a "phase_" line (the first six characters, any case) opens
//   one; phase k runs from the k-th such line to the next one, both included,
//   the last to the end of the text.  A text without one is one phase.
// - Statements:
//     Cell   a b c alpha beta gamma   (exactly six values, required)
//     Spgr   symbol or number         ("spaceg" when "spgr" gives nothing)
//     Gen    operator                 (generators, when there is no symbol)
//     Symm   operator                 (a complete list, when no symbol or Gen)
//     Atom   label species x y z [Biso [Occ [Moment [Charge]]]] [# info]
//     U_ij | B_ij | Beta  six values  (the line right after an atom line:
//                                      its anisotropic parameters)
//
// After a successful read every anisotropic atom holds beta values (kind
// "beta"), every atom its site multiplicity, and an occupancy written as 0 is
// the site's share of the general position.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/struct_job.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats {

using crystal::Atom_List;
using crystal::Atom_Record;
using crystal::Cell_Type;
using symmetry::Spg_Record;

// Tolerance (summed over the axes) within which the images of an atom are one
// site when the readers set its multiplicity.
inline constexpr float Site_Tolerance = 0.001f;

// The 0-based first and last line of each "phase_" block of a text (one block
// of the whole text when it has no "phase_" line).
struct Line_Range {
  int first = 0;
  int last = -1;
};
std::vector<Line_Range> QRL_Phase_Blocks(std::span<const std::string> lines);

// Reads phase `phase` (1-based, 1 when absent) of a QRL text into the three
// records and, when given, the job (read from the whole text).  Clears
// Format_Error through its cell read.  Every atom line is read; the first
// failure is the one reported, and the atoms read are still completed.  A
// cell that cannot be built or a group that cannot be set is reported and the
// completion skipped.  A phase number beyond the text is an error.
void Read_QRL_Structure(std::span<const std::string> lines, Cell_Type& cell, Spg_Record& spg,
                        Atom_List& atoms, std::optional<char> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt, Struct_Job* job = nullptr);

// The cell of the first "cell" statement of [first, last] (frame "A" when
// none is given), with its six uncertainties.  Clears Format_Error; without
// exactly six values: " Bad Cell Parameters..." and the cell untouched.
void Read_QRL_Cell(std::span<const std::string> lines, int first, int last, Cell_Type& cell,
                   std::optional<char> frame = std::nullopt);

// One atom line into the record (cleared first).  Clears Format_Error.  The
// label is kept whole; the chemical symbol is made from the species (FE3+
// gives Fe), the scattering-factor symbol is the species' first four
// characters, and a charge not written is taken from the species (Fe3+ 3,
// O2- -2).  The text after the first "#" is the information text.
void Read_QRL_Atom_Line(std::string_view line, Atom_Record& atom);

// The six anisotropic parameters of an anisotropic line (the first word is
// dropped); kind "u_ij", "b_ij" or "beta".  Clears Format_Error.
void Read_Aniso_Line(std::string_view line, Atom_Record& atom, std::string_view kind);

// The list becomes the atoms of the atom lines of [first, last], with their
// anisotropic lines, without completion.  Lines that fail are skipped;
// Format_Error keeps the first failure (and is cleared when none fails).
void Read_QRL_Atoms(std::span<const std::string> lines, int first, int last, Atom_List& atoms);

// The list becomes the atoms of [first, last] as named points (name: the
// label cut to 12 characters, tag 0).  Format_Error as for Read_QRL_Atoms.
void Read_QRL_Points(std::span<const std::string> lines, int first, int last,
                     geometry::Point_List& points);

// Small single-statement readers of [first, last].
// The six numbers of the "cell" statement (no uncertainties); otherwise
// " Bad Cell Parameters..." and the output untouched.
void Read_QRL_Cell_Values(std::span<const std::string> lines, int first, int last,
                          std::array<float, 6>& values);
// "wave": none gives 1.54056, 1.54056, 0; one value both wavelengths; two the
// two wavelengths and ratio 0.5; three the wavelengths and the ratio.
void Read_QRL_Wave(std::span<const std::string> lines, int first, int last, float& lambda1,
                   float& lambda2, float& ratio);
// "rngsl": none gives 0 and 1; one gives 0 and the value; two the two values.
void Read_QRL_Sinthl_Range(std::span<const std::string> lines, int first, int last, float& lower,
                           float& upper);
// "spgr" (or "subg" when the subgroup marker is set), else "spaceg".
// Both blank: " Problems reading the Space Group symbol/number".
void Read_QRL_Space_Group_Text(std::span<const std::string> lines, int first, int last,
                               std::string& symbol, bool subgroup = false);
// "trans": twelve numbers (the matrix row by row and the origin shift), or a
// setting text such as "a-b,a+b,c;1/2,0,0".  Lines beginning with "#" are
// passed over too.
void Read_QRL_Setting(std::span<const std::string> lines, int first, int last, Mat3F& matrix,
                      Vec3F& origin);
// A line whose first word is "CELL" followed by six numbers.
void Read_CELL_Line(std::string_view line, std::array<float, 6>& values);

}  // namespace orbelin::formats
