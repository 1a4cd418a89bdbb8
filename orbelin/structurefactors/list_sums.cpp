#include "orbelin/structurefactors/list_sums.h"

#include <algorithm>
#include <cmath>

#include "orbelin/math/trig_bessel.h"
#include "orbelin/structurefactors/lanes.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/phase_sums.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::structurefactors {

float Gauss4_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b,
                         float c) {
  tables::Xray_FF_Row row;
  row.a = a;
  row.b = b;
  row.c = c;
  return tables::Xray_Form_Factor(row, s);
}

namespace detail {

bool Is_Aniso(const Atom_Record& atom) { return atom.Thermal_Kind == "aniso"; }

namespace {

void Add_Atom(Atom_Columns::Group& g, const Atom_Record& atom, int position, bool aniso) {
  g.Index.push_back(position);
  g.X.push_back(atom.X[0]);
  g.Y.push_back(atom.X[1]);
  g.Z.push_back(atom.X[2]);
  if (aniso)
    for (int n = 0; n < 6; ++n) g.Beta[n].push_back(atom.Aniso[n]);
}

void Clear(Atom_Columns::Group& g) {
  g.Index.clear();
  g.X.clear();
  g.Y.clear();
  g.Z.clear();
  for (auto& b : g.Beta) b.clear();
}

}  // namespace

void Atom_Columns::Fill(const Atom_List& atoms) {
  Clear(Iso);
  Clear(Aniso);
  const int n = Atom_Count(atoms);
  for (int j = 0; j < n; ++j) {
    const bool aniso = Is_Aniso(atoms.Atoms[j]);
    Add_Atom(aniso ? Aniso : Iso, atoms.Atoms[j], j, aniso);
  }
}

void Atom_Columns::Fill(const Atom_List& atoms, std::span<const int> subset) {
  Clear(Iso);
  Clear(Aniso);
  for (int j : subset) {
    const bool aniso = Is_Aniso(atoms.Atoms[j]);
    Add_Atom(aniso ? Aniso : Iso, atoms.Atoms[j], j, aniso);
  }
}

void Thermal_Weights(const float* occupancy, const float* biso, int n, float s2, float* out) {
  for (int b = 0; b < n; b += Lane_Count) {
    const int valid = std::min(Lane_Count, n - b);
    Lanes o = Load_Partial(occupancy, b, valid);
    Lanes B = Load_Partial(biso, b, valid);
    Store_Partial(out, b, valid, o * Exp(-(B * s2)));
  }
}

float Lattice_Factor(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= Lattice_Sum.size()) return 1.0f;
  return Lattice_Sum[i] / static_cast<float>(Lattice_Sum_Points);
}

float Phase_Degrees(float b, float a) {
  float phase = math::Atan2_Deg(b, a);
  if (phase < 0.0f) phase += 360.0f;
  // A negative angle too small to survive the addition, and -0, become 0.
  if (phase >= 360.0f || phase == 0.0f) phase = 0.0f;
  return phase;
}

}  // namespace detail

namespace {

int Reflection_Count(const Refl_Set& reflections) {
  return std::max(0, std::min(reflections.NRef, static_cast<int>(reflections.Ref.size())));
}

int Rows(const Matrix<float>& m) { return static_cast<int>(m.rows()); }
int Cols(const Matrix<float>& m) { return static_cast<int>(m.cols()); }

// Scratch of the phase-sum fills, reused between calls.
struct Fill_Scratch {
  std::vector<Rotated_Index<float>> Ops;
  std::vector<float> C, S;
  detail::Atom_Columns Columns;
};
Fill_Scratch scratch;

// The kernel on one group of atoms at reflection i; results into row i of
// Aj (and Bj with sine).
void Group_Sums(const detail::Atom_Columns::Group& g, int i, bool sine) {
  const int n = static_cast<int>(g.Index.size());
  if (n == 0) return;
  scratch.C.resize(n);
  scratch.S.resize(n);
  Atom_Block<float> block;
  block.Count = n;
  block.X = g.X.data();
  block.Y = g.Y.data();
  block.Z = g.Z.data();
  if (!g.Beta[0].empty())
    for (int m = 0; m < 6; ++m) block.Beta[m] = g.Beta[m].data();
  Phase_Sum_Block<float> out;
  out.C = scratch.C.data();
  if (sine) out.S = scratch.S.data();
  Phase_Sums<float>(scratch.Ops, block, out);
  float* a = Aj.row(i);
  float* b = Bj.row(i);
  for (int l = 0; l < n; ++l) {
    a[g.Index[l]] = scratch.C[l];
    if (sine) b[g.Index[l]] = scratch.S[l];
  }
}

void Operators_Of_Reflection(int i) {
  const int nops = static_cast<int>(std::min(HR.cols(), HTR.cols()));
  scratch.Ops.resize(nops);
  for (int k = 0; k < nops; ++k) {
    const Vec3I& hr = HR(i, k);
    scratch.Ops[k] = {static_cast<float>(hr[0]), static_cast<float>(hr[1]),
                      static_cast<float>(hr[2]), HTR(i, k)};
  }
}

// Phase sums of the atoms in scratch.Columns at every reflection.
void Phase_Sums_Of_Columns(int nref, bool sine) {
  for (int i = 0; i < nref; ++i) {
    Operators_Of_Reflection(i);
    Group_Sums(scratch.Columns.Iso, i, sine);
    Group_Sums(scratch.Columns.Aniso, i, sine);
  }
}

int Table_Reflections(int nref) {
  return std::min({nref, static_cast<int>(HR.rows()), static_cast<int>(HTR.rows()), Rows(Aj),
                   Rows(Bj)});
}

}  // namespace

void Fill_Hkl_Rotations(const Refl_Set& reflections, const Spg_Record& spg) {
  // The tables now describe these reflections and this group, whatever the
  // set-up recorded: only a full set-up makes them valid again.
  detail::List_Tables_Key.Valid = false;
  std::span<const Sym_Operator> ops = Summed_Operators(spg);
  const int nref = std::min({Reflection_Count(reflections), static_cast<int>(HR.rows()),
                             static_cast<int>(HTR.rows())});
  const int nops = std::min({static_cast<int>(ops.size()), static_cast<int>(HR.cols()),
                             static_cast<int>(HTR.cols())});
  for (int i = 0; i < nref; ++i) {
    const Vec3I& h = reflections.Ref[i].H;
    for (int k = 0; k < nops; ++k) {
      Rotated_Index<float> r = Rotate_Index<float>(h, ops[k]);
      HR(i, k) = {static_cast<int>(r.H1), static_cast<int>(r.H2), static_cast<int>(r.H3)};
      HTR(i, k) = r.Ht;
    }
  }
  detail::Lattice_Sum_Points = Lattice_Points(spg);
  const int nsum = std::min(Reflection_Count(reflections), static_cast<int>(Lattice_Sum.size()));
  for (int i = 0; i < nsum; ++i) Lattice_Sum[i] = Lattice_Sum_Of(reflections.Ref[i].H, spg);
}

void Fill_Thermal_Table(const Refl_Set& reflections, const Atom_List& atoms) {
  const int nref = std::min(Reflection_Count(reflections), Rows(TH));
  const int natoms = std::min(detail::Atom_Count(atoms), Cols(TH));
  std::vector<float> occ(natoms), biso(natoms);
  for (int j = 0; j < natoms; ++j) {
    occ[j] = atoms.Atoms[j].Occ;
    biso[j] = atoms.Atoms[j].Biso;
  }
  for (int i = 0; i < nref; ++i) {
    const float s = reflections.Ref[i].S;
    detail::Thermal_Weights(occ.data(), biso.data(), natoms, s * s, TH.row(i));
  }
}

void Fill_Phase_Sums(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg) {
  std::fill(Aj.data(), Aj.data() + Aj.rows() * Aj.cols(), 0.0f);
  std::fill(Bj.data(), Bj.data() + Bj.rows() * Bj.cols(), 0.0f);
  const int natoms = std::min({detail::Atom_Count(atoms), Cols(Aj), Cols(Bj)});
  std::vector<int> all(natoms);
  for (int j = 0; j < natoms; ++j) all[j] = j;
  scratch.Columns.Fill(atoms, all);
  Phase_Sums_Of_Columns(Table_Reflections(Reflection_Count(reflections)), spg.Centre_Code != 2);
}

void Sum_StrFactors_Xray(Refl_Set& reflections, const Atom_List& atoms, int centre_code) {
  const int nref = std::min({Reflection_Count(reflections), Rows(AF0), Rows(TH), Rows(Aj),
                             Rows(Bj)});
  const int natoms = std::min({detail::Atom_Count(atoms), Cols(AF0), Cols(TH), Cols(Aj),
                               Cols(Bj), static_cast<int>(AFPP.size())});
  for (int i = 0; i < nref; ++i) {
    const float* af0 = AF0.row(i);
    const float* th = TH.row(i);
    const float* aj = Aj.row(i);
    const float* bj = Bj.row(i);
    float a = 0.0f, b = 0.0f;
    if (centre_code == 2) {
      for (int j = 0; j < natoms; ++j) {
        a += af0[j] * th[j] * aj[j];
        b += AFPP[j] * th[j] * aj[j];
      }
    } else {
      for (int j = 0; j < natoms; ++j) {
        a += af0[j] * th[j] * aj[j] - AFPP[j] * th[j] * bj[j];
        b += af0[j] * th[j] * bj[j] + AFPP[j] * th[j] * aj[j];
      }
    }
    const float f = detail::Lattice_Factor(i);
    a *= f;
    b *= f;
    Refl_Record& r = reflections.Ref[i];
    r.A = a;
    r.B = b;
    r.Fc = std::sqrt(a * a + b * b);
    r.Phase = detail::Phase_Degrees(b, a);
  }
}

void Sum_StrFactors_Neutron(Refl_Set& reflections, const Atom_List& atoms, int centre_code) {
  const int nref = std::min({Reflection_Count(reflections), Rows(TH), Rows(Aj), Rows(Bj)});
  const int natoms = std::min({detail::Atom_Count(atoms), Cols(TH), Cols(Aj), Cols(Bj),
                               static_cast<int>(AFP.size())});
  for (int i = 0; i < nref; ++i) {
    const float* th = TH.row(i);
    const float* aj = Aj.row(i);
    const float* bj = Bj.row(i);
    float a = 0.0f, b = 0.0f;
    for (int j = 0; j < natoms; ++j) a += AFP[j] * th[j] * aj[j];
    if (centre_code != 2)
      for (int j = 0; j < natoms; ++j) b += AFP[j] * th[j] * bj[j];
    const float f = detail::Lattice_Factor(i);
    a *= f;
    b *= f;
    Refl_Record& r = reflections.Ref[i];
    r.A = a;
    if (centre_code == 2) {
      r.B = 0.0f;
      r.Fc = std::fabs(a);
      r.Phase = a < 0.0f ? 180.0f : 0.0f;
    } else {
      r.B = b;
      r.Fc = std::sqrt(a * a + b * b);
      r.Phase = detail::Phase_Degrees(b, a);
    }
  }
}

void Update_StrFactors(Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                       std::span<const int> atom_numbers, int count,
                       std::optional<std::string_view> mode,
                       std::optional<std::string_view> radiation) {
  StrFactor_Error.clear();
  std::string m(mode ? mode->substr(0, 2) : std::string_view("CO"));
  m.resize(2, ' ');
  m = text::Upper_Case(m);
  const std::string code = Radiation_Code(radiation);
  if (!Known_Radiation(code)) {
    Report_Unknown_Radiation(*radiation);
    return;
  }
  const int natoms = detail::Atom_Count(atoms);
  if (count < 0 || static_cast<std::size_t>(count) > atom_numbers.size()) {
    StrFactor_Error.set("Update_StrFactors: the count " + std::to_string(count) +
                        " is not within the " + std::to_string(atom_numbers.size()) +
                        " atom numbers given");
    return;
  }
  for (int c = 0; c < count; ++c)
    if (atom_numbers[c] < 1 || atom_numbers[c] > natoms) {
      StrFactor_Error.set("Update_StrFactors: atom number " + std::to_string(atom_numbers[c]) +
                          " (entry " + std::to_string(c + 1) + ") is not within 1.." +
                          std::to_string(natoms));
      return;
    }
  if (!detail::List_Tables_Match(reflections, atoms, spg, code, std::nullopt)) {
    // Tables of other lists: a full calculation, with the wavelength they had.
    std::optional<float> wavelength;
    if (detail::List_Tables_Key.Radiation == code) wavelength = detail::List_Tables_Key.Wavelength;
    Init_StrFactors(atoms, spg, reflections, code, wavelength);
    return;
  }
  std::vector<int> changed(count);
  for (int c = 0; c < count; ++c) changed[c] = atom_numbers[c] - 1;
  const int nref = Reflection_Count(reflections);
  if (m == "CO") {
    scratch.Columns.Fill(atoms, changed);
    Phase_Sums_Of_Columns(Table_Reflections(nref), spg.Centre_Code != 2);
  } else if (m == "TH") {
    std::vector<float> occ(count), biso(count), w(count);
    for (int c = 0; c < count; ++c) {
      occ[c] = atoms.Atoms[changed[c]].Occ;
      biso[c] = atoms.Atoms[changed[c]].Biso;
    }
    for (int i = 0; i < std::min(nref, Rows(TH)); ++i) {
      const float s = reflections.Ref[i].S;
      detail::Thermal_Weights(occ.data(), biso.data(), count, s * s, w.data());
      for (int c = 0; c < count; ++c) TH(i, changed[c]) = w[c];
    }
  }
  if (code == "NUC")
    Sum_StrFactors_Neutron(reflections, atoms, spg.Centre_Code);
  else
    Sum_StrFactors_Xray(reflections, atoms, spg.Centre_Code);
}

}  // namespace orbelin::structurefactors
