#pragma once
// The atoms of a phase of plain crystallographic atoms (|Jbt| 0 and 2):
// label, scattering type, coordinates, B and occupancy with their codes,
// the kind (isotropic, anisotropic, form-factor parameters, B to betas) and
// the bond-valence species; the betas or form-factor parameters of the
// atoms that have them in a second grid.
#include <span>
#include <string>
#include <vector>

#include "editor/dialogs/page_bindings.h"
#include "engine/model/control_lines.h"
#include "guikit/dialogs_types.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Atoms_Dialog_Id = 137;
inline constexpr int Modes_Atoms_Dialog_Id = 115;

namespace atoms {
// The count of atoms sizes the atom grid; the kinds of its rows decide the
// rows of the parameter grid (betas or form-factor parameters, in atom
// order) and of the SASH blocks.
enum Field : int {
  Spin_Count = 1600,
  Grid_Atoms = 1601,
  Grid_Params = 1602,
  Grid_Blocks = 1603,
  Button_Positions = 1604,
  Button_Biso = 1605,
  Button_Baniso = 1606,
  Button_Fix = 1607,
  // The symmetry-modes page adds the polarisation vectors and amplitudes.
  Group_Modes = 1690,
  Spin_Vectors = 1691,
  Grid_Vectors = 1692,
  Spin_Modes = 1693,
  Grid_Amplitudes = 1694,
  Button_Refine_Amplitudes = 1695,
  Button_Fix_Amplitudes = 1696,
};

}  // namespace atoms

// The coded columns of an atom's position, B and occupancy (X Y Z B Occ)
// and of its anisotropic displacement (B11 .. B23), with their headings,
// from the atom line's table: the atom pages show them and bind them.
std::span<const engine::model::Line_Field> Position_Columns();
std::span<const engine::model::Line_Field> Beta_Columns();
// The heading of the form-factor parameter numbered k from 1 ("F1"), from
// the form-factor column of the same table.
std::string Form_Factor_Heading(int k);
// Appends the coded columns (a value and its box each) under their
// headings to a grid.
void Add_Coded_Columns(guikit::Control_Spec& grid, std::span<const engine::model::Line_Field> columns,
                       const char* format);

// The fields the page shows for the phase's atoms (Take_Atoms), with their
// model places: the atom grid and the parameter grid (the SASH blocks and
// the symmetry modes are read apart).
Bindings Atoms_Fields(const engine::model::PCR_Model& m, int phase);

void Atoms_Page(Editor& ed, int& phase);
// The same page for a phase described by symmetry modes (|Jbt| 6), with its
// polarisation vectors and mode amplitudes (the phase's further parameters).
void Symmetry_Modes_Page(Editor& ed, int& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Atoms_Dialogs();

}  // namespace editor::dialogs
