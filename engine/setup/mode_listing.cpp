// The conditions report's lines of the symmetry modes of a phase, the
// extra lines of an atom (betas, form-factor coefficients, the harmonic
// description of a SASH object), and the limits of the mode files refused
// before anything is written.
#include <algorithm>
#include <set>

#include "engine/setup/setup_internal.h"

namespace engine::setup::detail {

namespace {

// Cuts or fills to exactly n characters, so the result serves both as a fixed column and as a key
// for comparison: "S" and "S     " agree at width 6, while "s" and "S" still differ.
std::string pad(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, std::min(s.size(), n));
  t.resize(n, ' ');
  return t;
}

}  // namespace

void Atom_Extra_Lines(Run_Context& rc, const model::Atom_Record& at) {
  // Only the size of N_t selects the lines; its sign plays no part here.
  const int nt = std::abs(at.N_t);
  if (nt == 2 || nt == 5) {
    putf(rc, listing, "(17X,A,6F10.5)",
         {"Betas: ", at.P_at(13), at.P_at(14), at.P_at(15), at.P_at(16), at.P_at(17), at.P_at(18)});
    putf(rc, listing, "(17X,A,6F10.5)",
         {"Codes: ", at.C_at(13), at.C_at(14), at.C_at(15), at.C_at(16), at.C_at(17), at.C_at(18)});
    return;
  }
  if (nt != 4) return;
  // Fourteen coefficients in two rows of seven: P 19 to 25, then P 26 to 32, each row followed by
  // its codes.
  for (int first : {19, 26}) {
    putf(rc, listing, "(17X,A,7F10.5)",
         {"Formf: ", at.P_at(first), at.P_at(first + 1), at.P_at(first + 2), at.P_at(first + 3),
          at.P_at(first + 4), at.P_at(first + 5), at.P_at(first + 6)});
    putf(rc, listing, "(17X,A,7F10.5)",
         {"Codes: ", at.C_at(first), at.C_at(first + 1), at.C_at(first + 2), at.C_at(first + 3),
          at.C_at(first + 4), at.C_at(first + 5), at.C_at(first + 6)});
  }
  // Called for any atom with |N_t| = 4; it returns without a line unless the atom is a SASH with a
  // table.
  Harmonic_Shell_Lines(rc, at);
}

void Harmonic_Shell_Lines(Run_Context& rc, const model::Atom_Record& at) {
  const auto& tables = rc.Model.Form_Factor_Tables;
  // Spc counts from 1, so 0 means no table. An index outside the tables ends quietly here, before
  // the subtraction below could run out of range.
  if (at.Typ != "SASH" || at.Spc < 1 || at.Spc > static_cast<int>(tables.size())) return;
  const model::Form_Factor_Table_Record& t = tables[static_cast<std::size_t>(at.Spc - 1)];
  // Filling to four characters lets a stored "klj" meet the four-character literal "klj " compared
  // below.
  const std::string key = pad(t.Key, 4);
  putf(rc, listing, "(2X,A,A,A,I3)",
       {"Symmetry Adapted Spherical Harmonics: ", key, "   Number of coefficients: ", t.N});
  put(rc, listing, "  Transformation matrix to local cartesian axes: ");
  // The matrix is held row by row in nine consecutive elements; row r begins at element 3 * r.
  for (std::size_t r = 0; r < 3; ++r)
    putf(rc, listing, "(15X,3F10.4)", {t.Matrix[3 * r], t.Matrix[3 * r + 1], t.Matrix[3 * r + 2]});
  // The heading prints N as it stands, but the index loops run over at most 12 entries and over
  // none when N is negative.
  const int n = std::clamp(t.N, 0, 12);
  if (key == "ylmp") {
    std::string line = "  Indices of ylmp (l,m,p): ";
    for (int j = 0; j < n; ++j) {
      const auto& i = t.Index[static_cast<std::size_t>(j)];
      line += orbelin::text::Write_Formatted("(3I3)", {i[0], i[1], i[2]}) + "  ";
    }
    put(rc, listing, line);
  } else if (key == "klj ") {
    std::string line = "  Indices of Klj (l,j): ";
    for (int j = 0; j < n; ++j) {
      const auto& i = t.Index[static_cast<std::size_t>(j)];
      line += orbelin::text::Write_Formatted("(2I3)", {i[0], i[1]}) + "  ";
    }
    put(rc, listing, line);
  }
}

void Symmetry_Mode_Listing(Run_Context& rc, int k) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(k);
  put(rc, listing, "");
  put(rc, listing, " ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  putf(rc, listing, "(A,I4)", {"      Number of vector modes: ", static_cast<int>(ph.Mode_Vectors.size())});
  put(rc, listing, "");
  put(rc, listing, " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  // One layout for the table and for the warnings; the warning rows leave out the coefficient
  // column.
  auto row = [&](const model::Mode_Vector_Record& v, bool coeff) {
    std::string line = orbelin::text::Write_Formatted("(I8)", {v.Nm}) + std::string(8, ' ') + pad(v.Atm, 6) +
                       std::string(8, ' ') + pad(v.Irrep, 12) + "  " +
                       orbelin::text::Write_Formatted("(3F10.6)", {v.V[0], v.V[1], v.V[2]});
    if (coeff) line += orbelin::text::Write_Formatted("(F12.6)", {v.Coeff});
    return line;
  };
  for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) put(rc, listing, row(v, true));
  // Atoms of all phases are numbered in one sequence. With 5 atoms in phase 1 and 3 in phase 2,
  // phase 2 covers atoms 6 to 8.
  const int first = m.atoms_before(k) + 1;
  for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
    bool found = false;
    // The second bound protects the access when Nat claims more atoms than the model holds.
    for (int a = first; a < first + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a)
      found = found || pad(m.atom(a).Label, 6) == pad(v.Atm, 6);
    // Labels are compared on six characters with their case kept. The check only reports: the
    // vector stays in Mode_Vectors, and a label used by several vectors is reported once for each
    // of them.
    if (found) continue;
    const std::string label = pad(v.Atm, 6);
    put(rc, listing, "");
    put(rc, listing, "  W A R N I N G! The following polarisation vector contribution not applied ");
    put(rc, listing, row(v, false));
    put(rc, listing, "  The atom label " + label + " is not in the asymmetric unit! ");
    run::Write_Msg(rc, "  W A R N I N G! The atom label " + label + " is not in the asymmetric unit! ");
  }
  put(rc, listing, "");
  put(rc, listing, " ==>   Amplitudes of Symmetry Modes  ");
  putf(rc, listing, "(A,I4)", {"       Number of independent modes: ", static_cast<int>(ph.Amplitudes.size())});
  put(rc, listing, "");
  put(rc, listing, "   Amplitude_Name         Amplitude_value      Refinement_code     ");
  // The amplitudes listed are the parameter slots of one pattern, the one further_home gives for
  // the phase, not the copies in the Amplitudes records, which supply just the names.
  const model::Phase_Pattern_Record& home = m.phase_pattern(k, m.further_home(k));
  for (std::size_t j = 0; j < ph.Amplitudes.size(); ++j) {
    // j counts from 0, so the second amplitude is in slot Further + 1.
    const model::Param_Slot& s = home.slot(model::Phase_Slot::Further + static_cast<int>(j));
    put(rc, listing, "      " + pad(ph.Amplitudes[j].Name, 14) + "   " +
                         orbelin::text::Write_Formatted("(F14.6)", {s.value}) + std::string(10, ' ') +
                         orbelin::text::Write_Formatted("(F10.4)", {s.code}));
  }
}

// Gives the first limit exceeded, in the order amplitudes, mode number, representations, or an
// empty string when the phase fits. The caller has to test for the empty string.
std::string Mode_File_Limit_Fault(const model::PCR_Model& m, int k) {
  const model::Phase_Record& ph = m.phase(k);
  const std::string which = "phase " + std::to_string(k);
  if (ph.Amplitudes.size() > 1000)
    return which + " with " + std::to_string(ph.Amplitudes.size()) +
           " mode amplitudes (the mode structure files take at most 1000)";
  std::set<std::string> irreps;
  for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
    if (v.Nm > 99)
      return which + " with mode number " + std::to_string(v.Nm) +
             " on a polarisation vector (the mode structure files take at most 99)";
    // Names are counted as the 12 characters that are listed, so two that differ only after the
    // twelfth count as one.
    irreps.insert(pad(v.Irrep, 12));
  }
  // The limit itself is allowed: 48 different names pass, 49 are refused.
  if (irreps.size() > 48)
    return which + " with " + std::to_string(irreps.size()) +
           " irreducible representations (the mode structure files take at most 48)";
  return {};
}

}  // namespace engine::setup::detail
