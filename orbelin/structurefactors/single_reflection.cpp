/*
 * Evaluates one reflection through stages that both entry points share. Each entry point checks
 * its set-up key, then fills terms with amplitudes, weights and rotated indices; Atom_Sums adds
 * the trigonometric sums of each atom, and Finish combines them into sf2, fc and the derivatives.
 * Calc_StrFactors computes its inputs from the per-species set-up, while Calc_StrFactors_Tabled
 * reads them from the list tables. The working arrays are one file-level object that each
 * evaluation overwrites, so calls must not overlap in time.
 */
#include "orbelin/structurefactors/single_reflection.h"

#include <algorithm>
#include <cmath>

#include "orbelin/structurefactors/lanes.h"
#include "orbelin/structurefactors/list_sums.h"
#include "orbelin/structurefactors/phase_sums.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::structurefactors {

namespace {

constexpr double two_pi = 6.283185307179586;

// Per-atom terms of one call, reused between calls.
struct Terms {
  // P and Q are the real and imaginary amplitudes with the multiplicity and lattice factor already
  // applied; W is the thermal weight times the occupancy.
  std::vector<float> P, Q, W, W0;  // W0: the weight without the occupancy
  std::vector<float> C, S;
  // Entries 0 to 2 belong to x, y, z and entries 3 to 8 to the anisotropic terms in the order 11,
  // 22, 33, 12, 13, 23.
  std::array<std::vector<float>, 9> G, H;
  std::vector<Rotated_Index<float>> Ops;
  std::vector<float> Ones, Species_Factor;
  detail::Atom_Columns Columns;

  // Every array the call fills is overwritten; those it does not fill
  // (the sine sums and H with the inversion at the origin) are zeroed.
  void Resize(int n, bool sine, bool deriv) {
    for (auto* v : {&P, &Q, &W, &W0, &C, &S}) v->resize(n);
    // Atom_Sums gives the kernel no sine targets in this case, but Finish still reads S and H;
    // values left from an earlier call would otherwise enter the totals.
    if (!sine) std::fill(S.begin(), S.end(), 0.0f);
    // Nothing here writes other values into Ones, so it needs refilling only when the atom count
    // changes.
    if (static_cast<int>(Ones.size()) != n) Ones.assign(n, 1.0f);
    if (!deriv) return;
    for (int m = 0; m < 9; ++m) {
      G[m].resize(n);
      H[m].resize(n);
      if (!sine) std::fill(H[m].begin(), H[m].end(), 0.0f);
    }
  }
};
Terms terms;

// The radiation letter of the text, 0 when it is none of N, X and E.
char Radiation_Letter(std::string_view radiation) {
  // Only the first non-blank letter counts, so "neutrons" is accepted here although
  // Set_Form_Factors rejects it. A blank text gives 0.
  std::size_t lead = radiation.find_first_not_of(' ');
  if (lead == std::string_view::npos) return 0;
  char c = text::Upper_Case(radiation.substr(lead, 1))[0];
  return c == 'N' || c == 'X' || c == 'E' ? c : 0;
}

// Turns the letter into the three-character form stored in the set-up keys, so that the two can be
// compared.
std::string Code_Of_Letter(char letter) {
  return letter == 'N' ? "NUC" : letter == 'E' ? "ELE" : "XRA";
}

bool Powder_Mode(std::string_view mode) {
  // Unlike the radiation text, the mode is not stripped of leading blanks: " P" selects
  // single-crystal mode.
  return !mode.empty() && text::Upper_Case(mode.substr(0, 1)) == "P";
}

void Zero_Results(float& sf2, Complex* fc) {
  sf2 = 0.0f;
  if (fc) *fc = Complex(0.0f, 0.0f);
}

// Every refinement code of the atoms within 0 .. deriv.size(); otherwise
// the error names the first that is not.
bool Codes_Fit(const Atom_List& atoms, int natoms, std::size_t size, const char* routine) {
  // The names must stay in the order of the codes array below, because one index serves both.
  const char* names[11] = {"x", "y", "z", "Biso", "Occ", "B11", "B22", "B33", "B12", "B13", "B23"};
  for (int j = 0; j < natoms; ++j) {
    const Atom_Record& a = atoms.Atoms[j];
    const int codes[11] = {a.X_Code[0],     a.X_Code[1],     a.X_Code[2],     a.Biso_Code,
                           a.Occ_Code,      a.Aniso_Code[0], a.Aniso_Code[1], a.Aniso_Code[2],
                           a.Aniso_Code[3], a.Aniso_Code[4], a.Aniso_Code[5]};
    // Code 0 marks a parameter that is not refined and passes. The size itself is allowed because
    // code r goes to element r - 1: with 3 elements, codes 0 to 3 fit and 4 does not. Add relies
    // on this check and does no test of its own.
    for (int p = 0; p < 11; ++p)
      if (codes[p] < 0 || static_cast<std::size_t>(codes[p]) > size) {
        StrFactor_Error.set(std::string(routine) + ": the refinement code " +
                            std::to_string(codes[p]) + " of " + names[p] + " of atom " +
                            std::to_string(j + 1) + " (" + a.Label +
                            ") is outside the derivative vector of " + std::to_string(size));
        return false;
      }
  }
  return true;
}

// The phase sums of every atom into terms.C, S, G, H at the operators in
// terms.Ops.
// terms.Columns holds the atoms.
void Atom_Sums(bool sine, bool deriv) {
  detail::Sum_Targets to;
  to.C = terms.C.data();
  if (sine) to.S = terms.S.data();
  if (deriv)
    for (int m = 0; m < 9; ++m) {
      to.G[m] = terms.G[m].data();
      if (sine) to.H[m] = terms.H[m].data();
    }
  detail::Phase_Sums_Into(terms.Columns, terms.Ops, to);
}

void Add(std::span<float> deriv, int code, float multiplier, float d) {
  // Only the sign of the multiplier is used, not its size: code 3, multiplier -0.5 and d = 2
  // subtract 2 from deriv[2].
  if (code != 0) deriv[code - 1] += multiplier < 0.0f ? -d : d;
}

// Totals, sf2, fc and the derivatives from the terms of natoms atoms.
void Finish(bool powder, const Atom_List& atoms, int natoms, float s2, float& sf2,
            std::span<float> deriv, Complex* fc) {
  using detail::Lanes;
  using detail::Load_Partial;
  Lanes su1{}, su2{}, sv1{}, sv2{};
  for (int j = 0; j < natoms; j += detail::Lane_Count) {
    // The last block may be short, so only the remaining atoms are loaded: 10 atoms in lanes of 8
    // would give blocks of 8 and 2.
    const int valid = std::min(detail::Lane_Count, natoms - j);
    const Lanes w = Load_Partial(terms.W.data(), j, valid);
    const Lanes f = Load_Partial(terms.P.data(), j, valid) * w;
    const Lanes e = Load_Partial(terms.Q.data(), j, valid) * w;
    const Lanes c = Load_Partial(terms.C.data(), j, valid);
    const Lanes s = Load_Partial(terms.S.data(), j, valid);
    su1 += f * c;
    su2 += f * s;
    sv1 += e * c;
    sv2 += e * s;
  }
  const float u1 = detail::Lane_Total(su1), u2 = detail::Lane_Total(su2);
  const float v1 = detail::Lane_Total(sv1), v2 = detail::Lane_Total(sv2);
  // Real and imaginary parts of the sum of (f + i e)(c + i s): the product of the two imaginary
  // parts enters the real part with a minus sign.
  const float a = u1 - v2, b = u2 + v1;
  // Reversing h changes the sign of the sine sums, so the cross terms cancel in the powder mean.
  // With u1 = 3, v2 = 1 and the others 0, h gives 4 and -h gives 16; their mean 10 equals 9 + 1.
  sf2 = powder ? u1 * u1 + u2 * u2 + v1 * v1 + v2 * v2 : a * a + b * b;
  if (fc) *fc = Complex(a, b);
  if (deriv.empty()) return;
  for (int j = 0; j < natoms; ++j) {
    const Atom_Record& atom = atoms.Atoms[j];
    const float f = terms.P[j] * terms.W[j], e = terms.Q[j] * terms.W[j];
    // Amplitudes without the occupancy, for the occupancy derivative alone; dividing f by the
    // occupancy would fail at zero.
    const float f0 = terms.P[j] * terms.W0[j], e0 = terms.Q[j] * terms.W0[j];
    const float c = terms.C[j], s = terms.S[j];
    // The derivative of sf2 through the two sums of the atom, given the
    // derivatives dc, ds of its C and S and its amplitudes fa, ea.
    auto through = [&](float dc, float ds, float fa, float ea) {
      // Each squared total contributes twice itself times its own change: fa dc for u1, fa ds for
      // u2, ea dc for v1 and ea ds for v2.
      if (powder) return 2.0f * (fa * (u1 * dc + u2 * ds) + ea * (v1 * dc + v2 * ds));
      // The same rule applied to a and b, whose changes mix the cosine and sine parts just as the
      // totals do.
      return 2.0f * (a * (fa * dc - ea * ds) + b * (fa * ds + ea * dc));
    };
    // The expression is linear in dc and ds, so the common factor 2 pi can be applied once to its
    // result, in double precision before narrowing to float.
    for (int m = 0; m < 3; ++m) {
      // dC/dx = -2 pi G, dS/dx = 2 pi H.
      const float d = static_cast<float>(
          static_cast<double>(through(-terms.G[m][j], terms.H[m][j], f, e)) * two_pi);
      Add(deriv, atom.X_Code[m], atom.X_Mult[m], d);
    }
    // The isotropic weight is exp(-Biso s2), so its derivative is the weight times -s2 and the
    // sums C and S themselves stand in for dc and ds.
    Add(deriv, atom.Biso_Code, atom.Biso_Mult, -s2 * through(c, s, f, e));
    // The amplitude is linear in the occupancy, so the derivative is the same expression with the
    // occupancy left out.
    Add(deriv, atom.Occ_Code, atom.Occ_Mult, through(c, s, f0, e0));
    if (!detail::Is_Aniso(atom)) continue;
    for (int n = 0; n < 6; ++n) {
      // dC/db = -k G, dS/db = -k H, k = 1 on the diagonal, 2 off it.
      const float k = n < 3 ? 1.0f : 2.0f;
      Add(deriv, atom.Aniso_Code[n], atom.Aniso_Mult[n],
          k * through(-terms.G[3 + n][j], -terms.H[3 + n][j], f, e));
    }
  }
}

}  // namespace

void Calc_StrFactors(std::string_view mode, std::string_view radiation, const Vec3I& h, float s2,
                     const Atom_List& atoms, const Spg_Record& spg, float& sf2,
                     std::span<float> deriv, Complex* fc) {
  StrFactor_Error.clear();
  const char letter = Radiation_Letter(radiation);
  if (letter == 0) {
    StrFactor_Error.set("Calc_StrFactors: unknown radiation \"" + std::string(radiation) +
                        "\": the letters are N (neutrons), X (X-rays) and E (electrons)");
    Zero_Results(sf2, fc);
    return;
  }
  const int natoms = detail::Atom_Count(atoms);
  const detail::Species_Key& key = detail::Species_Setup_Key;
  // Atom_Species is not required for neutrons, because the Fermi-length step does not fill it. The
  // size tests below keep the atom loops inside the arrays even if these have been replaced since
  // the key was set.
  const bool species_needed = letter != 'N';
  if (!key.Valid || key.Radiation != Code_Of_Letter(letter) || key.Atoms != natoms ||
      AFP.size() < static_cast<std::size_t>(natoms) ||
      AFPP.size() < static_cast<std::size_t>(natoms) ||
      (species_needed && Atom_Species.size() < static_cast<std::size_t>(natoms))) {
    StrFactor_Error.set(
        "Calc_StrFactors: the scattering tables are not set up for this atom "
        "list and radiation (Set_Form_Factors must run first)");
    Zero_Results(sf2, fc);
    return;
  }
  // Checked before any result is written, so a bad code leaves sf2, fc and deriv as they were.
  if (!deriv.empty() && !Codes_Fit(atoms, natoms, deriv.size(), "Calc_StrFactors")) return;
  const bool want_deriv = !deriv.empty();
  // With the inversion at the origin the sine parts of paired operators cancel, so the kernel can
  // skip them.
  const bool sine = spg.Centre_Code != 2;
  terms.Resize(natoms, sine, want_deriv);

  // m = c x lattice sum: 0 for a reflection that the centring forbids.
  const float m = static_cast<float>(Centric_Factor(spg)) * Lattice_Sum_Of(h, spg);
  if (letter == 'N') {
    for (int j = 0; j < natoms; ++j) {
      // For neutrons AFP holds the Fermi lengths, so no form factor depending on s2 is needed.
      terms.P[j] = m * AFP[j];
      terms.Q[j] = m * AFPP[j];
    }
  } else {
    const float s = std::sqrt(s2);
    std::vector<float>& species_factor = terms.Species_Factor;
    // The form factor depends on the species and s alone, so it is evaluated once per species and
    // then shared by the atoms.
    species_factor.assign(Num_Species, 0.0f);
    for (int k = 0; k < Num_Species; ++k) {
      tables::Xray_FF_Row row;
      row.Z = static_cast<int>(Species_Z[k]);
      row.a = Species_A[k];
      row.b = Species_B[k];
      row.c = Species_C[k];
      if (letter == 'X') {
        species_factor[k] = tables::Xray_Form_Factor(row, s);
      } else if (!tables::Electron_Form_Factor(row, s, species_factor[k]) && !StrFactor_Error) {
        // The first message is kept and the calculation goes on, so sf2 and fc are still written
        // when this error is set.
        StrFactor_Error.set(tables::Chemical_Tables_Error.message);
      }
    }
    for (int j = 0; j < natoms; ++j) {
      const int k = Atom_Species[j] - 1;
      // Species numbers start at 1; an atom numbered 0 gives k = -1 and a zero factor instead of
      // an index before the array.
      float p = k >= 0 && k < Num_Species ? species_factor[k] : 0.0f;
      if (letter == 'X') p += AFP[j];
      terms.P[j] = m * p;
      terms.Q[j] = m * AFPP[j];
    }
  }
  // Must come before the thermal weights and Atom_Sums, since both read these columns.
  terms.Columns.Fill(atoms);
  if (want_deriv) {
    // The occupancy derivative needs the weights without the occupancy.
    detail::Thermal_Weights(terms.Ones.data(), terms.Columns.Biso.data(), natoms, s2,
                            terms.W0.data());
    // Multiplying the occupancy in afterwards gives both weights from one evaluation of the
    // exponentials.
    for (int j = 0; j < natoms; ++j) terms.W[j] = terms.Columns.Occ[j] * terms.W0[j];
  } else {
    detail::Thermal_Weights(terms.Columns.Occ.data(), terms.Columns.Biso.data(), natoms, s2,
                            terms.W.data());
  }

  std::span<const Sym_Operator> ops = Summed_Operators(spg);
  terms.Ops.resize(ops.size());
  // The rotated index does not depend on the atom, so each operator is applied once before the
  // atom sums.
  for (std::size_t k = 0; k < ops.size(); ++k) terms.Ops[k] = Rotate_Index<float>(h, ops[k]);
  Atom_Sums(sine, want_deriv);
  Finish(Powder_Mode(mode), atoms, natoms, s2, sf2, deriv, fc);
}

// Here s2 enters only the Biso derivative and the weight of atoms with zero occupancy; the other
// amplitudes and weights come from the tables. It must therefore belong to reflection n whenever
// derivatives are wanted.
void Calc_StrFactors_Tabled(std::string_view mode, std::string_view radiation, int n, float s2,
                            const Atom_List& atoms, const Spg_Record& spg, float& sf2,
                            std::span<float> deriv, Complex* fc) {
  (void)spg;  // the tables carry the group they were built for
  StrFactor_Error.clear();
  const char letter = Radiation_Letter(radiation);
  if (letter == 0) {
    StrFactor_Error.set("Calc_StrFactors_Tabled: unknown radiation \"" + std::string(radiation) +
                        "\": the letters are N (neutrons), X (X-rays) and E (electrons)");
    Zero_Results(sf2, fc);
    return;
  }
  const int natoms = detail::Atom_Count(atoms);
  const detail::List_Key& key = detail::List_Tables_Key;
  if (!key.Valid || key.Radiation != Code_Of_Letter(letter) ||
      static_cast<int>(key.Symbols.size()) != natoms) {
    StrFactor_Error.set(
        "Calc_StrFactors_Tabled: the list tables are not built for this atom "
        "list and radiation (Allocate_SF_Work_Arrays must run first)");
    Zero_Results(sf2, fc);
    return;
  }
  const int nref = static_cast<int>(key.Hkl.size());
  // Reflections are numbered from 1. Unlike the failures above, this one does not zero sf2 and fc.
  if (n < 1 || n > nref) {
    StrFactor_Error.set("Calc_StrFactors_Tabled: reflection " + std::to_string(n) +
                        " is not within 1.." + std::to_string(nref) + " of the tabulated list");
    return;
  }
  if (!deriv.empty() && !Codes_Fit(atoms, natoms, deriv.size(), "Calc_StrFactors_Tabled")) return;
  const bool want_deriv = !deriv.empty();
  // Taken from the key rather than from spg, so that the choice agrees with the group of the
  // tables.
  const bool sine = key.Centre_Code != 2;
  terms.Resize(natoms, sine, want_deriv);
  const int i = n - 1;
  // The tables hold m = c x L; the lattice factor turns L into the lattice sum.
  const float lattice = detail::Lattice_Factor(i);
  for (int j = 0; j < natoms; ++j) {
    terms.P[j] = lattice * (letter == 'N' ? AFP[j] : AF0(i, j));
    terms.Q[j] = lattice * AFPP[j];
    terms.W[j] = TH(i, j);
  }
  if (want_deriv) {
    for (int j = 0; j < natoms; ++j) {
      const Atom_Record& a = atoms.Atoms[j];
      // The tabulated weight includes the occupancy, so dividing recovers the bare one: 0.4 at
      // occupancy 0.5 gives 0.8. At zero occupancy that would be 0 / 0, so the weight is computed
      // anew from Biso with an occupancy of one.
      if (a.Occ != 0.0f) {
        terms.W0[j] = terms.W[j] / a.Occ;
      } else {
        float one = 1.0f;
        detail::Thermal_Weights(&one, &a.Biso, 1, s2, &terms.W0[j]);
      }
    }
  }
  // The smaller column count keeps k inside both tables.
  const int nops = static_cast<int>(std::min(HR.cols(), HTR.cols()));
  terms.Ops.resize(nops);
  for (int k = 0; k < nops; ++k) {
    const Vec3I& hr = HR(i, k);
    // The tables already hold the rotated index and its translation term, so no operator is
    // applied here.
    terms.Ops[k] = {static_cast<float>(hr[0]), static_cast<float>(hr[1]), static_cast<float>(hr[2]),
                    HTR(i, k)};
  }
  // The weights came from the tables, so in this route the columns serve only Atom_Sums.
  terms.Columns.Fill(atoms);
  Atom_Sums(sine, want_deriv);
  Finish(Powder_Mode(mode), atoms, natoms, s2, sf2, deriv, fc);
}

}  // namespace orbelin::structurefactors
