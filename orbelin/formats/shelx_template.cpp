/*
 * Writes a starting SHELX instruction file from a cell, a space group and an atom list. Header,
 * symmetry and scattering types come first, then the instructions chosen by job, then HKLF and
 * END. One pass over the atoms builds the type list, the cell contents and each atom's SFAC
 * number, so it must precede both the SFAC line and the atom lines. A centre of symmetry off the
 * origin stops the output early with Format_Error set.
 */
#include "orbelin/formats/shelx_template.h"

#include <cmath>
#include <string>
#include <vector>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/template_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// The position in the string plus one is the LATT magnitude, so the order of the letters must
// stay: F is at index 3 and gives 4. An empty or unknown letter gives 0.
int Lattice_Number(std::string_view letter) {
  static constexpr std::string_view letters = "PIRFABC";
  if (letter.empty()) return 0;
  const std::size_t k = letters.find(letter[0]);
  return k == std::string_view::npos ? 0 : static_cast<int>(k) + 1;
}

// A cell content: a whole number when it is one, else three decimals
// without trailing zeros.
std::string Content_Text(double v) {
  // Values within 0.0005 of an integer are written as that integer, so 3.9998 gives "4", while 2.5
  // passes through "2.500" to "2.5".
  if (std::fabs(v - std::round(v)) < 5e-4) return std::to_string(std::lround(v));
  std::string s = text::Adjust_Left(text::Write_F(v, 14, 3));
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace

void Write_Shx_Template(std::string_view file_name, int job, std::string_view title,
                        float wavelength, int z, const crystal::Cell_Type& cell,
                        const symmetry::Spg_Record& spg, const crystal::Atom_List& atoms) {
  Reset_Format_Error();
  Template_File out(file_name);
  if (!out.ok()) return;
  out.line("TITL " + std::string(text::Trim_Right(title)));
  // One column more than the classic F8.4 and F7.3 for lengths and angles,
  // so that a length of 100 A or an angle of 100 degrees and more keeps a
  // blank before it and the line reads back.
  out.line("CELL " +
           text::Write_Formatted("(F8.5,3F9.4,3F8.3)",
                                 {wavelength, cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                                  cell.Angles[0], cell.Angles[1], cell.Angles[2]}));
  out.line("ZERR " + text::Write_Formatted(
                         "(I3,5X,3F8.4,3F7.3)",
                         {z, cell.Lengths_Sigma[0], cell.Lengths_Sigma[1], cell.Lengths_Sigma[2],
                          cell.Angles_Sigma[0], cell.Angles_Sigma[1], cell.Angles_Sigma[2]}));
  if (spg.Centre_Code == 0) {
    out.line(" ERROR: Origin not at -1 ");
    out.close();
    // An error already flagged, by the close for instance, is kept, so the first failure is the
    // one reported.
    if (!Format_Error.flag)
      Format_Error.set(" ERROR: Origin not at -1: the centre of symmetry of " + spg.HM_Symbol +
                       " lies off the origin and has no LATT code");
    return;
  }
  // SHELX marks a lattice without a centre by a negative LATT, so code 1 turns the sign. An
  // unknown letter falls back to 1 below, since a LATT of 0 would have no meaning.
  const int sign = spg.Centre_Code == 1 ? -1 : 1;
  const int number = Lattice_Number(spg.Lattice_Letter);
  out.line("LATT " + text::Write_I(sign * (number == 0 ? 1 : number), 2));
  // SHELX takes the identity as given, so the loop begins at index 1. It is bounded by the
  // operator count and by the texts present.
  for (int k = 1; k < spg.Num_Ops && k < static_cast<int>(spg.Sym_Op_Text.size()); ++k)
    out.line("SYMM " + Padded(text::Upper_Case(spg.Sym_Op_Text[static_cast<std::size_t>(k)]), 50));

  // Scattering types and the contents of the cell.
  std::vector<std::string> types;
  std::vector<double> contents;
  std::vector<int> number_of(atoms.Atoms.size(), 0);
  for (std::size_t i = 0; i < atoms.Atoms.size(); ++i) {
    const crystal::Atom_Record& a = atoms.Atoms[i];
    const std::string symbol = a.Chem_Symbol.empty() ? std::string("X") : a.Chem_Symbol;
    std::size_t k = 0;
    while (k < types.size() && types[k] != symbol) ++k;
    if (k == types.size()) {
      types.push_back(symbol);
      contents.push_back(0.0);
    }
    // Occ carries the site's share of the general position, so Occ times the multiplicity is the
    // number of atoms in the cell: 0.5 with multiplicity 4 adds 2. A multiplicity below 1 counts
    // as 1.
    contents[k] += static_cast<double>(a.Occ) * std::max(spg.Multiplicity, 1);
    // SFAC numbers are 1-based and follow the order in which the symbols first appear.
    number_of[i] = static_cast<int>(k) + 1;
  }
  std::string sfac = "SFAC ", unit = "UNIT ";
  for (std::size_t k = 0; k < types.size(); ++k) {
    sfac += (k ? " " : "") + types[k];
    unit += (k ? " " : "") + Content_Text(contents[k]);
  }
  out.line(sfac);
  out.line(unit);

  // Any other job adds nothing here, and the atoms are written for job 2 alone.
  if (job == 0) {
    out.line("PATT ");
  } else if (job == 1) {
    out.line("TREF ");
  } else if (job == 2) {
    out.line("L.S. 10");
    out.line("FVAR 1.0");
    out.line("WGHT 0.2");
    out.line("FMAP 2");
    for (std::size_t i = 0; i < atoms.Atoms.size(); ++i) {
      const crystal::Atom_Record& a = atoms.Atoms[i];
      // Adding 10 to the occupancy fixes it in refinement: 0.5 is written as 10.5 and decodes to m
      // = 1, p = 0.5. Labels are cut to the four characters SHELX allows, so longer ones that
      // differ only later become equal.
      out.line(Padded(a.Label.substr(0, 4), 4) +
               text::Write_Formatted("(I3,4F11.5)",
                                     {number_of[i], a.X[0], a.X[1], a.X[2], a.Occ + 10.0f}));
    }
  }
  out.line("HKLF 4");
  out.line("END ");
}

}  // namespace orbelin::formats
