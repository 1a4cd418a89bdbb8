#pragma once
// Exports of a structure and of density maps for viewers: a VTK XML
// structured grid (.vts, Cartesian points and the density as raw appended
// little-endian data), a PDB file with every symmetry-distinct atom of the
// cell in Cartesian coordinates, and a binary grid file (.pgrid, .ggrid)
// with a title, the grid dimensions and the cell.
//
// Each writer clears Export_Error on entry and sets it when its file cannot
// be opened ("Error opening the file: ", the name and the system's reason;
// nothing is written) or written ("Error writing the file: ", the name and
// the reason).  An existing file of the same name is replaced only by the
// whole new file: a failed write leaves it as it was.  Each also writes to a
// stream the caller puts in place.
#include <ostream>
#include <span>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/error_state.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/file_replace.h"

namespace orbelin::geometry {

// The state of the export module: one instance for the program, reached through
// the names below; orbelin::Owned_State (math/module_state.h) gives a run or a
// test its own.
struct Export_Module_State {
  // Error state of the three export writers (messages of at most 132 characters).
  Error_State Export_Error;
};
inline Export_Module_State Export_Module;
inline Error_State& Export_Error = Export_Module.Export_Error;

// A density grid held elsewhere: value (i, j, k), 0-based, at
// values[i + nx (j + ny k)], the a index fastest.  Extents below zero count
// as zero.
struct Grid_View {
  std::span<const float> values;
  int nx = 0, ny = 0, nz = 0;
};

// stem + ".vts": the grid points at fractions min + i (max - min) / n (a
// periodic grid: the last point one step short of max) in Cartesian form,
// and the density of each.
void Write_Vtk_Grid(const Grid_View& grid, const crystal::Cell_Type& cell, float xmin, float xmax,
                    float ymin, float ymax, float zmin, float zmax, std::string_view stem);
// The same file's content to `out`; false, with Export_Error set and nothing
// written, when the grid cannot be written.
bool Write_Vtk_Grid(const Grid_View& grid, const crystal::Cell_Type& cell, float xmin, float xmax,
                    float ymin, float ymax, float zmin, float zmax, std::ostream& out);

// stem + ".pdb": TITLE, CRYST1 (symbol in columns 56-66, Z in 67-70),
// ORIGX1-3, SCALE1-3 and one ATOM record per distinct position of each atom
// in the cell (positions within 0.001 of each other, summed over the axes
// modulo whole translations, are one).
void Write_Pdb_File(const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
                    const crystal::Atom_List& atoms, std::string_view stem);
void Write_Pdb_File(const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
                    const crystal::Atom_List& atoms, std::ostream& out);

// stem + ".pgrid" (kind "P" or "p", header flag 1) or ".ggrid" (any other
// kind, flag 0): the header 3, 0, 0, 0, the first 79 characters of the
// title and a line feed, the flag, 0, 1, 3, the extents and their product,
// a, b, c, alpha, beta, gamma and the values.
void Write_Binary_Grid(const Grid_View& grid, const crystal::Cell_Type& cell,
                       std::string_view title, std::string_view stem, char kind);
bool Write_Binary_Grid(const Grid_View& grid, const crystal::Cell_Type& cell,
                       std::string_view title, char kind, std::ostream& out);

// Whether a file is one these writers made, for a caller that keeps any
// other file under the name first: a VTK grid by its opening lines, whole;
// a binary grid of the kind by its header words, its title (of this text)
// and the words that follow it.
text::Own_Output_Test Vtk_Grid_Test();
text::Own_Output_Test Binary_Grid_Test(std::string_view title, char kind);

}  // namespace orbelin::geometry
