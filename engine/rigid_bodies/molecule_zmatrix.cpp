// The engine molecule's connectivity and its Cartesian to Z-matrix
// conversion.
#include <cmath>

#include "engine/rigid_bodies/molecule.h"
#include "orbelin/geometry/orientation.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/string_utilities.h"

namespace engine::rigid_bodies {

using orbelin::Mat3F;
using orbelin::Vec3F;

namespace {

Vec3F sub(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float norm(const Vec3F& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The angle between u and v, degrees, from its sine and cosine (the arc
// cosine alone loses 0.02 degrees near 0 and 180 in single precision).
float angle_between(const Vec3F& u, const Vec3F& v) {
  const Vec3F c = orbelin::math::Vector_Cross_R(u, v);
  return orbelin::math::Atan2_Deg(norm(c), u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

// The whole trimmed label has to be H: " H" matches, while "H1" does not and can still bond to
// another such atom.
bool is_hydrogen(const std::string& label) { return orbelin::text::Trim(label) == "H"; }

}  // namespace

// Builds a bond table from the distances, then gives each atom from the second on up to three
// distinct references among the lower-numbered atoms, so the atoms can be placed in order.
// References come from bonds first and from plain numbering when bonds run out.
void Connectivity(Engine_Molecule& mol, Engine_Molecule_Error& error, std::optional<float> dmin,
                  std::optional<float> dmax) {
  // N_Atoms can exceed the array size, since releasing the arrays leaves the count as it was; the
  // smaller of the two bounds every index below.
  const int n = std::min(mol.N_Atoms, static_cast<int>(mol.Atom_Coord.size()));
  if (n <= 0) return;
  const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
  const auto N = static_cast<std::size_t>(n);
  // A zero distance stands for "not bonded", which is what the search for the nearest atom tests.
  std::vector<float> D(N * N, 0.0f);
  std::vector<int> B(N * N, 0);  // 1-based atom numbers; B(i, j) = B(j, i) = min(i, j) when bonded
  auto d = [&](int i, int j) -> float& { return D[static_cast<std::size_t>(i - 1) * N + static_cast<std::size_t>(j - 1)]; };
  auto bond = [&](int i, int j) -> int& { return B[static_cast<std::size_t>(i - 1) * N + static_cast<std::size_t>(j - 1)]; };
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float r = norm(sub(mol.Atom_Coord[static_cast<std::size_t>(i - 1)], mol.Atom_Coord[static_cast<std::size_t>(j - 1)]));
      if (r < lo || r > hi) continue;
      if (is_hydrogen(mol.Atom_Label[static_cast<std::size_t>(i - 1)]) &&
          is_hydrogen(mol.Atom_Label[static_cast<std::size_t>(j - 1)]))
        continue;
      d(i, j) = d(j, i) = r;
      bond(i, j) = bond(j, i) = i;
    }
  std::vector<std::array<int, 3>> work(N, std::array<int, 3>{});
  for (int i = 2; i <= n; ++i) {
    int n1 = 0;
    // The strict comparison keeps the lower atom on a tie: with atoms 1 and 2 both 1.414 from atom
    // 3, n1 is 1.
    for (int k = 1; k < i; ++k)
      if (d(i, k) > 0.0f && (n1 == 0 || d(i, k) < d(i, n1))) n1 = k;
    if (n1 == 0) n1 = 1;
    // The smallest entry of row r (over k < i) that is > 0 and not excluded.
    auto smallest = [&](int r, int x1, int x2) {
      // The result is a table entry, min(r, k), not the column k. In row r the partners above r
      // read as r itself, so excluding r leaves just its lower-numbered partners. In row i every k
      // is below i, and the entry is the partner.
      int best = 0;
      for (int k = 1; k < i; ++k) {
        const int v = bond(r, k);
        if (v > 0 && v != x1 && v != x2 && (best == 0 || v < best)) best = v;
      }
      return best;
    };
    auto lowest_other = [&](int x1, int x2) {
      for (int k = 1; k < i; ++k)
        if (k != x1 && k != x2) return k;
      return 0;
    };
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      n2 = smallest(n1, n1, n1);
      if (n2 == 0) n2 = smallest(i, n1, n1);
      if (n2 == 0) n2 = lowest_other(n1, n1);
    }
    if (i >= 4) {
      // With bonds 1-2, 2-4 and 3-4 and atom 2 nearest to atom 4, n1 = 2 and n2 = 1. Rows 2 and 1
      // then offer nothing new, and row 4 gives n3 = 3.
      n3 = smallest(n2, n1, n2);
      if (n3 == 0) n3 = smallest(n1, n1, n2);
      if (n3 == 0) n3 = smallest(i, n1, n2);
      if (n3 == 0) n3 = lowest_other(n1, n2);
    }
    work[static_cast<std::size_t>(i - 1)] = {n1, n2, n3};
  }
  for (int k = 1; k <= n; ++k) {
    const auto& c = work[static_cast<std::size_t>(k - 1)];
    mol.Atom_Conn[static_cast<std::size_t>(k - 1)] = c;
    const bool bad = (k == 2 && c[0] == 0) || (k == 3 && (c[0] == 0 || c[1] == 0)) ||
                     (k >= 4 && (c[0] == 0 || c[1] == 0 || c[2] == 0));
    if (bad) error.set("Error in Connectivity: Some Index are zeros");
  }
}

Vec3F Atom_Cartesian_to_Zmatrix(const Vec3F& x, const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  float t = orbelin::geometry::Vector_Angle_Cart(x, a, b, c);
  // Both ends of the range describe the same torsion, so values within 0.001 of -180 become 180;
  // -179.9 stays.
  if (std::fabs(t + 180.0f) <= 0.001f) t = 180.0f;
  return {norm(sub(x, a)), angle_between(sub(x, a), sub(b, a)), t};
}

// Re-anchors the molecule on its first three atoms and stores distances, angles and torsions.
// Coordinates, centre and orientation change only on success, but a connectivity worked out here
// stays in mol even if a later check fails.
bool Cartesian_to_Zmatrix(Engine_Molecule& mol, const orbelin::crystal::Cell_Type& cell, Engine_Molecule_Error& error,
                          std::optional<float> dmin, std::optional<float> dmax) {
  if (!mol.Conn_Set) {
    Connectivity(mol, error, dmin, dmax);
    // The flag is not cleared on entry, so an error already set by the caller also ends the
    // conversion here.
    if (error.flag) {
      error.set("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return false;
    }
    mol.Conn_Set = true;
  }
  const int n = std::min(mol.N_Atoms, static_cast<int>(mol.Atom_Coord.size()));
  if (n < 3) {
    error.set("Error in Cartesian_to_Zmatrix: the molecule needs at least three atoms");
    return false;
  }
  const auto& C = mol.Atom_Coord;
  // The new frame: e1 towards atom 2, e3 normal to the plane of atoms 1-3.
  const Vec3F e1v = sub(C[1], C[0]);
  const Vec3F n3 = orbelin::math::Vector_Cross_R(e1v, sub(C[2], C[0]));
  // The length of n3 over that of e1v is the distance of atom 3 from the line through atoms 1 and
  // 2. The negated comparisons also reject NaN coordinates.
  if (!(norm(e1v) > 1e-6f) || !(norm(n3) > 1e-6f * norm(e1v))) {
    error.set("Error in Cartesian_to_Zmatrix: atoms 1, 2 and 3 lie on one line");
    return false;
  }
  // Working on a copy keeps C and E on the old Cartesian values while the new ones are written,
  // and carries over fields such as Atom_Biso.
  Engine_Molecule w = mol;
  w.Atom_Coord[0] = {0, 0, 0};
  w.Atom_Conn[0] = {0, 0, 0};
  w.Atom_Coord[1] = {norm(e1v), 0, 0};
  w.Atom_Conn[1] = {1, 0, 0};
  // Any first reference other than 1 is taken as atom 2. For atoms at (0,0,0), (1.5,0,0) and
  // (1.5,1.5,0) that gives distance 1.5 and angle 90.
  if (mol.Atom_Conn[2][0] == 1) {
    w.Atom_Conn[2] = {1, 2, 0};
    w.Atom_Coord[2] = {norm(sub(C[2], C[0])), angle_between(sub(C[2], C[0]), sub(C[1], C[0])), 0};
  } else {
    w.Atom_Conn[2] = {2, 1, 0};
    w.Atom_Coord[2] = {norm(sub(C[2], C[1])), angle_between(sub(C[2], C[1]), sub(C[0], C[1])), 0};
  }
  for (int k = 4; k <= n; ++k) {
    const auto K = static_cast<std::size_t>(k - 1);
    const auto& r = mol.Atom_Conn[K];
    const bool in_range = r[0] >= 1 && r[0] <= n && r[1] >= 1 && r[1] <= n && r[2] >= 1 && r[2] <= n;
    if (!in_range) {
      std::string label = mol.Atom_Label[K];
      label.resize(6, ' ');
      error.set("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " + label);
      return false;
    }
    // Distances, angles and torsions do not depend on the frame, so the old coordinates serve
    // without being turned first.
    w.Atom_Coord[K] = Atom_Cartesian_to_Zmatrix(C[K], C[static_cast<std::size_t>(r[0] - 1)],
                                                C[static_cast<std::size_t>(r[1] - 1)],
                                                C[static_cast<std::size_t>(r[2] - 1)]);
  }
  Vec3F e1{}, e2{}, e3{};
  for (int q = 0; q < 3; ++q) {
    e1[static_cast<std::size_t>(q)] = e1v[static_cast<std::size_t>(q)] / norm(e1v);
    e3[static_cast<std::size_t>(q)] = n3[static_cast<std::size_t>(q)] / norm(n3);
  }
  // This order makes the frame right-handed and puts atom 3 on the positive e2 side.
  e2 = orbelin::math::Vector_Cross_R(e3, e1);
  const Mat3F& E = mol.Euler_Matrix;
  Mat3F EF{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const Vec3F& ej = j == 0 ? e1 : j == 1 ? e2 : e3;
      // Column j is the old orientation applied to new axis j, so EF takes new-frame coordinates
      // directly to the crystal's Cartesian frame.
      EF[i][j] = E[i][0] * ej[0] + E[i][1] * ej[1] + E[i][2] * ej[2];
    }
  w.Euler_Matrix = EF;
  w.In_Crystal = true;
  orbelin::geometry::Get_PhiTheChi(EF, w.Orient_Angles[0], w.Orient_Angles[1], w.Orient_Angles[2], "D");
  // Atom 1 sits at Centre + M E C1 in the crystal: that is the new centre.
  const Mat3F& M = cell.Orth_Cr_cel;
  Vec3F p{};
  // The old matrix is needed here, as C1 is given in the old frame; with atom 1 at the origin p is
  // zero and the centre stays.
  for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)] = E[i][0] * C[0][0] + E[i][1] * C[0][1] + E[i][2] * C[0][2];
  for (int i = 0; i < 3; ++i)
    w.Centre[static_cast<std::size_t>(i)] = mol.Centre[static_cast<std::size_t>(i)] + M[i][0] * p[0] + M[i][1] * p[1] + M[i][2] * p[2];
  w.Coord_Type = 'Z';
  mol = std::move(w);
  return true;
}

}  // namespace engine::rigid_bodies
