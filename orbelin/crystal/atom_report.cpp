/*
 * Prints an atom list to a stream in two passes. The first writes the atom table and notes whether
 * a record is anisotropic; the second, run only in that case, prints the stored tensors with their
 * conversions. Known tensor kinds are brought to the beta form, which eigen_analysis turns into a
 * Cartesian U when a cell is given. Lines are built by absolute column through Line, so the order
 * in which fields are placed decides which one wins where they overlap.
 */
#include "orbelin/crystal/atom_report.h"

#include <cmath>
#include <iostream>
#include <string>
#include <string_view>

#include "orbelin/crystal/metrics.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::crystal {

using text::Write_F;
using text::Write_I;

namespace {

// beta / (2 pi^2), taken to Cartesian axes, is U; B is 8 pi^2 U.
constexpr float two_pi2 = 19.739208f;
constexpr float eight_pi2 = 78.95683f;

// A report line written field by field at absolute columns (from 1); a field
// placed left of the end overwrites what is there.
struct Line {
  std::string s;
  Line& at(int col, std::string_view text) {
    // col must be at least 1, as 0 would become a huge unsigned offset.
    const std::size_t p = static_cast<std::size_t>(col - 1);
    // The line must reach the field before replace, which throws when its start lies beyond the
    // end. It only grows, so text to the right of a field stays.
    if (s.size() < p + text.size()) s.resize(p + text.size(), ' ');
    s.replace(p, text.size(), text);
    return *this;
  }
};

std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  return t;
}

std::string tensor_values(const Tensor6& t) {
  std::string r;
  for (float x : t) r += Write_F(x, 12, 6);
  return r;
}

// The tag fills columns 16-19 and the values start at 20, in line with the atom's stored tensor
// above.
void tensor_line(std::ostream& out, std::string_view tag, const Tensor6& t) {
  out << Line{}.at(16, padded(tag, 4)).at(20, tensor_values(t)).s << '\n';
}

void eigen_analysis(std::ostream& out, const Tensor6& beta, const Cell_Type& cell) {
  // The tensor order 11, 22, 33, 12, 13, 23 is spread over a full symmetric matrix.
  const Mat3F m{{{beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]},
                 {beta[4], beta[5], beta[2]}}};
  const Mat3F& a = cell.Cr_Orth_cel;
  Mat3F u{};
  // U = A (beta / 2 pi^2) A^T, summed into the zeroed u. With a[0][0] = 4 and the rest of that row
  // 0, beta_11 = 0.012337 gives 0.012337 / 19.739208 * 16 = 0.01.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) u[i][j] += a[i][k] * (m[k][l] / two_pi2) * a[j][l];
  Vec3F e{};
  Mat3F v{};
  math::Diagonalize_Sym3(u, e, v);
  out << "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S "
         "(Angstroms)\n";
  for (int i = 0; i < 3; ++i) {
    Line l;
    l.at(16, Write_F(e[i], 10, 5));
    std::string vec;
    // Eigenvector i is column i of v, so the row index runs. The three parts take 11 characters
    // each, columns 40-72, and the closing text goes at 73.
    for (int r = 0; r < 3; ++r) vec += " " + Write_F(v[r][i], 10, 5);
    // A negative eigenvalue has no root, so the line carries a warning in place of the r.m.s.
    // value. Zero goes the other way and prints 0.
    if (e[i] < 0.0f) {
      l.at(26, "          --- ").at(40, vec).at(73, "   -> Matrix U non-positive definite!");
    } else {
      l.at(26, "          ---(").at(40, vec).at(73, ")").at(74, Write_F(std::sqrt(e[i]), 14, 5));
    }
    out << l.s << '\n';
  }
  // Negative eigenvalues count in the mean too, so the result is a third of the trace even for a
  // tensor that was warned about.
  const float ueq = (e[0] + e[1] + e[2]) / 3.0f;
  out << "               Isotropic temperature factor Uequiv(A**2): " << Write_F(ueq, 8, 4)
      << '\n';
  out << "               Isotropic temperature factor Bequiv(A**2): "
      << Write_F(eight_pi2 * ueq, 8, 4) << '\n';
}

}  // namespace

// Count must not exceed the number of records held, since both passes index Atoms up to it. A null
// cell is allowed and leaves out whatever needs the metric.
void Report_Atom_List(const Atom_List& atoms, int level, std::ostream& out,
                      const Cell_Type* cell) {
  if (atoms.Count <= 0) {
    out << "\n  => No atoms provided!\n\n";
    return;
  }
  out << "\n        Atoms information:\n        ------------------\n\n";
  if (level == 0) {
    out << "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult\n";
    out << "    " << std::string(75, '=') << '\n';
  } else if (level == 1) {
    out << "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    "
           "Charge   Active   Mult\n";
    out << "    " << std::string(102, '=') << '\n';
  }
  bool any_aniso = false;
  for (int i = 0; i < atoms.Count; ++i) {
    const Atom_Record& a = atoms.Atoms[i];
    // This test comes before the level check: a level without an atom table must still find the
    // anisotropic atoms. The comparison is case-sensitive.
    if (text::Trim_Right(a.Thermal_Kind) == "aniso") any_aniso = true;
    if (level != 0 && level != 1) continue;
    Line l;
    // The label may cover columns 5-24. The symbol then overwrites 16-17, and the numbers
    // overwrite from 21 on.
    l.at(5, padded(a.Label, 20)).at(16, padded(a.Chem_Symbol, 2));
    std::string values;
    for (float x : {a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}) values += Write_F(x, 10, 4);
    if (level == 0) {
      // Five numbers of width 10 end at column 70.
      l.at(21, values).at(71, Write_I(a.Mult, 9));
    } else {
      values += Write_F(a.Moment, 10, 4) + Write_F(a.Charge, 10, 4);
      // Seven numbers end at column 90; an inactive atom is marked with "-" in column 96.
      l.at(21, values).at(96, a.Active ? " " : "-").at(97, Write_I(a.Mult, 9));
    }
    out << l.s << "  " << text::Trim_Right(a.Info) << '\n';
  }
  if (!any_aniso) return;
  out << "\n\n";
  out << "    Atom       Type      T_11        T_22        T_33        T_12        T_13        "
         "T_23\n";
  out << "    " << std::string(85, '=') << '\n';
  for (int i = 0; i < atoms.Count; ++i) {
    const Atom_Record& a = atoms.Atoms[i];
    if (text::Trim_Right(a.Thermal_Kind) != "aniso") continue;
    out << Line{}.at(5, padded(a.Label, 20)).at(16, padded(a.Tensor_Kind, 4)).at(20,
           tensor_values(a.Aniso)).s
        << '\n';
    // The beta form of this atom's own tensor; an unknown tensor kind has
    // none, and gets no conversions and no eigen-analysis.
    Tensor6 beta{};
    const std::string kind = padded(a.Tensor_Kind, 4);
    if (kind == "beta") {
      // Both conversions from beta need the cell, so without one the stored line stands alone.
      if (!cell) continue;
      tensor_line(out, "U_ij", Beta_To_U(a.Aniso, *cell));
      tensor_line(out, "B_ij", Beta_To_B(a.Aniso, *cell));
      beta = a.Aniso;
    } else if (kind == "u_ij") {
      // U and B differ only by the factor 8 pi^2, so this line is printed even without a cell.
      tensor_line(out, "B_ij", U_To_B(a.Aniso));
      if (!cell) continue;
      beta = U_To_Beta(a.Aniso, *cell);
      tensor_line(out, "Beta", beta);
    } else if (kind == "b_ij") {
      tensor_line(out, "U_ij", B_To_U(a.Aniso));
      if (!cell) continue;
      beta = B_To_Beta(a.Aniso, *cell);
      tensor_line(out, "Beta", beta);
    } else {
      continue;
    }
    // Reached only with a known kind and a cell; the other paths have left through continue, which
    // makes the dereference valid.
    eigen_analysis(out, beta, *cell);
  }
}

// Passes no cell, so this form prints no eigen-analysis.
void Report_Atom_List(const Atom_List& atoms, int level) {
  Report_Atom_List(atoms, level, std::cout);
}

}  // namespace orbelin::crystal
