// The conditions report of atoms with a model of their magnetisation
// density: the description of the model after the atom's form-factor lines,
// the starting form factor of every such atom for every pattern, and the
// check that an orbital has a non-zero amplitude.
#include <array>
#include <cmath>
#include <string>

#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/magnetic_form_factors.h"
#include "engine/structure_factors/species.h"
#include "orbelin/text/string_utilities.h"

namespace engine::setup::detail {

namespace {

// Takes at most the first four characters of the type, upper-cased and blank-filled to exactly
// four, so that whole-string comparison with the model keys works: "Dipole" gives "DIPO", and a
// one-letter type such as "S" gives "S" and three blanks, which matches no key.
std::string keyword(const model::Atom_Record& at) {
  std::string t = orbelin::text::Upper_Case(at.Typ.substr(0, std::min<std::size_t>(4, at.Typ.size())));
  t.resize(4, ' ');
  return t;
}

// Cuts or blank-fills to exactly n characters, which keeps the model key in a fixed column after
// labels of different lengths.
std::string padded(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, std::min(n, s.size()));
  t.resize(n, ' ');
  return t;
}

void line(Run_Context& rc, std::string_view text) { put(rc, listing, "  " + std::string(text)); }

}  // namespace

// Writes nothing for an atom whose key is not one of the five below. MPOL is among those left out
// here, although Initial_Density_Form_Factors does tabulate it.
void Density_Description(Run_Context& rc, const model::Atom_Record& at) {
  const model::PCR_Model& m = rc.Model;
  const std::string key = keyword(at);
  if (key != "MULT" && key != "DIPO" && key != "QUAD" && key != "HXAP" && key != "DISP") return;
  // Spc is a one-based index into Local_Frames. Zero or an index past the end selects this default
  // record instead, which must stay in scope as long as f refers to it.
  model::Local_Frame_Record none;
  const model::Local_Frame_Record& f =
      at.Spc >= 1 && at.Spc <= static_cast<int>(m.Local_Frames.size()) ? m.Local_Frames[static_cast<std::size_t>(at.Spc - 1)] : none;
  const auto& e = f.Exponents;
  if (key == "MULT") {
    line(rc, " Scattering density approximated by multipolar development ");
    line(rc, " List of 32 coefficients read:");
    line(rc, "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)");
    line(rc, "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)");
    line(rc, "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)");
    line(rc, "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)");
    line(rc, "     A(41+),  A(41-), A(40+),  Zed(4)");
    // The meaning of an exponent slot depends on the model: here all six are used, the
    // single-orbital models below read only e[1], and DISP reads e[0] for p and e[1] for s.
    line(rc, orbelin::text::Write_Formatted("(A,6I3)", {" Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", e[0], e[1], e[2],
                                          e[3], e[4], e[5]}));
  } else if (key == "DIPO") {
    line(rc, " Scattering density from a p-orbital (l=1) ");
    line(rc, " List of 6+1 coefficients read:");
    line(rc, "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff");
    line(rc, orbelin::text::Write_Formatted("(A,I3)", {" Radial Model (n):", e[1]}));
  } else if (key == "QUAD") {
    line(rc, " Scattering density from a d-orbital (l=2) ");
    line(rc, " List of 10+1 coefficients read:");
    line(rc, "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)");
    line(rc, "     Phi(21-), A(20+), Phi(20+), Zeff");
    line(rc, orbelin::text::Write_Formatted("(A,I3)", {" Radial Model (n):", e[1]}));
  } else if (key == "HXAP") {
    line(rc, " Scattering density from a f-orbital (l=3) ");
    line(rc, " List of 14+1 coefficients read:");
    line(rc, "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)");
    line(rc, "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)");
    line(rc, "     Zeff");
    line(rc, orbelin::text::Write_Formatted("(A,I3)", {" Radial Model (n):", e[1]}));
  } else {
    line(rc, " Scattering density from a hybrid sp-orbital ");
    line(rc, " List of 8+1 coefficients read:");
    line(rc, "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)");
    line(rc, "     Phi(00+), Zeff(p),  Zeff(s)");
    line(rc, orbelin::text::Write_Formatted("(A,2I3)", {" Radial Model (np, ns):", e[0], e[1]}));
  }
  if (f.By_Atoms) {
    line(rc, " Local cartesian axes obtained from the following info: ");
    line(rc, " -> V1 V2  Atoms 1->4 : " + std::string(orbelin::text::Trim_Right(f.Frame_Text)));
  } else {
    line(rc, " Rotation to local cartesian axes: ");
    // Goes straight to put because the format supplies its own indent of 15 blanks.
    put(rc, listing, orbelin::text::Write_Formatted("(15X,A,F8.4,A,3F8.4)", {" -> Angle: ", f.Angle, "    -> Axis: ", f.Axis[0],
                                                               f.Axis[1], f.Axis[2]}));
  }
}

// Returns the warning text, or an empty string when the amplitudes do not vanish or the model is
// not a single orbital (MULT and MPOL included).
std::string Zero_Norm_Orbital(const model::Atom_Record& at) {
  const std::string key = keyword(at);
  int l = 0;
  if (key == "DIPO") l = 1;
  else if (key == "QUAD") l = 2;
  else if (key == "HXAP") l = 3;
  else if (key != "DISP") return {};
  double norm = 0.0;
  // Past the early return, l is still 0 only for DISP. Its amplitudes sit at parameters 20, 21, 23
  // and 25, with phases between them.
  if (l == 0) {
    for (int k : {2, 3, 5, 7}) norm += std::pow(at.P_at(18 + k), 2);
  } else {
    // Parameter 19 is the occupation, and the first amplitude, at 20, has no phase. The others
    // start at 21 and alternate with their phases, so QUAD (l = 2) sums 20, 21, 23, 25 and 27.
    // Occupation, phases and Zeff stay out of the norm.
    norm += std::pow(at.P_at(20), 2);
    for (int b = 1; b <= 2 * l; ++b) norm += std::pow(at.P_at(18 + 2 * b + 1), 2);
  }
  if (std::sqrt(norm) > 1e-5) return {};
  return " => Zero norm of the orbital of atom " + std::string(orbelin::text::Trim(at.Label)) +
         ": its magnetic form factor is 0";
}

// Handles one phase k and one pattern p per call. Patterns, phases and atoms all count from 1.
void Initial_Density_Form_Factors(Run_Context& rc, int k, int p) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(k);
  const int offset = m.atoms_before(k);
  // Stays 0 if the phase contributes to no pattern. Otherwise it picks the one pattern whose call
  // reports zero-norm orbitals, so the warning is not repeated for each pattern.
  int first_pattern = 0;
  for (int n = 1; n <= m.NPATT && first_pattern == 0; ++n)
    if (m.phase_pattern(k, n).Contribution != 0) first_pattern = n;
  for (int a = offset + 1; a <= offset + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a) {
    const model::Atom_Record& at = m.atom(a);
    const std::string key = keyword(at);
    if (key != "MULT" && key != "DIPO" && key != "QUAD" && key != "HXAP" && key != "DISP" && key != "MPOL") continue;
    // The warning goes to both the messages and the listing, and the atom's table still follows.
    if (p == first_pattern)
      if (const std::string warn = Zero_Norm_Orbital(at); !warn.empty()) {
        run::Write_Msg(rc, warn);
        put(rc, listing, warn);
      }
    put(rc, listing, "");
    put(rc, listing, " => Initial magnetic form-factor for atom: " + padded(at.Label, 6) + "  " + key);
    put(rc, listing,
        "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    for (int row = 0; row < 10; ++row) {
      std::string text;
      for (int i = 1; i <= 10; ++i) {
        // Computed from the indices, not accumulated, so rounding does not build up: row 0, i 1
        // gives 0.01 and row 9, i 10 gives 1.00. The form-factor routines receive the square of s.
        const float s = 0.01f * static_cast<float>(10 * row + i);
        float fr = 0.0f, fi = 0.0f;
        if (key == "MPOL")
          structure_factors::MPOL_Form_Factor(rc, p, a, s * s, fr, fi);
        else
          structure_factors::Density_Form_Factor(rc, p, a, s * s, orbelin::Vec3F{1.0f, 0.0f, 0.0f}, fr, fi);
        // Only the real part is printed; fi is there because the calls need it. Ten fields of 12
        // characters make a row of 120.
        text += orbelin::text::Write_Formatted("(F12.5)", {fr});
      }
      put(rc, listing, text);
    }
  }
}

}  // namespace engine::setup::detail
