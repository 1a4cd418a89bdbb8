#include "engine/structure_factors/magnetic_kernel.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/model/flag_codes.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/structurefactors/lanes.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::structure_factors {

using model::Atom_Column;
using run::Run_Context;
using cplx = std::complex<double>;
using CVec = std::array<cplx, 3>;
using DMat = std::array<std::array<double, 3>, 3>;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double deg = 0.017453292519943295;
constexpr int moment_columns = 7;  // Atom_Par 6..12: the moments and MagPh

// How an atom line gives its moment: axis components (Jbt 1), spherical
// real and imaginary parts (Jbt -1), or an elliptic helix (Hel 2).
enum class Moment_Model { Axis, Spherical, Helix };

// The parameter slots of the four derivatives kept per component of the
// real and the imaginary part (0: none).
struct Moment_Slots {
  std::array<int, 4> re, im;
};
constexpr Moment_Slots spherical_slots{{6, 7, 8, 0}, {9, 10, 11, 0}};  // (m, phi, theta)
constexpr Moment_Slots helix_slots{{6, 8, 9, 10}, {7, 8, 9, 10}};     // (Mr or Mi, Chi, Phi, Theta)

using DMat4 = std::array<std::array<double, 4>, 3>;

// The moments of one atom as axis components and, for spherical or helix
// input, their derivatives by the parameters of Moment_Slots.
struct Converted_Moment {
  std::array<float, moment_columns> input{};  // the parameters converted (MagPh last)
  std::array<double, 3> Mr{}, Mi{};
  DMat4 dMr{}, dMi{};  // [component][parameter] (angles per degree)
};

// The conversion of one phase, kept while its parameters and cell stay.
struct Phase_Moments {
  Moment_Model model = Moment_Model::Axis;
  int jbt = 0, first_atom = 0;
  std::array<float, 6> cell{};
  std::vector<Converted_Moment> atoms;
};

// The cone axis of a conical phase as fractional components of the
// Cartesian unit vector e(Phi, Theta), and its derivatives per degree;
// kept while the two angles and the cell stay the same.
struct Cone_Axis {
  bool ready = false;
  float phi = 0.0f, theta = 0.0f;
  std::array<float, 6> cell{};
  std::array<double, 3> ec{}, d_phi{}, d_theta{};
};

struct Magnetic_Work {
  std::vector<Phase_Moments> phases;  // phase k at k - 1
  std::vector<Cone_Axis> cones;       // phase k at k - 1
  std::vector<DMat> mag;              // magnetic matrix of each (operator, set)
  std::vector<std::array<double, 3>> hr;  // h R_g
  std::vector<double> ht;             // h.t_g
  std::vector<double> weight;         // per atom: the weight without Occ
  std::vector<cplx> E, dE;            // per atom and operator: the phase terms
  std::vector<double> turn, expo;     // per operator: the turns and anisotropic exponents
  std::vector<CVec> basis;            // per set, operator and basis function: V_bk
  std::vector<CVec> acc;              // per set and operator: sum over atoms
  std::vector<double> offset;         // per operator and set: the turn's constant part
  std::vector<int> atoms;             // the atoms (0-based) that contribute
  std::vector<float> dw;              // their isotropic exponents, then factors
  std::vector<cplx> coef;             // per set, operator and basis function: atom sums, then W.V
};

// a b written out: std::complex's own product checks for infinities and
// NaNs on every call, which the kernels' loops cannot afford.
inline cplx times(const cplx& a, const cplx& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

DMat to_double(const orbelin::Mat3I& r, int sign) {
  DMat d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          sign * r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return d;
}

// The matrix of a signed reference-rotation number (0: the null matrix),
// from the signed numbers' matrices converted once.
const DMat& rotation_of(int code) {
  static const std::array<DMat, 74> table = [] {
    std::array<DMat, 74> t{};  // the last: the null matrix
    for (int c = -36; c <= 36; ++c)
      if (c != 0)
        t[static_cast<std::size_t>(c + 36)] =
            to_double(orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(c) - 1)], c < 0 ? -1 : 1);
    return t;
  }();
  if (code == 0 || std::abs(code) > 36) return table[73];
  return table[static_cast<std::size_t>(code + 36)];
}

// Axis components v_i = len_i (C v)_i of a Cartesian vector.
std::array<double, 3> axis_components(const orbelin::Mat3F& C, const std::array<float, 6>& cell,
                                      const std::array<double, 3>& v) {
  std::array<double, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < 3; ++j) s += static_cast<double>(C[i][j]) * v[j];
    out[i] = cell[i] * s;
  }
  return out;
}

// The helix of an atom (slots Mr, Mi, Chi, Phi, Theta): u and v, the first
// two columns of Rz(Phi) Ry(Theta) Rz(Chi) in the Cartesian frame of the
// cell, carry the real part Mr u and the imaginary part Mi v of the
// moment's Fourier component; the third column is the normal of the helix
// plane.  The derivatives by Mr (Mi), Chi, Phi and Theta (per degree) follow.
void convert_helix(const orbelin::Mat3F& C, const std::array<float, 6>& cell, Converted_Moment& cm) {
  const double mr = cm.input[0], mi = cm.input[1];
  const double chi = cm.input[2] * deg, phi = cm.input[3] * deg, th = cm.input[4] * deg;
  const double s1 = std::sin(phi), c1 = std::cos(phi), s2 = std::sin(th), c2 = std::cos(th);
  const double s3 = std::sin(chi), c3 = std::cos(chi);
  using V3 = std::array<double, 3>;
  const V3 u{c1 * c2 * c3 - s1 * s3, s1 * c2 * c3 + c1 * s3, -s2 * c3};
  const V3 v{-c1 * c2 * s3 - s1 * c3, c1 * c3 - s1 * c2 * s3, s2 * s3};
  const V3 u_chi{-(c1 * c2 * s3 + s1 * c3), c1 * c3 - s1 * c2 * s3, s2 * s3};
  const V3 u_phi{-(s1 * c2 * c3 + c1 * s3), c1 * c2 * c3 - s1 * s3, 0.0};
  const V3 u_th{-c1 * s2 * c3, -s1 * s2 * c3, -c2 * c3};
  const V3 v_chi{s1 * s3 - c1 * c2 * c3, -(s1 * c2 * c3 + c1 * s3), s2 * c3};
  const V3 v_phi{s1 * c2 * s3 - c1 * c3, -(s1 * c3 + c1 * c2 * s3), 0.0};
  const V3 v_th{c1 * s2 * s3, s1 * s2 * s3, c2 * s3};
  auto scaled = [](const V3& a, double f) { return V3{a[0] * f, a[1] * f, a[2] * f}; };
  auto fill = [&](double amp, const V3& e, const V3& e_chi, const V3& e_phi, const V3& e_th,
                  std::array<double, 3>& out, DMat4& d) {
    out = axis_components(C, cell, scaled(e, amp));
    const V3 cols[4] = {axis_components(C, cell, e), axis_components(C, cell, scaled(e_chi, amp * deg)),
                        axis_components(C, cell, scaled(e_phi, amp * deg)),
                        axis_components(C, cell, scaled(e_th, amp * deg))};
    for (std::size_t i = 0; i < 3; ++i) d[i] = {cols[0][i], cols[1][i], cols[2][i], cols[3][i]};
  };
  fill(mr, u, u_chi, u_phi, u_th, cm.Mr, cm.dMr);
  fill(mi, v, v_chi, v_phi, v_th, cm.Mi, cm.dMi);
}

// Converts the moments of the phase's atoms (once while their parameters,
// the cell and Jbt stay the same); a refined MagPh is reduced to its
// fractional part then.
const Phase_Moments& converted_moments(Run_Context& rc, Magnetic_Work& w, int ipat, int iph, int natm,
                                       int iat0, Moment_Model model) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  const auto& cell = m.phase_pattern(iph, ipat).Phase_Cell;
  if (static_cast<int>(w.phases.size()) < iph) w.phases.resize(static_cast<std::size_t>(iph));
  Phase_Moments& pm = w.phases[static_cast<std::size_t>(iph - 1)];
  bool same = pm.model == model && pm.jbt == ph.Jbt && pm.first_atom == iat0 && pm.cell == cell &&
              static_cast<int>(pm.atoms.size()) == natm;
  for (int j = 0; same && j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    for (int c = 0; c < moment_columns; ++c)
      same = same && pm.atoms[static_cast<std::size_t>(j)].input[static_cast<std::size_t>(c)] == a.P_at(6 + c);
  }
  if (same) return pm;
  pm.model = model;
  pm.jbt = ph.Jbt;
  pm.first_atom = iat0;
  pm.cell = cell;
  pm.atoms.assign(static_cast<std::size_t>(natm), {});
  orbelin::Mat3F C{};
  if (model != Moment_Model::Axis) {
    const orbelin::Mat3F cr = orbelin::crystal::Crystal_To_Orthonormal_Matrix(
        {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame);
    C = orbelin::math::Inverse3_Adjugate(cr);
  }
  for (int j = 0; j < natm; ++j) {
    model::Atom_Record& a = m.atom(iat0 + j + 1);
    Converted_Moment& cm = pm.atoms[static_cast<std::size_t>(j)];
    model::Param_Slot& ph_slot = a.slot(Atom_Column::Mphas);
    if (ph_slot.number != 0) ph_slot.value -= std::trunc(ph_slot.value);
    for (int c = 0; c < moment_columns; ++c) cm.input[static_cast<std::size_t>(c)] = a.P_at(6 + c);
    if (model == Moment_Model::Axis) {
      for (std::size_t i = 0; i < 3; ++i) {
        cm.Mr[i] = cm.input[i];
        cm.Mi[i] = cm.input[3 + i];
      }
      continue;
    }
    if (model == Moment_Model::Helix) {
      convert_helix(C, cell, cm);
      continue;
    }
    // Spherical: (m sin(theta) cos(phi), m sin(theta) sin(phi), m cos(theta)).
    auto convert = [&](std::size_t first, std::array<double, 3>& v, DMat4& d) {
      const double mo = cm.input[first], phi = cm.input[first + 1] * deg, th = cm.input[first + 2] * deg;
      const double sp = std::sin(phi), cp = std::cos(phi), st = std::sin(th), ct = std::cos(th);
      v = axis_components(C, cell, {mo * st * cp, mo * st * sp, mo * ct});
      const auto dm = axis_components(C, cell, {st * cp, st * sp, ct});
      const auto dphi = axis_components(C, cell, {-mo * st * sp * deg, mo * st * cp * deg, 0.0});
      const auto dth = axis_components(C, cell, {mo * ct * cp * deg, mo * ct * sp * deg, -mo * st * deg});
      for (std::size_t i = 0; i < 3; ++i) d[i] = {dm[i], dphi[i], dth[i], 0.0};
    };
    convert(0, cm.Mr, cm.dMr);
    convert(3, cm.Mi, cm.dMi);
  }
  return pm;
}

// The magnetic form factor of species sp (1-based) in the pattern.
double species_form_factor(const Run_Context& rc, int ipat, int sp, float s2) {
  const model::Pattern_Record& p = rc.Model.pattern(ipat);
  if (sp < 1 || sp > model::N_SPE) return 0.0;
  const model::Species_Record& s = p.Species[static_cast<std::size_t>(sp - 1)];
  if (p.Nsc < 0 && std::abs(p.Nsc) >= sp) {
    float f = 0.0f;
    Interp_User_FormFactor(rc, ipat, 2000.0f * std::sqrt(s2), sp, f);
    return f;
  }
  const auto& c = s.Coef;
  return c[0] * std::exp(-static_cast<double>(c[1]) * s2) + c[2] * std::exp(-static_cast<double>(c[3]) * s2) +
         c[4] * std::exp(-static_cast<double>(c[5]) * s2) + c[6];
}

// The magnetic form factors of one reflection, each species formed once.
class Form_Factors {
 public:
  Form_Factors(const Run_Context& rc, int ipat, float s2) : rc_(rc), ipat_(ipat), s2_(s2) {}
  double of_atom(int atom) {
    const model::Pattern_Record& p = rc_.Model.pattern(ipat_);
    int sp = 0;
    if (static_cast<int>(p.Atom_Species.size()) >= atom) sp = std::abs(p.Atom_Species[static_cast<std::size_t>(atom - 1)][1]);
    if (sp < 1 || sp > model::N_SPE) return 0.0;
    if (known_[static_cast<std::size_t>(sp - 1)] == 0) {
      value_[static_cast<std::size_t>(sp - 1)] = species_form_factor(rc_, ipat_, sp, s2_);
      known_[static_cast<std::size_t>(sp - 1)] = 1;
    }
    return value_[static_cast<std::size_t>(sp - 1)];
  }

 private:
  const Run_Context& rc_;
  int ipat_;
  float s2_;
  std::array<double, model::N_SPE> value_{};
  std::array<char, model::N_SPE> known_{};
};

// The form factor of atom j (0-based) of the phase: the caller's, when
// given, else the species'.
double form_factor_of(Form_Factors& ff, const Magnetic_Call_Options& opt, int iat0, int j) {
  if (opt.Form_Factors.empty()) return ff.of_atom(iat0 + j + 1);
  return static_cast<std::size_t>(j) < opt.Form_Factors.size() ? opt.Form_Factors[static_cast<std::size_t>(j)] : 0.0;
}

// Whether an atom with propagation-vector field vek contributes to
// reflections of vector k.
bool atom_on_vector(const model::Phase_Record& ph, int vek, int k) {
  if (vek == 0) return true;
  if (std::abs(vek) == k) return true;
  int v = vek;
  if (vek < 0) v = ph.Minus_K == 'Y' ? std::abs(vek) + ph.Nvk / 2 : std::abs(vek) + 1;
  return v == k;
}

// The position of an atom, moved to X x + shift by a record with a shift.
std::array<double, 3> atom_position(const model::Atom_Record& a, const Magnetic_Call_Options& opt) {
  std::array<double, 3> x{a.P(Atom_Column::X), a.P(Atom_Column::Y), a.P(Atom_Column::Z)};
  if (opt.Record != nullptr && opt.Shift != nullptr) {
    const auto& X = *opt.Record;
    std::array<double, 3> y{};
    for (std::size_t i = 0; i < 3; ++i) y[i] = X[i][0] * x[0] + X[i][1] * x[1] + X[i][2] * x[2] + (*opt.Shift)[i];
    x = y;
  }
  return x;
}

// The phase terms of n operators from their turns t (any real; the whole
// turns are removed in double) and anisotropic exponents (null: none):
// E = T exp(2 pi i t) and dE = dE/d(2 pi t) = i E (sine), or E = 2 T cos and
// dE = -2 T sin (cosine terms only); the sines, cosines and exponentials in
// single precision, four at a time.
void phase_terms(const double* t, const double* expo, int n, bool sine, cplx* E, cplx* dE) {
  namespace ln = orbelin::structurefactors::detail;
  for (int g0 = 0; g0 < n; g0 += ln::Lane_Count) {
    const int valid = std::min(ln::Lane_Count, n - g0);
    float turn[ln::Lane_Count] = {}, ex[ln::Lane_Count] = {};
    for (int l = 0; l < valid; ++l) {
      const double v = t[g0 + l];
      turn[l] = static_cast<float>(v - std::floor(v));
      if (expo != nullptr) ex[l] = static_cast<float>(expo[g0 + l]);
    }
    ln::Lanes sn, cs;
    ln::Sin_Cos_Turns<true>(ln::Load(turn), sn, cs);
    float sv[ln::Lane_Count], cv[ln::Lane_Count], tv[ln::Lane_Count] = {1.0f, 1.0f, 1.0f, 1.0f};
    ln::Store(sv, sn);
    ln::Store(cv, cs);
    if (expo != nullptr) ln::Store(tv, ln::Exp(ln::Load(ex)));
    for (int l = 0; l < valid; ++l) {
      const std::size_t g = static_cast<std::size_t>(g0 + l);
      const double T = tv[l];
      if (sine) {
        E[g] = cplx(T * cv[l], T * sv[l]);
        dE[g] = cplx(-T * sv[l], T * cv[l]);
      } else {
        E[g] = 2.0 * T * cv[l];
        dE[g] = -2.0 * T * sv[l];
      }
    }
  }
}

// exp(v) of every entry in place, four at a time in single precision.
void isotropic_factors(std::vector<float>& v) {
  namespace ln = orbelin::structurefactors::detail;
  const int n = static_cast<int>(v.size());
  for (int b = 0; b < n; b += ln::Lane_Count) {
    const int valid = std::min(ln::Lane_Count, n - b);
    ln::Store_Partial(v.data(), b, valid, ln::Exp(ln::Load_Partial(v.data(), b, valid)));
  }
}

// A record with a shift moves the atom to X x + t: d/dx = X^T d/dx', for
// derivatives by the three coordinates.
void turn_back(const Magnetic_Call_Options& opt, std::array<double, 3>& d) {
  if (opt.Record == nullptr || opt.Shift == nullptr) return;
  const auto& X = *opt.Record;
  std::array<double, 3> t{};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) t[c] += static_cast<double>(X[r][c]) * d[r];
  d = t;
}

// |M_perp|^2 = |M|^2 - |h.M / len|^2 d^2 of the unit-axis components M in
// the cell (a, b, c, alpha, beta, gamma), and its gradient: d(value) =
// 2 Re(sum_i conj(W_i) dM_i).
struct Perpendicular_Square {
  double value = 0.0;
  CVec W{};
};
Perpendicular_Square perpendicular_square(const CVec& M, const std::array<double, 3>& h,
                                          const std::array<float, 6>& cell, float s2) {
  const double len[3] = {cell[0], cell[1], cell[2]};
  const double ca = std::cos(cell[3] * deg), cb = std::cos(cell[4] * deg), cg = std::cos(cell[5] * deg);
  const double G[3][3] = {{1.0, cg, cb}, {cg, 1.0, ca}, {cb, ca, 1.0}};
  double M2 = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) M2 += G[i][j] * (std::conj(M[i]) * M[j]).real();
  cplx P{};
  for (std::size_t i = 0; i < 3; ++i) P += h[i] / len[i] * M[i];
  const double d2 = 0.25 / static_cast<double>(s2);
  Perpendicular_Square r;
  r.value = M2 - std::norm(P) * d2;
  for (std::size_t i = 0; i < 3; ++i) {
    cplx gm{};
    for (std::size_t j = 0; j < 3; ++j) gm += G[i][j] * M[j];
    r.W[i] = gm - P * d2 * (h[i] / len[i]);
  }
  return r;
}

// The magnetic structure-factor vector of reflection iref (1-based) in Mhv,
// scaled by the phase's real multiplier; reflections beyond the table are
// not kept.
void Store_Magnetic_Vector(run::Work_Arrays& arr, const model::Phase_Record& ph, int iref, const CVec& M) {
  const float cmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0f;
  if (iref < 1 || static_cast<std::size_t>(iref) > arr.Mhv.cols) return;
  for (std::size_t i = 0; i < 3; ++i)
    arr.Mhv(i + 1, static_cast<std::size_t>(iref)) =
        std::complex<float>(static_cast<float>(M[i].real() * cmult), static_cast<float>(M[i].imag() * cmult));
}

}  // namespace

bool K_Equiv_MinusK(const model::Phase_Record& ph, int k) {
  if (k < 1 || k > static_cast<int>(ph.Vectors.size())) return false;
  const orbelin::Vec3F& kv = ph.Vectors[static_cast<std::size_t>(k - 1)].K;
  if (kv[0] == 0.0f && kv[1] == 0.0f && kv[2] == 0.0f) return false;
  const std::string lattice = ph.Spg.Lattice_Letter.empty() ? "P" : ph.Spg.Lattice_Letter;
  return orbelin::reflections::K_Minus_K_Equivalent(kv, lattice);
}

Vector_Factors Magnetic_Vector_Factors(const model::Phase_Record& ph, int k) {
  Vector_Factors f;
  if (ph.Nvk == 0) return f;
  const bool equiv = K_Equiv_MinusK(ph, k);
  f.half = (ph.Hel == 1 || !equiv) ? 0.5 : 1.0;
  if (k <= ph.Nvk / 2)
    f.ksign = -1;
  else
    f.ksign = equiv ? -1 : 1;
  return f;
}

namespace {

// The reflection, turned by a twin record (mode "T").
std::array<double, 3> reflection_of(const orbelin::Vec3F& h_in, const Magnetic_Call_Options& opt) {
  std::array<double, 3> h{h_in[0], h_in[1], h_in[2]};
  if (opt.Record != nullptr && opt.Mode == 'T') {
    const auto& X = *opt.Record;
    for (std::size_t j = 0; j < 3; ++j) h[j] = h_in[0] * X[0][j] + h_in[1] * X[1][j] + h_in[2] * X[2][j];
  }
  return h;
}

// The magnetic scattering length per Bohr magneton (10^-12 cm), halved for
// the cosine sums of a combined phase.
double magnetic_amplitude(const model::Phase_Record& ph, int icent) {
  const int ajbt = std::abs(ph.Jbt);
  return (ajbt == model::jbt::Nuclear_Magnetic || ajbt == model::jbt::Modulated) && icent == 2 ? 0.1348 : 0.2696;
}

// h R_g and h.t_g of every operator; operator 1 is the identity.
void rotated_reflection(Magnetic_Work& w, const model::Phase_Record& ph, int nsym, const std::array<double, 3>& h) {
  w.hr.assign(static_cast<std::size_t>(nsym), {});
  w.ht.assign(static_cast<std::size_t>(nsym), 0.0);
  for (int g = 0; g < nsym; ++g) {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(g)];
    const DMat R = g == 0 ? DMat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} : rotation_of(op.Rot_Code);
    for (std::size_t j = 0; j < 3; ++j)
      w.hr[static_cast<std::size_t>(g)][j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
    w.ht[static_cast<std::size_t>(g)] = g == 0 ? 0.0 : h[0] * op.Tr[0] + h[1] * op.Tr[1] + h[2] * op.Tr[2];
  }
}

// The magnetic phase of matrix set s (0-based) of an operator.
double magnetic_phase(const model::Phase_Operator& op, int s) {
  return s < static_cast<int>(op.Mag_Phases.size()) ? static_cast<double>(op.Mag_Phases[static_cast<std::size_t>(s)]) : 0.0;
}

// Adds d to the derivative of the parameter in slot `column` of an atom.
void add_derivative(run::Work_Arrays& arr, const model::Atom_Record& a, int column, double d) {
  const model::Param_Slot& ps = a.slot_at(column);
  if (ps.number == 0) return;
  arr.DERIV(ps.number) += static_cast<float>(d * ps.code);
}

// |M_perp|^2 of the vector Ms as the sums take it, times the phase's
// intensity multiplier; M is kept as the reflection's magnetic vector.
struct Magnetic_Square {
  Perpendicular_Square perp;
  double mult = 1.0, result = 0.0;
};
Magnetic_Square magnetic_square(run::Work_Arrays& arr, const model::Phase_Record& ph, int iref, const CVec& M,
                                const CVec& Ms, const std::array<double, 3>& h, const std::array<float, 6>& cell,
                                float s2, const Magnetic_Call_Options& opt) {
  Magnetic_Square q;
  q.perp = perpendicular_square(Ms, h, cell, s2);
  q.mult = ph.Mult_Int != 0 ? ph.Mult_Int : 1;
  q.result = q.perp.value * q.mult;
  Store_Magnetic_Vector(arr, ph, iref, M);
  if (opt.Vector_Out != nullptr) *opt.Vector_Out = M;
  return q;
}

// Whether the call forms the derivatives: asked for, parameters refined,
// a powder or integrated-intensity refinement, the atoms refined.
bool derivatives_wanted(const model::PCR_Model& m, const model::Phase_Record& ph, bool derivatives) {
  return derivatives && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && !ph.No_Atom_Refinement;
}

// One call of the kernel of moments carried by magnetic matrices: the
// phase, the propagation vector of the reflection and the factors that the
// sums over atoms and operators share.
struct Moment_Call {
  const model::PCR_Model& m;
  const model::Phase_Record& ph;
  const Magnetic_Call_Options& opt;
  const Phase_Moments& pm;
  Moment_Model model;
  int nsym, natm, iat0, k, nset;
  Vector_Factors vf;
  double sigma;  // the sign of the imaginary parts
  double half;   // the factor of the Fourier component
  double p;      // the magnetic amplitude (magnetic_amplitude)
  bool sine;     // sines and cosines (ICENT 1), else cosines only
  const model::Atom_Record& atom(int j) const { return m.atom(iat0 + j + 1); }
  bool contributes(const model::Atom_Record& a) const {
    return a.N_t != 0 && a.N_t != 2 && atom_on_vector(ph, a.Vek, k);
  }
  int set_of(const model::Atom_Record& a) const { return std::clamp(a.Mag, 1, nset) - 1; }
  // The moment as the sums take it: Mr - i sigma Mi, or Mr at ICENT 2.
  cplx moment(const Converted_Moment& cm, std::size_t i) const {
    return sine ? cplx(cm.Mr[i], -sigma * cm.Mi[i]) : cplx(cm.Mr[i], 0.0);
  }
};

// The magnetic matrix of every operator g and matrix set s (at g nset + s),
// times the record when the record turns the moments (any mode but "T").
void magnetic_matrices(Magnetic_Work& w, const Moment_Call& c) {
  const int nsym = c.nsym, nset = c.nset;
  const bool turn_moments = c.opt.Record != nullptr && c.opt.Mode != 'T';
  w.mag.assign(static_cast<std::size_t>(nsym * nset), DMat{});
  for (int g = 0; g < nsym; ++g) {
    const model::Phase_Operator& op = c.ph.Operators[static_cast<std::size_t>(g)];
    for (int s = 0; s < nset; ++s) {
      DMat M = s < static_cast<int>(op.Mag_Codes.size()) ? rotation_of(op.Mag_Codes[static_cast<std::size_t>(s)])
                                                           : DMat{};
      if (turn_moments) {
        const auto& X = *c.opt.Record;
        DMat P{};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t l = 0; l < 3; ++l) P[i][j] += M[i][l] * X[l][j];
        M = P;
      }
      w.mag[static_cast<std::size_t>(g * nset + s)] = M;
    }
  }
}

// E_g = T_g exp(i theta_g) (ICENT 1) or 2 T_g cos(theta_g) (ICENT 2), and
// dE_g/dtheta_g, for every atom j and operator g (at E[j nsym + g]): the
// turns formed and reduced in double, their sines, cosines and the
// anisotropic factors of all atoms in one pass, four at a time in single
// precision.  Atoms that do not contribute keep turn 0.  The atoms that
// contribute go to w.atoms, with their Debye-Waller factors in w.dw.
void moment_phase_terms(Magnetic_Work& w, const Moment_Call& c, float s2) {
  const int nsym = c.nsym, nset = c.nset, natm = c.natm;
  const std::size_t nterms = static_cast<std::size_t>(natm * nsym);
  w.E.resize(nterms);
  w.dE.resize(nterms);
  w.turn.assign(nterms, 0.0);
  w.expo.assign(nterms, 0.0);
  // The constant part of each turn: the operator's translation and the
  // magnetic phase of its matrix set.
  w.offset.resize(static_cast<std::size_t>(nsym * nset));
  for (int g = 0; g < nsym; ++g)
    for (int s = 0; s < nset; ++s)
      w.offset[static_cast<std::size_t>(g * nset + s)] =
          magnetic_phase(c.ph.Operators[static_cast<std::size_t>(g)], s) * c.vf.ksign + w.ht[static_cast<std::size_t>(g)];
  w.atoms.clear();
  w.dw.clear();
  bool any_aniso = false;
  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = c.atom(j);
    if (!c.contributes(a)) continue;
    w.atoms.push_back(j);
    w.dw.push_back(-a.P(Atom_Column::Biso) * s2);
    const std::array<double, 3> x = atom_position(a, c.opt);
    const int s = c.set_of(a);
    const double b11 = a.P(Atom_Column::Beta11), b22 = a.P(Atom_Column::Beta22), b33 = a.P(Atom_Column::Beta33),
                 b12 = a.P(Atom_Column::Beta12), b13 = a.P(Atom_Column::Beta13), b23 = a.P(Atom_Column::Beta23);
    const bool aniso = b11 != 0.0 || b22 != 0.0 || b33 != 0.0 || b12 != 0.0 || b13 != 0.0 || b23 != 0.0;
    any_aniso = any_aniso || aniso;
    double* turn = w.turn.data() + static_cast<std::size_t>(j * nsym);
    double* expo = w.expo.data() + static_cast<std::size_t>(j * nsym);
    const double mph = a.P(Atom_Column::Mphas) * c.vf.ksign;
    for (int g = 0; g < nsym; ++g) {
      const auto& q = w.hr[static_cast<std::size_t>(g)];
      turn[g] = w.offset[static_cast<std::size_t>(g * nset + s)] + mph + q[0] * x[0] + q[1] * x[1] + q[2] * x[2];
      if (aniso)
        expo[g] = -(b11 * q[0] * q[0] + b22 * q[1] * q[1] + b33 * q[2] * q[2] +
                    2.0 * (b12 * q[0] * q[1] + b13 * q[0] * q[2] + b23 * q[1] * q[2]));
    }
  }
  phase_terms(w.turn.data(), any_aniso ? w.expo.data() : nullptr, static_cast<int>(nterms), c.sine, w.E.data(),
              w.dE.data());
  isotropic_factors(w.dw);
}

// M = sum_j w_j sum_g M_g m_j E_jg = sum_g M_g A_g with A_g = sum_j w_j m_j
// E_jg summed per magnetic-matrix set: the matrices leave the atom loop.
// w.weight keeps each atom's weight without its occupancy.
CVec moment_vector(Run_Context& rc, int ipat, Magnetic_Work& w, const Moment_Call& c, float s2) {
  const int nsym = c.nsym, nset = c.nset;
  std::vector<double>& weight_no_occ = w.weight;
  weight_no_occ.assign(static_cast<std::size_t>(c.natm), 0.0);
  w.acc.assign(static_cast<std::size_t>(nsym * nset), CVec{});
  Form_Factors ff(rc, ipat, s2);
  for (std::size_t n = 0; n < w.atoms.size(); ++n) {
    const int j = w.atoms[n];
    const model::Atom_Record& a = c.atom(j);
    const double f = form_factor_of(ff, c.opt, c.iat0, j);
    const double wno = c.p * w.dw[n] * f * c.half;
    weight_no_occ[static_cast<std::size_t>(j)] = wno;
    const double wa = wno * a.P(Atom_Column::Occ);
    const Converted_Moment& cm = c.pm.atoms[static_cast<std::size_t>(j)];
    CVec u{};
    for (std::size_t i = 0; i < 3; ++i) u[i] = wa * c.moment(cm, i);
    const int s = c.set_of(a);
    const cplx* Ej = w.E.data() + static_cast<std::size_t>(j * nsym);
    CVec* A = w.acc.data() + static_cast<std::size_t>(s * nsym);
    for (int g = 0; g < nsym; ++g)
      for (std::size_t i = 0; i < 3; ++i) A[g][i] += times(u[i], Ej[g]);
  }
  CVec M{};
  for (int s = 0; s < nset; ++s)
    for (int g = 0; g < nsym; ++g) {
      const DMat& Mg = w.mag[static_cast<std::size_t>(g * nset + s)];
      const CVec& A = w.acc[static_cast<std::size_t>(s * nsym + g)];
      for (std::size_t i = 0; i < 3; ++i) M[i] += Mg[i][0] * A[0] + Mg[i][1] * A[1] + Mg[i][2] * A[2];
    }
  return M;
}

// d(result) = 2 mult Re(sum_i conj(W_i) dM_i) with dM = sum over atoms and
// operators of M_g dm E_g-like terms: contracting W with each magnetic
// matrix first, WM_g[c] = sum_i conj(W_i) M_g[i][c], leaves per atom and
// operator the scalar z_g = WM_g . m and the three WM_g[c].
void moment_derivatives(run::Work_Arrays& arr, Magnetic_Work& w, const Moment_Call& c, const CVec& W, double mult,
                        float s2) {
  const int nsym = c.nsym, nset = c.nset;
  w.acc.assign(static_cast<std::size_t>(nsym * nset), CVec{});
  for (int g = 0; g < nsym; ++g)
    for (int s = 0; s < nset; ++s) {
      const DMat& Mg = w.mag[static_cast<std::size_t>(g * nset + s)];
      CVec& wm = w.acc[static_cast<std::size_t>(s * nsym + g)];
      for (std::size_t q = 0; q < 3; ++q)
        wm[q] = std::conj(W[0]) * Mg[0][q] + std::conj(W[1]) * Mg[1][q] + std::conj(W[2]) * Mg[2][q];
    }
  const double two_mult = 2.0 * mult;
  for (int j = 0; j < c.natm; ++j) {
    const model::Atom_Record& a = c.atom(j);
    if (!c.contributes(a)) continue;
    const double wno = w.weight[static_cast<std::size_t>(j)];
    const double occ = a.P(Atom_Column::Occ);
    const Converted_Moment& cm = c.pm.atoms[static_cast<std::size_t>(j)];
    CVec mc{};
    for (std::size_t i = 0; i < 3; ++i) mc[i] = c.moment(cm, i);
    const int s = c.set_of(a);
    const cplx* Ej = w.E.data() + static_cast<std::size_t>(j * nsym);
    const cplx* dEj = w.dE.data() + static_cast<std::size_t>(j * nsym);
    const CVec* WM = w.acc.data() + static_cast<std::size_t>(s * nsym);
    // Sums over the operators: Re(z E) (the atom's M / Occ), Re(z dE) q_c
    // and Re(z dE) (position and MagPh), and sum E WM[c] (the moments).
    double so = 0.0, sph = 0.0;
    std::array<double, 3> sx{};
    CVec sm{};
    for (int g = 0; g < nsym; ++g) {
      const cplx E = Ej[g], dE = dEj[g];
      const CVec& wm = WM[g];
      const cplx z = times(wm[0], mc[0]) + times(wm[1], mc[1]) + times(wm[2], mc[2]);
      so += z.real() * E.real() - z.imag() * E.imag();
      const double zd = z.real() * dE.real() - z.imag() * dE.imag();
      const auto& q = w.hr[static_cast<std::size_t>(g)];
      for (std::size_t r = 0; r < 3; ++r) {
        sx[r] += zd * q[r];
        sm[r] += times(wm[r], E);
      }
      sph += zd;
    }
    const double wo = wno * occ, wt = two_pi * wo;
    // Positions, turned back by a record with a shift (d/dx = X^T d/dx').
    std::array<double, 3> dx{};
    for (std::size_t r = 0; r < 3; ++r) dx[r] = two_mult * wt * sx[r];
    turn_back(c.opt, dx);
    for (int r = 0; r < 3; ++r) add_derivative(arr, a, 1 + r, dx[static_cast<std::size_t>(r)]);
    const double d_occ = two_mult * wno * so;
    add_derivative(arr, a, 4, -static_cast<double>(s2) * occ * d_occ);
    add_derivative(arr, a, 5, d_occ);
    // Moments: d M / d Mr_c = sum_g M_g[.][c] E_g wo; d M / d Mi_c the same
    // times -i sigma (ICENT 1; Mi does not enter at ICENT 2).
    std::array<double, 3> dr{}, di{};
    for (std::size_t r = 0; r < 3; ++r) {
      dr[r] = two_mult * wo * sm[r].real();
      di[r] = c.sine ? two_mult * wo * c.sigma * sm[r].imag() : 0.0;
    }
    if (c.model == Moment_Model::Axis) {
      for (int r = 0; r < 3; ++r) {
        add_derivative(arr, a, 6 + r, dr[static_cast<std::size_t>(r)]);
        add_derivative(arr, a, 9 + r, di[static_cast<std::size_t>(r)]);
      }
    } else {
      const Moment_Slots& slots = c.model == Moment_Model::Helix ? helix_slots : spherical_slots;
      for (std::size_t q = 0; q < 4; ++q) {
        double sr = 0.0, si = 0.0;
        for (std::size_t r = 0; r < 3; ++r) {
          sr += dr[r] * cm.dMr[r][q];
          si += di[r] * cm.dMi[r][q];
        }
        if (slots.re[q] != 0) add_derivative(arr, a, slots.re[q], sr);
        if (slots.im[q] != 0) add_derivative(arr, a, slots.im[q], si);
      }
    }
    add_derivative(arr, a, 12, two_mult * wt * c.vf.ksign * sph);
  }
}

// The kernel of moments carried by magnetic matrices (the plain and the
// helix kernel): the model says how the atom lines give the moments.
float moment_kernel(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                    const orbelin::Vec3F& h_in, float s2, bool derivatives, const Magnetic_Call_Options& opt,
                    Moment_Model model) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(iph, ipat);
  auto& arr = rc.Arrays;
  Magnetic_Work& w = rc.State<Magnetic_Work>();
  natm = std::max(natm, 0);
  nsym = std::clamp(nsym, 0, static_cast<int>(ph.Operators.size()));
  // The reflection (transformed by the record in mode T).
  const std::array<double, 3> h = reflection_of(h_in, opt);
  // The propagation vector of the reflection.
  const int k = opt.Vector >= 0 ? opt.Vector
                                : arr.IHKL(static_cast<std::size_t>(iref), static_cast<std::size_t>(ipat));
  const Vector_Factors vf = Magnetic_Vector_Factors(ph, k);
  const double sigma = opt.Opposite ? -vf.ksign : vf.ksign;
  const Phase_Moments& pm = converted_moments(rc, w, ipat, iph, natm, iat0, model);
  // The helix's Fourier component carries the factor 1/2 on every reflection.
  const double half = model == Moment_Model::Helix ? 0.5 : vf.half;
  const Moment_Call c{m,    ph, opt, pm, model, nsym, natm, iat0, k, std::max(ph.MagMat, 1), vf, sigma, half,
                      magnetic_amplitude(ph, icent), icent != 2};
  rotated_reflection(w, ph, nsym, h);
  magnetic_matrices(w, c);
  moment_phase_terms(w, c, s2);
  const CVec M = moment_vector(rc, ipat, w, c, s2);

  const Magnetic_Square q = magnetic_square(arr, ph, iref, M, M, h, pp.Phase_Cell, s2, opt);
  if (derivatives_wanted(m, ph, derivatives)) moment_derivatives(arr, w, c, q.perp.W, q.mult, s2);
  return static_cast<float>(q.result);
}

// One call of the kernel of basis-function coefficients: the phase, the
// propagation vector of the reflection, the domain's turn of the moments
// and what the sums over atoms and operators share.
struct Basis_Call {
  model::PCR_Model& m;
  const model::Phase_Record& ph;
  const Magnetic_Call_Options& opt;
  int nsym, natm, iat0, k;
  Vector_Factors vf;
  double sigma;  // the sign of the imaginary parts
  double ch;     // -1 for the opposite chirality
  double p0;     // the magnetic amplitude (magnetic_amplitude)
  bool sine;     // sines and cosines (ICENT 1), else cosines only
  DMat Q;        // the magnetic domain's turn of the moments
  int nb = 0;    // basis functions used
  int nsets = 0;  // basis-vector sets the atoms use
  model::Atom_Record& atom(int j) const { return m.atom(iat0 + j + 1); }
  bool contributes(const model::Atom_Record& a) const {
    return a.N_t != 0 && a.N_t != 2 && atom_on_vector(ph, a.Vek, k);
  }
  // 1, or -i sigma for a basis function marked imaginary.
  cplx unit(int b) const {
    const bool imaginary = b < static_cast<int>(ph.Basis_Imag_Flags.size()) &&
                           ph.Basis_Imag_Flags[static_cast<std::size_t>(b)] == 1;
    return imaginary ? cplx(0.0, -sigma) : cplx(1.0, 0.0);
  }
  // V_bk of set s (0-based) and operator g, turned by the domain.
  CVec basis(int s, int g, int b) const {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(g)];
    CVec v{};
    if (s < 0 || s >= static_cast<int>(op.Basis_Real.size()) ||
        b >= static_cast<int>(op.Basis_Real[static_cast<std::size_t>(s)].size()))
      return v;
    const auto& re = op.Basis_Real[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)];
    const bool has_im = s < static_cast<int>(op.Basis_Imag.size()) &&
                        b < static_cast<int>(op.Basis_Imag[static_cast<std::size_t>(s)].size());
    CVec u{};
    for (std::size_t c = 0; c < 3; ++c) {
      const double im = has_im ? op.Basis_Imag[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)][c] : 0.0;
      u[c] = cplx(re[c], -ch * sigma * im);
    }
    for (std::size_t i = 0; i < 3; ++i) v[i] = Q[i][0] * u[0] + Q[i][1] * u[1] + Q[i][2] * u[2];
    return v;
  }
};

// The atom slot of basis coefficient b (0-based): C1..C6, then C7..C9.
int coefficient_slot(int b) { return b < 6 ? 6 + b : 7 + b; }

// The basis vectors of every set the atoms use (at (s nsym + g) nb + b), once per call.
void basis_vectors(Magnetic_Work& w, const Basis_Call& c) {
  const int nsym = c.nsym, nb = c.nb, nsets = c.nsets;
  w.basis.assign(static_cast<std::size_t>(std::max(nsets, 0) * nsym * nb), CVec{});
  for (int s = 0; s < nsets; ++s)
    for (int g = 0; g < nsym; ++g)
      for (int b = 0; b < nb; ++b) w.basis[static_cast<std::size_t>((s * nsym + g) * nb + b)] = c.basis(s, g, b);
}

// The turns of every contributing atom and operator, their phase terms
// and the atoms' Debye-Waller factors in one pass each; a refined MagPh is
// reduced to its fractional part first.
void basis_phase_terms(Magnetic_Work& w, const Basis_Call& c, float s2) {
  const int nsym = c.nsym, natm = c.natm;
  const std::size_t nterms = static_cast<std::size_t>(natm * nsym);
  w.E.resize(nterms);
  w.dE.resize(nterms);
  w.turn.assign(nterms, 0.0);
  w.atoms.clear();
  w.dw.clear();
  for (int j = 0; j < natm; ++j) {
    model::Atom_Record& a = c.atom(j);
    model::Param_Slot& mp = a.slot(Atom_Column::Mphas);
    if (mp.number != 0) mp.value -= std::trunc(mp.value);
    if (!c.contributes(a) || a.Mag < 1) continue;
    w.atoms.push_back(j);
    w.dw.push_back(-a.P(Atom_Column::Biso) * s2);
    const std::array<double, 3> x = atom_position(a, c.opt);
    double* turn = w.turn.data() + static_cast<std::size_t>(j * nsym);
    const double mph = c.sigma * a.P(Atom_Column::Mphas);
    for (int g = 0; g < nsym; ++g) {
      const auto& q = w.hr[static_cast<std::size_t>(g)];
      turn[g] = q[0] * x[0] + q[1] * x[1] + q[2] * x[2] + mph + w.ht[static_cast<std::size_t>(g)];
    }
  }
  phase_terms(w.turn.data(), nullptr, static_cast<int>(nterms), true, w.E.data(), w.dE.data());
  isotropic_factors(w.dw);
}

// M = sum_j p_j sum_g E_jg sum_b c_jb V_gb = sum_gb A_gb V_gb with
// A_gb = sum_j p_j c_jb E_jg summed per set: the basis vectors leave the
// atom loop.  w.weight keeps each atom's weight without the occupancy.
CVec basis_vector_sum(Run_Context& rc, int ipat, Magnetic_Work& w, const Basis_Call& c, float s2) {
  const int nsym = c.nsym, nb = c.nb;
  std::vector<double>& pno = w.weight;
  pno.assign(static_cast<std::size_t>(c.natm), 0.0);
  w.coef.assign(static_cast<std::size_t>(std::max(c.nsets, 0) * nsym * nb), cplx{});
  Form_Factors ff(rc, ipat, s2);
  for (std::size_t n = 0; n < w.atoms.size(); ++n) {
    const int j = w.atoms[n];
    const model::Atom_Record& a = c.atom(j);
    const double f = form_factor_of(ff, c.opt, c.iat0, j);
    pno[static_cast<std::size_t>(j)] = c.p0 * f * w.dw[n];
    const double pj = pno[static_cast<std::size_t>(j)] * a.P(Atom_Column::Occ);
    const int s = a.Mag - 1;
    std::array<cplx, 9> u{};
    for (int b = 0; b < nb; ++b) u[static_cast<std::size_t>(b)] = pj * c.vf.half * a.P_at(coefficient_slot(b)) * c.unit(b);
    const cplx* Ej = w.E.data() + static_cast<std::size_t>(j * nsym);
    cplx* A = w.coef.data() + static_cast<std::size_t>(s * nsym * nb);
    for (int g = 0; g < nsym; ++g)
      for (int b = 0; b < nb; ++b) A[g * nb + b] += times(u[static_cast<std::size_t>(b)], Ej[g]);
  }
  CVec M{};
  for (std::size_t n = 0; n < w.coef.size(); ++n) {
    const CVec& V = w.basis[n];
    for (std::size_t i = 0; i < 3; ++i) M[i] += times(w.coef[n], V[i]);
  }
  return M;
}

// d(result) = 2 mult Re(sum_i conj(W_i) Re_or_not(dM_i)); at ICENT 2 W
// is real, so taking the real part of dM changes nothing and every
// derivative goes through WV_gb = sum_i conj(W_i) V_gb[i].
void basis_derivatives(run::Work_Arrays& arr, Magnetic_Work& w, const Basis_Call& c, const CVec& W, double mult,
                       float s2) {
  const int nsym = c.nsym, nb = c.nb;
  w.coef.assign(w.basis.size(), cplx{});
  for (std::size_t n = 0; n < w.basis.size(); ++n) {
    const CVec& V = w.basis[n];
    w.coef[n] = times(std::conj(W[0]), V[0]) + times(std::conj(W[1]), V[1]) + times(std::conj(W[2]), V[2]);
  }
  const double two_mult = 2.0 * mult;
  std::array<cplx, 9> ub{};
  for (int b = 0; b < nb; ++b) ub[static_cast<std::size_t>(b)] = c.unit(b);
  for (const int j : w.atoms) {
    const model::Atom_Record& a = c.atom(j);
    const double po = w.weight[static_cast<std::size_t>(j)], occ = a.P(Atom_Column::Occ);
    const int s = a.Mag - 1;
    std::array<cplx, 9> cb{}, sc{};
    for (int b = 0; b < nb; ++b)
      cb[static_cast<std::size_t>(b)] = c.vf.half * a.P_at(coefficient_slot(b)) * ub[static_cast<std::size_t>(b)];
    const cplx* Ej = w.E.data() + static_cast<std::size_t>(j * nsym);
    const cplx* WV = w.coef.data() + static_cast<std::size_t>(s * nsym * nb);
    // Over the operators: sum E WS (WS = sum_b c_b WV_b, the atom's M / Occ
    // against W), the same times q_c (positions), and sum E WV_b
    // (coefficients).
    cplx so{};
    std::array<cplx, 3> sx{};
    for (int g = 0; g < nsym; ++g) {
      const cplx E = Ej[g];
      cplx ws{};
      for (int b = 0; b < nb; ++b) {
        const cplx wv = WV[g * nb + b];
        ws += times(cb[static_cast<std::size_t>(b)], wv);
        sc[static_cast<std::size_t>(b)] += times(E, wv);
      }
      const cplx t = times(E, ws);
      so += t;
      const auto& q = w.hr[static_cast<std::size_t>(g)];
      for (std::size_t k3 = 0; k3 < 3; ++k3) sx[k3] += t * q[k3];
    }
    // d/dx: i 2 pi po occ sum t q; Re(i z) = -Im(z).
    const double wt = two_mult * two_pi * po * occ;
    std::array<double, 3> dx{};
    for (std::size_t k3 = 0; k3 < 3; ++k3) dx[k3] = -wt * sx[k3].imag();
    turn_back(c.opt, dx);
    for (int k3 = 0; k3 < 3; ++k3) add_derivative(arr, a, 1 + k3, dx[static_cast<std::size_t>(k3)]);
    const double d_occ = two_mult * po * so.real();
    add_derivative(arr, a, 4, -static_cast<double>(s2) * occ * d_occ);
    add_derivative(arr, a, 5, d_occ);
    add_derivative(arr, a, 12, -wt * c.sigma * so.imag());
    for (int b = 0; b < nb; ++b)
      add_derivative(arr, a, coefficient_slot(b),
                     two_mult * po * occ * c.vf.half *
                         times(ub[static_cast<std::size_t>(b)], sc[static_cast<std::size_t>(b)]).real());
  }
}

}  // namespace

float StrFac_Jbt1(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                  const orbelin::Vec3F& h, float s2, bool derivatives, const Magnetic_Call_Options& opt) {
  const Moment_Model model = rc.Model.phase(iph).Jbt >= model::jbt::Magnetic ? Moment_Model::Axis : Moment_Model::Spherical;
  return moment_kernel(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, s2, derivatives, opt, model);
}

float StrFac_Jbt1_C(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                    const orbelin::Vec3F& h, float s2, bool derivatives, const Magnetic_Call_Options& opt) {
  return moment_kernel(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, s2, derivatives, opt,
                       Moment_Model::Helix);
}

float StrFac_Jbt1_B(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                    const orbelin::Vec3F& h_in, float s2, bool derivatives, const Magnetic_Call_Options& opt) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(iph, ipat);
  auto& arr = rc.Arrays;
  Magnetic_Work& w = rc.State<Magnetic_Work>();
  natm = std::max(natm, 0);
  nsym = std::clamp(nsym, 0, static_cast<int>(ph.Operators.size()));
  // The reflection and the domain: a twin ("T") turns h, a magnetic domain
  // the moments.
  const std::array<double, 3> h = reflection_of(h_in, opt);
  DMat Q{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  if (opt.Record != nullptr && opt.Mode != 'T') Q = to_double(*opt.Record, 1);
  const int k = opt.Vector >= 0 ? opt.Vector
                                : arr.IHKL(static_cast<std::size_t>(iref), static_cast<std::size_t>(ipat));
  const Vector_Factors vf = Magnetic_Vector_Factors(ph, k);
  Basis_Call c{m,  ph, opt, nsym, natm, iat0, k, vf, static_cast<double>(vf.ksign), opt.Opposite ? -1.0 : 1.0,
               magnetic_amplitude(ph, icent), icent != 2, Q};
  rotated_reflection(w, ph, nsym, h);
  c.nb = std::min(std::clamp(ph.N_Bas, 0, model::NBASIS), 9);
  for (int j = 0; j < natm; ++j) c.nsets = std::max(c.nsets, m.atom(iat0 + j + 1).Mag);
  basis_vectors(w, c);
  basis_phase_terms(w, c, s2);
  const CVec M = basis_vector_sum(rc, ipat, w, c, s2);

  CVec Mv{};
  for (std::size_t i = 0; i < 3; ++i) Mv[i] = c.sine ? M[i] : cplx(M[i].real(), 0.0);
  const Magnetic_Square q = magnetic_square(arr, ph, iref, M, Mv, h, pp.Phase_Cell, s2, opt);
  if (derivatives_wanted(m, ph, derivatives)) basis_derivatives(arr, w, c, q.perp.W, q.mult, s2);
  return static_cast<float>(q.result);
}

float StrFac_Jbt5(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                  const std::array<int, 3>& hi, const orbelin::Vec3F& h, float s2, bool derivatives, int vector) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  auto& arr = rc.Arrays;
  Magnetic_Work& w = rc.State<Magnetic_Work>();
  natm = std::max(natm, 0);
  if (natm == 0) return 0.0f;
  const int k = vector >= 0 ? vector : arr.IHKL(static_cast<std::size_t>(iref), static_cast<std::size_t>(ipat));
  const double sigma = Magnetic_Vector_Factors(ph, k).ksign;
  const bool satellite = k != 0;

  // The cone axis from the first atom's Phi and Theta (slots 9, 10).
  if (static_cast<int>(w.cones.size()) < iph) w.cones.resize(static_cast<std::size_t>(iph));
  Cone_Axis& cone = w.cones[static_cast<std::size_t>(iph - 1)];
  const model::Atom_Record& first = m.atom(iat0 + 1);
  const auto& cell = m.phase_pattern(iph, ipat).Phase_Cell;
  if (!cone.ready || cone.phi != first.P_at(9) || cone.theta != first.P_at(10) || cone.cell != cell) {
    if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) {
      if (icent != 1) *out << " Warning! ICENT should be equal to 1\n";
      if (nsym != 0) *out << " Warning! NSYM should be equal to 0\n";
    }
    cone.ready = true;
    cone.phi = first.P_at(9);
    cone.theta = first.P_at(10);
    cone.cell = cell;
    const orbelin::Mat3F C = orbelin::math::Inverse3_Adjugate(orbelin::crystal::Crystal_To_Orthonormal_Matrix(
        {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame));
    const double p = cone.phi * deg, t = cone.theta * deg;
    const double sp = std::sin(p), cp = std::cos(p), st = std::sin(t), ct = std::cos(t);
    auto fractional = [&](const std::array<double, 3>& v) {
      std::array<double, 3> out{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) out[i] += static_cast<double>(C[i][j]) * v[j];
      return out;
    };
    cone.ec = fractional({st * cp, st * sp, ct});
    cone.d_phi = fractional({-st * sp * deg, st * cp * deg, 0.0});
    cone.d_theta = fractional({ct * cp * deg, ct * sp * deg, -st * deg});
  }

  // The geometric factor of the angle between the scattering vector and the
  // axis: (1 + E^2)/4 at a satellite, 1 - E^2 at a fundamental reflection.
  const double s = std::sqrt(static_cast<double>(s2));
  auto dot = [&](const std::array<double, 3>& v) { return (h[0] * v[0] + h[1] * v[1] + h[2] * v[2]) / (2.0 * s); };
  const double E = dot(cone.ec);
  const double geo = satellite ? 0.25 * (1.0 + E * E) : std::abs(1.0 - E * E);

  std::vector<double>& pw = w.weight;  // per atom: cos, sin, p (without Occ)
  pw.assign(static_cast<std::size_t>(3 * natm), 0.0);
  double re = 0.0, im = 0.0;
  Form_Factors ff(rc, ipat, s2);
  for (int j = 0; j < natm; ++j) {
    model::Atom_Record& a = m.atom(iat0 + j + 1);
    model::Param_Slot& phase_slot = a.slot(model::Atom_Column::Phase);
    if (phase_slot.number != 0) phase_slot.value -= std::trunc(phase_slot.value);
    const double mom = a.P_at(6), phic = a.P_at(7) * deg;
    const double K = mom * (satellite ? std::sin(phic) : std::cos(phic));
    double t = hi[0] * static_cast<double>(a.P(Atom_Column::X)) + hi[1] * static_cast<double>(a.P(Atom_Column::Y)) +
               hi[2] * static_cast<double>(a.P(Atom_Column::Z));
    if (satellite) t += sigma * a.P_at(8);
    t = two_pi * (t - std::floor(t));
    const double f = ff.of_atom(iat0 + j + 1);
    const double po = 0.2696 * f * std::exp(-static_cast<double>(a.P(Atom_Column::Biso)) * s2);
    const std::size_t b = static_cast<std::size_t>(3 * j);
    pw[b] = std::cos(t);
    pw[b + 1] = std::sin(t);
    pw[b + 2] = po;
    re += po * a.P(Atom_Column::Occ) * K * pw[b];
    im += po * a.P(Atom_Column::Occ) * K * pw[b + 1];
  }
  const double h2 = re * re + im * im;
  const double result = geo * h2;

  const bool deriv = derivatives && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && !ph.No_Atom_Refinement;
  if (!deriv) return static_cast<float>(result);
  auto add = [&](const model::Atom_Record& a, int column, double d) {
    const model::Param_Slot& ps = a.slot_at(column);
    if (ps.number == 0) return;
    arr.DERIV(ps.number) += static_cast<float>(d * ps.code);
  };
  const double G = 2.0 * geo;
  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    const std::size_t b = static_cast<std::size_t>(3 * j);
    const double cs = pw[b], sn = pw[b + 1], po = pw[b + 2];
    const double occ = a.P(Atom_Column::Occ), mom = a.P_at(6), phic = a.P_at(7) * deg;
    const double kf = satellite ? std::sin(phic) : std::cos(phic);  // K / Mom
    const double c = po * occ * mom * kf * cs, sj = po * occ * mom * kf * sn;
    const double turn = im * c - re * sj;  // d(Re^2 + Im^2)/d(phase angle) / 2
    const double along = re * cs + im * sn;
    for (int q = 0; q < 3; ++q) add(a, 1 + q, G * two_pi * hi[static_cast<std::size_t>(q)] * turn);
    add(a, 4, -static_cast<double>(s2) * G * (re * c + im * sj));
    add(a, 5, G * po * mom * kf * along);
    add(a, 6, G * po * occ * kf * along);
    add(a, 7, G * along * po * occ * mom * deg * (satellite ? std::cos(phic) : -std::sin(phic)));
    if (satellite) add(a, 8, G * two_pi * sigma * turn);
  }
  const double dgeo = satellite ? 0.5 * E : -2.0 * E * (1.0 - E * E < 0.0 ? -1.0 : 1.0);
  add(first, 9, h2 * dgeo * dot(cone.d_phi));
  add(first, 10, h2 * dgeo * dot(cone.d_theta));
  return static_cast<float>(result);
}

void Write_Magnetic_Fourier_Coefs(Run_Context& rc, int ipat, int iph, int iat0) {
  std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel);
  if (out == nullptr) return;
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  const auto& cell = m.phase_pattern(iph, ipat).Phase_Cell;
  const orbelin::Mat3F C = orbelin::math::Inverse3_Adjugate(orbelin::crystal::Crystal_To_Orthonormal_Matrix(
      {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame));
  *out << "\n => Crystallographic components of Fourier Coefficients of Magnetic Moments\n\n"
       << "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)\n\n";
  for (int j = 1; j <= ph.Nat; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j);
    auto part = [&](int first) {
      const double mo = a.P_at(first), phi = a.P_at(first + 1) * deg, th = a.P_at(first + 2) * deg;
      return axis_components(C, cell, {mo * std::cos(phi) * std::sin(th), mo * std::sin(phi) * std::sin(th),
                                       mo * std::cos(th)});
    };
    const auto R = part(6), I = part(9);
    std::string label = a.Label.substr(0, 6);
    label.resize(6, ' ');
    std::string line = "     " + label;
    for (const double v : {R[0], R[1], R[2], I[0], I[1], I[2], static_cast<double>(a.P(Atom_Column::Mphas))})
      line += orbelin::text::Write_F(v, 10, 4);
    *out << line << '\n';
  }
}

namespace {
struct Domain_File {
  bool tried = false;
};
}  // namespace

// The file is a channel of the run, so that its close at the end of the run
// is checked like every other output's.
std::ostream* Magnetic_Domain_File(Run_Context& rc) {
  Domain_File& f = rc.State<Domain_File>();
  if (!f.tried) {
    f.tried = true;
    const std::string name = std::string(orbelin::text::Trim_Right(rc.Code)) + "_mdom.hkl";
    run::Output_File out(rc, name,
                         run::Output_Form{}.told_by(orbelin::text::Line_By_Line_Test(
                             {{orbelin::text::Layout_Literal(Domain_File_Heading[0]) + "{#2}"},
                              {orbelin::text::Layout_Literal(Domain_File_Heading[1])}})));
    if (out.is_open()) {
      out.to_channel(run::Domain_Hkl_Channel);
    } else if (std::fstream* listing = run::Channel_Stream(rc, run::Listing_Channel)) {
      *listing << " => Error opening file: " << name << '\n';
    }
  }
  return run::Channel_Stream(rc, run::Domain_Hkl_Channel);
}

float StrFac_Config_A(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                      const orbelin::Vec3F& h, float s2, std::span<const float> form_factors,
                      const Magnetic_Call_Options& opt) {
  Magnetic_Call_Options o = opt;
  o.Form_Factors = form_factors;
  return StrFac_Jbt1(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, s2, false, o);
}

float StrFac_Config_B(Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                      const orbelin::Vec3F& h, float s2, std::span<const float> form_factors,
                      const Magnetic_Call_Options& opt) {
  Magnetic_Call_Options o = opt;
  o.Form_Factors = form_factors;
  return StrFac_Jbt1_B(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, s2, false, o);
}

Magnetic_Interaction Magnetic_Interaction_Of(Run_Context& rc, int ipat, int iph, const orbelin::Vec3F& h,
                                             int vector, float s2, const Magnetic_Call_Options& domain) {
  const model::Phase_Record& ph = rc.Model.phase(iph);
  Magnetic_Interaction r;
  Magnetic_Call_Options opt = domain;
  opt.Vector = std::max(vector, 0);
  opt.Vector_Out = &r.M;
  opt.Form_Factors = {};
  if (ph.Hel == 2 || ph.Isy == model::isy::Basis_Functions) opt.Shift = nullptr;
  const int nat = ph.Nat, iat0 = rc.Model.atoms_before(iph);
  if (ph.Hel == 2)
    r.M_perp2 = StrFac_Jbt1_C(rc, ipat, 0, iph, ph.Nsym, nat, iat0, ph.Cen, h, s2, false, opt);
  else if (ph.Isy == model::isy::Basis_Functions)
    r.M_perp2 = StrFac_Jbt1_B(rc, ipat, 0, iph, ph.Nsym, nat, iat0, ph.Cen, h, s2, false, opt);
  else
    r.M_perp2 = StrFac_Jbt1(rc, ipat, 0, iph, ph.Nsym, nat, iat0, ph.Cen, h, s2, false, opt);
  // Cartesian M from the unit-axis components, and the scattering vector
  // (fractional reciprocal components carried by the transpose of the
  // Cartesian-to-crystal matrix).
  const auto& cell = rc.Model.phase_pattern(iph, ipat).Phase_Cell;
  const orbelin::Mat3F cr = orbelin::crystal::Crystal_To_Orthonormal_Matrix(
      {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame);
  const orbelin::Mat3F C = orbelin::math::Inverse3_Adjugate(cr);
  CVec Mc{};
  std::array<double, 3> q{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      Mc[i] += static_cast<double>(cr[i][j]) / cell[j] * r.M[j];
      q[i] += static_cast<double>(C[j][i]) * h[j];
    }
  }
  const double qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  const cplx along = qq > 0.0 ? (Mc[0] * q[0] + Mc[1] * q[1] + Mc[2] * q[2]) / qq : cplx{};
  for (std::size_t i = 0; i < 3; ++i) r.M_perp[i] = Mc[i] - along * q[i];
  return r;
}

}  // namespace engine::structure_factors
