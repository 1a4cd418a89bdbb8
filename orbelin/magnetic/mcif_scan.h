#pragma once
// What the scan of a magnetic CIF keeps for the stages that follow it: the
// cell parameters and the data of the loops it knows, each value of a data
// line under the column of its header tag.  Internal to the reader.
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/magnetic_group.h"

namespace orbelin::magnetic::detail {

// One loop: its header tags (lower case) and its data lines, each as the line
// of the file and its values (quotes removed; a bracketed list "[0 0 0]" is
// one value).
struct Cif_Loop {
  std::vector<std::string> tags;
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> rows;
  bool given = false;

  // The column (0-based) of the first tag that ends with one of the names;
  // -1 when there is none.
  int column(std::initializer_list<std::string_view> names) const;
  // The value of row r in column c; empty when the line has no such value.
  std::string value(std::size_t r, int c) const;
};

enum class Operator_Form { none, separate_time_reversal, time_reversal_in_text };

struct Mcif_Scan {
  Vec3F lengths{}, angles{}, lengths_sigma{}, angles_sigma{};
  Cif_Loop irreps, kvectors, atom_types, constraints, operators, centrings, atom_sites, moments;
  Operator_Form operator_form = Operator_Form::none;
};

// The values of a data line: blank-separated; a value that begins with a
// quote or an apostrophe runs to the same character followed by a blank or
// the end of the line; a value that begins with "[" runs to its "]".
std::vector<std::string> Cif_Values(std::string_view line);

// The scan of the lines (tabs already blanks): items into the group and the
// scan record, loops into their tables.  False with Magnetic_Error set on a
// failure.
bool Scan_Magnetic_CIF(std::span<const std::string> lines, Mcif_Scan& scan,
                       Magnetic_Space_Group_Type& group);

// The stages after the scan.
bool Read_Mcif_Symmetry(const Mcif_Scan& scan, std::string_view file_name, crystal::Cell_Type& cell,
                        Magnetic_Space_Group_Type& group);
bool Read_Mcif_Atoms(const Mcif_Scan& scan, const Magnetic_Space_Group_Type& group,
                     Magnetic_Atom_List& atoms, std::vector<std::string>* warnings);

}  // namespace orbelin::magnetic::detail
