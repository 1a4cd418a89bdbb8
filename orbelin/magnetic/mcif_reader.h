#pragma once
// The magnetic CIF reader: one magnetic CIF (the 2014 "_magnetic_space_group_
// symop" form, the 2016 "_space_group_symop.magn" form and the 2018
// "_space_group_symop_magn_operation" form) into the crystal cell, the
// magnetic space group and the magnetic atom list.
//
// The reader holds the file as lines, takes the single items it knows by the
// first word of a line (any case) and the loops it knows by their first tag;
// the columns of a loop are named by its header tags, one value per column on
// each data line.  Data end at a blank line, at the end of the file, or at a
// line that begins (after blanks) with "_", "#", "loop_" or "data_".
//
// After the scan the cell is built (when the file gives a), the operators are
// read with their time reversals and expanded by the centrings, the group is
// completed by Reduce_Magnetic_Group, then the irreducible representations,
// the propagation vectors and the atoms with their moments, moment
// constraints and form-factor keys are read.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/magnetic_group.h"

namespace orbelin::magnetic {

// Reads the file.  The atom list and the group are reset first and
// Magnetic_Error is cleared; a failure sets it (the message names the item,
// the loop or the line) and returns at once.  The cell is written only when
// the file gives the length a.  Remarks on what the file lacks (a magnetic
// atom without a moment) go to warnings when given.
void Read_Magnetic_CIF(std::string_view file_name, crystal::Cell_Type& cell,
                       Magnetic_Space_Group_Type& group, Magnetic_Atom_List& atoms,
                       std::vector<std::string>* warnings = nullptr);

// The same for the lines of a file held in memory; the name serves the
// messages.
void Read_Magnetic_CIF_Lines(std::span<const std::string> lines, std::string_view file_name,
                             crystal::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                             Magnetic_Atom_List& atoms,
                             std::vector<std::string>* warnings = nullptr);

// The key of the magnetic form factor of a species such as "Fe3+" or "Ho3+":
// "J" with the symbol and the charge (3 by default) for the rare earths Ce to
// Yb, otherwise "M" with the symbol and the charge (2 without a "+"), upper
// case: MFE3, JHO3, MFE2.
std::string Magnetic_Form_Factor_Name(std::string_view species);

}  // namespace orbelin::magnetic
