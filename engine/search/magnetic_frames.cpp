/*
 * Writes one frame of a phase's magnetic atoms: a symmetry heading the first time the phase is
 * seen in the run, a line with the number of copies, then position and Sk_j lines for each
 * distinct copy of each atom. Frame_State lives in the run context and holds the heading flags of
 * all phases, but the copies of only one, rebuilt when another phase is asked for. Cone phases
 * take their vectors from angles and use a single copy; the others carry each atom through the
 * operators and add up the phase shifts on the way.
 */
#include "engine/search/magnetic_frames.h"

#include <cmath>
#include <ostream>

#include "engine/model/flag_codes.h"
#include "orbelin/symmetry/reference_rotations_data.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::search {

using orbelin::text::Write_F;
using orbelin::text::Write_I;
using V3 = std::array<double, 3>;
using M3 = std::array<V3, 3>;

namespace {

constexpr double deg = 0.017453292519943295;

// What the frames keep for the run: the phases whose header is written and
// the copies of the phase handled last.
struct Frame_State {
  // Kept when the phase changes, unlike the copies below, so that a heading is not repeated when
  // frames of several phases alternate.
  std::vector<char> header_done;  // by phase, 1-based
  int phase = 0;
  std::vector<M3> rot;
  std::vector<V3> tr;
  std::vector<int> op;  // the operator (0-based) whose magnetic matrices a copy uses
};

// The size of the code picks a reference matrix, counted from 1, and a minus sign negates it: -5
// gives minus the fifth. Code 0 or one beyond 36 gives the zero matrix, which turns any vector
// into zero.
M3 rotation_of(int code) {
  M3 r{};
  if (code == 0 || std::abs(code) > 36) return r;
  const auto& R = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  const double s = code < 0 ? -1.0 : 1.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = s * R[i][j];
  return r;
}

M3 identity() { return {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}}; }

V3 times(const M3& R, const V3& v) {
  V3 o{};
  for (std::size_t i = 0; i < 3; ++i) o[i] = R[i][0] * v[0] + R[i][1] * v[1] + R[i][2] * v[2];
  return o;
}

// Reduces r into the cell (below 0 raised by 1, at or above 0.99999
// lowered by 1), n counting the translation applied.
void reduce(V3& r, V3& n) {
  // The original r plus n is the reduced r: 1.25 becomes 0.25 with n = -1, and -0.3 becomes 0.7
  // with n = 1. Callers need n to correct the phase.
  n = {0, 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    while (r[i] < 0.0) {
      r[i] += 1.0;
      n[i] += 1.0;
    }
    // Has to follow the raising loop: -0.000001 is first raised to 0.999999 and then lowered
    // again, ending next to 0 with n = 0. So coordinates just below a cell edge and just above it
    // land side by side.
    while (r[i] >= 0.99999) {
      r[i] -= 1.0;
      n[i] -= 1.0;
    }
  }
}

// The spherical vector (r, phi, theta in degrees) as components along the
// cell axes: the Cartesian vector through the Cartesian-to-crystal matrix,
// times the cell lengths.
V3 cell_metric_b(float r, float phi, float theta, const orbelin::crystal::Cell_Type& cell) {
  const double t = theta * deg, f = phi * deg;
  const V3 p{r * std::sin(t) * std::cos(f), r * std::sin(t) * std::sin(f), r * std::cos(t)};
  V3 o{};
  for (std::size_t i = 0; i < 3; ++i) {
    double v = 0.0;
    for (std::size_t j = 0; j < 3; ++j) v += static_cast<double>(cell.Orth_Cr_cel[i][j]) * p[j];
    o[i] = v * cell.Lengths[i];
  }
  return o;
}

// Fills the three lists in step, one entry per copy: first all operators, then, when Cen is 2, all
// of them again with rotation and translation negated. Four operators give eight copies.
void copies(Frame_State& st, const model::Phase_Record& ph) {
  st.rot.clear();
  st.tr.clear();
  st.op.clear();
  const int n = std::min<int>(ph.Nsym, static_cast<int>(ph.Operators.size()));
  if (ph.Jbt == model::jbt::Cone || n <= 0) {
    st.rot.push_back(identity());
    st.tr.push_back({0, 0, 0});
    st.op.push_back(0);
    return;
  }
  for (int pass = 0; pass < (ph.Cen == 2 ? 2 : 1); ++pass)
    for (int g = 0; g < n; ++g) {
      const model::Phase_Operator& o = ph.Operators[static_cast<std::size_t>(g)];
      // The first operator is taken as the identity whatever its code says.
      M3 R = g == 0 ? identity() : rotation_of(o.Rot_Code);
      V3 t{o.Tr[0], o.Tr[1], o.Tr[2]};
      if (pass == 1) {
        for (auto& row : R)
          for (double& v : row) v = -v;
        for (double& v : t) v = -v;
      }
      st.rot.push_back(R);
      st.tr.push_back(t);
      // A negated copy keeps the number of its operator, so it uses the same magnetic matrix
      // without a change of sign.
      st.op.push_back(g);
    }
}

std::string sk_line(const V3& R, const V3& I, double psi) {
  std::string l = "Sk_j      ";
  for (double v : R) l += Write_F(v, 12, 5);
  for (double v : I) l += Write_F(v, 12, 5);
  return l + Write_F(psi, 9, 5);
}

std::string atom_line(const model::Atom_Record& a, const V3& r) {
  std::string l = "ATOM " + (a.Label + std::string(6, ' ')).substr(0, 6) + " ";
  for (double v : r) l += Write_F(v, 12, 5);
  return l + "     " + (a.Typ + std::string(4, ' ')).substr(0, 4);
}

}  // namespace

// Gives components along cell axes whose first two enclose gamma, the third being perpendicular to
// both. At gamma = 90 they are the plain Cartesian ones; for M = 1, phi = theta = 90 and gamma =
// 120 they are 0.577, 1.155 and 0. Gamma must not be 0 or 180, where the sine is zero.
std::array<float, 3> Cell_Metric_A(float M, float phi, float theta, float gamma) {
  const double t = theta * deg, f = phi * deg, g = gamma * deg;
  return {static_cast<float>(M * std::sin(t) * std::cos(f) - M * std::sin(t) * std::sin(f) / std::tan(g)),
          static_cast<float>(M * std::sin(t) * std::sin(f) / std::sin(g)), static_cast<float>(M * std::cos(t))};
}

void Write_Magnetic_Structure(run::Run_Context& rc, int p, int first, std::ostream& out) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  Frame_State& st = rc.State<Frame_State>();
  // Phases count from 1, so phase p needs p + 1 entries.
  if (st.header_done.size() <= static_cast<std::size_t>(p)) st.header_done.resize(static_cast<std::size_t>(p) + 1, 0);
  if (st.phase != p || st.rot.empty()) {
    copies(st, ph);
    st.phase = p;
  }
  const int n = std::max(std::min<int>(ph.Nsym, static_cast<int>(ph.Operators.size())), 0);
  const int ncopies = static_cast<int>(st.rot.size());
  if (!st.header_done[static_cast<std::size_t>(p)]) {
    // With four operators and Cen = 2 this reads "MULT   8  4"; only the four get SYMM lines.
    out << "MULT " << Write_I(ncopies, 3) << Write_I(n, 3) << '\n';
    for (int g = 0; g < n; ++g) {
      const auto& texts = ph.Spg.Sym_Op_Text;
      // An operator without a text still gets its line, left blank, so that the number of SYMM
      // lines agrees with the count above.
      const std::string t = g < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(g)] : std::string();
      out << "SYMM " << (t + std::string(50, ' ')).substr(0, 50) << '\n';
    }
    st.header_done[static_cast<std::size_t>(p)] = 1;
  }
  out << "   " << Write_I(ncopies, 3) << '\n';
  const int ajbt = std::abs(ph.Jbt);
  const bool spherical = ph.Jbt == model::jbt::Magnetic_Spherical || ph.Jbt == model::jbt::Nuclear_Magnetic_Spherical || ph.Jbt == model::jbt::Modulated_Spherical;
  const float gamma = ph.Cell.Angles[2];
  const model::Atom_Record& lead = m.atom(first + 1);
  auto k_of = [&](int v) {
    // A vector number outside the list gives the zero vector, which adds nothing to a phase.
    if (v < 1 || v > static_cast<int>(ph.Vectors.size())) return V3{0, 0, 0};
    const auto& K = ph.Vectors[static_cast<std::size_t>(v - 1)].K;
    return V3{K[0], K[1], K[2]};
  };
  auto dot = [](const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  for (int j = 1; j <= ph.Nat; ++j) {
    const model::Atom_Record& a = m.atom(first + j);
    if (a.Mag <= 0) continue;
    V3 r{a.P_at(1), a.P_at(2), a.P_at(3)}, R{}, I{}, F{};
    double phase_a = 0.0;
    int v = 1;
    if (ajbt == model::jbt::Cone) {
      const float Phi = lead.P_at(9), Theta = lead.P_at(10), M = a.P_at(6);
      // The two vectors are perpendicular to the cone axis (Phi, Theta) and to each other, both of
      // length M. For Phi = Theta = 0 and gamma = 90 they are (-M, 0, 0) and (0, -M, 0), with the
      // axis along the third direction.
      const auto re = Cell_Metric_A(M, Phi + 180.0f, 90.0f - Theta, gamma);
      const auto im = Cell_Metric_A(M, Phi - 90.0f, 90.0f, gamma);
      const auto ax = Cell_Metric_A(1.0f, Phi, Theta, gamma);
      for (std::size_t i = 0; i < 3; ++i) {
        R[i] = re[i];
        I[i] = im[i];
        // The part along the axis, M times the cosine of the atom's own angle; it is written only
        // for the Generate case below.
        F[i] = std::cos(a.P_at(7) * deg) * M * ax[i];
      }
      phase_a = a.P_at(12);
    } else {
      V3 nl{};
      reduce(r, nl);
      v = a.Vek;
      // Negative numbers refer to the vectors in the second part of the list: with Minus_K set and
      // Nvk = 4, -1 becomes 3; otherwise -1 becomes 2.
      if (v < 0) v = ph.Minus_K == 'Y' ? -v + ph.Nvk / 2 : -v + 1;
      if (v == 0) v = 1;
      // Moving the atom into the cell changes its phase by k times the translation: for k = (0.5,
      // 0, 0) and x = 1.25 that is -0.5. No factor of 2 pi enters.
      phase_a = a.P_at(12) + dot(k_of(v), nl);
      if (spherical) {
        R = cell_metric_b(a.P_at(6), a.P_at(7), a.P_at(8), ph.Cell);
        I = cell_metric_b(a.P_at(9), a.P_at(10), a.P_at(11), ph.Cell);
      } else {
        R = {a.P_at(6), a.P_at(7), a.P_at(8)};
        I = {a.P_at(9), a.P_at(10), a.P_at(11)};
      }
    }
    // Starts anew for each atom, so two atoms at the same place are both written.
    std::vector<V3> seen;
    for (int c = 0; c < ncopies; ++c) {
      V3 rc_ = r;
      V3 nc{};
      if (ajbt != model::jbt::Cone) {
        rc_ = times(st.rot[static_cast<std::size_t>(c)], r);
        for (std::size_t i = 0; i < 3; ++i) rc_[i] += st.tr[static_cast<std::size_t>(c)][i];
      }
      reduce(rc_, nc);
      bool repeated = false;
      // On a special position several operators give the same point. The first copy to reach it is
      // written, and its operator decides the vectors.
      for (const V3& s : seen)
        repeated = repeated || std::abs(s[0] - rc_[0]) + std::abs(s[1] - rc_[1]) + std::abs(s[2] - rc_[2]) <= 0.0003;
      if (repeated) continue;
      seen.push_back(rc_);
      const int vv = ajbt == model::jbt::Cone || v < 1 || v > 384 ? 1 : v;
      // The translation that brought this copy into the cell adds its own share to the phase.
      double psi = ph.Nvk != 0 ? dot(k_of(vv), nc) : 0.0;
      psi += phase_a;
      if (ajbt == model::jbt::Cone) {
        psi = a.P_at(8) + psi - dot(k_of(1), rc_);
        out << atom_line(a, rc_) << '\n';
        // The constant part comes before the rotating one, with no second vector and phase 0.
        if (m.phase_pattern(p, 1).Irf == model::irf::Generate) out << sk_line(F, V3{0, 0, 0}, 0.0) << '\n';
        out << sk_line(R, I, psi) << '\n';
        continue;
      }
      // Stays the identity when the operator has no matrix for the atom's Mag, which counts from
      // 1.
      M3 Mm = identity();
      const model::Phase_Operator& o = ph.Operators[static_cast<std::size_t>(st.op[static_cast<std::size_t>(c)])];
      if (a.Mag >= 1 && a.Mag <= static_cast<int>(o.Mag_Codes.size())) {
        Mm = rotation_of(o.Mag_Codes[static_cast<std::size_t>(a.Mag - 1)]);
        if (a.Mag <= static_cast<int>(o.Mag_Phases.size())) psi += o.Mag_Phases[static_cast<std::size_t>(a.Mag - 1)];
      }
      // A record with a vector number of 2 or more in size adds just its Sk_j line, without a
      // position line of its own.
      if (std::abs(a.Vek) < 2) out << atom_line(a, rc_) << '\n';
      // One matrix turns both vectors, so the relation between them is kept from copy to copy.
      out << sk_line(times(Mm, R), times(Mm, I), psi) << '\n';
    }
  }
}

}  // namespace engine::search
