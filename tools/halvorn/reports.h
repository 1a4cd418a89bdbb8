#pragma once
// Texts of one magnetic group of the database: the full report (to the
// console, or to a file, which lists lattice translations and Wyckoff
// positions one a line with their numbers), a shorter labelled summary, and
// the same information as unformatted records.  Operator symbols are taken
// from the operator-label table of the group's family: the caller sets
// orbelin::symmetry::Current_Hexagonal before writing.
#include <ostream>
#include <string>

#include "tools/halvorn/database.h"

namespace tools::halvorn {

// g is the 0-based entry.  to_file: the file form of the lattice and
// Wyckoff lines.  mxmymz: positions in the mx, my, mz notation.
void Write_Group_Report(const Magnetic_Group_Database& db, int g, std::ostream& out, bool to_file,
                        bool mxmymz);
void Write_Group_Summary(const Magnetic_Group_Database& db, int g, std::ostream& out);
// Each write as a record of its own: 4-byte little-endian integers and
// fixed-width texts, one after the other.
void Write_Group_Record(const Magnetic_Group_Database& db, int g, std::ostream& out);

// The texts of the items (padded to 30, 30, 35 and 30 characters).
std::string Operator_Symbol(const Mag_Operator& op);
std::string Lattice_Text(const Mag_Lattice_Vector& l);
std::string Position_Text(const Mag_Wyckoff_Position& p, bool mxmymz);
std::string Transformation_Text(const Magnetic_Group_Entry& e);

}  // namespace tools::halvorn
