#pragma once
// The structure-viewer file of a phase (.jqz), written by the search's
// current-structure file after every cycle and by the end of the run: the
// head (title, symmetry, cell and box, view and background), the atom lines
// with their display texts, the bond, connection and polyhedron lines, and
// the magnetic block of magnetic phases.
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"
#include "orbelin/text/file_replace.h"

namespace engine::search {

// The first line of each kind of viewer file the engine writes: a phase's
// file, a magnetic domain's (with the domain's number in 2 columns), the
// search's current structure, a symmetry mode's structure (the mode's
// number in 3 columns and its amplitude follow) and an irreducible
// representation's (its label follows).
inline constexpr const char* Viewer_Banner = "!   FILE for Vellmar: generated automatically by Quorvane ";
inline constexpr const char* Domain_Viewer_Banner = "!   FILE for Vellmar: Magnetic Domain #";
inline constexpr const char* Current_Structure_Title = "!Title: Current Structure output by Simulated Annealing";
inline constexpr const char* Mode_Structure_Title = "!Title: Structure corresponding to the single mode #";
inline constexpr const char* Irrep_Structure_Title =
    "!Title: Structure corresponding to the single Irreducible representation:";
// The viewer file (.jqz) an earlier run wrote: its first line is, whole, the
// first line of one of those kinds.
orbelin::text::Own_Output_Test Viewer_File_Test();

// The lines of phase n (atoms atom_offset + 1 .. atom_offset + Nat) on an
// open stream.  Mode 0: an ordinary phase (head, atoms, bond, connection and
// polyhedron lines); -1: a magnetic phase in its own file (head); -10: a
// nuclear and magnetic phase (head with generator lines when the phase's
// operators were given, atoms, bonds); k > 0: the magnetic phase appended
// to phase k's file.  Modes -1, -10 and k end with the magnetic block.
void Write_Viewer_File(run::Run_Context& rc, int n, int atom_offset, std::ostream& out, int mode);
// The magnetic block of phase n between "{" and "}": the lattice letter,
// the listed propagation vectors, the phase's operator pairs (SYMM, MSYM;
// for Cen 2 also the inversion images (-R, -t)) or the identity, and per
// magnetic atom a MATOM line (one per site: atoms at the same place share
// it; one per operator for basis functions) and SKP lines with the real
// and imaginary crystal components of the moment's Fourier component and
// its phase, from moments, spherical moments, helices, basis functions or
// a cone (whose first atom carries the axis).  Without the combined
// phases' time-reversal operator list (Jbt 10 is not set up).
void Write_Magnetic_Viewer_Block(run::Run_Context& rc, int n, int atom_offset, std::ostream& out, int mode);
// A magnetic domain of a viewer block: every moment turned by R and, for
// domains with translations, every position moved to R x + t first.  Its
// block has the form of mode -1 with the stored symmetry lines once, no
// cone description, a MATOM line for every atom and display texts that
// only "BOND" and "CONN" end.
struct Viewer_Domain {
  orbelin::Mat3I R{};
  orbelin::Vec3F t{};
  bool translate = false;
};
void Write_Magnetic_Viewer_Block(run::Run_Context& rc, int n, int atom_offset, std::ostream& out, int mode,
                                 const Viewer_Domain* domain);
// The viewer files of phase n's magnetic domains (none for twin domains),
// code + "_ph" + n + "_dom" + d + ".jqz" for domain d: the head of the
// viewer file and the domain's magnetic block.  A file that cannot be
// opened is reported in the listing.
void Write_Magnetic_Domain_Viewer(run::Run_Context& rc, int n);
std::string Magnetic_Domain_Viewer_Name(const run::Run_Context& rc, int n, int d);
// The CELL and box lines of phase n's viewer file; keep_blanks keeps the
// trailing blanks of the texts taken from the cell's information text.
void Viewer_Cell_Lines(const run::Run_Context& rc, int n, std::ostream& out, bool keep_blanks = false);
// The display text of an atom's text behind "#" (up to a "BOND", "CONN" or
// "POLY" instruction), with a colour name after "COLOR" turned into its
// components and opacity.
// Without poly_ends the text runs on past a "POLY".
std::string Viewer_Display_Text(std::string_view atom_text, bool poly_ends = true);

}  // namespace engine::search
