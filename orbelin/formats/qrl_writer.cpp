#include "orbelin/formats/qrl_writer.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/template_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// A value with its uncertainty in a field of `width` columns: the compact
// text padded with blanks, or, when it does not fit, whole and followed by
// one blank so that the next field stays apart.
std::string Value_Field(float value, float sigma, std::size_t width) {
  const std::string t = text::Value_Sigma_Text(value, sigma, 30);
  if (t.size() < width) return Padded(t, width);
  return t + " ";
}

std::string Tensor_Line(std::string_view head, const crystal::Tensor6& v,
                        const crystal::Tensor6& s) {
  std::string line(head);
  for (int k = 0; k < 6; ++k) line += Value_Field(v[k], s[k], 14);
  return std::string(text::Trim_Right(line));
}

void Header(std::ostream& out, const crystal::Cell_Type& cell, const symmetry::Spg_Record& spg,
            std::optional<std::string_view> title) {
  if (title) out << "TITLE " << text::Trim_Right(*title) << '\n';
  out << "!  Automatically generated QRL file (Write_QRL)\n";
  out << "!        a           b           c         alpha        beta        gamma\n";
  std::string line = "Cell ";
  for (int k = 0; k < 3; ++k) line += Value_Field(cell.Lengths[k], cell.Lengths_Sigma[k], 12);
  for (int k = 0; k < 3; ++k) line += Value_Field(cell.Angles[k], cell.Angles_Sigma[k], 12);
  out << text::Trim_Right(line) << '\n';
  out << "!     Space Group # " << text::Write_I(spg.Number, 3) << '\n';
  if (spg.Number > 0 && !spg.HM_Symbol.empty()) {
    out << "Spgr  " << Padded(spg.HM_Symbol, 20) << '\n';
  } else {
    // No symbol the reader could rebuild the group from: its operators.
    out << "!  The complete list of operators of the group\n";
    for (int k = 0; k < spg.Multiplicity && k < static_cast<int>(spg.Sym_Op_Text.size()); ++k)
      out << "Symm  " << spg.Sym_Op_Text[static_cast<std::size_t>(k)] << '\n';
  }
}

void Atom_Table(std::ostream& out, const crystal::Atom_List& atoms,
                const crystal::Cell_Type& cell) {
  if (atoms.Atoms.empty()) {
    out << "!  No atoms ...\n";
    return;
  }
  std::size_t longest = 0;
  for (const auto& a : atoms.Atoms) longest = std::max(longest, text::Trim_Right(a.Label).size());
  const std::size_t k = std::max<std::size_t>(longest, 4);
  out << "!" << std::string(5 + k - 3, ' ')
      << "Atom  Type     x/a           y/b           z/c           Biso          Occ           "
         "Spin    Charge    Info\n";
  for (const auto& a : atoms.Atoms) {
    const std::string label(text::Trim_Right(a.Label));
    const std::string species = a.Sfac_Symbol.empty() ? a.Chem_Symbol : a.Sfac_Symbol;
    std::string line = "Atom   " + std::string(k + 1 - label.size(), ' ') + label + "  " +
                       (species.size() <= 4 ? Padded(species, 5) : species + " ");
    for (int c = 0; c < 3; ++c) line += Value_Field(a.X[c], a.X_Sigma[c], 14);
    line += Value_Field(a.Biso, a.Biso_Sigma, 14);
    line += Value_Field(a.Occ, a.Occ_Sigma, 14);
    line += text::Write_F(a.Moment, 8, 2) + text::Write_F(a.Charge, 8, 2) + "   #" + a.Info;
    out << text::Trim_Right(line) << '\n';
    if (a.Thermal_Kind != "aniso") continue;
    if (a.Tensor_Kind == "beta") {
      out << Tensor_Line("Beta   ", a.Aniso, a.Aniso_Sigma) << '\n';
      out << Tensor_Line("!U_ij  ", crystal::Beta_To_U(a.Aniso, cell),
                         crystal::Beta_To_U(a.Aniso_Sigma, cell))
          << '\n';
    } else if (a.Tensor_Kind == "u_ij") {
      out << Tensor_Line("U_ij  ", a.Aniso, a.Aniso_Sigma) << '\n';
      out << Tensor_Line("!Beta  ", crystal::U_To_Beta(a.Aniso, cell),
                         crystal::U_To_Beta(a.Aniso_Sigma, cell))
          << '\n';
    } else if (a.Tensor_Kind == "b_ij") {
      out << Tensor_Line("B_ij  ", a.Aniso, a.Aniso_Sigma) << '\n';
      out << Tensor_Line("!Beta  ", crystal::B_To_Beta(a.Aniso, cell),
                         crystal::B_To_Beta(a.Aniso_Sigma, cell))
          << '\n';
    }
  }
}

}  // namespace

void Write_QRL(std::ostream* out, const crystal::Cell_Type& cell, const symmetry::Spg_Record& spg,
               const crystal::Atom_List& atoms, std::optional<std::string_view> title) {
  std::ostream& o = out ? *out : std::cout;
  Header(o, cell, spg, title);
  Atom_Table(o, atoms, cell);
}

void Write_QRL_Atoms(const crystal::Atom_List& atoms, std::ostream* out,
                     const crystal::Cell_Type& cell) {
  Atom_Table(out ? *out : std::cout, atoms, cell);
}

}  // namespace orbelin::formats
