#include "engine/rigid_bodies/molecule.h"

#include <cmath>
#include <ostream>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::rigid_bodies {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

void Init_Engine_Molecule(Engine_Molecule& mol, int n) {
  mol = Engine_Molecule{};
  Allocate_Engine_Molecule(mol, n);
}

void Allocate_Engine_Molecule(Engine_Molecule& mol, int n) {
  mol.Atom_Label.clear();
  mol.Atom_Type.clear();
  mol.Atom_Coord.clear();
  mol.Atom_Biso.clear();
  mol.Atom_Occ.clear();
  mol.Atom_Conn.clear();
  if (n <= 0) return;
  const auto N = static_cast<std::size_t>(n);
  mol.N_Atoms = n;
  mol.Atom_Label.assign(N, std::string(6, ' '));
  mol.Atom_Type.assign(N, std::string(4, ' '));
  mol.Atom_Coord.assign(N, Vec3F{});
  mol.Atom_Biso.assign(N, 0.0f);
  mol.Atom_Occ.assign(N, 0.0f);
  mol.Atom_Conn.assign(N, std::array<int, 3>{});
}

namespace {

template <class Real>
using V3 = orbelin::Vec3T<Real>;

template <class Real>
V3<Real> sub(const V3<Real>& a, const V3<Real>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

template <class Real>
V3<Real> cross(const V3<Real>& u, const V3<Real>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// A value and its derivative along one parameter: the placement below run
// on these gives the exact derivatives of the placement as it is built.
struct Tangent {
  double v = 0.0, d = 0.0;
  Tangent() = default;
  Tangent(double value, double derivative = 0.0) : v(value), d(derivative) {}
};
Tangent operator+(Tangent a, Tangent b) { return {a.v + b.v, a.d + b.d}; }
Tangent operator-(Tangent a, Tangent b) { return {a.v - b.v, a.d - b.d}; }
Tangent operator*(Tangent a, Tangent b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Tangent operator/(Tangent a, Tangent b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }

constexpr double degree = 0.017453292519943295;

float root(float x) { return std::sqrt(x); }
double root(double x) { return std::sqrt(x); }
Tangent root(Tangent x) {
  const double r = std::sqrt(x.v);
  return {r, r > 0.0 ? 0.5 * x.d / r : 0.0};
}

template <class Real>
V3<Real> unit(const V3<Real>& v) {
  const Real l = root(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / l, v[1] / l, v[2] / l};
}

float cos_deg(float a) { return orbelin::math::Cos_Deg(a); }
float sin_deg(float a) { return orbelin::math::Sin_Deg(a); }
double cos_deg(double a) { return orbelin::math::Cos_Deg_Dp(a); }
double sin_deg(double a) { return orbelin::math::Sin_Deg_Dp(a); }
Tangent cos_deg(Tangent a) { return {orbelin::math::Cos_Deg_Dp(a.v), -orbelin::math::Sin_Deg_Dp(a.v) * degree * a.d}; }
Tangent sin_deg(Tangent a) { return {orbelin::math::Sin_Deg_Dp(a.v), orbelin::math::Cos_Deg_Dp(a.v) * degree * a.d}; }

// |sin(theta)| from cos(theta), as the placement takes it.  Its derivative
// has the sign of sin(theta), the inner one at 0 and 180 degrees.
template <class Real>
Real abs_sin_from_cos(const Real& theta, const Real& cos_t) {
  (void)theta;
  return std::sqrt(std::fabs(Real(1) - cos_t * cos_t));
}
Tangent abs_sin_from_cos(const Tangent& theta, const Tangent& cos_t) {
  const double s = orbelin::math::Sin_Deg_Dp(theta.v);
  return {std::sqrt(std::fabs(1.0 - cos_t.v * cos_t.v)), (s < 0.0 ? -cos_t.v : cos_t.v) * degree * theta.d};
}

// |sin(tau)| with the sign of tau, the side of the plane the placement
// takes: sin(tau) inside [-180, 180], its negative where tau and sin(tau)
// differ in sign beyond.
template <class Real>
Real signed_abs_sin_deg(const Real& tau) {
  Real c = std::fabs(sin_deg(tau));
  return tau < 0 ? -c : c;
}
Tangent signed_abs_sin_deg(const Tangent& tau) {
  const double v = signed_abs_sin_deg(tau.v);
  const double s = orbelin::math::Sin_Deg_Dp(tau.v);
  const double sign = std::fabs(tau.v) <= 180.0 || (s < 0.0) == (tau.v < 0.0) ? 1.0 : -1.0;
  return {v, sign * orbelin::math::Cos_Deg_Dp(tau.v) * degree * tau.d};
}

// One atom from its (distance, bond angle, torsion) on the references A, B,
// C: d cos(theta) along B - A, d sin(theta) cos(tau) towards C in the plane,
// d sin(theta) |sin(tau)| with the sign of tau along (B - A) x (C - B).
template <class Real>
V3<Real> place_atom(const V3<Real>& z, const V3<Real>& A, const V3<Real>& B, const V3<Real>& C);

// Atom i of a Z-matrix placement from its row z and the atoms placed
// before it, x[0..i-1]; c is its row of references, set as the placement
// takes it for the first three atoms.  A row whose references fall outside
// 1..n keeps its values.
template <class Real>
V3<Real> place_row(int i, int n, const V3<Real>& z, const V3<Real>* x, std::array<int, 3>& c) {
  if (i == 0) {
    c = {0, 0, 0};
    return {Real(0), Real(0), Real(0)};
  }
  if (i == 1) {
    c = {1, 0, 0};
    return {z[0], Real(0), Real(0)};
  }
  if (i == 2) {
    const Real d3 = z[0], t3 = z[1];
    if (c[0] == 1) {
      c = {1, 2, 0};
      return {d3 * cos_deg(t3), d3 * sin_deg(t3), Real(0)};
    }
    c = {2, 1, 0};
    return {x[1][0] + d3 * cos_deg(Real(180) - t3), d3 * sin_deg(Real(180) - t3), Real(0)};
  }
  const int n1 = c[0], n2 = c[1], n3 = c[2];
  const auto in_range = [n](int k) { return k >= 1 && k <= n; };
  if (!in_range(n1) || !in_range(n2) || !in_range(n3)) return z;
  return place_atom<Real>(z, x[n1 - 1], x[n2 - 1], x[n3 - 1]);
}

// The Z-matrix placement of n atoms in place.
template <class Real>
void zmatrix_to_cartesian(int n, V3<Real>* x, std::array<int, 3>* c) {
  for (int i = 0; i < n; ++i) x[i] = place_row<Real>(i, n, x[i], x, c[i]);
}

}  // namespace

orbelin::Vec3F Atom_Zmatrix_to_Cartesian(const Vec3F& zmat, const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  return place_atom<float>(zmat, a, b, c);
}

namespace {

template <class Real>
V3<Real> place_atom(const V3<Real>& z, const V3<Real>& A, const V3<Real>& B, const V3<Real>& C) {
  const Real d = z[0], theta = z[1], tau = z[2];
  const Real cos_t = cos_deg(theta);
  const Real sin_t = abs_sin_from_cos(theta, cos_t);
  const Real cos_p = cos_deg(tau);
  const Real a = d * cos_t, b = d * sin_t * cos_p;
  // d sqrt(sin^2 theta - sin^2 theta cos^2 tau) with the sign of tau, as
  // d sin(theta) |sin(tau)|: the difference of squares loses the torsion
  // of a planar group to rounding (5e-4 A in single precision at 180).
  const Real c3 = d * sin_t * signed_abs_sin_deg(tau);
  const V3<Real> ab = sub(B, A);
  const V3<Real> u = unit(ab);
  const V3<Real> w = unit(cross(ab, sub(C, B)));
  const V3<Real> v = cross(w, u);
  V3<Real> x{};
  for (int k = 0; k < 3; ++k) x[k] = A[k] + a * u[k] + b * v[k] + c3 * w[k];
  return x;
}

}  // namespace

void Engine_Zmatrix_to_Cartesian(Engine_Molecule& mol) {
  const int n = std::min(mol.N_Atoms, static_cast<int>(mol.Atom_Coord.size()));
  zmatrix_to_cartesian<float>(n, mol.Atom_Coord.data(), mol.Atom_Conn.data());
  mol.Coord_Type = 'C';
}

std::vector<orbelin::Vec3> Zmatrix_Positions(std::vector<orbelin::Vec3> z, std::vector<std::array<int, 3>> conn) {
  const int n = static_cast<int>(std::min(z.size(), conn.size()));
  zmatrix_to_cartesian<double>(n, z.data(), conn.data());
  return z;
}

std::vector<std::vector<std::array<orbelin::Vec3, 3>>> Zmatrix_Position_Derivatives(
    const std::vector<orbelin::Vec3>& z, const std::vector<std::array<int, 3>>& conn) {
  const std::size_t n = std::min(z.size(), conn.size());
  std::vector<std::vector<std::array<orbelin::Vec3, 3>>> d(n, std::vector<std::array<orbelin::Vec3, 3>>(n));
  std::vector<V3<Tangent>> x(n);
  std::vector<std::array<int, 3>> c;
  for (std::size_t q = 0; q < n; ++q)
    for (std::size_t v = 0; v < 3; ++v) {
      // One pass per value, its tangent per radian for the angles.
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < 3; ++i) x[k][i] = Tangent(z[k][i], k == q && i == v ? (v == 0 ? 1.0 : 1.0 / degree) : 0.0);
      c.assign(conn.begin(), conn.begin() + static_cast<std::ptrdiff_t>(n));
      zmatrix_to_cartesian<Tangent>(static_cast<int>(n), x.data(), c.data());
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < 3; ++i) d[k][q][v][i] = x[k][i].d;
    }
  return d;
}

std::vector<Zmatrix_Step> Zmatrix_Step_Derivatives(const std::vector<orbelin::Vec3>& z,
                                                   const std::vector<std::array<int, 3>>& conn) {
  const std::size_t n = std::min(z.size(), conn.size());
  std::vector<Zmatrix_Step> steps(n);
  std::vector<orbelin::Vec3> x(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<std::array<int, 3>> c(conn.begin(), conn.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<V3<Tangent>> xt(n);
  const int N = static_cast<int>(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int K = static_cast<int>(k);
    // The references as the placement takes them (set for the first rows).
    std::array<int, 3> ck = c[k];
    const orbelin::Vec3 zk = x[k];
    x[k] = place_row<double>(K, N, zk, x.data(), ck);
    Zmatrix_Step& st = steps[k];
    // One tangent pass per input: a value of the row (per radian for the
    // angles) or a coordinate of an atom it is built on.
    auto pass = [&](int atom, std::size_t comp, double seed) {
      for (std::size_t q = 0; q < k; ++q)
        for (std::size_t i = 0; i < 3; ++i) xt[q][i] = Tangent(x[q][i], static_cast<int>(q) == atom && i == comp ? seed : 0.0);
      V3<Tangent> zt;
      for (std::size_t i = 0; i < 3; ++i) zt[i] = Tangent(zk[i], atom < 0 && i == comp ? seed : 0.0);
      std::array<int, 3> cc = c[k];
      const V3<Tangent> r = place_row<Tangent>(K, N, zt, xt.data(), cc);
      return orbelin::Vec3{r[0].d, r[1].d, r[2].d};
    };
    for (std::size_t v = 0; v < 3; ++v) st.By_Value[v] = pass(-1, v, v == 0 ? 1.0 : 1.0 / degree);
    std::size_t used = 0;
    for (int r : ck) {
      const int q = r - 1;
      if (q < 0 || q >= K) continue;
      bool seen = false;
      for (std::size_t e = 0; e < used; ++e) seen = seen || st.Reference[e] == q;
      if (seen) continue;
      orbelin::Mat3& J = st.By_Reference[used];
      st.Reference[used++] = q;
      for (std::size_t j = 0; j < 3; ++j) {
        const orbelin::Vec3 col = pass(q, j, 1.0);
        for (std::size_t i = 0; i < 3; ++i) J[i][j] = col[i];
      }
    }
    c[k] = ck;
  }
  return steps;
}

void Engine_Cartesian_to_Fractional(Engine_Molecule& mol, const orbelin::crystal::Cell_Type& cell) {
  mol.In_Crystal = true;
  const Mat3F& E = mol.Euler_Matrix;
  const Mat3F& M = cell.Orth_Cr_cel;
  for (auto& x : mol.Atom_Coord) {
    Vec3F r{}, f{};
    for (int i = 0; i < 3; ++i) {
      const auto I = static_cast<std::size_t>(i);
      r[I] = E[I][0] * x[0] + E[I][1] * x[1] + E[I][2] * x[2];
    }
    for (int i = 0; i < 3; ++i) {
      const auto I = static_cast<std::size_t>(i);
      f[I] = M[I][0] * r[0] + M[I][1] * r[1] + M[I][2] * r[2];
    }
    for (int k = 0; k < 3; ++k) x[static_cast<std::size_t>(k)] = mol.Centre[static_cast<std::size_t>(k)] + f[static_cast<std::size_t>(k)];
  }
  mol.Coord_Type = 'F';
}

namespace {

std::string fixed(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

void Write_Engine_Molecule(const Engine_Molecule& mol, std::ostream& out) {
  const std::string name = orbelin::text::Trim_Right_String(mol.Mol_Name);
  out << "\n\n =>  MOLECULE of name :  " << name << '\n';
  const char t = mol.Coord_Type;
  const char* description = "UNKNOWN ";
  const char* header = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  switch (t) {
    case 'C':
    case 'c':
      description = "CARTESIAN COORDINATES";
      header = "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
      break;
    case 'F':
    case 'f':
      description = "FRACTIONAL COORDINATES";
      header = "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
      break;
    case 'S':
    case 's':
      description = "SPHERICAL COORDINATES";
      header = "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
      break;
    case 'Z':
    case 'z':
      description = "Z-MATRIX";
      header = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
      break;
    default:
      break;
  }
  out << "            Type of Molecular description: " << description << '\n';
  out << "                          Number of atoms: " << Write_I(mol.N_Atoms, 3) << '\n';
  out << "         Fractional coordinates of centre: ";
  for (float v : mol.Centre) out << Write_F(v, 11, 5);
  out << "\n   Orientation POLAR angles (PHI,THE,CHI): ";
  for (float v : mol.Orient_Angles) out << Write_F(v, 11, 5);
  out << " (radians:";
  for (float v : mol.Orient_Angles) out << Write_F(static_cast<double>(v) * 0.017453292519943295, 9, 5);
  out << ")\n";
  const std::string flags = fixed(mol.Tensor_Flags, 3);
  if (flags[0] == 'T') {
    out << "       T-tensor (T11,T22,T33,T12,T13,T23): ";
    for (float v : mol.T_Tensor) out << Write_F(v, 11, 5);
    out << '\n';
  }
  if (flags[1] == 'L') {
    out << "       L-tensor (L11,L22,L33,L12,L13,L23): ";
    for (float v : mol.L_Tensor) out << Write_F(v, 11, 5);
    out << '\n';
  }
  if (flags[2] == 'S') {
    static const char* const labels[3] = {"       S-tensor             (S11,S12,S13): ",
                                          "     + Refinement codes     (S21,S22,S23): ",
                                          "                            (S31,S32,S33): "};
    for (int i = 0; i < 3; ++i) {
      out << labels[i];
      for (float v : mol.S_Tensor[static_cast<std::size_t>(i)]) out << Write_F(v, 11, 5);
      out << '\n';
    }
  }
  const std::string indent(28, ' ');
  out << indent << header << '\n';
  // The geometrical centre averages the atoms that are not of type "ZE"
  // (dummy points) over the number of atoms summed.
  float sum[3] = {0.0f, 0.0f, 0.0f};
  int summed = 0;
  const auto n = std::min(static_cast<std::size_t>(std::max(mol.N_Atoms, 0)), mol.Atom_Coord.size());
  for (std::size_t j = 0; j < n; ++j) {
    out << indent << fixed(mol.Atom_Label[j], 6) << "  " << fixed(mol.Atom_Type[j], 4);
    for (float v : mol.Atom_Coord[j]) out << Write_F(v, 12, 5);
    for (int v : mol.Atom_Conn[j]) out << Write_I(v, 4);
    out << Write_F(mol.Atom_Biso[j], 12, 5) << Write_F(mol.Atom_Occ[j], 12, 5) << '\n';
    if (fixed(mol.Atom_Type[j], 4) != "ZE  ") {
      for (int k = 0; k < 3; ++k) sum[k] += mol.Atom_Coord[j][static_cast<std::size_t>(k)];
      ++summed;
    }
  }
  if (t == 'C' || t == 'c' || t == 'F' || t == 'f') {
    out << "\n\n  => Geometrical centre of molecule ( " << name << " ):";
    for (float v : sum) out << Write_F(summed > 0 ? v / static_cast<float>(summed) : 0.0f, 10, 5);
    out << '\n';
  }
  out << "\n  => Euler Matrix of molecule ( " << name << " ):\n";
  for (const auto& row : mol.Euler_Matrix) {
    out << indent;
    for (float v : row) out << Write_F(v, 10, 5);
    out << '\n';
  }
}

}  // namespace engine::rigid_bodies
