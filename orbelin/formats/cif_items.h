#pragma once
// Readers of single CIF data items over lines held in memory: the cell with
// its standard uncertainties, the space-group symbols, the symmetry
// operators, the chemical formula split into elements, the title, the
// chemical name, the wavelength and Z.  They never report an error: an item
// that is absent or cannot be read leaves its result at the default, and the
// caller decides what a default means.
//
// Items are found by their whole name, case ignored, outside comments and
// text fields (cif_scan.h).  Each reader takes the lines, `start` (in/out)
// and `end` (0-based, inclusive): the search covers start..end and, when the
// item is found, `start` becomes the line that holds it (for the cell, the
// line of _cell_angle_gamma).  Where a current name of the core dictionary
// replaces the older one, both are read, the older first:
//   _symmetry_space_group_name_H-M   _space_group_name_H-M_alt
//   _symmetry_space_group_name_Hall  _space_group_name_Hall
//   _symmetry_equiv_pos_as_xyz       _space_group_symop_operation_xyz
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::formats {

// The six items _cell_length_a .. _cell_angle_gamma: each counts only when it
// carries exactly one value (5.4321(3) gives 5.4321 and 0.0003).  Defaults 1,
// 1, 1, 90, 90, 90 with uncertainty 0.
void Read_Cif_Cell(std::span<const std::string> lines, int& start, int end,
                   std::array<float, 6>& cell, std::array<float, 6>* sigma = nullptr);

// _chemical_name_common, else _chemical_name_systematic; blank by default.
void Read_Cif_ChemName(std::span<const std::string> lines, int& start, int end, std::string& name);

// _chemical_formula_sum split into elements: each word is a symbol (its
// leading letters) and a number (what follows them, 1 when nothing does):
// 'C12 H22 O11' gives C 12, H 22, O 11; 'Fe2 O3' gives Fe 2, O 3.
void Read_Cif_Formula(std::span<const std::string> lines, int& start, int end, int& count,
                      std::vector<std::string>& symbols, std::vector<float>* numbers = nullptr);

// The Hall symbol; blank by default or for "?".
void Read_Cif_Hall(std::span<const std::string> lines, int& start, int end, std::string& hall);

// The Hermann-Mauguin symbol, with a trailing setting suffix rewritten in the
// library's colon form (Cif_HM_Suffix); blank by default or for "?".
void Read_Cif_HM(std::span<const std::string> lines, int& start, int end, std::string& symbol);

// F d -3 m S and F d -3 m Z give F d -3 m, R -3 m R gives R -3 m :R, R -3 m H
// and symbols already in the colon form are unchanged.
std::string Cif_HM_Suffix(std::string_view symbol);

// _diffrn_radiation_wavelength; 0.71073 by default.
void Read_Cif_Wavelength(std::span<const std::string> lines, int& start, int end,
                         float& wavelength);

// The operator texts of the symmetry-operator loop (or single item), in file
// order; none by default.
void Read_Cif_SymOps(std::span<const std::string> lines, int& start, int end,
                     std::vector<std::string>& ops);

// _publ_section_title (a text field joined into one line); blank by default.
void Read_Cif_Title(std::span<const std::string> lines, int& start, int end, std::string& title);

// _cell_formula_units_Z; 0 by default.
void Read_Cif_Z(std::span<const std::string> lines, int& start, int end, int& z);

}  // namespace orbelin::formats
