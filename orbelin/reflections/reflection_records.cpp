/*
 * Works out how Miller indices behave under the operators of a space group: images, equivalence,
 * multiplicity, phase shift and absence, plus length and direction of the reciprocal vector.
 * Templates in the unnamed namespace do the work for integer and real indices alike, and the
 * exported functions mostly forward to them. Rotate supplies the images, Same decides when two of
 * them coincide, and Is_Centric decides whether h' and -h' count as one pair. The space group,
 * operator and cell are only read, so calls need no order among themselves; the one shared state
 * touched here is the module's error state, which Init_Err_Reflections clears.
 */
#include "orbelin/reflections/reflection_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "orbelin/math/tolerance.h"

namespace orbelin::reflections {

namespace {

// The number of operators of the list that may be read: never more than the
// list holds.
int Reduced_Count(const Spg_Record& spg) {
  // A negative Num_Ops becomes 0, so loops bounded by this count don't run.
  return std::clamp(spg.Num_Ops, 0, static_cast<int>(spg.Sym_Op.size()));
}

bool Is_Centric(const Spg_Record& spg) { return spg.Centre_Code == 0 || spg.Centre_Code == 2; }

// Row vector times matrix: component j uses column j of r. With rows (0 1 0), (1 0 0), (0 0 -1),
// the index 1 2 3 becomes 2 1 -3.
template <class T>
Vec3T<T> Rotate(const Vec3T<T>& h, const Mat3I& r) {
  Vec3T<T> out{};
  for (int j = 0; j < 3; ++j)
    out[j] = h[0] * static_cast<T>(r[0][j]) + h[1] * static_cast<T>(r[1][j]) +
             h[2] * static_cast<T>(r[2][j]);
  return out;
}

template <class T>
Vec3T<T> Negated(const Vec3T<T>& h) {
  return {-h[0], -h[1], -h[2]};
}

// The index type picks the overload, so the templates compare integers exactly and real indices
// within the tolerance.
bool Same(const Vec3I& a, const Vec3I& b) { return a == b; }
bool Same(const Vec3F& a, const Vec3F& b) { return Hkl_Equal_Real(a, b); }

// In a centric group the loop runs beyond the reduced operators into the entries that follow them
// in Sym_Op, and relies on these being the centre-related ones. That is how -h is reached there
// without friedel. The bound is cut to the size of Sym_Op.
template <class T>
bool Equiv(const Vec3T<T>& h1, const Vec3T<T>& h2, const Spg_Record& spg, bool friedel) {
  const int m = std::min(Point_Operation_Count(spg), static_cast<int>(spg.Sym_Op.size()));
  for (int i = 0; i < m; ++i) {
    const Vec3T<T> hp = Rotate(h1, spg.Sym_Op[i].Rot);
    if (Same(hp, h2)) return true;
    if (friedel && Same(Negated(hp), h2)) return true;
  }
  return false;
}

// The distinct images of h under the reduced operators; h' and -h' are one
// entry when pairs merges them.
template <class T>
std::vector<Vec3T<T>> Distinct_Images(const Vec3T<T>& h, const Spg_Record& spg, bool pairs) {
  // The list starts with h itself and the loop at 1, so operator 0 is taken to be the identity.
  std::vector<Vec3T<T>> found{h};
  const int nops = Reduced_Count(spg);
  for (int i = 1; i < nops; ++i) {
    const Vec3T<T> hp = Rotate(h, spg.Sym_Op[i].Rot);
    const Vec3T<T> hm = Negated(hp);
    bool seen = false;
    for (const Vec3T<T>& f : found) {
      // With pairs set, only the first of h' and -h' to turn up is stored; callers account for its
      // mate.
      if (Same(hp, f) || (pairs && Same(hm, f))) {
        seen = true;
        break;
      }
    }
    if (!seen) found.push_back(hp);
  }
  return found;
}

// Each stored image stands for two reflections when pairs are merged, hence the doubling. In 4mm
// with friedel, 1 0 0 leaves two entries, 1 0 0 and 0 1 0 up to sign, and gives 4.
template <class T>
int Mult(const Vec3T<T>& h, const Spg_Record& spg, bool friedel) {
  const bool pairs = friedel || Is_Centric(spg);
  const int n = static_cast<int>(Distinct_Images(h, spg, pairs).size());
  return pairs ? 2 * n : n;
}

// The same for integer indices without a list of its own: the images are
// written in their canonical sign (the greater of h' and -h' when pairs are
// merged), sorted and counted.
int Mult(const Vec3I& h, const Spg_Record& spg, bool friedel) {
  const bool pairs = friedel || Is_Centric(spg);
  const int nops = std::max(Reduced_Count(spg), 1);
  // Up to 48 images stay on the stack; the vector allocates only for a longer operator list. It
  // isn't resized after images points into it.
  std::array<Vec3I, 48> small;
  std::vector<Vec3I> large;
  Vec3I* images = small.data();
  if (nops > static_cast<int>(small.size())) {
    large.resize(static_cast<std::size_t>(nops));
    images = large.data();
  }
  images[0] = h;
  for (int i = 1; i < nops; ++i) images[i] = Rotate(h, spg.Sym_Op[static_cast<std::size_t>(i)].Rot);
  // Taking the greater of the two signs gives h' and -h' the same representative, so plain
  // equality then finds the pairs.
  if (pairs)
    for (int i = 0; i < nops; ++i) images[i] = std::max(images[i], Negated(images[i]));
  int n = 0;
  if (nops <= 12) {
    // Few images: compared directly.
    for (int i = 0; i < nops; ++i) {
      bool seen = false;
      // Counts an image only if no earlier one equals it; 12 images need at most 66 comparisons.
      for (int k = 0; k < i && !seen; ++k) seen = Equal3(images[k], images[i]);
      n += !seen;
    }
  } else {
    // std::unique drops only neighbouring duplicates, so the sort must come first.
    std::sort(images, images + nops);
    n = static_cast<int>(std::unique(images, images + nops) - images);
  }
  return pairs ? 2 * n : n;
}

// The mate of list[i] sits at list[n / 2 + i] when pairs are merged. In P 4 m m with 1 0 0 and
// friedel, the list has 16 entries and the first 4 are used.
template <class T>
void Equivalent_List(const Vec3T<T>& h, const Spg_Record& spg, bool friedel, int& n,
                     std::vector<Vec3T<T>>& list) {
  const bool pairs = friedel || Is_Centric(spg);
  const std::vector<Vec3T<T>> found = Distinct_Images(h, spg, pairs);
  const std::size_t room = static_cast<std::size_t>(std::max(2 * Reduced_Count(spg), 1));
  // The second bound guarantees room for the mates even if the operator list is empty, when found
  // still holds h.
  list.assign(std::max(room, 2 * found.size()), Vec3T<T>{});
  n = static_cast<int>(found.size());
  std::copy(found.begin(), found.end(), list.begin());
  if (pairs) {
    for (std::size_t i = 0; i < found.size(); ++i) list[found.size() + i] = Negated(found[i]);
    n *= 2;
  }
}

// h and h_out must be different objects, because h_out is assigned before the phase sum reads h.
template <class T>
void Op_Phase(const Vec3T<T>& h, float phase, const Sym_Operator& op, Vec3T<T>& h_out,
              float& phase_out) {
  h_out = Rotate(h, op.Rot);
  const float ht = static_cast<float>(h[0]) * op.Tr[0] + static_cast<float>(h[1]) * op.Tr[1] +
                   static_cast<float>(h[2]) * op.Tr[2];
  // The ten added turns keep the usual phases positive before truncation. Phase 10 with h.t = 0.5
  // gives 3430, then 190; with h.t = 25 it gives -5390, then -350.
  const float x = phase - 360.0f * ht + 3600.0f;
  phase_out = x - 360.0f * std::trunc(x / 360.0f);
}

// q is the squared length 1/d^2 from the reciprocal metric, and half its root is 1/(2d). Only the
// upper triangle of GR is read, so it must be symmetric. For 1 1 1 in a cubic cell of edge 4, q =
// 3/16 and the result is about 0.2165.
template <class T>
float Sin_Theta_Lambda(const Vec3T<T>& h, const Cell_Type& cell) {
  const float x = static_cast<float>(h[0]);
  const float y = static_cast<float>(h[1]);
  const float z = static_cast<float>(h[2]);
  const Mat3F& g = cell.GR;
  const float q = x * x * g[0][0] + y * y * g[1][1] + z * z * g[2][2] + 2.0f * x * y * g[0][1] +
                  2.0f * x * z * g[0][2] + 2.0f * y * z * g[1][2];
  return 0.5f * std::sqrt(q);
}

// GR first turns the reciprocal components into components along the direct axes, which
// Cr_Orth_cel then takes to the Cartesian frame. A zero h would divide 0 by 0.
template <class T>
Vec3F Reciprocal_Cart(const Vec3T<T>& h, const Cell_Type& cell) {
  Vec3F v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += cell.GR[i][j] * static_cast<float>(h[j]);
  Vec3F c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i] += cell.Cr_Orth_cel[i][j] * v[j];
  const float norm = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  return {c[0] / norm, c[1] / norm, c[2] / norm};
}

}  // namespace

// Not limited by the size of Sym_Op; code that indexes with it must do that, as Equiv does.
int Point_Operation_Count(const Spg_Record& spg) {
  return Is_Centric(spg) ? 2 * spg.Num_Ops : spg.Num_Ops;
}

void Init_Err_Reflections() { Reflections_Error.clear(); }

void Allocate_Refl_Set(Refl_Set& set, std::optional<int> n) {
  set.Ref.clear();
  set.Ref.shrink_to_fit();
  // NRef is reset before the early return so that it agrees with the emptied Ref.
  set.NRef = 0;
  if (!n || *n <= 0) return;
  set.NRef = *n;
  set.Ref.assign(static_cast<std::size_t>(*n), Refl_Record{});
}

bool Hkl_Equal(const Vec3I& h1, const Vec3I& h2) { return h1 == h2; }

bool Hkl_Equal_Real(const Vec3F& h1, const Vec3F& h2) {
  // The negated <= makes a NaN component compare unequal.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(h1[i] - h2[i]) <= Hkl_Real_Tolerance)) return false;
  return true;
}

bool Hkl_Equiv(const Vec3I& h1, const Vec3I& h2, const Spg_Record& spg, bool friedel) {
  return Equiv(h1, h2, spg, friedel);
}
bool Hkl_Equiv_Real(const Vec3F& h1, const Vec3F& h2, const Spg_Record& spg, bool friedel) {
  return Equiv(h1, h2, spg, friedel);
}

int Hkl_Mult(const Vec3I& h, const Spg_Record& spg, bool friedel) { return Mult(h, spg, friedel); }
int Hkl_Mult_Real(const Vec3F& h, const Spg_Record& spg, bool friedel) {
  return Mult(h, spg, friedel);
}

void Hkl_Equivalent_List(const Vec3I& h, const Spg_Record& spg, bool friedel, int& n,
                         std::vector<Vec3I>& list) {
  Equivalent_List(h, spg, friedel, n, list);
}
void Hkl_Equivalent_List_Real(const Vec3F& h, const Spg_Record& spg, bool friedel, int& n,
                              std::vector<Vec3F>& list) {
  Equivalent_List(h, spg, friedel, n, list);
}

Vec3I Hkl_Rotate(const Vec3I& h, const Sym_Operator& op) { return Rotate(h, op.Rot); }
Vec3F Hkl_Rotate_Real(const Vec3F& h, const Sym_Operator& op) { return Rotate(h, op.Rot); }

void Hkl_Op_Phase(const Vec3I& h, float phase, const Sym_Operator& op, Vec3I& h_out,
                  float& phase_out) {
  Op_Phase(h, phase, op, h_out, phase_out);
}
void Hkl_Op_Phase_Real(const Vec3F& h, float phase, const Sym_Operator& op, Vec3F& h_out,
                       float& phase_out) {
  Op_Phase(h, phase, op, h_out, phase_out);
}

// Only an operator that maps h onto itself can extinguish it, and it does so when h.t isn't
// integral. For 0 0 1 and a 2-fold screw along c, h.t = 0.5, so it is absent; for 0 0 2, h.t = 1.
bool Is_Hkl_Absent_Real(const Vec3F& h, const Spg_Record& spg) {
  const int m = std::min(spg.Multiplicity, static_cast<int>(spg.Sym_Op.size()));
  for (int i = 0; i < m; ++i) {
    const Sym_Operator& op = spg.Sym_Op[i];
    if (!Hkl_Equal_Real(Rotate(h, op.Rot), h)) continue;
    const float p = h[0] * op.Tr[0] + h[1] * op.Tr[1] + h[2] * op.Tr[2];
    if (std::fabs(p - static_cast<float>(math::Nint(p))) > Hkl_Real_Tolerance) return true;
  }
  return false;
}

bool Hkl_K_Condition(const Vec3I& h, const K_Vector_Set& kset) {
  if (!kset.Active || kset.N_Vec <= 0 || kset.Vec.empty()) return false;
  const Vec3F& k = kset.Vec[0];
  const float d = static_cast<float>(h[0]) * k[0] + static_cast<float>(h[1]) * k[1] +
                  static_cast<float>(h[2]) * k[2];
  if (kset.Has_Fourth && !kset.Fourth.empty() && kset.Fourth[0] <= 0.0f)
    return std::fabs(d - static_cast<float>(math::Nint(d))) < Hkl_Real_Tolerance;
  // An odd Nint(2d) marks the half-integer case: d = 0.5 gives 1, d = 1 gives 2. std::abs is
  // needed because % yields -1 for negative odd values.
  return std::abs(math::Nint(2.0f * d)) % 2 == 1;
}

float Hkl_Sin_Theta_Lambda_Int(const Vec3I& h, const Cell_Type& cell) {
  return Sin_Theta_Lambda(h, cell);
}
float Hkl_Sin_Theta_Lambda(const Vec3F& h, const Cell_Type& cell) {
  return Sin_Theta_Lambda(h, cell);
}

Vec3F Hkl_Reciprocal_Cart_Int(const Vec3I& h, const Cell_Type& cell) {
  return Reciprocal_Cart(h, cell);
}
Vec3F Hkl_Reciprocal_Cart(const Vec3F& h, const Cell_Type& cell) {
  return Reciprocal_Cart(h, cell);
}

}  // namespace orbelin::reflections
