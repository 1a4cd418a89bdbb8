/*
 * Adds the terms of linear, distance, angle and moment restraints to VX and RJAC of the current
 * cycle. For the geometric ones, the cell metric from geometry goes into distance_core or
 * angle_core, which return the calculated value with its derivatives by fractional coordinates.
 * Adder turns these into derivatives by parameter through the number and multiplier of each
 * coordinate, then accumulates. The two apply functions also write the calculated values of
 * linear, distance and angle restraints into the model and leave their sums in Restraint_State.
 * The two public derivative functions run the same cores for one restraint without touching the
 * arrays.
 */
#include "engine/refine/restraints.h"

#include <cmath>
#include <string>

#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::refine {

using orbelin::Mat3F;
using orbelin::Vec3F;
using run::Run_Context;

namespace {

constexpr double rad_to_deg = 180.0 / 3.14159265358979323846;

// The cell of a phase as the restraints use it: the lengths and the metric
// of unit vectors along the axes (ones on the diagonal, the cosines of the
// cell angles off it).
struct Geometry {
  double L[3];
  double G[3][3];
};

// The lengths stay out of the metric, so the same G serves differences scaled by L and moment
// components given along unit axes. G[0][1] is the cosine of the third angle, G[0][2] of the
// second and G[1][2] of the first.
Geometry geometry(const Run_Context& rc, int phase) {
  const auto& cell = rc.Model.phase(phase).Cell;
  Geometry g;
  const double deg = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(cell.Angles[0] * deg), cb = std::cos(cell.Angles[1] * deg),
               cg = std::cos(cell.Angles[2] * deg);
  for (int i = 0; i < 3; ++i) g.L[i] = cell.Lengths[static_cast<std::size_t>(i)];
  const double G[3][3] = {{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g.G[i][j] = G[i][j];
  return g;
}

// Zero is excluded because the code is an index with a sign: rotation looks up abs(code) - 1, and
// 0 would give -1. The table is used for 36 entries, hence the bounds.
bool valid_code(int code) { return code != 0 && code >= -36 && code <= 36; }

// sign x R of a symmetry code.
void rotation(int code, double R[3][3]) {
  // Code 27 takes entry 26 as it is; code -14 takes entry 13 with all its elements negated. The
  // range is not checked here, so callers pass codes through valid_code first.
  const auto& r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  const double s = code < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = s * r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

// Computes R x + t in fractional coordinates. A negative code inverts x but not the translation,
// which is added unchanged.
void transform(const double R[3][3], const Vec3F& x, const Vec3F& t, double out[3]) {
  for (int i = 0; i < 3; ++i) {
    out[i] = t[static_cast<std::size_t>(i)];
    for (int j = 0; j < 3; ++j) out[i] += R[i][j] * x[static_cast<std::size_t>(j)];
  }
}

// R^T v
void back(const double R[3][3], const double v[3], double out[3]) {
  // The transpose carries a gradient by the transformed position over to one by the original
  // position, by the chain rule for x' = R x + t. The inverse is no substitute: the hexagonal
  // rotations are not orthogonal matrices in fractional coordinates.
  for (int j = 0; j < 3; ++j) {
    out[j] = 0.0;
    for (int i = 0; i < 3; ++i) out[j] += R[i][j] * v[i];
  }
}

// Scalar product of two vectors whose components run along the unit axes; with u equal to v it is
// the squared length.
double quad(const Geometry& g, const double u[3], const double v[3]) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += u[i] * g.G[i][j] * v[j];
  return s;
}

// The second position is moved by code and translation, the first is used as given. With e = L (x1
// - x2'), the distance is sqrt(e G e) and its derivative by x1 is L (G e) / d. The one by x2 is
// the same gradient with opposite sign, taken back through the rotation.
double distance_core(const Geometry& g, int code, const Vec3F& t, const Vec3F& x1, const Vec3F& x2,
                     double d1[3], double d2[3]) {
  double R[3][3];
  rotation(code, R);
  double xp[3], e[3];
  transform(R, x2, t, xp);
  for (int i = 0; i < 3; ++i) e[i] = g.L[i] * (x1[static_cast<std::size_t>(i)] - xp[i]);
  // Rounding can leave a tiny negative square for nearly coincident positions, which would turn
  // the root into NaN.
  const double d = std::sqrt(std::max(quad(g, e, e), 0.0));
  for (int i = 0; i < 3; ++i) {
    double ge = 0.0;
    for (int j = 0; j < 3; ++j) ge += g.G[i][j] * e[j];
    // Coincident positions have no direction between them; the derivatives are set to zero instead
    // of dividing by zero.
    d1[i] = d > 0.0 ? g.L[i] * ge / d : 0.0;
  }
  double r[3];
  back(R, d1, r);
  for (int i = 0; i < 3; ++i) d2[i] = -r[i];
  return d;
}

// The angle lies at the image of b, between the arms to a (untransformed) and to the image of c.
// Each of b and c has its own code and translation. The result and the derivatives are in degrees.
double angle_core(const Geometry& g, int code_b, const Vec3F& tb, int code_c, const Vec3F& tc,
                  const Vec3F& xa, const Vec3F& xb, const Vec3F& xc, double da[3], double db[3],
                  double dc[3]) {
  double Rb[3][3], Rc[3][3], bp[3], cp[3], u[3], v[3];
  rotation(code_b, Rb);
  rotation(code_c, Rc);
  transform(Rb, xb, tb, bp);
  transform(Rc, xc, tc, cp);
  for (int i = 0; i < 3; ++i) {
    u[i] = g.L[i] * (xa[static_cast<std::size_t>(i)] - bp[i]);
    v[i] = g.L[i] * (cp[i] - bp[i]);
  }
  const double uu = quad(g, u, u), vv = quad(g, v, v), uv = quad(g, u, v);
  const double norm = std::sqrt(uu * vv);
  // An arm of zero length leaves the cosine undefined; 1 is taken, so the angle is reported as 0.
  const double c = norm > 0.0 ? uv / norm : 1.0;
  double theta = 0.0;
  // Rounding can push the cosine of collinear arms just past 1 or -1, where acos returns NaN.
  if (c > 1.0) {
    theta = 0.0;
  } else if (c < -1.0) {
    theta = 180.0;
  } else {
    theta = std::acos(c) * rad_to_deg;
  }
  for (int i = 0; i < 3; ++i) da[i] = db[i] = dc[i] = 0.0;
  const double s2 = 1.0 - c * c;
  // At 0 and 180 degrees the slope of acos is infinite, so the derivatives stay at the zeros set
  // above. Such a restraint still counts in the statistics but pulls on no parameter.
  if (norm <= 0.0 || s2 <= 0.0) return theta;
  // d theta / d cos, in degrees.
  const double f = -rad_to_deg / std::sqrt(s2);
  double dbp[3], dcp[3];
  for (int i = 0; i < 3; ++i) {
    double gu = 0.0, gv = 0.0;
    for (int j = 0; j < 3; ++j) {
      gu += g.G[i][j] * u[j];
      gv += g.G[i][j] * v[j];
    }
    // Quotient rule on uv / sqrt(uu vv): the first term comes from the scalar product, the second
    // from the change in length of the arm.
    const double dcos_du = gv / norm - c * gu / uu;
    const double dcos_dv = gu / norm - c * gv / vv;
    da[i] = f * g.L[i] * dcos_du;
    // The vertex is subtracted in both arms, so its gradient is minus the sum of the other two:
    // moving all three positions together leaves the angle unchanged.
    dbp[i] = -f * g.L[i] * (dcos_du + dcos_dv);
    dcp[i] = f * g.L[i] * dcos_dv;
  }
  back(Rb, dbp, db);
  back(Rc, dcp, dc);
  return theta;
}

// Holds the context by reference and the number of refined parameters. Numbers outside 1 to nparam
// are passed over without a message, which is how fixed coordinates drop out.
struct Adder {
  Run_Context& rc;
  int nparam;
  bool valid(int p) const { return p >= 1 && p <= nparam; }
  // VX and the pairs of the atom's three coordinates.
  void atom(int a, const double d[3], double w, double r) {
    if (a < 1 || a > static_cast<int>(rc.Model.Atoms.size())) return;
    const model::Atom_Record& at = rc.Model.atom(a);
    int p[3];
    double g[3];
    for (int k = 0; k < 3; ++k) {
      // The multiplier converts a derivative by coordinate into one by parameter: with a
      // multiplier of -0.5, a coordinate moves by -0.5 when its parameter moves by 1.
      p[k] = at.slot(model::Atom_Column::X + k).number;
      g[k] = d[k] * at.slot(model::Atom_Column::X + k).code;
    }
    slots(p, g, 3, w, r);
  }
  void slots(const int* p, const double* g, int count, double w, double r) {
    auto& arr = rc.Arrays;
    // Several entries may name the same parameter. With derivatives 0.3 and 0.4 both on parameter
    // 1, VX(1) receives w r 0.7, and the four pairs give RJAC(1,1) w (0.09 + 0.12 + 0.12 + 0.16) =
    // 0.49 w, the square of the sum. Restricting b to later entries would lose one of the mixed
    // pairs.
    for (int a = 0; a < count; ++a) {
      if (!valid(p[a])) continue;
      arr.VX(p[a]) += static_cast<float>(w * r * g[a]);
      for (int b = 0; b < count; ++b)
        if (valid(p[b]) && p[a] <= p[b])
          arr.RJAC(static_cast<std::size_t>(p[a]), static_cast<std::size_t>(p[b])) +=
              static_cast<float>(w * g[a] * g[b]);
    }
  }
};

void finish(Restraint_Statistics& s, double wr2, double r2) {
  // Without an applied restraint the means keep their initial zeros and no division by zero
  // occurs.
  if (s.Count <= 0) return;
  s.Mean_wr2 = static_cast<float>(wr2 / s.Count);
  s.Rms = static_cast<float>(std::sqrt(r2 / s.Count));
}

// Key for matching labels: the first two characters in upper case, without trailing blanks. "Fe1"
// and "FE2" both give "FE", while "O1" and "O2" stay different.
std::string upper2(std::string_view s) {
  std::string u(s.substr(0, std::min<std::size_t>(2, s.size())));
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!u.empty() && u.back() == ' ') u.pop_back();
  return u;
}

// The number k is the position in the list counted from 1, written in a field of four.
void not_applied(Run_Context& rc, const char* kind, int k) {
  run::Write_Msg(rc, std::string(" => Warning ") + kind + " constraint: " + orbelin::text::Write_I(k, 4) +
                         " not applied!");
}

}  // namespace

float Distance_With_Derivatives(const Run_Context& rc, int phase, int restraint, const Vec3F& x1,
                                const Vec3F& x2, Vec3F& d1, Vec3F& d2) {
  // The restraint number counts from 1 and is not checked. A code out of range falls back to 1,
  // the identity, whereas the apply function skips such a restraint.
  const auto& r = rc.Model.phase(phase).Distances[static_cast<std::size_t>(restraint - 1)];
  double a[3], b[3];
  const double d = distance_core(geometry(rc, phase), valid_code(r.Symop) ? r.Symop : 1,
                                 r.Translation, x1, x2, a, b);
  for (int i = 0; i < 3; ++i) {
    d1[static_cast<std::size_t>(i)] = static_cast<float>(a[i]);
    d2[static_cast<std::size_t>(i)] = static_cast<float>(b[i]);
  }
  return static_cast<float>(d);
}

float Angle_With_Derivatives(const Run_Context& rc, int phase, int restraint, const Vec3F& xa,
                             const Vec3F& xb, const Vec3F& xc, std::array<Vec3F, 3>& d) {
  // The derivatives come back in the order a, b, c, with the vertex in the middle. Codes out of
  // range are again replaced by the identity.
  const auto& r = rc.Model.phase(phase).Angles[static_cast<std::size_t>(restraint - 1)];
  double da[3], db[3], dc[3];
  const double theta =
      angle_core(geometry(rc, phase), valid_code(r.Symop1) ? r.Symop1 : 1, r.Translation1,
                 valid_code(r.Symop2) ? r.Symop2 : 1, r.Translation2, xa, xb, xc, da, db, dc);
  for (int i = 0; i < 3; ++i) {
    d[0][static_cast<std::size_t>(i)] = static_cast<float>(da[i]);
    d[1][static_cast<std::size_t>(i)] = static_cast<float>(db[i]);
    d[2][static_cast<std::size_t>(i)] = static_cast<float>(dc[i]);
  }
  return static_cast<float>(theta);
}

void Apply_Linear_Restraints(Run_Context& rc, float chi2) {
  model::PCR_Model& m = rc.Model;
  Restraint_State& st = rc.State<Restraint_State>();
  // Cleared before the early return, so a run without linear restraints does not show the sum of
  // an earlier call.
  st.Linear_wr2 = 0.0;
  if (m.NLI <= 0) return;
  Adder add{rc, m.NPARAM};
  const int count = std::min(m.NLI, static_cast<int>(m.Restraints.size()));
  for (int k = 1; k <= count; ++k) {
    model::Linear_Restraint& lr = m.Restraints[static_cast<std::size_t>(k - 1)];
    // Written as a negation so that a NaN sigma is rejected along with zero and negative ones.
    if (!(lr.Sigma > 0.0f)) {
      not_applied(rc, "linear", k);
      continue;
    }
    // The local arrays p and g hold ten entries, so the term count is held to that range; a
    // negative count gives no terms.
    const int terms = std::clamp(lr.N, 0, 10);
    double value = 0.0;
    int p[10];
    double g[10];
    for (int j = 0; j < terms; ++j) {
      p[j] = lr.Param[static_cast<std::size_t>(j)];
      g[j] = lr.Coeff[static_cast<std::size_t>(j)];
      if (p[j] >= 1 && p[j] <= rc.Dims.MaxPARAM && rc.Arrays.VALX.allocated) value += g[j] * rc.Arrays.VALX(p[j]);
    }
    lr.Calculated = static_cast<float>(value);
    const double r = lr.Value - value;
    const double w = chi2 / (static_cast<double>(lr.Sigma) * lr.Sigma);
    // The value is linear in the parameters, so the coefficients themselves are the derivatives
    // and no codeword multiplier enters.
    add.slots(p, g, terms, w, r);
    st.Linear_wr2 += w * r * r;
  }
}

void Apply_Geometric_Restraints(Run_Context& rc, float chi2) {
  model::PCR_Model& m = rc.Model;
  Restraint_State& st = rc.State<Restraint_State>();
  // Starts each call with fresh statistics, one entry per phase, so counts do not add up over
  // cycles.
  st.Phases.assign(static_cast<std::size_t>(m.Nph), Phase_Restraint_Statistics{});
  Adder add{rc, m.NPARAM};
  auto xyz = [&](int a) {
    const model::Atom_Record& at = m.atom(a);
    return Vec3F{at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)};
  };
  const int natoms = static_cast<int>(m.Atoms.size());
  for (int k = 1; k <= m.Nph; ++k) {
    model::Phase_Record& ph = m.phase(k);
    Phase_Restraint_Statistics& ps = st.Phases[static_cast<std::size_t>(k - 1)];
    const Geometry g = geometry(rc, k);
    double swr2 = 0.0, sr2 = 0.0;
    for (std::size_t i = 0; i < ph.Distances.size(); ++i) {
      model::Soft_Distance& d = ph.Distances[i];
      const int n = static_cast<int>(i) + 1;
      // These tests come before any use of the restraint, since xyz and rotation rely on valid
      // atom numbers and codes. A skipped restraint keeps its previous Calculated value.
      if (d.Atom1 < 1 || d.Atom2 < 1 || d.Atom1 > natoms || d.Atom2 > natoms || !valid_code(d.Symop) ||
          !(d.Sigma > 0.0f)) {
        not_applied(rc, "distance", n);
        continue;
      }
      double d1[3], d2[3];
      const double dist = distance_core(g, d.Symop, d.Translation, xyz(d.Atom1), xyz(d.Atom2), d1, d2);
      d.Calculated = static_cast<float>(dist);
      const double w = chi2 / (static_cast<double>(d.Sigma) * d.Sigma), r = d.Distance - dist;
      ++ps.Distances.Count;
      swr2 += w * r * r;
      sr2 += r * r;
      add.atom(d.Atom1, d1, w, r);
      add.atom(d.Atom2, d2, w, r);
    }
    finish(ps.Distances, swr2, sr2);
    swr2 = sr2 = 0.0;
    for (std::size_t i = 0; i < ph.Angles.size(); ++i) {
      model::Soft_Angle& an = ph.Angles[i];
      const int n = static_cast<int>(i) + 1;
      if (an.Atom1 < 1 || an.Atom2 < 1 || an.Atom3 < 1 || an.Atom1 > natoms || an.Atom2 > natoms ||
          an.Atom3 > natoms || !valid_code(an.Symop1) || !valid_code(an.Symop2) || !(an.Sigma > 0.0f)) {
        not_applied(rc, "angle", n);
        continue;
      }
      double da[3], db[3], dc[3];
      const double theta = angle_core(g, an.Symop1, an.Translation1, an.Symop2, an.Translation2,
                                      xyz(an.Atom1), xyz(an.Atom2), xyz(an.Atom3), da, db, dc);
      an.Calculated = static_cast<float>(theta);
      const double w = chi2 / (static_cast<double>(an.Sigma) * an.Sigma), r = an.Angle - theta;
      ++ps.Angles.Count;
      swr2 += w * r * r;
      sr2 += r * r;
      add.atom(an.Atom1, da, w, r);
      add.atom(an.Atom2, db, w, r);
      add.atom(an.Atom3, dc, w, r);
    }
    finish(ps.Angles, swr2, sr2);
    swr2 = sr2 = 0.0;
    if (!ph.Moments.empty()) {
      // Atoms of all phases share one list counted from 1; this picks the stretch belonging to
      // phase k, cut off at the end of the list.
      const int first = m.atoms_before(k) + 1;
      const int last = std::min(first + ph.Nat - 1, natoms);
      // In these phase types Rx, Ry and Rz are moment components along the axes; in the others Rx
      // alone is the magnitude.
      const bool components = ph.Jbt == model::jbt::Magnetic || ph.Jbt == model::jbt::Nuclear_Magnetic || ph.Jbt == model::jbt::Modulated;
      for (int a = first; a <= last; ++a) {
        model::Atom_Record& at = m.atom(a);
        if (at.Mag == 0 || at.Mag == 2) continue;
        for (std::size_t j = 0; j < ph.Moments.size(); ++j) {
          const model::Soft_Moment& mo = ph.Moments[j];
          // A moment restraint is tied to a label, not to an atom number, so it applies to each
          // matching atom of the phase and is counted once per atom. The sigma warning likewise
          // appears once per matching atom.
          if (upper2(mo.Label) != upper2(at.Label)) continue;
          if (!(mo.Sigma > 0.0f)) {
            not_applied(rc, "moment", static_cast<int>(j) + 1);
            continue;
          }
          const double w = chi2 / (static_cast<double>(mo.Sigma) * mo.Sigma);
          int p[3];
          double gd[3];
          double r;
          if (components) {
            const double M[3] = {at.P(model::Atom_Column::Rx), at.P(model::Atom_Column::Ry), at.P(model::Atom_Column::Rz)};
            const double mm = std::sqrt(std::max(quad(g, M, M), 0.0));
            r = mo.Moment - mm;
            for (int c = 0; c < 3; ++c) {
              double gm = 0.0;
              // The gradient of sqrt(M G M) is G M divided by the magnitude; a zero moment has no
              // direction and contributes zeros.
              for (int e = 0; e < 3; ++e) gm += g.G[c][e] * M[e];
              p[c] = at.slot(model::Atom_Column::Rx + c).number;
              gd[c] = (mm > 0.0 ? gm / mm : 0.0) * at.slot(model::Atom_Column::Rx + c).code;
            }
            add.slots(p, gd, 3, w, r);
          } else {
            r = mo.Moment - at.P(model::Atom_Column::Rx);
            p[0] = at.slot(model::Atom_Column::Rx).number;
            gd[0] = at.slot(model::Atom_Column::Rx).code;
            add.slots(p, gd, 1, w, r);
          }
          ++ps.Moments.Count;
          swr2 += w * r * r;
          sr2 += r * r;
        }
      }
    }
    finish(ps.Moments, swr2, sr2);
  }
}

}  // namespace engine::refine
