/*
 * Turns atoms, reflections and symmetry operators into A, B, |Fc| and phase by way of the module's
 * work tables. Atoms are first split into isotropic and anisotropic columns, the kernel runs on
 * each group, and its results go back to the atoms' list positions in Aj and Bj; the row sums then
 * combine these with the weights in TH and the scattering tables. This can be done table by table
 * with the separate fills and sums, or one reflection at a time in Fill_And_Sum. Both ways need
 * HR, HTR and the lattice sums beforehand. The scratch buffers are shared by the whole file, so
 * calls must not overlap.
 */
#include "orbelin/structurefactors/list_sums.h"

#include <algorithm>
#include <cmath>

#include "orbelin/math/trig_bessel.h"
#include "orbelin/structurefactors/lanes.h"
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

namespace {

using Group = Atom_Columns::Group;

// Room for n atoms; the columns only grow, so that a call with the same
// list reuses them as they are.
template <class T>
void Room(std::vector<T>& v, int n) {
  if (static_cast<int>(v.size()) < n) v.resize(n);
}

void Size_Group(Group& g, int n) {
  Room(g.Index, n);
  Room(g.X, n);
  Room(g.Y, n);
  Room(g.Z, n);
  if (g.Aniso)
    for (auto& b : g.Beta) Room(b, n);
}

// One pass over the atom records (which are large and scattered, so each
// is read once), both groups with room for every atom.
template <class Positions>
void Fill_Columns(Atom_Columns& cols, const Atom_List& atoms, const Positions& positions, int n,
                  bool whole_list) {
  // The flag must be set before Size_Group and before the pointers are collected, because both
  // handle Beta only for a group marked anisotropic.
  cols.Aniso.Aniso = true;
  Size_Group(cols.Iso, n);
  Size_Group(cols.Aniso, n);
  Room(cols.Occ, n);
  Room(cols.Biso, n);
  // Raw pointers, read once: stores through them cannot move the vectors.
  struct Out {
    int* index;
    float *x, *y, *z;
    float* beta[6];
  };
  auto out = [](Group& g) {
    Out o{g.Index.data(), g.X.data(), g.Y.data(), g.Z.data(), {}};
    if (g.Aniso)
      for (int m = 0; m < 6; ++m) o.beta[m] = g.Beta[m].data();
    return o;
  };
  const Out iso = out(cols.Iso), an = out(cols.Aniso);
  float* occ = cols.Occ.data();
  float* biso = cols.Biso.data();
  // Separate counters pack each group densely while Index remembers the list position. If only the
  // second of three atoms is anisotropic, iso.index becomes 0, 2 and an.index becomes 1. Occupancy
  // and Biso are not split: they follow the order of the fill, l.
  int ni = 0, na = 0;
  for (int l = 0; l < n; ++l) {
    const int j = positions(l);
    const Atom_Record& atom = atoms.Atoms[j];
    occ[l] = atom.Occ;
    biso[l] = atom.Biso;
    if (Is_Aniso(atom)) {
      const int k = na++;
      an.index[k] = j;
      an.x[k] = atom.X[0];
      an.y[k] = atom.X[1];
      an.z[k] = atom.X[2];
      for (int m = 0; m < 6; ++m) an.beta[m][k] = atom.Aniso[m];
    } else {
      const int k = ni++;
      iso.index[k] = j;
      iso.x[k] = atom.X[0];
      iso.y[k] = atom.X[1];
      iso.z[k] = atom.X[2];
    }
  }
  cols.Iso.Count = ni;
  cols.Aniso.Count = na;
  // Identity promises Index[k] == k, which holds only when the whole list was filled and the other
  // group is empty. Group_Sums relies on it to skip the scratch copy.
  cols.Iso.Identity = whole_list && na == 0;
  cols.Aniso.Identity = whole_list && ni == 0;
}

// Kernel results of a group that is not the whole list, before they are
// put at the atoms' positions.
struct Group_Scratch {
  std::vector<float> C, S;
  std::array<std::vector<float>, 9> G, H;
};
Group_Scratch group_scratch;

// Runs the kernel on one group and delivers the sums by list position. Entries of atoms outside
// the group are not touched, so the calls for the two groups complement each other and may run in
// either order.
void Group_Sums(const Group& g, std::span<const Rotated_Index<float>> ops, const Sum_Targets& to) {
  if (g.Count == 0) return;
  Atom_Block<float> block;
  block.Count = g.Count;
  block.X = g.X.data();
  block.Y = g.Y.data();
  block.Z = g.Z.data();
  if (g.Aniso)
    for (int m = 0; m < 6; ++m) block.Beta[m] = g.Beta[m].data();
  // Null pointers in the targets switch parts off: without S there are no sine sums and no H, and
  // G[0] alone decides whether the nine derivative columns are computed.
  const bool sine = to.S != nullptr, deriv = to.G[0] != nullptr;
  // Here group order equals list order, so the kernel can write straight into the caller's row.
  if (g.Identity) {
    Phase_Sum_Block<float> out;
    out.C = to.C;
    out.S = to.S;
    if (deriv) {
      out.G = to.G;
      if (sine) out.H = to.H;
    }
    Phase_Sums<float>(ops, block, out);
    return;
  }
  Group_Scratch& s = group_scratch;
  Phase_Sum_Block<float> out;
  Room(s.C, g.Count);
  out.C = s.C.data();
  if (sine) {
    Room(s.S, g.Count);
    out.S = s.S.data();
  }
  if (deriv)
    for (int m = 0; m < 9; ++m) {
      Room(s.G[m], g.Count);
      out.G[m] = s.G[m].data();
      if (sine) {
        Room(s.H[m], g.Count);
        out.H[m] = s.H[m].data();
      }
    }
  Phase_Sums<float>(ops, block, out);
  // Scatters the dense results: entry l belongs to the atom at list position Index[l]. With Index
  // 0, 2 the second sum goes to column 2 and column 1 is left for the other group.
  for (int l = 0; l < g.Count; ++l) {
    const int j = g.Index[l];
    to.C[j] = s.C[l];
    if (sine) to.S[j] = s.S[l];
    if (deriv)
      for (int m = 0; m < 9; ++m) {
        to.G[m][j] = s.G[m][l];
        if (sine) to.H[m][j] = s.H[m][l];
      }
  }
}

}  // namespace

void Atom_Columns::Fill(const Atom_List& atoms) {
  Fill_Columns(
      *this, atoms, [](int l) { return l; }, Atom_Count(atoms), true);
}

// Index receives the positions from subset, not 0, 1, 2, so later sums land in the right table
// columns and those of other atoms keep their values. Identity stays false even if subset names
// every atom.
void Atom_Columns::Fill(const Atom_List& atoms, std::span<const int> subset) {
  Fill_Columns(
      *this, atoms, [&](int l) { return subset[l]; }, static_cast<int>(subset.size()), false);
}

void Phase_Sums_Into(const Atom_Columns& columns, std::span<const Rotated_Index<float>> ops,
                     const Sum_Targets& to) {
  Group_Sums(columns.Iso, ops, to);
  Group_Sums(columns.Aniso, ops, to);
}

void Thermal_Weights(const float* occupancy, const float* biso, int n, float s2, float* out) {
  // exp(-B s2) = 2^(-B s2 log2 e), the factor folded into s2 once.
  s2 *= 1.44269504088896341f;
  // Six atoms take two blocks, with 4 and then 2 valid lanes; the padding is not stored, so out is
  // untouched from n on. For B = 1 and s2 = 0.25 the exponent is about -0.361 and the factor
  // 0.779. Once B s2 exceeds about 87.3 the exponent falls below -126 and Exp2 returns 0.
  for (int b = 0; b < n; b += Lane_Count) {
    const int valid = std::min(Lane_Count, n - b);
    Lanes o = Load_Partial(occupancy, b, valid);
    Lanes B = Load_Partial(biso, b, valid);
    Store_Partial(out, b, valid, o * Exp2(-(B * s2)));
  }
}

// Adds up (p + iq)(c + is) over the atoms, its real part pc - qs in a and its imaginary part ps +
// qc in b. With centre code 2 the sine is zero and Bj is not read, yet b can still differ from
// zero through the q c term. Padding lanes load as zeros and add nothing.
void Sum_Row_Xray(int i, int natoms, int centre_code, float& a, float& b) {
  const float* af0 = AF0.row(i);
  const float* th = TH.row(i);
  const float* aj = Aj.row(i);
  const float* bj = Bj.row(i);
  const float* afpp = AFPP.data();
  Lanes sa{}, sb{};
  for (int j = 0; j < natoms; j += Lane_Count) {
    const int valid = std::min(Lane_Count, natoms - j);
    const Lanes t = Load_Partial(th, j, valid), c = Load_Partial(aj, j, valid);
    const Lanes p = Load_Partial(af0, j, valid) * t, q = Load_Partial(afpp, j, valid) * t;
    if (centre_code == 2) {
      sa += p * c;
      sb += q * c;
    } else {
      const Lanes s = Load_Partial(bj, j, valid);
      sa += p * c - q * s;
      sb += p * s + q * c;
    }
  }
  a = Lane_Total(sa);
  b = Lane_Total(sb);
}

void Sum_Row_Neutron(int i, int natoms, int centre_code, float& a, float& b) {
  const float* th = TH.row(i);
  const float* aj = Aj.row(i);
  const float* bj = Bj.row(i);
  const float* afp = AFP.data();
  Lanes sa{}, sb{};
  for (int j = 0; j < natoms; j += Lane_Count) {
    const int valid = std::min(Lane_Count, natoms - j);
    const Lanes p = Load_Partial(afp, j, valid) * Load_Partial(th, j, valid);
    sa += p * Load_Partial(aj, j, valid);
    // The scattering length is real, so without sine sums there is no imaginary part and b comes
    // out as 0.
    if (centre_code != 2) sb += p * Load_Partial(bj, j, valid);
  }
  a = Lane_Total(sa);
  b = Lane_Total(sb);
}

// With four lattice points, a sum of 4 gives 1 and a sum of 0 gives 0. An index without an entry
// gives 1, so an empty table leaves the structure factors unscaled.
float Lattice_Factor(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= Lattice_Sum.size()) return 1.0f;
  return Lattice_Sum[i] / static_cast<float>(Lattice_Sum_Points);
}

// An angle of -90 becomes 270. A NaN fails every comparison below and is returned as it is.
float Phase_Degrees(float b, float a) {
  float phase = math::Atan2_Deg(b, a);
  if (phase < 0.0f) phase += 360.0f;
  // A negative angle too small to survive the addition, and -0, become 0.
  if (phase >= 360.0f || phase == 0.0f) phase = 0.0f;
  return phase;
}

}  // namespace detail

namespace {

// Trusts neither count alone: NRef = 10 with 8 records gives 8, and a negative NRef gives 0.
int Reflection_Count(const Refl_Set& reflections) {
  return std::max(0, std::min(reflections.NRef, static_cast<int>(reflections.Ref.size())));
}

int Rows(const Matrix<float>& m) { return static_cast<int>(m.rows()); }
int Cols(const Matrix<float>& m) { return static_cast<int>(m.cols()); }

// Scratch of the fills, reused between calls.
struct Fill_Scratch {
  std::vector<Rotated_Index<float>> Ops;
  std::vector<float> Occ, Biso, W;
  detail::Atom_Columns Columns;
};
// Columns must be filled before Phase_Sums_Of_Row is called, since that function takes its atoms
// from here.
Fill_Scratch scratch;

// Takes every operator column the two tables share, not a count from the group, so the tables must
// be exactly as wide as the list of summed operators.
void Operators_Of_Reflection(int i) {
  const int nops = static_cast<int>(std::min(HR.cols(), HTR.cols()));
  scratch.Ops.resize(nops);
  for (int k = 0; k < nops; ++k) {
    const Vec3I& hr = HR(i, k);
    scratch.Ops[k] = {static_cast<float>(hr[0]), static_cast<float>(hr[1]),
                      static_cast<float>(hr[2]), HTR(i, k)};
  }
}

// The phase sums of the atoms in scratch.Columns into row i of Aj (and Bj).
void Phase_Sums_Of_Row(int i, bool sine) {
  // Raised before the sums are written, so that a later Fill_And_Sum for a group with the
  // inversion at the origin knows it must clear Bj.
  if (sine) detail::Bj_May_Hold_Sums = true;
  Operators_Of_Reflection(i);
  detail::Sum_Targets to;
  to.C = Aj.row(i);
  // Without sine sums S stays null and the kernel results leave this row of Bj as it was; clearing
  // it is up to the caller.
  if (sine) to.S = Bj.row(i);
  detail::Phase_Sums_Into(scratch.Columns, scratch.Ops, to);
}

int Table_Reflections(int nref) {
  return std::min(
      {nref, static_cast<int>(HR.rows()), static_cast<int>(HTR.rows()), Rows(Aj), Rows(Bj)});
}

void Occupancies_And_Biso(const Atom_List& atoms, int natoms) {
  scratch.Occ.resize(natoms);
  scratch.Biso.resize(natoms);
  for (int j = 0; j < natoms; ++j) {
    scratch.Occ[j] = atoms.Atoms[j].Occ;
    scratch.Biso[j] = atoms.Atoms[j].Biso;
  }
}

// Applies the lattice factor, which the row sums leave out, and derives |Fc| and phase from the
// scaled values. In the centric neutron case a = -3 gives |Fc| = 3 and phase 180, while A keeps
// its sign.
void Store_Result(Refl_Record& r, int i, float a, float b, bool centric_neutrons) {
  const float f = detail::Lattice_Factor(i);
  a *= f;
  b *= f;
  r.A = a;
  if (centric_neutrons) {
    r.B = 0.0f;
    r.Fc = std::fabs(a);
    r.Phase = a < 0.0f ? 180.0f : 0.0f;
  } else {
    r.B = b;
    r.Fc = std::sqrt(a * a + b * b);
    r.Phase = detail::Phase_Degrees(b, a);
  }
}

}  // namespace

void Fill_Hkl_Rotations(const Refl_Set& reflections, const Spg_Record& spg) {
  // The tables now describe these reflections and this group, whatever the
  // set-up recorded: only a full set-up makes them valid again.
  detail::List_Tables_Key.Valid = false;
  std::span<const Sym_Operator> ops = Summed_Operators(spg);
  const int nref = std::min(
      {Reflection_Count(reflections), static_cast<int>(HR.rows()), static_cast<int>(HTR.rows())});
  const int nops = std::min(
      {static_cast<int>(ops.size()), static_cast<int>(HR.cols()), static_cast<int>(HTR.cols())});
  for (int i = 0; i < nref; ++i) {
    const Vec3I& h = reflections.Ref[i].H;
    for (int k = 0; k < nops; ++k) {
      Rotated_Index<float> r = Rotate_Index<float>(h, ops[k]);
      // The conversion truncates, so it relies on the rotated indices being whole numbers.
      HR(i, k) = {static_cast<int>(r.H1), static_cast<int>(r.H2), static_cast<int>(r.H3)};
      HTR(i, k) = r.Ht;
    }
  }
  // Lattice_Factor divides Lattice_Sum by this count, so both must be refilled together for the
  // same group.
  detail::Lattice_Sum_Points = Lattice_Points(spg);
  const int nsum = std::min(Reflection_Count(reflections), static_cast<int>(Lattice_Sum.size()));
  for (int i = 0; i < nsum; ++i) Lattice_Sum[i] = Lattice_Sum_Of(reflections.Ref[i].H, spg);
}

void Fill_Thermal_Table(const Refl_Set& reflections, const Atom_List& atoms) {
  const int nref = std::min(Reflection_Count(reflections), Rows(TH));
  const int natoms = std::min(detail::Atom_Count(atoms), Cols(TH));
  // Occupancy and Biso do not depend on the reflection, so they are gathered once and reused for
  // every row.
  Occupancies_And_Biso(atoms, natoms);
  for (int i = 0; i < nref; ++i) {
    const float s = reflections.Ref[i].S;
    detail::Thermal_Weights(scratch.Occ.data(), scratch.Biso.data(), natoms, s * s, TH.row(i));
  }
}

void Fill_Phase_Sums(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg) {
  std::fill(Aj.data(), Aj.data() + Aj.rows() * Aj.cols(), 0.0f);
  std::fill(Bj.data(), Bj.data() + Bj.rows() * Bj.cols(), 0.0f);
  const int natoms = std::min({detail::Atom_Count(atoms), Cols(Aj), Cols(Bj)});
  // The whole-list fill can let the kernel write directly into the row. If the tables have fewer
  // columns than there are atoms, only the first natoms are filled, which keeps the scatter inside
  // the row.
  if (natoms == detail::Atom_Count(atoms)) {
    scratch.Columns.Fill(atoms);
  } else {
    std::vector<int> first(natoms);
    for (int j = 0; j < natoms; ++j) first[j] = j;
    scratch.Columns.Fill(atoms, first);
  }
  const int nref = Table_Reflections(Reflection_Count(reflections));
  for (int i = 0; i < nref; ++i) Phase_Sums_Of_Row(i, spg.Centre_Code != 2);
}

void Sum_StrFactors_Xray(Refl_Set& reflections, const Atom_List& atoms, int centre_code) {
  const int nref =
      std::min({Reflection_Count(reflections), Rows(AF0), Rows(TH), Rows(Aj), Rows(Bj)});
  const int natoms = std::min({detail::Atom_Count(atoms), Cols(AF0), Cols(TH), Cols(Aj), Cols(Bj),
                               static_cast<int>(AFPP.size())});
  for (int i = 0; i < nref; ++i) {
    float a = 0, b = 0;
    detail::Sum_Row_Xray(i, natoms, centre_code, a, b);
    // False even with the inversion at the origin, because the AFPP terms can still make B
    // nonzero.
    Store_Result(reflections.Ref[i], i, a, b, false);
  }
}

void Sum_StrFactors_Neutron(Refl_Set& reflections, const Atom_List& atoms, int centre_code) {
  const int nref = std::min({Reflection_Count(reflections), Rows(TH), Rows(Aj), Rows(Bj)});
  const int natoms = std::min(
      {detail::Atom_Count(atoms), Cols(TH), Cols(Aj), Cols(Bj), static_cast<int>(AFP.size())});
  for (int i = 0; i < nref; ++i) {
    float a = 0, b = 0;
    detail::Sum_Row_Neutron(i, natoms, centre_code, a, b);
    Store_Result(reflections.Ref[i], i, a, b, centre_code == 2);
  }
}

void detail::Fill_And_Sum(Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                          bool neutrons) {
  // One reflection at a time, so that its rows of TH, Aj and Bj are still
  // at hand when it is summed; the same values as the fills and the sums
  // one after the other.
  const int natoms = Atom_Count(atoms);
  const int nref = Reflection_Count(reflections);
  const bool sine = spg.Centre_Code != 2;
  // The whole list is filled in its own order, so Occ and Biso entry j belongs to column j of TH.
  // No count below is limited by the table sizes, so the tables need a row for every reflection
  // and a column for every atom.
  scratch.Columns.Fill(atoms);
  const float* occ = scratch.Columns.Occ.data();
  const float* biso = scratch.Columns.Biso.data();
  for (int i = 0; i < nref; ++i) {
    const float s = reflections.Ref[i].S;
    Thermal_Weights(occ, biso, natoms, s * s, TH.row(i));
    // With the inversion at the origin nothing writes Bj, so sine sums from an earlier group would
    // remain in it. The flag saves this clearing when the table already holds zeros.
    if (!sine && Bj_May_Hold_Sums) std::fill(Bj.row(i), Bj.row(i) + natoms, 0.0f);
    Phase_Sums_Of_Row(i, sine);
    float a = 0, b = 0;
    if (neutrons)
      Sum_Row_Neutron(i, natoms, spg.Centre_Code, a, b);
    else
      Sum_Row_Xray(i, natoms, spg.Centre_Code, a, b);
    Store_Result(reflections.Ref[i], i, a, b, neutrons && spg.Centre_Code == 2);
  }
  // Must wait until the loop has ended: lowering the flag earlier would leave old sine sums in the
  // remaining rows.
  Bj_May_Hold_Sums = sine;
}

void detail::Update_Changed_Atoms(Refl_Set& reflections, const Atom_List& atoms,
                                  const Spg_Record& spg, std::span<const int> changed,
                                  std::string_view mode, std::string_view code) {
  const int count = static_cast<int>(changed.size());
  const std::string m(mode);
  const int nref = Reflection_Count(reflections);
  // The anisotropic coefficients enter through the phase sums, so a change to them takes mode CO;
  // mode TH refreshes only what depends on occupancy and Biso.
  if (m == "CO") {
    scratch.Columns.Fill(atoms, changed);
    for (int i = 0; i < Table_Reflections(nref); ++i) Phase_Sums_Of_Row(i, spg.Centre_Code != 2);
  } else if (m == "TH") {
    std::vector<float> occ(count), biso(count), w(count);
    for (int c = 0; c < count; ++c) {
      occ[c] = atoms.Atoms[changed[c]].Occ;
      biso[c] = atoms.Atoms[changed[c]].Biso;
    }
    for (int i = 0; i < std::min(nref, Rows(TH)); ++i) {
      const float s = reflections.Ref[i].S;
      detail::Thermal_Weights(occ.data(), biso.data(), count, s * s, w.data());
      // The weights are dense in the order of changed and are scattered here: with changed = 7, 2
      // the first weight goes to column 7.
      for (int c = 0; c < count; ++c) TH(i, changed[c]) = w[c];
    }
  }
  // A and B are totals over the atoms, so they are summed again in full, including the unchanged
  // ones, whatever the mode was.
  if (code == "NUC")
    Sum_StrFactors_Neutron(reflections, atoms, spg.Centre_Code);
  else
    Sum_StrFactors_Xray(reflections, atoms, spg.Centre_Code);
}

}  // namespace orbelin::structurefactors
