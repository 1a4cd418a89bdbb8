/*
 * Prints a magnetic structure as fixed-width text: symmetry first, then the atoms as given, then
 * the atoms generated by the operators, and last the domains. The same choice between three
 * descriptions runs through the atom sections: magnetic operators when irrep_count is 0,
 * susceptibility tensors when a field is applied as well, and basis functions otherwise. A second
 * entry point computes the moments a field induces and stores them in the atom list, with or
 * without printing. Set, matrix and irrep numbers in the records and the output count from 1,
 * while the arrays count from 0.
 */
#include "orbelin/magnetic/structure_report.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "orbelin/crystal/tensor_constraints.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

namespace {

using text::Write_F;
using text::Write_I;

// Cuts as well as pads, so the result has exactly n characters and the columns after it stay in
// place.
std::string field(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

// The values are joined without a separator, so the width w has to leave room for a blank; v must
// hold at least n values.
template <class V>
std::string reals(const V& v, std::size_t n, int w, int d) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += Write_F(static_cast<double>(v[i]), w, d);
  return out;
}

// The text placed from the 1-based column col (a tab): the line is cut or
// padded to col - 1 characters first.
void put_at(std::string& line, std::size_t col, std::string_view text) {
  line.resize(col - 1, ' ');
  line += text;
}

// exp(2 pi i x)
std::complex<double> turn(double x) {
  // x is in full turns: 0.25 gives i and 0.5 gives -1, up to rounding.
  const double a = 6.283185307179586 * x;
  return {std::cos(a), std::sin(a)};
}

// The closing brace belongs to the "1/2 {" that the caller writes first, so the two must be
// changed together.
std::string complex_parts(const std::array<std::complex<double>, 3>& v, int w) {
  Vec3F re{}, im{};
  for (std::size_t i = 0; i < 3; ++i) {
    re[i] = static_cast<float>(v[i].real());
    im[i] = static_cast<float>(v[i].imag());
  }
  return "(" + reals(re, 3, w, 5) + ") + i (" + reals(im, 3, w, 5) + ")}";
}

// The six values are ordered 11, 22, 33, 12, 13, 23; the matrix is symmetric, so each of the last
// three fills two places.
Mat3F chi_matrix(const crystal::Tensor6& c) {
  return {{{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}}};
}

// Scales the direction so that its length, measured through the cell's orthogonalising matrix,
// equals the strength. With direction (0, 0, 1), a transformed length of 10 and strength 5, the
// result is (0, 0, 0.5). A direction of zero length gives a zero field instead of a division by
// zero.
Vec3F applied_field(const crystal::Cell_Type& cell, float strength, const Vec3F& dir) {
  const float l = math::Length_Transformed(cell.Cr_Orth_cel, dir);
  Vec3F h{};
  for (std::size_t i = 0; i < 3; ++i) h[i] = l > 0.0f ? strength * dir[i] / l : 0.0f;
  return h;
}

// The loops cap the record's counts at the size of the arrays they index, while the printed totals
// are the counts as they stand in the record.
void symmetry_part(std::ostream& out, const Magnetic_K_Symmetry& s, const Magnetic_Atom_List& atoms) {
  out << "\n===================================\n== Magnetic Symmetry Information ==\n"
      << "===================================\n\n";
  out << " => Magnetic  model name: " << text::Trim_Right_String(s.model_name) << '\n';
  out << " => Crystal lattice type: " << s.lattice_symbol << '\n';
  if (s.irrep_count == 0) {
    out << " => Number of Magnetic operators/Crystallographic operator: " << Write_I(s.msym_count, 2) << '\n';
  } else {
    out << " => Number of Irreducible Representations: " << Write_I(s.irrep_count, 2) << '\n';
    for (int m = 0; m < std::min(s.irrep_count, Magnetic_K_Symmetry::max_irreps); ++m) {
      const std::size_t mm = static_cast<std::size_t>(m);
      out << " => Number of basis functions of Irreducible Representation #" << Write_I(m + 1, 3) << " :"
          << Write_I(s.basis_count[mm], 3) << "  Indicators for real(0)/imaginary(1): ";
      // The sign of basis_count is a flag, so the number of functions is its absolute value: -3
      // means three functions that also have imaginary parts listed further down.
      for (int b = 0; b < std::min(std::abs(s.basis_count[mm]), Magnetic_K_Symmetry::max_basis); ++b)
        out << Write_I(s.imag_indicator[mm][static_cast<std::size_t>(b)], 2);
      out << '\n';
    }
  }
  if (atoms.Count >= 1) {
    out << (s.centring_type == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                 : " => The crystallographic structure is acentric  ")
        << '\n';
    // A centric crystal whose magnetic_centring is not 2 is reported as anti-centric; acentric is
    // left for crystals that are not centric themselves.
    out << (s.magnetic_centring == 2   ? " => The magnetic structure is centric "
            : s.centring_type == 2     ? " => The magnetic structure is anti-centric  "
                                       : " => The magnetic structure is acentric  ")
        << '\n';
  }
  out << " => Number of propagation vectors: " << Write_I(s.kvector_count, 2) << '\n';
  for (int i = 0; i < std::min(s.kvector_count, Magnetic_K_Symmetry::max_kvectors); ++i)
    out << " => Propagation vectors #" << Write_I(i + 1, 2) << " = ("
        << reals(s.kvectors[static_cast<std::size_t>(i)], 3, 8, 4) << " )\n";
  // Entry 0 of the translations is counted in lattice_count but not printed, so a count of 4 lists
  // three vectors, numbered 1 to 3.
  if (s.lattice_count > 1) {
    const int nv = std::min(s.lattice_count, Magnetic_K_Symmetry::max_lattice) - 1;
    out << " => Centring vectors:" << Write_I(s.lattice_count - 1, 3) << '\n';
    std::vector<std::string> lines(1, std::string(100, ' '));
    for (int t = 1; t <= nv; ++t) {
      const std::string cell = " => Latt(" + Write_I(t, 2) + "): " +
                               text::Trim_Right_String(text::Vector_Fraction_Text10(s.lattice_translations[static_cast<std::size_t>(t)]));
      // Two vectors share a 100-character line, odd numbers in the left half and even ones in the
      // right. The replacement is exactly 50 characters long, which keeps the second half at its
      // column. A new line is opened after each even number, so an even count ends with a blank
      // one.
      lines.back().replace(t % 2 == 1 ? 0 : 50, 50, field(cell, 50));
      if (t % 2 == 0) lines.emplace_back(100, ' ');
    }
    for (const std::string& l : lines) out << l << '\n';
  }
  const int nops = std::min<int>(s.op_count, static_cast<int>(s.op_texts.size()));
  if (nops > 0) {
    out << "\n => List of all Symmetry Operators and Symmetry Symbols\n\n";
    for (int i = 0; i < nops; ++i) {
      const std::size_t ii = static_cast<std::size_t>(i);
      std::string line = " => SYMM(" + Write_I(i + 1, 3) + "): " + text::Trim_Right_String(s.op_texts[ii]);
      // Operator text that reaches column 50 is cut there, so the symbol starts in the same column
      // for each operator.
      put_at(line, 50, "Symbol: " + text::Trim_Right_String(symmetry::SymOp_Text_To_Symbol(s.op_texts[ii])));
      out << line << '\n';
      if (s.irrep_count == 0) {
        // An operator without a row in mop_texts prints no MSYMM lines; a shorter row limits the
        // number as well.
        const int nm = ii < s.mop_texts.size() ? std::min<int>(s.msym_count, static_cast<int>(s.mop_texts[ii].size())) : 0;
        for (int j = 0; j < nm; ++j)
          out << "    MSYMM(" << Write_I(i + 1, 2) << "," << Write_I(j + 1, 2)
              << "): " << text::Trim_Right_String(s.mop_texts[ii][static_cast<std::size_t>(j)]) << '\n';
      } else if (i < Magnetic_K_Symmetry::max_basis_ops) {
        for (int m = 0; m < std::min(s.irrep_count, Magnetic_K_Symmetry::max_irreps); ++m) {
          const std::size_t mm = static_cast<std::size_t>(m);
          const int nb = std::min(std::abs(s.basis_count[mm]), Magnetic_K_Symmetry::max_basis);
          const auto& bf = s.basis_functions[mm][ii];
          // The real parts go out as one BASR line per representation; a BASI line with the
          // imaginary parts follows when basis_count is negative.
          for (int part = 0; part < (s.basis_count[mm] < 0 ? 2 : 1); ++part) {
            out << (part == 0 ? "    BASR(" : "    BASI(") << Write_I(i + 1, 2) << "," << Write_I(m + 1, 2) << "): ";
            for (int b = 0; b < nb; ++b) {
              if (b > 0) out << "  ";
              for (std::size_t c = 0; c < 3; ++c) {
                const Complex z = bf[static_cast<std::size_t>(b)][c];
                out << Write_F(part == 0 ? z.real() : z.imag(), 9, 4);
              }
            }
            out << '\n';
          }
        }
      }
    }
  }
}

std::string atom_line(const Magnetic_Atom_Record& a) {
  return "   Atom " + field(a.Label, 10) + field(a.Sfac_Symbol, 4) + reals(a.X, 3, 10, 5) +
         Write_F(a.Biso, 10, 5) + Write_F(a.Occ, 10, 5);
}

// Prints the input values of each atom without applying symmetry. The explanatory text at the head
// of each branch describes the form its numbers take, so the two have to agree.
void asymmetric_unit(std::ostream& out, const Magnetic_K_Symmetry& s, const Magnetic_Atom_List& atoms) {
  if (s.irrep_count == 0 && !atoms.Field_Applied) {
    out << "  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}\n"
        << "  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> MagMatrix # imat\n"
        << "  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)\n";
    for (const Magnetic_Atom_Record& a : atoms.Atoms) {
      out << atom_line(a) << '\n';
      for (int set = 0; set < std::min(a.Coef_Count, Magnetic_Atom_Record::max_sets); ++set) {
        const std::size_t k = static_cast<std::size_t>(set);
        const std::string head = "     Sk(" + Write_I(set + 1, 2) + ") =";
        // When k and -k are equivalent, as for (1/2, 0, 0) in a primitive lattice, the coefficient
        // is written as a real vector: the factor 1/2, the imaginary part and the phase are left
        // out.
        if (reflections::K_Minus_K_Equivalent(s.kvectors[k], s.lattice_symbol))
          out << head << "  (" << reals(a.Coef_Real[k], 3, 11, 5) << ")  -> MagMatrix #" << Write_I(a.Coef_Kvec[k], 4) << '\n';
        else
          out << head << " 1/2 {(" << reals(a.Coef_Real[k], 3, 11, 5) << ") + i (" << reals(a.Coef_Imag[k], 3, 11, 5)
              << ")}  exp { -2pi i " << Write_F(a.Coef_Phase[k], 9, 5) << "}  -> MagMatrix #" << Write_I(a.Coef_Kvec[k], 4)
              << '\n';
      }
    }
  } else if (s.irrep_count == 0) {
    out << "  The magnetic structure is induced by an applied magnetic field of " << Write_F(atoms.Field_Value, 8, 3)
        << " Tesla\n";
    out << "  The direction of the applied magnetic field is: [" << reals(atoms.Field_Dir, 3, 8, 3)
        << " ] in crystal space\n";
    for (const Magnetic_Atom_Record& a : atoms.Atoms)
      out << atom_line(a) << '\n'
          << "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (" << reals(a.Chi, 6, 10, 5) << ")\n";
  } else {
    out << "  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}\n"
        << "  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat\n";
    for (const Magnetic_Atom_Record& a : atoms.Atoms) {
      out << atom_line(a) << '\n';
      for (int set = 0; set < std::min(a.Coef_Count, Magnetic_Atom_Record::max_sets); ++set) {
        const std::size_t k = static_cast<std::size_t>(set);
        const int g = a.Coef_Kvec[k];
        // A representation number below 1 or above irrep_count gives nb = 0, so the parentheses
        // stay empty and basis_count is not read at a wrong index.
        const int nb = g >= 1 && g <= s.irrep_count ? std::abs(s.basis_count[static_cast<std::size_t>(g - 1)]) : 0;
        out << "  Coef_BasF(" << Write_I(set + 1, 2) << ") = 1/2 {(" << reals(a.Basis_Coef[k], static_cast<std::size_t>(nb), 11, 5)
            << ")}  exp { -2pi i " << Write_F(a.Coef_Phase[k], 9, 5) << "}  -> Irrep #" << Write_I(g, 4) << '\n';
      }
    }
  }
}

// Applies the operators to each atom in order and prints a position the first time it is reached.
// The coefficients or moment shown are those produced by that first operator, so the order of the
// operators affects the output.
void primitive_cell(std::ostream& out, const Magnetic_K_Symmetry& s, const Magnetic_Atom_List& atoms,
                    const crystal::Cell_Type* cell) {
  // The field can be scaled only with a cell. Without one, an applied-field structure with no
  // representations takes the Fourier coefficient branch below.
  const bool induced = atoms.Field_Applied && s.irrep_count == 0 && cell != nullptr;
  const int nops = std::min<int>(s.op_count, static_cast<int>(s.ops.size()));
  const Vec3F h = induced ? applied_field(*cell, atoms.Field_Value, atoms.Field_Dir) : Vec3F{};
  for (const Magnetic_Atom_Record& a : atoms.Atoms) {
    std::vector<Vec3F> printed;
    const Vec3F x = induced ? symmetry::Reduce_Into_Cell(a.X) : a.X;
    for (int i = 0; i < nops; ++i) {
      const std::size_t ii = static_cast<std::size_t>(i);
      Vec3F p = symmetry::Apply_Sym_Op(s.ops[ii], x);
      // Induced moments are listed with positions reduced into the cell; in the other descriptions
      // the position stays as the operator gives it.
      if (induced) p = symmetry::Reduce_Into_Cell(p);
      bool seen = false;
      // Positions are compared modulo lattice translations, not by value. An atom at (1/2, 0, 0)
      // goes to (-1/2, 0, 0) under inversion at the origin; the difference is a whole cell edge,
      // so the second is skipped.
      for (const Vec3F& q : printed)
        if (symmetry::Is_Lattice_Translation({p[0] - q[0], p[1] - q[1], p[2] - q[2]}, s.lattice_symbol)) seen = true;
      if (seen) continue;
      printed.push_back(p);
      const std::string head = " =>  Atom " + text::Trim_Right_String(a.Label) + "(" + Write_I(i + 1, 2) + ") :";
      if (induced) {
        const Mat3F c = chi_matrix(a.Chi);
        const Mat3I& r = s.ops[ii].Rot;
        // Accumulates R Chi R^T, the tensor carried to the new position. For a fourfold rotation
        // with rows (0,-1,0), (1,0,0), (0,0,1), Chi11 and Chi22 change places and Chi12 changes
        // sign.
        Mat3F u{};
        for (std::size_t m = 0; m < 3; ++m)
          for (std::size_t n = 0; n < 3; ++n)
            for (std::size_t k = 0; k < 3; ++k)
              for (std::size_t l = 0; l < 3; ++l)
                u[m][n] += static_cast<float>(r[m][k]) * c[k][l] * static_cast<float>(r[n][l]);
        // The field stays fixed while the tensor turns, so atoms related by symmetry can have
        // moments of different size and direction.
        const Vec3F mom = math::Matrix_Vector_R(u, h);
        out << head << reals(p, 3, 11, 5) << "   Induced moment: [" << reals(mom, 3, 11, 5) << " ]\n";
        out << "             Local Susceptibility Tensor: \n";
        for (const auto& row : u) out << std::string(28, ' ') << reals(row, 3, 14, 5) << '\n';
        continue;
      }
      if (s.irrep_count == 0) {
        out << head << reals(p, 3, 8, 5) << '\n';
        for (int set = 0; set < std::min(a.Coef_Count, Magnetic_Atom_Record::max_sets); ++set) {
          const std::size_t k = static_cast<std::size_t>(set);
          const int j = a.Coef_Kvec[k];
          // The matrix number counts from 1. A set that names no magnetic operator for this
          // position is passed over, though the position itself has already been printed.
          if (ii >= s.mops.size() || j < 1 || j > static_cast<int>(s.mops[ii].size())) continue;
          const Magnetic_Operator& mop = s.mops[ii][static_cast<std::size_t>(j - 1)];
          // The operator's phase is added and the atom's is subtracted: 0.5 and 0.25 leave a
          // quarter turn, a factor of i.
          const std::complex<double> f = turn(mop.phase) * turn(-a.Coef_Phase[k]);
          std::array<std::complex<double>, 3> sk{};
          for (std::size_t m = 0; m < 3; ++m) {
            std::complex<double> sum = 0.0;
            // The rotation is real and mixes the components of the complex vector; the phase is
            // common to the three components and can be applied after the sum.
            for (std::size_t n = 0; n < 3; ++n)
              sum += static_cast<double>(mop.rotation[m][n]) *
                     std::complex<double>(a.Coef_Real[k][n], a.Coef_Imag[k][n]);
            sk[m] = sum * f;
          }
          out << "     Sk(" << Write_I(set + 1, 2) << ") = 1/2 {" << complex_parts(sk, 10) << '\n';
        }
      } else {
        out << head << reals(p, 3, 9, 5) << '\n';
        for (int set = 0; set < std::min(a.Coef_Count, Magnetic_Atom_Record::max_sets); ++set) {
          const std::size_t k = static_cast<std::size_t>(set);
          const int g = a.Coef_Kvec[k];
          // Basis functions are held for the first max_basis_ops operators, so positions from
          // later ones are listed without coefficients.
          if (g < 1 || g > std::min(s.irrep_count, Magnetic_K_Symmetry::max_irreps) || i >= Magnetic_K_Symmetry::max_basis_ops)
            continue;
          const std::size_t gg = static_cast<std::size_t>(g - 1);
          std::array<std::complex<double>, 3> sk{};
          for (int b = 0; b < std::min(std::abs(s.basis_count[gg]), Magnetic_K_Symmetry::max_basis); ++b) {
            const std::size_t bb = static_cast<std::size_t>(b);
            // The stored coefficients are real. An indicator of 1 makes one imaginary, so 0.8
            // enters the sum as 0.8i times its basis function.
            const std::complex<double> cb = s.imag_indicator[gg][bb] == 1 ? std::complex<double>(0.0, 1.0) : 1.0;
            for (std::size_t m = 0; m < 3; ++m)
              sk[m] += static_cast<double>(a.Basis_Coef[k][bb]) * cb * std::complex<double>(s.basis_functions[gg][ii][bb][m]);
          }
          // Unlike the branch with magnetic operators, there is no operator phase to add here; the
          // atom's own phase is the one factor applied.
          for (auto& z : sk) z *= turn(-a.Coef_Phase[k]);
          out << "     Sk(" << Write_I(set + 1, 2) << ") = 1/2 {" << complex_parts(sk, 11) << '\n';
        }
      }
    }
    if (!induced) out << "  \n";
  }
}

}  // namespace

// Both pointers may be null: without domains the last section is left out, and without a cell no
// induced moments are worked out. With no atoms the report goes from the symmetry section straight
// to the domains.
void Report_Magnetic_Structure(std::ostream& out, const Magnetic_K_Symmetry& s, const Magnetic_Atom_List& atoms,
                               const Magnetic_Domain_Set* domains, const crystal::Cell_Type* cell) {
  symmetry_part(out, s, atoms);
  if (atoms.Count >= 1) {
    out << "\n====================================\n== Magnetic Structure Information ==\n"
        << "====================================\n\n \n== Magnetic Asymmetric Unit Data ==\n \n\n";
    asymmetric_unit(out, s, atoms);
    out << "\n \n== List of all atoms and Fourier coefficients in the primitive cell ==\n \n\n";
    primitive_cell(out, s, atoms, cell);
  }
  if (domains) {
    out << " => Magnetic S-Domains are present\n";
    if (domains->chiral)
      out << "    Chirality domains are also present                     Chir-1      Chir-2\n";
    for (int d = 0; d < std::min(domains->domain_count, Magnetic_Domain_Set::max_domains); ++d) {
      const std::size_t dd = static_cast<std::size_t>(d);
      // Chiral domains have two populations, one for each chirality, printed under the headings
      // written above the loop; otherwise the first entry alone is used.
      out << "      Matrix of Magnetic Domain #:" << Write_I(d + 1, 2)
          << (domains->chiral ? " -> Populations: " + reals(domains->populations[dd], 2, 12, 4)
                              : " -> Population: " + Write_F(domains->populations[dd][0], 12, 4))
          << '\n';
      for (const auto& row : domains->matrices[dd]) {
        out << std::string(20, ' ');
        for (int v : row) out << Write_I(v, 4);
        out << '\n';
      }
    }
  }
}

// Changes the atom list whether or not it prints: a null stream suppresses the text, but the
// moments are still stored.
void Report_Applied_Field(const crystal::Cell_Type& cell, const symmetry::Spg_Record& group, float field_strength,
                          const Vec3F& field_direction, Magnetic_Atom_List& atoms, std::ostream* out) {
  const Vec3F h = applied_field(cell, field_strength, field_direction);
  if (out) *out << " => Applied Magnetic Field: " << reals(h, 3, 8, 4) << '\n';
  int n = 0;
  for (Magnetic_Atom_Record& a : atoms.Atoms) {
    ++n;
    // Reset for every atom to six independent components with multiplier 1, so that constraints
    // found at one site do not carry over to the next.
    std::array<int, 6> codes = {1, 2, 3, 4, 5, 6};
    std::array<float, 6> mult = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int counter = 1;
    // Has to come before the moment, so that the moment and the printed values both use Chi as it
    // stands after this call.
    crystal::Tensor_Site_Constraints(a.X, a.Chi, group, counter, codes, mult);
    // The moment goes into the first coefficient set as a purely real vector, replacing what was
    // there; further sets, the phase and Coef_Count are left as they were.
    a.Coef_Real[0] = math::Matrix_Vector_R(chi_matrix(a.Chi), h);
    a.Coef_Imag[0] = {0.0f, 0.0f, 0.0f};
    if (!out) continue;
    *out << " Atom # " << Write_I(n, 3) << " Chi      values: " << reals(a.Chi, 6, 8, 4) << '\n';
    *out << "            Chi constraints: ";
    for (int c : codes) *out << Write_I(c, 4);
    *out << reals(mult, 6, 6, 2) << '\n';
    *out << "            Induced  Moment: " << reals(a.Coef_Real[0], 3, 8, 4) << '\n';
  }
}

}  // namespace orbelin::magnetic
