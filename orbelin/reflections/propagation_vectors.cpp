/*
 * Sorts the operators of a space group by what they do to a propagation vector k. Build_K_Group
 * rotates k by one operator after another and uses K_Equiv to decide whether the result is k
 * again, an arm already found, or a new arm. The record it fills is then read by
 * Ops_Vector_Equivalence, which tries the operators of G_k on other vectors, and by
 * Report_K_Group, which prints the decomposition. Both rely on the record's own copy of the group,
 * so they need no other input about the symmetry.
 */
#include "orbelin/reflections/propagation_vectors.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::reflections {

namespace {

// A blank or empty name gives ' ', which Lattice_Vector rejects like an unknown letter, so nothing
// is equivalent on such a lattice.
char Lattice_Letter(std::string_view lattice) {
  const std::size_t i = lattice.find_first_not_of(' ');
  if (i == std::string_view::npos) return ' ';
  const char c = lattice[i];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Even(int x) { return x % 2 == 0; }

// Applies the reflection condition of the centring to integer indices. For example (1, 0, 0)
// passes for P and A but fails for I, whose sum must be even, and for R, where -h + k + l = -1 is
// not a multiple of 3.
bool Lattice_Vector(const Vec3I& v, char letter) {
  const int h = v[0], k = v[1], l = v[2];
  switch (letter) {
    case 'P':
      return true;
    case 'A':
      return Even(k + l);
    case 'B':
      return Even(h + l);
    case 'C':
      return Even(h + k);
    case 'I':
      return Even(h + k + l);
    case 'R':
      return (-h + k + l) % 3 == 0;
    case 'F':
      return Even(h + k) && Even(h + l) && Even(k + l);
    default:
      return false;
  }
}

bool Integral_Lattice_Vector(const Vec3F& d, std::string_view lattice) {
  // This test has to come before the rounding: a difference of (0.6, 0, 0) would otherwise become
  // (1, 0, 0) and pass on a P lattice.
  if (!math::Integral_Vector(d)) return false;
  return Lattice_Vector({math::Nint(d[0]), math::Nint(d[1]), math::Nint(d[2])},
                        Lattice_Letter(lattice));
}

std::string Vector_3F8_4(const Vec3F& v) {
  return text::Write_F(v[0], 8, 4) + text::Write_F(v[1], 8, 4) + text::Write_F(v[2], 8, 4);
}

// Operator numbers start at 1. Zero or a number past the list gives a reference to a static empty
// string, so the report can print a blank text instead of indexing out of range.
const std::string& Op_Text(const symmetry::Spg_Record& spg, int number) {
  static const std::string none;
  if (number < 1 || number > static_cast<int>(spg.Sym_Op_Text.size())) return none;
  return spg.Sym_Op_Text[static_cast<std::size_t>(number - 1)];
}

}  // namespace

bool K_Equiv(const Vec3F& k1, const Vec3F& k2, std::string_view lattice) {
  return Integral_Lattice_Vector({k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]}, lattice);
}

// k - (-k) = 2k, so (1/2, 1/2, 1/2) gives (1, 1, 1), which is a lattice vector for F but not for
// I.
bool K_Minus_K_Equivalent(const Vec3F& k, std::string_view lattice) {
  return Integral_Lattice_Vector({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]}, lattice);
}

void Build_K_Group(const Vec3F& k, const symmetry::Spg_Record& spg, K_Group_Record& gk) {
  // The reset removes arms and operators of an earlier build. It runs before k and spg are read,
  // so neither may refer to data inside gk.
  gk = K_Group_Record{};
  gk.Spg = spg;
  // Gk_Ops is filled from both ends: operators of G_k from the front, arm generators from the
  // back. Each side holds at most 48 of the 192 entries, so they cannot meet.
  const int last = K_Group_Record::max_ops - 1;
  gk.Ngk = 1;
  gk.Gk_Ops[0] = 1;
  gk.Gk_Ops[static_cast<std::size_t>(last)] = 1;
  gk.N_Star = 1;
  gk.Star_K[0] = k;
  gk.Minus_K_Equivalent = true;
  const std::string& lattice = spg.Lattice_Letter;
  const int nops = static_cast<int>(spg.Sym_Op.size());
  int examined = 0;
  if (spg.Centre_Code == 1) {
    gk.Minus_K_Equivalent = K_Equiv(k, {-k[0], -k[1], -k[2]}, lattice);
    examined = spg.Num_Ops;
  } else {
    // In a centric group the operator just after the first Num_Ops is the one used to compare k
    // with its inverse. If the list is too short to hold it, the flag keeps its initial true.
    if (spg.Num_Ops < nops)
      gk.Minus_K_Equivalent = K_Equiv(
          Hkl_Rotate_Real(k, spg.Sym_Op[static_cast<std::size_t>(spg.Num_Ops)]), k, lattice);
    // The second half of the point operations follows the first Num_Ops, so with Num_Ops = 24
    // operators 1 to 48 are examined; the translations of the centring are not needed.
    examined = 2 * spg.Num_Ops;
  }
  examined = std::min(examined, nops);
  // Next free row in each arm's column of Coset_Ops. Column 0 uses Ngk for this instead.
  std::array<int, K_Group_Record::max_arms> count{};
  count[0] = 1;
  for (int number = 2; number <= examined; ++number) {
    const Vec3F kp = Hkl_Rotate_Real(k, spg.Sym_Op[static_cast<std::size_t>(number - 1)]);
    if (K_Equiv(kp, k, lattice)) {
      // The bound is max_arms, not max_ops, because Ngk also indexes the rows of Coset_Ops.
      if (gk.Ngk < K_Group_Record::max_arms) {
        gk.Gk_Ops[static_cast<std::size_t>(gk.Ngk)] = number;
        gk.Coset_Ops[static_cast<std::size_t>(gk.Ngk)][0] = number;
        ++gk.Ngk;
      }
      continue;
    }
    bool placed = false;
    // Starts at 1 because arm 0 is k itself, already tested above.
    for (int i = 1; i < gk.N_Star && !placed; ++i) {
      if (!K_Equiv(kp, gk.Star_K[static_cast<std::size_t>(i)], lattice)) continue;
      placed = true;
      int& c = count[static_cast<std::size_t>(i)];
      if (c < K_Group_Record::max_arms)
        gk.Coset_Ops[static_cast<std::size_t>(c++)][static_cast<std::size_t>(i)] = number;
    }
    if (placed || gk.N_Star >= K_Group_Record::max_arms) continue;
    const std::size_t arm = static_cast<std::size_t>(gk.N_Star++);
    // N_Star has already been incremented, so the second arm is written at max_ops - 2, next to
    // the identity's entry for arm 1.
    gk.Gk_Ops[static_cast<std::size_t>(K_Group_Record::max_ops - gk.N_Star)] = number;
    // The rotated vector is kept as it comes, not reduced by a lattice vector.
    gk.Star_K[arm] = kp;
    gk.Coset_Ops[0][arm] = number;
    count[arm] = 1;
  }
}

bool Ops_Vector_Equivalence(const Vec3F& h1, const Vec3F& h2, const K_Group_Record& gk,
                            bool use_minus) {
  // With Centre_Code 2 the inverted vectors are left to the group's own operators, so the extra
  // test on -hp is switched off.
  const bool minus = use_minus && gk.Spg.Centre_Code != 2 && gk.Minus_K_Equivalent;
  for (int i = 0; i < gk.Ngk; ++i) {
    const int number = gk.Gk_Ops[static_cast<std::size_t>(i)];
    if (number < 1 || number > static_cast<int>(gk.Spg.Sym_Op.size())) continue;
    const Vec3F hp = Hkl_Rotate_Real(h1, gk.Spg.Sym_Op[static_cast<std::size_t>(number - 1)]);
    if (Hkl_Equal_Real(h2, hp)) return true;
    if (minus && Hkl_Equal_Real(h2, {-hp[0], -hp[1], -hp[2]})) return true;
  }
  return false;
}

void Report_K_Group(const K_Group_Record& gk, std::ostream& out) {
  const symmetry::Spg_Record& spg = gk.Spg;
  const Vec3F& k = gk.Star_K[0];
  out << '\n' << "      PROPAGATION VECTOR GROUP INFORMATION" << '\n';
  out << "      ====================================" << '\n' << '\n';
  out << " => The input propagation vector is: K=(" << Vector_3F8_4(k) << " )" << '\n';
  out << (gk.Minus_K_Equivalent ? " => K .. IS .. equivalent to -K "
                                : " => K .. IS NOT .. equivalent to -K ")
      << '\n';
  out << " => The operators following the k-vectors constitute the co-set decomposition G[Gk]"
      << '\n';
  out << "    The list of equivalent k-vectors are also given on the right of operators.     "
      << '\n';
  out << " => The star of K is formed by the following " << text::Write_I(gk.N_Star, 3)
      << " vectors:" << '\n'
      << '\n';
  // Widest operator text, used to pad the lines below so that their "->" columns line up.
  std::size_t width = 0;
  for (int i = 0; i < spg.Multiplicity && i < static_cast<int>(spg.Sym_Op_Text.size()); ++i)
    width = std::max(width, text::Trim_Right(spg.Sym_Op_Text[static_cast<std::size_t>(i)]).size());
  const Vec3F minus_k{-k[0], -k[1], -k[2]};
  for (int i = 1; i <= gk.N_Star; ++i) {
    const std::size_t arm = static_cast<std::size_t>(i - 1);
    const int g = gk.Gk_Ops[static_cast<std::size_t>(K_Group_Record::max_ops - i)];
    const std::string label = i <= 9 ? "k_" + std::to_string(i) + " " : "k_" + std::to_string(i);
    out << '\n';
    out << (K_Equiv(minus_k, gk.Star_K[arm], spg.Lattice_Letter) ? "  Eqv. -K: "
                                                                 : std::string(11, ' '))
        << label << " = (" << Vector_3F8_4(gk.Star_K[arm]) << " )    Op: (" << text::Write_I(g, 3)
        << ") " << text::Trim_Right(Op_Text(spg, g)) << '\n';
    // Row 0 is skipped because the generator is already on the arm's line. Rows are filled without
    // gaps, so the first 0 ends the column.
    for (int r = 1; r < K_Group_Record::max_arms; ++r) {
      const int c = gk.Coset_Ops[static_cast<std::size_t>(r)][arm];
      if (c == 0) break;
      std::string text(text::Trim_Right(Op_Text(spg, c)));
      text.resize(width, ' ');
      // Shows the actual k R of this operator, which may differ from the arm's vector by a lattice
      // vector.
      const Vec3F kc = c <= static_cast<int>(spg.Sym_Op.size())
                           ? Hkl_Rotate_Real(k, spg.Sym_Op[static_cast<std::size_t>(c - 1)])
                           : Vec3F{};
      out << std::string(49, ' ') << "Op: (" << text::Write_I(c, 3) << ") " << text << "  -> ( "
          << Vector_3F8_4(kc) << " )" << '\n';
    }
  }
  out << '\n' << " => G_k has the following symmetry operators: " << '\n' << '\n';
  for (int i = 1; i <= gk.Ngk; ++i) {
    const int number = gk.Gk_Ops[static_cast<std::size_t>(i - 1)];
    out << "    " << text::Write_I(i, 3) << " SYMM(" << text::Write_I(number, 3)
        << ") = " << text::Trim_Right(Op_Text(spg, number)) << '\n';
  }
  if (!gk.Minus_K_Equivalent && spg.Centre_Code == 1) {
    out << '\n'
        << " => The original space group is non-centrosymmetric and K is not equivalent to -K"
        << '\n'
        << "    If the vector k=-K does not appear within the arm of the K-vector, the propagation"
        << '\n'
        << "    vector k=-K should be included in applications where final vector components have "
        << '\n'
        << "    to be real values.   " << '\n'
        << '\n';
  }
}

void Report_K_Group(const K_Group_Record& gk) { Report_K_Group(gk, std::cout); }

}  // namespace orbelin::reflections
