/*
 * Computes the complex scattering factor FR + i FI of extended objects held as atoms, with its
 * derivatives by their parameters. Object_Form_Factor branches on the atom's type: the isotropic
 * types need s^2 alone, the finite bodies turn the Cartesian scattering vector into their own
 * frame for Finite_Object_Amplitude, and the harmonic shells go to Object_Form_Factor_RB.
 * Orientation and cell matrices are kept in the run's Object_State and rebuilt when the angles or
 * cell they came from differ. A caller passing an Object_Frame must set F first; v and the
 * gradients by the body-frame vector come back in it.
 */
#include "engine/structure_factors/objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/model/slots.h"
#include "engine/structure_factors/density_atoms.h"
#include "orbelin/reflections/cubic_harmonics.h"
#include "orbelin/reflections/spherical_bessel.h"
#include "orbelin/reflections/spherical_harmonics.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::structure_factors {

using orbelin::Mat3;
using orbelin::Vec3;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double four_pi_3 = 4.0 * pi / 3.0;

// sin(q a) / q and its derivatives by q and by a; a where q vanishes.
struct Sinc {
  double v, dq, da;
};
Sinc sinc(double q, double a) {
  const double t = q * a;
  // The quotients lose digits and end in 0 / 0 as t nears 0, so the power series takes over. a = 0
  // also lands here and gives v = 0, da = 1.
  if (std::abs(t) < 1.0e-2) {
    const double t2 = t * t;
    return {a * (1.0 - t2 / 6.0 + t2 * t2 / 120.0), a * a * (-t / 3.0 + t * t2 / 30.0),
            1.0 - t2 / 2.0 + t2 * t2 / 24.0};
  }
  return {std::sin(t) / q, (t * std::cos(t) - std::sin(t)) / (q * q), std::cos(t)};
}

// R J1(q R) / q = R^2 j(x), j(x) = J1(x) / x, x = q R, and its derivatives
// by q and by R; R^2 / 2 where q vanishes.
struct Bessel_Term {
  double v, dq, dR;
};
Bessel_Term bessel_term(double q, double R) {
  const double x = q * R;
  double j, dj;
  if (std::abs(x) < 1.0e-2) {
    const double x2 = x * x;
    j = 0.5 - x2 / 16.0 + x2 * x2 / 384.0;
    dj = -x / 8.0 + x * x2 / 96.0;
  } else {
    // std::cyl_bessel_j takes no negative argument. J0 is even and J1 odd, so just j1 needs its
    // sign restored.
    const double j0 = std::cyl_bessel_j(0.0, std::abs(x)), j1 = std::cyl_bessel_j(1.0, std::abs(x)) * (x < 0 ? -1.0 : 1.0);
    j = j1 / x;
    dj = j0 / x - 2.0 * j1 / (x * x);
  }
  return {R * R * j, R * R * R * dj, 2.0 * R * j + R * R * q * dj};
}

// The amplitude of a uniform sphere, 3 (sin x - x cos x) / x^3, and its
// derivative.
void uniform_sphere(double x, double& phi, double& dphi) {
  // sin x and x cos x agree up to order x^3 (at x = 0.1 they differ by about 3.3e-4), so the
  // closed form loses digits below this and the series replaces it.
  if (std::abs(x) < 0.1) {
    const double x2 = x * x;
    phi = 1.0 - x2 / 10.0 + x2 * x2 / 280.0 - x2 * x2 * x2 / 15120.0;
    dphi = x * (-0.2 + x2 / 70.0 - x2 * x2 / 2520.0);
    return;
  }
  const double s = std::sin(x), c = std::cos(x), x2 = x * x;
  phi = 3.0 * (s - x * c) / (x2 * x);
  dphi = 3.0 * s / x2 - 9.0 * (s - x * c) / (x2 * x2);
}

// The sphere of density (1 - r/R)^2: 60 (x cos x - 3 sin x + 2 x) / x^5, and
// its derivative.
void graded_sphere(double x, double& phi, double& dphi) {
  // The numerator here starts at x^5 / 60, so cancellation is even stronger than for the uniform
  // sphere.
  if (std::abs(x) < 0.1) {
    const double x2 = x * x;
    phi = 1.0 - x2 / 21.0 + x2 * x2 / 1008.0;
    dphi = x * (-2.0 / 21.0 + x2 / 252.0);
    return;
  }
  const double s = std::sin(x), c = std::cos(x), x4 = x * x * x * x;
  phi = 60.0 * (x * c - 3.0 * s + 2.0 * x) / (x4 * x);
  // Quotient rule written with the phi just computed, so phi must be set first.
  dphi = (60.0 * (2.0 - 2.0 * c - x * s) - 5.0 * phi * x4) / (x4 * x);
}

// Up to three ellipsoids of revolution about z with a common centre: radii ff[0..2], one axis
// ratio ff[3], weights ff[10..12]. Scaling z by nu turns each into a sphere, so the sphere
// amplitude is taken at rho R. With R = 2, nu = 1.5, w = 1 and u = 0 the result is the volume, 4
// pi / 3 * 1.5 * 8 = 50.27.
double ellipsoids(const std::array<double, 13>& ff, const Vec3& u, Vec3* d_u, std::array<double, 13>* d_ff) {
  const double nu = ff[3];
  const double rho = std::sqrt(u[0] * u[0] + u[1] * u[1] + nu * nu * u[2] * u[2]);
  double fr = 0.0, dfr_drho = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double R = ff[static_cast<std::size_t>(i)], w = ff[static_cast<std::size_t>(10 + i)];
    double phi = 0.0, dphi = 0.0;
    uniform_sphere(rho * R, phi, dphi);
    // An ellipsoid with R = 0 adds nothing, and its derivatives by R and w are 0 as well.
    fr += four_pi_3 * nu * w * R * R * R * phi;
    dfr_drho += four_pi_3 * nu * w * R * R * R * R * dphi;
    if (d_ff != nullptr) {
      (*d_ff)[static_cast<std::size_t>(i)] = four_pi_3 * nu * w * (3.0 * R * R * phi + R * R * R * rho * dphi);
      (*d_ff)[static_cast<std::size_t>(10 + i)] = four_pi_3 * nu * R * R * R * phi;
    }
  }
  if (rho > 0.0) {
    // nu acts twice: through the volume factor, which gives fr / nu, and through rho, whose
    // derivative by nu is nu uz^2 / rho.
    if (d_ff != nullptr) (*d_ff)[3] = (nu != 0.0 ? fr / nu : 0.0) + dfr_drho * nu * u[2] * u[2] / rho;
    if (d_u != nullptr) *d_u = {dfr_drho * u[0] / rho, dfr_drho * u[1] / rho, dfr_drho * nu * nu * u[2] / rho};
  } else {
    // Dividing by rho is impossible here. The sphere amplitude is 1 and flat at 0, so the
    // derivative by nu is the volume term alone and the gradient by u is zero.
    if (d_ff != nullptr) {
      double v = 0.0;
      for (int i = 0; i < 3; ++i) {
        const double R = ff[static_cast<std::size_t>(i)];
        v += four_pi_3 * ff[static_cast<std::size_t>(10 + i)] * R * R * R;
      }
      (*d_ff)[3] = v;
    }
    if (d_u != nullptr) *d_u = {0.0, 0.0, 0.0};
  }
  return fr;
}

// Up to two coaxial cylinders along z with radii ff[0] and ff[1], weights ff[10] and ff[11] and a
// shared length parameter ff[2]. The amplitude is a Bessel term in the xy plane times a sinc term
// along z, so a derivative replaces one factor and keeps the other. At u = 0 a cylinder gives w
// times 2 pi L R^2 / 2 = pi R^2 L.
double cylinders(const std::array<double, 13>& ff, const Vec3& u, Vec3* d_u, std::array<double, 13>* d_ff) {
  const double L = ff[2];
  const double qp = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  const Sinc s = sinc(u[2], L);
  double sum = 0.0, dsum_dq = 0.0;
  for (int i = 0; i < 2; ++i) {
    const double R = ff[static_cast<std::size_t>(i)], w = ff[static_cast<std::size_t>(10 + i)];
    const Bessel_Term t = bessel_term(qp, R);
    sum += w * t.v;
    dsum_dq += w * t.dq;
    if (d_ff != nullptr) {
      (*d_ff)[static_cast<std::size_t>(i)] = 2.0 * pi * s.v * w * t.dR;
      (*d_ff)[static_cast<std::size_t>(10 + i)] = 2.0 * pi * s.v * t.v;
    }
  }
  if (d_ff != nullptr) (*d_ff)[2] = 2.0 * pi * s.da * sum;
  if (d_u != nullptr) {
    // On the axis dsum_dq is 0 too, so the in-plane gradient vanishes; the test avoids 0 / 0.
    const double a = qp > 0.0 ? 2.0 * pi * s.v * dsum_dq / qp : 0.0;
    *d_u = {a * u[0], a * u[1], 2.0 * pi * s.dq * sum};
  }
  return 2.0 * pi * s.v * sum;
}

// Up to two boxes with edge parameters ff[0..2] and ff[3..5] and weights ff[10] and ff[11], each a
// product of three sinc terms. The gradient is accumulated box by box and must start from zero. At
// u = 0, edge parameters 1, 2 and 3 give 8 * 6 = 48 times the weight.
double boxes(const std::array<double, 13>& ff, const Vec3& u, Vec3* d_u, std::array<double, 13>* d_ff) {
  double fr = 0.0;
  if (d_u != nullptr) *d_u = {0.0, 0.0, 0.0};
  for (int b = 0; b < 2; ++b) {
    const double w = ff[static_cast<std::size_t>(10 + b)];
    const std::size_t e0 = static_cast<std::size_t>(3 * b);
    bool degenerate = false;
    // One vanishing edge is enough. Such a box adds nothing to d_u, and its edge derivatives keep
    // the zeros that Finite_Object_Amplitude filled in.
    for (std::size_t k = 0; k < 3; ++k) degenerate = degenerate || std::abs(ff[e0 + k]) < 1.0e-8;
    if (degenerate) {
      // A box without extent along an edge stands for a unit scatterer.
      fr += w;
      if (d_ff != nullptr) (*d_ff)[static_cast<std::size_t>(10 + b)] = 1.0;
      continue;
    }
    Sinc s[3];
    for (std::size_t k = 0; k < 3; ++k) s[k] = sinc(u[k], ff[e0 + k]);
    const double P = 8.0 * s[0].v * s[1].v * s[2].v;
    fr += w * P;
    if (d_ff != nullptr) {
      (*d_ff)[static_cast<std::size_t>(10 + b)] = P;
      (*d_ff)[e0 + 0] = w * 8.0 * s[0].da * s[1].v * s[2].v;
      (*d_ff)[e0 + 1] = w * 8.0 * s[0].v * s[1].da * s[2].v;
      (*d_ff)[e0 + 2] = w * 8.0 * s[0].v * s[1].v * s[2].da;
    }
    if (d_u != nullptr) {
      (*d_u)[0] += w * 8.0 * s[0].dq * s[1].v * s[2].v;
      (*d_u)[1] += w * 8.0 * s[0].v * s[1].dq * s[2].v;
      (*d_u)[2] += w * 8.0 * s[0].v * s[1].v * s[2].dq;
    }
  }
  return fr;
}

// The Cartesian scattering vector of indices h in the cell (a, b, c,
// alpha, beta, gamma): 2 pi (h a* + k b* + l c*), of length 4 pi sqrt(s^2).
Mat3 cartesian_matrix(const std::array<float, 6>& cell) {
  const double d2r = pi / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * d2r), cb = std::cos(cell[4] * d2r), cg = std::cos(cell[5] * d2r);
  const double sg = std::sin(cell[5] * d2r);
  const double cy = (ca - cb * cg) / sg;
  // a lies along x and b in the xy plane. The clamp keeps rounding from putting a negative number
  // under the root in a nearly flat cell.
  const Vec3 A{a, 0.0, 0.0}, B{b * cg, b * sg, 0.0}, C{c * cb, c * cy, c * std::sqrt(std::max(0.0, 1.0 - cb * cb - cy * cy))};
  auto cross = [](const Vec3& p, const Vec3& q) {
    return Vec3{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  };
  const Vec3 bc = cross(B, C), ca_ = cross(C, A), ab = cross(A, B);
  const double V = A[0] * bc[0] + A[1] * bc[1] + A[2] * bc[2];
  Mat3 K{};
  // The columns of K are 2 pi a*, 2 pi b* and 2 pi c*. A cube of edge 10 takes h = (1, 0, 0) to
  // (0.628, 0, 0).
  for (int i = 0; i < 3; ++i) {
    K[static_cast<std::size_t>(i)][0] = 2.0 * pi * bc[static_cast<std::size_t>(i)] / V;
    K[static_cast<std::size_t>(i)][1] = 2.0 * pi * ca_[static_cast<std::size_t>(i)] / V;
    K[static_cast<std::size_t>(i)][2] = 2.0 * pi * ab[static_cast<std::size_t>(i)] / V;
  }
  return K;
}

Vec3 times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// The orientation of every finite object of the run (by atom), formed when
// its angles change, and the Cartesian matrix of every phase and pattern,
// formed when its cell changes.
struct Object_State {
  struct Orientation {
    bool made = false;
    std::array<float, 3> angles{};
    Mat3 M{};
    std::array<Mat3, 3> dM{};
  };
  std::vector<Orientation> by_atom;
  struct Cell_Matrix {
    bool made = false;
    std::array<float, 6> cell{};
    Mat3 K{};
  };
  std::vector<Cell_Matrix> by_phase_pattern;
  // Work areas of the harmonic shells: j_l(x) and j_l'(x).
  std::vector<double> sj, dj;
};

// The Cartesian matrix of the phase's cell in the pattern, formed when the
// cell changes.
const Mat3& cell_matrix(run::Run_Context& rc, Object_State& st, int iph, int ipat) {
  const model::PCR_Model& m = rc.Model;
  // Patterns run fastest: with three patterns, phase 2 and pattern 1 land at index 3.
  const std::size_t pp = static_cast<std::size_t>(iph - 1) * m.Patterns.size() + static_cast<std::size_t>(ipat - 1);
  if (st.by_phase_pattern.size() <= pp) st.by_phase_pattern.resize(m.Phase_Patterns.size() > pp ? m.Phase_Patterns.size() : pp + 1);
  Object_State::Cell_Matrix& cm = st.by_phase_pattern[pp];
  const std::array<float, 6>& cell = m.phase_pattern(iph, ipat).Phase_Cell;
  // The floats are compared exactly, so the smallest shift of the cell rebuilds the matrix.
  if (!cm.made || cm.cell != cell) {
    cm.K = cartesian_matrix(cell);
    cm.cell = cell;
    cm.made = true;
  }
  // This refers into by_phase_pattern and becomes invalid when a later call resizes it; the
  // callers here use it at once.
  return cm.K;
}

// Writes the object's parameters to the listing, if that channel is open. It is called when the
// orientation is rebuilt, so new angles print the object again while new sizes alone do not.
void report_object(run::Run_Context& rc, const model::Atom_Record& a) {
  std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel);
  if (s == nullptr) return;
  using orbelin::text::Write_F;
  *s << " Form factor option\n"
     << "   Object: label, type, x, y, z, sizes, angles (radians), weights\n"
     << " " << std::string(52, '=') << '\n';
  std::string line = " " + a.Label;
  // resize pads a short label and cuts a long one, which keeps the columns aligned.
  line.resize(8, ' ');
  line += a.Typ;
  line.resize(13, ' ');
  for (int k = 1; k <= 3; ++k) line += Write_F(a.P_at(k), 10, 5);
  // Six edges for two boxes, three radii and the axis ratio for ellipsoids, or two radii and a
  // length for cylinders.
  const int sizes = a.Typ == "PARA" ? 6 : a.Typ == "ELLI" ? 4 : 3;
  for (int k = 0; k < sizes; ++k) line += Write_F(a.P_at(19 + k), 10, 5);
  for (int k = 0; k < 3; ++k) line += Write_F(a.P_at(26 + k), 10, 5);
  const int weights = a.Typ == "ELLI" ? 3 : 2;
  for (int k = 0; k < weights; ++k) line += Write_F(a.P_at(29 + k), 10, 5);
  *s << line << '\n';
}

// The Gaussian-sum scattering factor of species sp of the pattern (without
// Dfp), and the species record.
const model::Species_Record* species(const run::Run_Context& rc, int ipat, int sp) {
  // Species count from 1. Numbers outside 1..N_SPE give null, which atomic_factor turns into f =
  // f'' = 0.
  if (sp < 1 || sp > model::N_SPE) return nullptr;
  return &rc.Model.pattern(ipat).Species[static_cast<std::size_t>(sp - 1)];
}
double gaussian_sum(const model::Species_Record& s, double ss) {
  // Coef[0..7] holds four pairs of amplitude and exponent, Coef[8] the constant term.
  double f = s.Coef[8];
  for (std::size_t i = 0; i < 4; ++i) f += static_cast<double>(s.Coef[2 * i]) * std::exp(-static_cast<double>(s.Coef[2 * i + 1]) * ss);
  return f;
}

// The atomic factor f (with Dfp; the Mott-Bethe form for electrons) and f''
// of species s at s^2 = ss; 0 and 0 without a species.
void atomic_factor(const run::Run_Context& rc, int ipat, int iph, const model::Species_Record* s, double ss, double& f,
                   double& fpp) {
  f = fpp = 0.0;
  if (s == nullptr) return;
  const double g = gaussian_sum(*s, ss);
  // The electron form divides by ss, so ss = 0 takes the other branch, the one where Dfp is added.
  f = std::abs(rc.Model.phase_pattern(iph, ipat).Jtyp) == 4 && ss > 0.0
          ? 0.023934 * (static_cast<double>(s->Coef[10]) - g) / ss
          : g + s->Dfp;
  fpp = s->Dfpp;
}

// i^l = pr + i pim: 1, i, -1, -i.
void i_power(int l, double& pr, double& pim) {
  // l must not be negative: % keeps the sign, so l = -1 would match no case and give 0. l = 6
  // leaves the remainder 2 and gives -1.
  pr = (l % 4 == 0) ? 1.0 : (l % 4 == 2) ? -1.0 : 0.0;
  pim = (l % 4 == 1) ? 1.0 : (l % 4 == 3) ? -1.0 : 0.0;
}

}  // namespace

// Turns by alpha about z, beta about the new y and gamma about the new z, in radians. The rows of
// m are the object's axes in the outer frame, so m times a vector gives its components along the
// object. alpha = gamma = 0 with beta = pi / 2 puts the object's z along the outer x. At beta = 0
// alpha and gamma act through their sum, so their derivatives coincide. dm receives the
// derivatives by alpha, beta and gamma in that order.
void Object_Rotation(double alpha, double beta, double gamma, Mat3& m, std::array<Mat3, 3>* dm) {
  const double c1 = std::cos(alpha), s1 = std::sin(alpha), c2 = std::cos(beta), s2 = std::sin(beta),
               c3 = std::cos(gamma), s3 = std::sin(gamma);
  m = {{{c1 * c2 * c3 - s1 * s3, s1 * c2 * c3 + c1 * s3, -s2 * c3},
        {-c1 * c2 * s3 - s1 * c3, c1 * c3 - s1 * c2 * s3, s2 * s3},
        {c1 * s2, s1 * s2, c2}}};
  if (dm == nullptr) return;
  (*dm)[0] = {{{-s1 * c2 * c3 - c1 * s3, c1 * c2 * c3 - s1 * s3, 0.0},
               {s1 * c2 * s3 - c1 * c3, -s1 * c3 - c1 * c2 * s3, 0.0},
               {-s1 * s2, c1 * s2, 0.0}}};
  (*dm)[1] = {{{-c1 * s2 * c3, -s1 * s2 * c3, -c2 * c3},
               {c1 * s2 * s3, s1 * s2 * s3, c2 * s3},
               {c1 * c2, s1 * c2, -s2}}};
  (*dm)[2] = {{{-c1 * c2 * s3 - s1 * c3, -s1 * c2 * s3 + c1 * c3, s2 * s3},
               {-c1 * c2 * c3 + s1 * s3, -c1 * s3 - s1 * c2 * c3, s2 * c3},
               {0.0, 0.0, 0.0}}};
}

double Finite_Object_Amplitude(std::string_view typ, const std::array<double, 13>& ff, const Vec3& u,
                               Vec3* d_u, std::array<double, 13>* d_ff) {
  // The shape functions write just their own slots; the fill supplies zeros for the others, among
  // them the angle slots 7..9.
  if (d_ff != nullptr) d_ff->fill(0.0);
  if (typ == "ELLI") return ellipsoids(ff, u, d_u, d_ff);
  if (typ == "CYLI") return cylinders(ff, u, d_u, d_ff);
  if (typ == "PARA") return boxes(ff, u, d_u, d_ff);
  // Any other type counts as a unit point scatterer, whose gradient is zero.
  if (d_u != nullptr) *d_u = {0.0, 0.0, 0.0};
  return 1.0;
}

// Types whose factor changes with the direction of h and not just its length; the SPHS, SPHE and
// ANOM branches use ss alone.
bool Is_Oriented_Object_Type(std::string_view typ) {
  return typ == "CYLI" || typ == "PARA" || typ == "ELLI" || typ == "SASH";
}

bool Is_Object_Type(std::string_view typ) { return model::Is_Object_Typ(typ); }

// Outputs first get neutral values, factor 1 and derivatives 0, so a branch writes just what
// differs and a type that matches none stays a unit scatterer. iat counts from 1, and a negative
// sp refers to species |sp|.
void Object_Form_Factor(run::Run_Context& rc, int ipat, int iph, int sp, int iat, float ss, const Vec3& h,
                        double& fr, double& fi, std::array<double, 64>* dfr, std::array<double, 64>* dfi,
                        Object_Frame* frame) {
  if (frame != nullptr) frame->v = frame->dfr_dw = frame->dfi_dw = Vec3{};
  if (dfr != nullptr) dfr->fill(0.0);
  if (dfi != nullptr) dfi->fill(0.0);
  fr = 1.0;
  fi = 0.0;
  const model::Atom_Record& a = rc.Model.atom(iat);
  const std::string& typ = a.Typ;
  const double S2 = ss;
  const double Q = 4.0 * pi * std::sqrt(std::max(S2, 0.0));
  // Parameters count from 1 and derivatives from 0: ff(k) is P_at(18 + k) and its derivative goes
  // to dfr[17 + k], so ff(1) = P_at(19) pairs with dfr[18].
  auto ff = [&](int k) { return static_cast<double>(a.P_at(18 + k)); };
  const model::Species_Record* s = species(rc, ipat, std::abs(sp));
  // A magnetisation-density model (orbitals, multipoles, MPOL) describes
  // only the magnetic scattering: the nucleus scatters as its species.
  if (s != nullptr && Is_Density_Map_Type(typ)) {
    atomic_factor(rc, ipat, iph, s, S2, fr, fi);
    return;
  }
  if (typ == "SPHS") {
    double f = 0.0;
    atomic_factor(rc, ipat, iph, s, S2, f, fi);
    const double R = ff(1), N = ff(2);
    const Sinc sx = sinc(Q, R);  // sin(Q R) / Q = R sin x / x
    // R = 0 shrinks the shell to a point with factor 1, the limit of sin x / x; the test also
    // keeps R out of the divisor. At Q R = pi / 2 the shell factor is 2 / pi = 0.637.
    const double shell = R != 0.0 ? sx.v / R : 1.0;
    fr = f * N * shell;
    if (dfr != nullptr) {
      const double dshell = R != 0.0 ? (sx.da * R - sx.v) / (R * R) : 0.0;
      (*dfr)[18] = f * N * dshell;
      (*dfr)[19] = f * shell;
    }
    return;
  }
  if (typ == "ANOM") {
    // FF1 is added to the Gaussian sum and FF2 is the whole imaginary part, so both derivatives
    // are 1 but sit in different arrays.
    fr = ff(1) + (s != nullptr ? gaussian_sum(*s, S2) : 0.0);
    fi = ff(2);
    if (dfr != nullptr) (*dfr)[18] = 1.0;
    if (dfi != nullptr) (*dfi)[19] = 1.0;
    return;
  }
  if (typ == "SPHE") {
    const double R = ff(1), N = ff(2);
    // FF3 is a switch, cut to an integer: 1 is the uniform sphere, 2 the graded one, and other
    // values keep the unit factor. It gets no derivative.
    const int option = static_cast<int>(ff(3));
    if (option != 1 && option != 2) return;
    double phi = 1.0, dphi = 0.0;
    if (option == 1)
      uniform_sphere(Q * R, phi, dphi);
    else
      graded_sphere(Q * R, phi, dphi);
    fr = N * phi;
    if (dfr != nullptr) {
      (*dfr)[18] = N * Q * dphi;
      (*dfr)[19] = phi;
    }
    return;
  }
  if (typ == "SASH") {
    Object_Form_Factor_RB(rc, ipat, iph, sp, iat, ss, h, fr, fi, dfr, dfi, frame);
    return;
  }
  if (typ != "CYLI" && typ != "PARA" && typ != "ELLI") return;

  Object_State& st = rc.State<Object_State>();
  const model::PCR_Model& m = rc.Model;
  if (st.by_atom.size() < m.Atoms.size()) st.by_atom.resize(m.Atoms.size());
  // This reference survives the cell_matrix call below, which may resize by_phase_pattern but
  // leaves by_atom alone.
  Object_State::Orientation& o = st.by_atom[static_cast<std::size_t>(iat - 1)];
  const std::array<float, 3> angles{a.P_at(26), a.P_at(27), a.P_at(28)};
  // made is needed besides the comparison: an object with all angles 0 would match the default
  // angles and be given the zero matrix.
  if (!o.made || o.angles != angles) {
    Object_Rotation(angles[0], angles[1], angles[2], o.M, &o.dM);
    o.angles = angles;
    o.made = true;
    report_object(rc, a);
  }
  const Vec3 v = times(cell_matrix(rc, st, iph, ipat), h);
  // In a rigid body the angles give the object's frame in the body's.
  const Vec3 w = frame != nullptr ? times(frame->F, v) : v;
  if (frame != nullptr) frame->v = v;
  const Vec3 u = times(o.M, w);
  std::array<double, 13> p{};
  for (int k = 1; k <= 13; ++k) p[static_cast<std::size_t>(k - 1)] = ff(k);
  // Without dfr the frame receives v but its gradients stay zero. fi is 0 on both paths because
  // these amplitudes are real.
  if (dfr == nullptr) {
    fr = Finite_Object_Amplitude(typ, p, u);
    return;
  }
  Vec3 du{};
  std::array<double, 13> dp{};
  fr = Finite_Object_Amplitude(typ, p, u, &du, &dp);
  // This copy also writes the zeros of dp[7..9] into dfr[25..27], so the angle derivatives must be
  // stored after it.
  for (std::size_t k = 0; k < 13; ++k) (*dfr)[18 + k] = dp[k];
  for (std::size_t k = 0; k < 3; ++k) {
    // u = M w, so an angle moves u by dM w; its dot product with the gradient by u is the
    // derivative.
    const Vec3 dv = times(o.dM[k], w);
    (*dfr)[25 + k] = du[0] * dv[0] + du[1] * dv[1] + du[2] * dv[2];
  }
  // The transpose of M takes the gradient by u back to the body-frame vector w; dfi_dw keeps its
  // zeros.
  if (frame != nullptr)
    for (std::size_t i = 0; i < 3; ++i) frame->dfr_dw[i] = o.M[0][i] * du[0] + o.M[1][i] * du[1] + o.M[2][i] * du[2];
}

// Finds the harmonic table of an atom, a.Spc counting from 1. A number out of range, or a key
// other than ylmp (real harmonics) and klj (cubic ones), gives null, and Object_Form_Factor_RB
// then keeps the unit factor.
const model::Form_Factor_Table_Record* Harmonic_Description(const model::PCR_Model& m, const model::Atom_Record& a) {
  if (a.Spc < 1 || a.Spc > static_cast<int>(m.Form_Factor_Tables.size())) return nullptr;
  const model::Form_Factor_Table_Record& t = m.Form_Factor_Tables[static_cast<std::size_t>(a.Spc - 1)];
  const std::string_view key = orbelin::text::Trim_Right(t.Key);
  if (key != "ylmp" && key != "klj") return nullptr;
  return &t;
}

// Factor of a spherical shell with radius FF1 and weight FF2, its angular density a sum of up to
// twelve harmonics with coefficients FF3 to FF14. The harmonics take the direction of the
// scattering vector and the Bessel functions its length through Q R; the gradient at the end
// relies on that split.
void Object_Form_Factor_RB(run::Run_Context& rc, int ipat, int iph, int sp, int iat, float ss, const Vec3& h,
                           double& fr, double& fi, std::array<double, 64>* dfr, std::array<double, 64>* dfi,
                           Object_Frame* frame) {
  if (frame != nullptr) frame->v = frame->dfr_dw = frame->dfi_dw = Vec3{};
  if (dfr != nullptr) dfr->fill(0.0);
  if (dfi != nullptr) dfi->fill(0.0);
  fr = 1.0;
  fi = 0.0;
  const model::PCR_Model& m = rc.Model;
  const model::Atom_Record& a = m.atom(iat);
  const model::Form_Factor_Table_Record* t = Harmonic_Description(m, a);
  if (t == nullptr) return;
  // Twelve terms fill zr and zi, and with the radius and the weight they make up the fourteen
  // object columns.
  const int n = std::clamp(t->N, 0, 12);
  const bool cubic = orbelin::text::Trim_Right(t->Key) == "klj";
  const double S2 = std::max(static_cast<double>(ss), 0.0);
  const double Q = 4.0 * pi * std::sqrt(S2);
  const double R = a.P_at(19), N = a.P_at(20);
  double f = 0.0, fpp = 0.0;
  atomic_factor(rc, ipat, iph, species(rc, ipat, std::abs(sp)), S2, f, fpp);
  // This cancels a constant harmonic of value 1 / (2 sqrt(pi)) = 0.2821: a single such term with l
  // = 0, C = 1 and fpp = 0 leaves fr = N f j_0(Q R).
  constexpr double two_sqrt_pi = 3.5449077018110318;
  const double A = two_sqrt_pi * N * f, B = two_sqrt_pi * N * fpp;

  Object_State& st = rc.State<Object_State>();
  const Vec3 v = times(cell_matrix(rc, st, iph, ipat), h);
  // In a rigid body the local frame is given in the body's.
  const Vec3 w = frame != nullptr ? times(frame->F, v) : v;
  if (frame != nullptr) frame->v = v;
  // The table's matrix, stored by rows, turns w into the axes of the harmonics. The double copy is
  // kept for the turns below, while the harmonic functions take floats.
  Vec3 ud{};
  for (std::size_t i = 0; i < 3; ++i)
    ud[i] = static_cast<double>(t->Matrix[3 * i]) * w[0] + static_cast<double>(t->Matrix[3 * i + 1]) * w[1] +
            static_cast<double>(t->Matrix[3 * i + 2]) * w[2];
  const orbelin::Vec3F u{static_cast<float>(ud[0]), static_cast<float>(ud[1]), static_cast<float>(ud[2])};
  // Bessel functions up to the highest degree of the description (not
  // only the last one's: the harmonics need not come in order of degree).
  int lmax = 0;
  for (int k = 0; k < n; ++k) lmax = std::max(lmax, t->Index[static_cast<std::size_t>(k)][0]);
  int nm = 0;
  // dj is the derivative by the argument x = Q R, so the derivative by the radius multiplies it by
  // Q.
  orbelin::reflections::Spherical_Bessel(lmax, Q * R, nm, st.sj, st.dj);

  // S = sum C_t Y_t j_l(x) i^l and S' with j_l'(x); z_t = Y_t j_l i^l.
  double Sr = 0.0, Si = 0.0, dSr = 0.0, dSi = 0.0;
  std::array<double, 12> zr{}, zi{};
  auto harmonic = [&](int k, const orbelin::Vec3F& dir) -> double {
    const auto& ix = t->Index[static_cast<std::size_t>(k)];
    return cubic ? orbelin::reflections::Cubic_Harmonic(ix[0], ix[1], dir)
                 : orbelin::reflections::Real_Ylm(ix[0], ix[1], ix[2], dir);
  };
  for (int k = 0; k < n; ++k) {
    const auto& ix = t->Index[static_cast<std::size_t>(k)];
    const int l = ix[0];
    // A term of negative degree is passed over here and in factor_at, and its derivative columns
    // stay 0; the degree also indexes sj and dj.
    if (l < 0) continue;
    const double Y = harmonic(k, u);
    double pr = 0.0, pim = 0.0;
    i_power(l, pr, pim);
    const double j = st.sj[static_cast<std::size_t>(l)], dj = st.dj[static_cast<std::size_t>(l)];
    const double C = a.P_at(21 + k);
    // Stored without C, so the derivative by a coefficient is there even while that coefficient is
    // 0.
    zr[static_cast<std::size_t>(k)] = Y * j * pr;
    zi[static_cast<std::size_t>(k)] = Y * j * pim;
    Sr += C * Y * j * pr;
    Si += C * Y * j * pim;
    dSr += C * Y * dj * pr;
    dSi += C * Y * dj * pim;
  }
  // Real and imaginary parts of (Sr + i Si)(A + i B). Odd degrees feed Si, so fi can differ from 0
  // even when fpp is 0.
  fr = Sr * A - Si * B;
  fi = Sr * B + Si * A;
  // Both arrays are needed to go on; with either missing, the frame's gradients also stay zero.
  if (dfr == nullptr || dfi == nullptr) return;
  (*dfr)[18] = Q * (dSr * A - dSi * B);
  (*dfi)[18] = Q * (dSr * B + dSi * A);
  // dF/dN = F/N, formed without dividing (so also at N = 0).
  (*dfr)[19] = two_sqrt_pi * (Sr * f - Si * fpp);
  (*dfi)[19] = two_sqrt_pi * (Sr * fpp + Si * f);
  for (int k = 0; k < n; ++k) {
    const std::size_t c = static_cast<std::size_t>(20 + k);
    (*dfr)[c] = zr[static_cast<std::size_t>(k)] * A - zi[static_cast<std::size_t>(k)] * B;
    (*dfi)[c] = zr[static_cast<std::size_t>(k)] * B + zi[static_cast<std::size_t>(k)] * A;
  }
  const double uu = ud[0] * ud[0] + ud[1] * ud[1] + ud[2] * ud[2];
  // A zero vector has no direction to turn, so its gradients stay zero.
  if (frame == nullptr || uu <= 0.0) return;
  // The gradients of FR and FI by the direction of u: the harmonics depend
  // on the direction alone, so the rates r = u x grad under small turns of
  // u about the three axes give grad = -(u x r) / |u|^2 (turns of
  // +-eps and +-2 eps, fourth order).
  auto factor_at = [&](const Vec3& d, double& gr, double& gi) {
    const orbelin::Vec3F df{static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    // A turn keeps the length of u, so the values in st.sj still hold and just the harmonics are
    // evaluated again.
    double sr = 0.0, si = 0.0;
    for (int k = 0; k < n; ++k) {
      const std::size_t K = static_cast<std::size_t>(k);
      if (t->Index[K][0] < 0) continue;
      const int l = t->Index[K][0];
      const double Y = harmonic(k, df), C = a.P_at(21 + k), j = st.sj[static_cast<std::size_t>(l)];
      double pr = 0.0, pim = 0.0;
      i_power(l, pr, pim);
      sr += C * Y * j * pr;
      si += C * Y * j * pim;
    }
    gr = sr * A - si * B;
    gi = sr * B + si * A;
  };
  // The harmonics get float directions, whose rounding of about 6e-8 grows to some 6e-6 when
  // divided by this step; a much smaller step would magnify it further.
  constexpr double eps = 1.0e-2;
  Vec3 rr{}, ri{};
  for (std::size_t k = 0; k < 3; ++k) {
    double vr[4], vi[4];
    const double turns[4] = {eps, -eps, 2.0 * eps, -2.0 * eps};
    for (int q = 0; q < 4; ++q) {
      // u turned about axis k by the angle turns[q].
      const double c = std::cos(turns[q]), sn = std::sin(turns[q]);
      Vec3 d = ud;
      const std::size_t i1 = (k + 1) % 3, i2 = (k + 2) % 3;
      // Both components are read from ud, because d[i1] is overwritten before d[i2] is formed.
      d[i1] = c * ud[i1] - sn * ud[i2];
      d[i2] = sn * ud[i1] + c * ud[i2];
      factor_at(d, vr[q], vi[q]);
    }
    // The signs follow the order of turns. A factor growing as the angle itself gives (8 * 0.02 -
    // 0.04) / 0.12 = 1, and the weights also cancel the error in eps^2.
    rr[k] = (8.0 * (vr[0] - vr[1]) - (vr[2] - vr[3])) / (12.0 * eps);
    ri[k] = (8.0 * (vi[0] - vi[1]) - (vi[2] - vi[3])) / (12.0 * eps);
  }
  auto gradient_w = [&](const Vec3& r, Vec3& out) {
    // grad_u = -(u x r) / |u|^2, then grad_w = L' grad_u.
    const Vec3 gu{-(ud[1] * r[2] - ud[2] * r[1]) / uu, -(ud[2] * r[0] - ud[0] * r[2]) / uu,
                  -(ud[0] * r[1] - ud[1] * r[0]) / uu};
    for (std::size_t i = 0; i < 3; ++i)
      out[i] = static_cast<double>(t->Matrix[i]) * gu[0] + static_cast<double>(t->Matrix[3 + i]) * gu[1] +
               static_cast<double>(t->Matrix[6 + i]) * gu[2];
  };
  gradient_w(rr, frame->dfr_dw);
  gradient_w(ri, frame->dfi_dw);
}

}  // namespace engine::structure_factors
