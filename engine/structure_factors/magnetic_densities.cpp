/*
 * Computes the density of atoms described by orbital or multipole models on a grid over the unit
 * cell and writes it to a binary map and a VTK grid. Write_Density_Map chooses the grid and calls
 * Add_Model_Density for each atom of a density type; that function sets up a Point_Walk and picks
 * the model from the type's first four letters. The atoms accumulate in one raw grid whose closing
 * planes stay unfilled. Symmetrise_Density then sums it over the space-group operators and fills
 * those planes, and the statistics and both files are taken from its result.
 */
#include "engine/structure_factors/magnetic_densities.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/structure_factors/magnetic_form_factors.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/exports.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/reflections/spherical_harmonics.h"
#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::structure_factors {

namespace {

using orbelin::Vec3F;
using orbelin::reflections::Density_Ylm;
using orbelin::reflections::Real_Ylm;

// This is 1/sqrt(4 pi), the l = 0 harmonic, which has the same value in all directions.
constexpr double Y00 = 0.2820948;
constexpr double Degree = 0.017453292;

std::string upper4(const std::string& typ) {
  return orbelin::text::Upper_Case(typ.substr(0, std::min<std::size_t>(4, typ.size())));
}

// Without an open listing stream the line is dropped silently.
void listing(run::Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
}

// The geometry of the atom against the grid: the local Cartesian vector
// from the nearest image of the atom to each point.
struct Point_Walk {
  orbelin::Mat3F cart{};    // fractional to Cartesian
  std::array<float, 9> M{};  // local frame, by columns
  Vec3F x{};
  template <class F>
  void run(Density_Grid& g, F&& add) const {
    // The last index of each axis repeats index 0 of the next cell, so the loops stop one short:
    // nx = 33 gives i = 0..31 in steps of 1/32. Symmetrise_Density fills the skipped planes later.
    for (int k = 0; k < g.nz - 1; ++k)
      for (int j = 0; j < g.ny - 1; ++j)
        for (int i = 0; i < g.nx - 1; ++i) {
          float d[3] = {static_cast<float>(i) / static_cast<float>(g.nx - 1) - x[0],
                        static_cast<float>(j) / static_cast<float>(g.ny - 1) - x[1],
                        static_cast<float>(k) / static_cast<float>(g.nz - 1) - x[2]};
          // Brings each component into [-0.5, 0.5): an atom at 0.9 and a point at 0.1 give -0.8,
          // which becomes 0.2. There is a single shift, which is enough for atom coordinates from
          // -0.5 to 1.5.
          for (float& c : d) {
            if (c >= 0.5f) c -= 1.0f;
            else if (c < -0.5f) c += 1.0f;
          }
          float v[3];
          for (int a = 0; a < 3; ++a)
            v[a] = cart[static_cast<std::size_t>(a)][0] * d[0] + cart[static_cast<std::size_t>(a)][1] * d[1] +
                   cart[static_cast<std::size_t>(a)][2] * d[2];
          Vec3F w{};
          // M is stored by columns, so M[a], M[3 + a] and M[6 + a] form row a, and w is the offset
          // expressed in the atom's local frame.
          for (std::size_t a = 0; a < 3; ++a) w[a] = M[a] * v[0] + M[3 + a] * v[1] + M[6 + a] * v[2];
          const double r = std::sqrt(static_cast<double>(w[0]) * w[0] + static_cast<double>(w[1]) * w[1] +
                                     static_cast<double>(w[2]) * w[2]);
          // Adding instead of assigning lets several atoms share one grid.
          g.at(i, j, k) += static_cast<float>(add(r, w));
        }
  }
};

// The sign and size of model select the radial function: -2 is a Slater function with 2 as its
// first argument, 3 with l = 2 is hydrogenic, and 2 with l = 2 gives 0, since a hydrogenic
// function needs n > l.
double radial(int model, int l, double z, double r) {
  if (model < 0) return Slater_Radial_Function(-model, z, r);
  if (model <= l) return 0.0;
  return Hydrogen_Radial_Function(model, l, z, r);
}

// Basis function b (0..2l) of the orbital order (ll+), (ll-), ..., (l0+).
int basis_m(int l, int b) { return b % 2 == 0 ? l - b / 2 : l - (b - 1) / 2; }

// Builds a complex orbital from 2l + 1 real harmonics, each with an amplitude and a phase, and
// adds its squared modulus times the occupations. The work arrays hold seven entries, which limits
// l to 3.
void orbital_density(run::Run_Context& rc, int l, const model::Atom_Record& at, const Point_Walk& walk, int model,
                     Density_Grid& g) {
  const int nb = 2 * l + 1;
  double A[7], c[7], s[7];
  double norm = 0.0;
  for (int b = 0; b < nb; ++b) {
    // The first basis function has no phase and serves as the reference, so its amplitude sits
    // alone at index 20. After it come pairs: amplitude 21 with phase 22 for b = 1, 23 with 24 for
    // b = 2. The radial parameter follows the last pair, at index 25 for l = 1 and 29 for l = 2.
    A[b] = at.P_at(18 + (b == 0 ? 2 : 2 * b + 1));
    norm += A[b] * A[b];
    const double phi = b == 0 ? 0.0 : at.P_at(18 + 2 * b + 2) * Degree;
    c[b] = std::cos(phi);
    s[b] = std::sin(phi);
  }
  norm = std::sqrt(norm);
  if (norm < 1e-5) return;
  const double occ = at.P_at(19);
  // This is a notice only; the calculation goes on and adds zero or next to nothing.
  if (l == 1 && std::abs(occ) <= 1e-15) listing(rc, "    P-orbital without occupacy");
  if (model >= 0 && model <= l) return;  // tabulated radial part: no density
  const double zeff = at.P_at(18 + 4 * l + 3), scale = at.P(model::Atom_Column::Occ) * occ;
  // After this the squared amplitudes sum to 1, so their common scale does not matter and the size
  // of the density is set by the occupations.
  for (int b = 0; b < nb; ++b) A[b] /= norm;
  walk.run(g, [&](double r, const Vec3F& w) {
    // Direction is undefined at the nucleus, so there the constant Y00 stands in for the angular
    // part.
    double p1 = Y00, p2 = 0.0;
    if (r > 1e-5) {
      p1 = p2 = 0.0;
      for (int b = 0; b < nb; ++b) {
        // For l = 1 the order of b = 0, 1, 2 is (1+), (1-), (0+), the same order in which the
        // amplitudes were read.
        const double y = Real_Ylm(l, basis_m(l, b), b % 2 == 0 ? 1 : -1, w);
        p1 += A[b] * c[b] * y;
        p2 += A[b] * s[b] * y;
      }
    }
    const double R = radial(model, l, zeff, r);
    // p1 and p2 are the real and imaginary parts of the angular function, so the sum of their
    // squares is its squared modulus.
    return scale * R * R * (p1 * p1 + p2 * p2);
  });
}

// Adds the density of one orbital that mixes s and p parts. Both are summed as complex amplitudes
// before squaring, so the result contains their cross term, which two separate densities would
// lack.
void hybrid_density(run::Run_Context& rc, const model::Atom_Record& at, const Point_Walk& walk,
                    const std::array<int, 6>& e, Density_Grid& g) {
  const double occ = at.P_at(19);
  if (std::abs(occ) <= 1e-15) listing(rc, "    S-P hybrid without occupacy");
  const int w_model = e[2];
  // Models 0 and 1 have no radial function here, as a hydrogenic p function needs at least n = 2.
  // The atom is reported in the listing and adds nothing.
  const bool tabulated = w_model >= 0 && w_model <= 1;
  if (tabulated) listing(rc, "    Radial part taken from ITB not accounted in the density");
  // The order is px, py, pz, s. The phases of the last three lie between and after them at 22, 24
  // and 26, while px has none and is the reference.
  double A[4] = {at.P_at(20), at.P_at(21), at.P_at(23), at.P_at(25)};
  const double norm = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]);
  if (norm < 1e-5 || tabulated) return;
  for (double& a : A) a /= norm;
  const double py = at.P_at(22) * Degree, pz = at.P_at(24) * Degree, ps = at.P_at(26) * Degree;
  const double zp = at.P_at(27), zs = at.P_at(28), scale = at.P(model::Atom_Column::Occ) * occ;
  // These two numbers matter only for a negative w_model; a hydrogenic model uses w_model itself
  // for both s and p.
  const int np = std::abs(e[0]), ns = std::abs(e[1]);
  walk.run(g, [&](double r, const Vec3F& w) {
    const double Rs = w_model < 0 ? Slater_Radial_Function(ns, zs, r) : Hydrogen_Radial_Function(w_model, 0, zs, r);
    const double Rp = w_model < 0 ? Slater_Radial_Function(np, zp, r) : Hydrogen_Radial_Function(w_model, 1, zp, r);
    double p1 = Y00, p2 = 0.0;
    if (r > 1e-5) {
      const double yx = Real_Ylm(1, 1, 1, w), yy = Real_Ylm(1, 1, -1, w), yz = Real_Ylm(1, 0, 1, w);
      p1 = A[0] * yx + A[1] * std::cos(py) * yy + A[2] * std::cos(pz) * yz;
      p2 = A[1] * std::sin(py) * yy + A[2] * std::sin(pz) * yz;
    }
    // The s part has no angular dependence, so Y00 is its whole angular factor; ps then turns it
    // in the complex plane relative to px.
    const double sp = Rs * A[3] * Y00;
    const double q1 = sp * std::cos(ps) + Rp * p1, q2 = sp * std::sin(ps) + Rp * p2;
    return scale * (q1 * q1 + q2 * q2);
  });
}

// Sums two spherical terms and the multipoles l = 1 to 4, each with its own radial function and
// populations. Nothing is squared, so unlike the orbital models this density can be negative.
void multipole_density(const model::Atom_Record& at, const Point_Walk& walk, const std::array<int, 6>& e,
                       Density_Grid& g) {
  // D(n, zeta; r) = zeta^(n+3)/(n+2)! r^n exp(-zeta r), zeta = Zed / a0, for n >= 1.
  auto D = [](int n, double zed, double r) {
    // A power or a Zed that is not positive switches the term off, and also keeps log(zeta) below
    // within its domain.
    if (n <= 0 || zed <= 0.0) return 0.0;
    const double zeta = zed / Bohr_Radius;
    // The prefactor is formed from logarithms, with lgamma(n + 3) = ln((n + 2)!), which avoids
    // large intermediate powers and factorials. It makes the integral of D r^2 over r equal to 1.
    return std::exp((n + 3) * std::log(zeta) - std::lgamma(n + 3.0)) * std::pow(r, n) * std::exp(-zeta * r);
  };
  // Offsets from index 18 of the populations of each l; the radial parameter follows the last
  // population. For l = 1 they are 23..25 and 26, for l = 2 they are 27..31 and 32, for l = 4 they
  // are 41..49 and 50. The entry for l = 0 is not read, as the two spherical terms use 19..22
  // directly.
  static constexpr int first_k[5] = {0, 5, 9, 15, 23};
  const double occ_atom = at.P(model::Atom_Column::Occ);
  walk.run(g, [&](double r, const Vec3F& w) {
    if (r <= 1e-5) return 0.0;  // every radial function of the model vanishes there
    const double d00 = Density_Ylm(0, 0, 1, w);
    double rho = (at.P_at(19) * D(e[0], at.P_at(20), r) + at.P_at(21) * D(e[1], at.P_at(22), r)) * d00;
    for (int l = 1; l <= 4; ++l) {
      const int k0 = first_k[l];
      // The powers of the spherical terms are e[0] and e[1], so multipole l takes e[l + 1], up to
      // e[5] for l = 4.
      const double R = D(e[static_cast<std::size_t>(l + 1)], at.P_at(18 + k0 + 2 * l + 1), r);
      if (R == 0.0) continue;
      double T = 0.0;
      // Populations run from m = -l to m = l; a negative m selects the second harmonic of the pair
      // with the same |m|.
      for (int m = -l; m <= l; ++m) T += at.P_at(18 + k0 + m + l) * Density_Ylm(l, std::abs(m), m < 0 ? -1 : 1, w);
      rho += R * T;
    }
    return occ_atom * rho;
  });
}

// Writes the bytes in the machine's own order. Values go out one at a time, so no struct padding
// reaches the file.
template <class T>
void put_raw(std::ostream& out, T v) {
  out.write(reinterpret_cast<const char*>(&v), sizeof v);
}
// The field is exactly n characters wide: shorter text is filled with blanks and longer text is
// cut.
void put_text(std::ostream& out, std::string text, std::size_t n) {
  text.resize(n, ' ');
  out.write(text.data(), static_cast<std::streamsize>(n));
}

}  // namespace

// Adds one atom to raw at its listed position; symmetry images are left to Symmetrise_Density. An
// atom whose type matches none of the names below adds nothing.
void Add_Model_Density(run::Run_Context& rc, int phase, int atom, Density_Grid& raw) {
  const model::PCR_Model& m = rc.Model;
  const model::Atom_Record& at = m.atom(atom);
  Point_Walk walk;
  walk.cart = m.phase(phase).Cell.Cr_Orth_cel;
  walk.M = Local_Frame_Matrix(m, at);
  walk.x = {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)};
  // Spc counts from 1. If it points to no local frame the exponents stay 0, and each of the models
  // then yields zero density.
  std::array<int, 6> e{};
  if (at.Spc >= 1 && at.Spc <= static_cast<int>(m.Local_Frames.size()))
    e = m.Local_Frames[static_cast<std::size_t>(at.Spc - 1)].Exponents;
  const std::string t = upper4(at.Typ);
  if (t == "DIPO") orbital_density(rc, 1, at, walk, e[1], raw);
  else if (t == "DISP") hybrid_density(rc, at, walk, e, raw);
  else if (t == "QUAD") orbital_density(rc, 2, at, walk, e[1], raw);
  else if (t == "HXAP") orbital_density(rc, 3, at, walk, e[1], raw);
  else if (t == "MULT") multipole_density(at, walk, e, raw);
}

// Returns the number of points per axis, closing point included. The number of intervals is made a
// multiple of the denominators of the symmetry translations, so that these move grid points
// exactly onto grid points.
std::array<int, 3> Density_Map_Divisions(const Vec3F& edges, const orbelin::symmetry::Spg_Record& spg) {
  std::array<int, 3> n{};
  for (std::size_t a = 0; a < 3; ++a) {
    // Five points per unit of length, held between 32 and 61: an edge of 7.9 gives 39, an edge of
    // 4 gives 32.
    int N = static_cast<int>(5.0f * edges[a]);
    N = std::max(std::min(N, 61), 32);
    // The denominators of the translations along the axis (in 24ths).
    int step = 1;
    auto take = [&](float t) {
      // A translation of 1/3 gives q = 8 and denominator 3; 1/2 gives q = 12 and denominator 2. A
      // zero translation, or one that rounds up to 24, counts as 24 and gives 1, leaving step
      // unchanged.
      const int q = static_cast<int>(std::lround(24.0 * (t - std::floor(t))));
      step = std::lcm(step, 24 / std::gcd(24, q % 24 == 0 ? 24 : q));
    };
    for (const auto& op : spg.Sym_Op) take(op.Tr[a]);
    for (const auto& c : spg.Centring_Vectors) take(c[a]);
    // N = 40 with step = 6 has 39 intervals, rounded up to 42, hence 43 points. N = 61 with step =
    // 8 would need 64, above the limit of 60, so it is rounded down to 56, hence 57 points.
    int up = (N - 1 + step - 1) / step * step;
    if (up > 60) up = (N - 1) / step * step;
    n[a] = std::max(up, step) + 1;
  }
  return n;
}

// Sends each raw point through every counted operator and sums what arrives, without dividing by
// the number of operators. The rotation acts directly on grid indices, so axes that an operator
// mixes need equal numbers of intervals.
Density_Grid Symmetrise_Density(const Density_Grid& raw, const orbelin::symmetry::Spg_Record& spg) {
  Density_Grid map(raw.nx, raw.ny, raw.nz);
  const int N[3] = {raw.nx - 1, raw.ny - 1, raw.nz - 1};
  const int count = std::min<int>(spg.Multiplicity > 0 ? spg.Multiplicity : 1, static_cast<int>(spg.Sym_Op.size()));
  for (int op = 0; op < count; ++op) {
    const auto& S = spg.Sym_Op[static_cast<std::size_t>(op)];
    int T[3];
    // The translation becomes a whole number of grid steps: 1/2 on 42 intervals is 12 * 42 / 24 =
    // 21. The integer division is exact when the intervals are a multiple of the translation's
    // denominator, as Density_Map_Divisions arranges.
    for (std::size_t a = 0; a < 3; ++a)
      T[a] = static_cast<int>(std::lround(24.0 * S.Tr[a])) * N[a] / 24;
    for (int k = 0; k < N[2]; ++k)
      for (int j = 0; j < N[1]; ++j)
        for (int i = 0; i < N[0]; ++i) {
          const float v = raw.at(i, j, k);
          if (v == 0.0f) continue;
          const int p[3] = {i, j, k};
          int q[3];
          for (std::size_t a = 0; a < 3; ++a) {
            int s = S.Rot[a][0] * p[0] + S.Rot[a][1] * p[1] + S.Rot[a][2] * p[2] + T[a];
            s %= N[a];
            // The remainder keeps the sign of s in C++, so -5 on 32 intervals has to be moved to
            // 27.
            if (s < 0) s += N[a];
            q[a] = s;
          }
          map.at(q[0], q[1], q[2]) += v;
        }
  }
  // With no operators listed the loop above did nothing, and the raw density is taken over
  // unchanged.
  if (count == 0)
    for (int k = 0; k < N[2]; ++k)
      for (int j = 0; j < N[1]; ++j)
        for (int i = 0; i < N[0]; ++i) map.at(i, j, k) = raw.at(i, j, k);
  // The closing planes are filled in the order x, y, z. Each later copy includes the planes
  // already filled, which gives the shared edges and the far corner the value of their periodic
  // equivalents.
  for (int k = 0; k < map.nz; ++k)
    for (int j = 0; j < map.ny; ++j) map.at(map.nx - 1, j, k) = map.at(0, j, k);
  for (int k = 0; k < map.nz; ++k)
    for (int i = 0; i < map.nx; ++i) map.at(i, map.ny - 1, k) = map.at(i, 0, k);
  for (int j = 0; j < map.ny; ++j)
    for (int i = 0; i < map.nx; ++i) map.at(i, j, map.nz - 1) = map.at(i, j, 0);
  return map;
}

// Runs the whole calculation for one phase. The binary map is written first, and if it fails the
// VTK grid is not attempted; true is returned only once both are done.
bool Write_Density_Map(run::Run_Context& rc, int phase, std::optional<std::array<int, 3>> divisions) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  const std::array<int, 3> n = divisions ? *divisions : Density_Map_Divisions(ph.Cell.Lengths, ph.Spg);
  Density_Grid raw(n[0], n[1], n[2]);
  const int offset = m.atoms_before(phase);
  orbelin::crystal::Atom_List atoms;
  int count = 0;
  // The same filter is used here and in the loop below. They must stay alike, because next indexes
  // the list allocated for this count.
  for (int a = offset + 1; a <= offset + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a)
    if (Is_Density_Map_Type(m.atom(a).Typ)) ++count;
  orbelin::crystal::Allocate_Atom_List(count, atoms);
  int next = 0;
  for (int a = offset + 1; a <= offset + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a) {
    const model::Atom_Record& at = m.atom(a);
    if (!Is_Density_Map_Type(at.Typ)) continue;
    auto& rec = atoms.Atoms[static_cast<std::size_t>(next++)];
    rec.Label = at.Label.substr(0, std::min<std::size_t>(6, at.Label.size()));
    // Labels are cut to six characters and then padded to a fixed width of 20.
    rec.Label.resize(20, ' ');
    rec.X = {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)};
    Add_Model_Density(rc, phase, a, raw);
  }
  const Density_Grid map = Symmetrise_Density(raw, ph.Spg);

  // Statistics of the map as written.
  double lo = map.values.empty() ? 0.0 : map.values[0], hi = lo, sum = 0.0, sum2 = 0.0;
  for (float v : map.values) {
    lo = std::min(lo, static_cast<double>(v));
    hi = std::max(hi, static_cast<double>(v));
    sum += v;
    sum2 += static_cast<double>(v) * v;
  }
  const double np = static_cast<double>(std::max<std::size_t>(map.values.size(), 1));
  // Rounding can make the variance of a nearly constant map slightly negative, so it is held at 0
  // before the root. The closing planes are included, so points on the cell boundary count more
  // than once.
  const double mean = sum / np, sd = std::sqrt(std::max(0.0, sum2 / np - mean * mean));

  const std::string stem = std::string(orbelin::text::Trim_Right(rc.Code)) + "_dens_" + std::to_string(phase);
  const std::string not_created = " => The magnetisation-density file " + stem + ".bin cannot be created";
  constexpr const char* title = " Magnetization Density map";
  run::Output_File file(rc, stem + ".bin",
                        run::Output_Form{}
                            .said(not_created)
                            .mode(std::ios::out | std::ios::binary | std::ios::trunc)
                            .told_by(orbelin::geometry::Map_File_Test(title)));
  if (!file.is_open()) {
    listing(rc, not_created);
    return false;
  }
  std::ostream& out = *file;
  // From here on the order and width of the writes are the file layout; adding, dropping or
  // retyping one shifts everything after it.
  put_text(out, title, orbelin::geometry::Map_Title_Length);
  put_text(out, orbelin::geometry::Map_Version, orbelin::geometry::Map_Version_Length);
  orbelin::crystal::Write_Cell_Record_Bin(ph.Cell, out);
  orbelin::symmetry::Write_Spg_Record_Bin(ph.Spg, out);
  orbelin::crystal::Write_Atom_List_Bin(atoms, out);
  for (int f = 0; f < 4; ++f) put_text(out, "", 150);
  for (int f = 0; f < 9; ++f) put_raw<std::int32_t>(out, 0);
  put_raw<std::int32_t>(out, 0);
  for (float v : {2.0f, 2.0f, 0.0f}) put_raw(out, v);
  put_raw(out, 0.0f);
  put_raw(out, 0.0f);
  put_raw<std::int32_t>(out, 1);
  for (float v : {0.0f, 1.0f, 2.0f}) put_raw(out, v);
  put_raw<std::int32_t>(out, 0);
  for (int v : n) put_raw<std::int32_t>(out, v);
  put_raw(out, static_cast<float>(lo));
  put_raw(out, static_cast<float>(hi));
  for (int a = 0; a < 3; ++a) {
    put_raw(out, 0.0f);
    put_raw(out, 1.0f);
  }
  // The grid step in fractions of the cell edge: 33 points give 1/32.
  for (int v : n) put_raw(out, 1.0f / static_cast<float>(v - 1));
  put_raw(out, static_cast<float>(mean));
  put_raw(out, static_cast<float>(sd));
  // The map goes out with z running fastest, the reverse of the order used for the VTK values
  // below.
  for (int i = 0; i < map.nx; ++i)
    for (int j = 0; j < map.ny; ++j)
      for (int k = 0; k < map.nz; ++k) put_raw(out, map.at(i, j, k));
  // Closing is checked too, so a write that fails late is still reported.
  if (!file.close()) {
    const std::string msg = " => The magnetisation-density file " + stem + ".bin could not be written";
    listing(rc, msg);
    run::Output_Not_Written(rc, msg);
    return false;
  }
  // The VTK grid holds the periodic points only (it adds the last plane).
  std::vector<float> periodic;
  periodic.reserve(static_cast<std::size_t>(n[0] - 1) * static_cast<std::size_t>(n[1] - 1) * static_cast<std::size_t>(n[2] - 1));
  for (int k = 0; k < map.nz - 1; ++k)
    for (int j = 0; j < map.ny - 1; ++j)
      for (int i = 0; i < map.nx - 1; ++i) periodic.push_back(map.at(i, j, k));
  // Export_Error is shared state; clearing it keeps an earlier export's failure from being taken
  // for this one.
  orbelin::geometry::Export_Error.clear();
  const std::string vts_name = stem + ".vts";
  // Opening the VTK file may change the run's error state. The state is saved here and put back
  // after the message has been copied, so that a failure is reported through Export_Error instead.
  const run::Engine_Error_State before = rc.Engine_Error;
  run::Output_File vts(rc, vts_name,
                       run::Output_Form{}
                           .said("Error opening the file: " + run::Run_Path(rc, vts_name))
                           .with_reason()
                           .mode(std::ios::out | std::ios::binary | std::ios::trunc)
                           .told_by(orbelin::geometry::Vtk_Grid_Test())
                           .flagged());
  const std::string why = rc.Engine_Error.message;
  rc.Engine_Error = before;
  if (vts.not_kept()) return false;
  if (!vts.is_open()) orbelin::geometry::Export_Error.set(why.substr(0, 132));
  if (vts.is_open())
    orbelin::geometry::Write_Vtk_Grid({periodic, n[0] - 1, n[1] - 1, n[2] - 1}, ph.Cell, 0.0f, 1.0f, 0.0f, 1.0f,
                                      0.0f, 1.0f, *vts);
  // The file is closed here only if the export raised no error; otherwise the block below reports
  // the reason and clears the shared flag for the next export.
  if (!orbelin::geometry::Export_Error.flag && !vts.close()) return false;
  if (orbelin::geometry::Export_Error.flag) {
    const std::string msg = " => The magnetisation-density file " + stem + ".vts: " + orbelin::geometry::Export_Error.message;
    listing(rc, msg);
    run::Output_Not_Written(rc, msg);
    orbelin::geometry::Export_Error.clear();
    return false;
  }
  return true;
}

}  // namespace engine::structure_factors
