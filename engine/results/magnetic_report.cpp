// The magnetic results of a cycle: the section headers of a magnetic phase
// by its model, and per magnetic atom its parameters with their shifts and
// deviations in the listing, the summary and the parameter file, with the
// derived moduli and crystallographic components.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/refine/cycle_state.h"
#include "engine/refine/restraints.h"
#include "engine/results/magnetic_report.h"
#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;
using run::Run_Context;

namespace {

// The cell angles and the angles of a spherical moment are held in degrees. This factor serves the
// trigonometric calls and also the derivatives by phi and theta, so that these match covariances
// taken per degree.
constexpr double deg = 0.017453292519943295;

// Cuts or fills a string to exactly n characters so that the columns after it stay aligned: with n
// = 6, "Fe1" gains three blanks and an eight-character label loses its last two.
std::string padded(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, n);
  t.resize(n, ' ');
  return t;
}

// Gives null when the cycle does not ask for a listing. Callers pass the result straight to put,
// which accepts null, so the output switches are tested here and not at each write.
std::fstream* listing_of(Run_Context& rc) {
  return Cycle_Results(rc).Listing ? run::Channel_Stream(rc, run::Listing_Channel) : nullptr;
}
std::fstream* summary_of(Run_Context& rc) {
  return Cycle_Results(rc).Summary ? run::Channel_Stream(rc, run::Summary_Channel) : nullptr;
}
// The parameter file depends on the summary flag as well as on Rpa, so a cycle that writes only
// the listing adds no records to it.
std::fstream* rpa_of(Run_Context& rc) {
  return Cycle_Results(rc).Summary && rc.Model.Rpa > 0 ? run::Channel_Stream(rc, run::Rpa_Channel) : nullptr;
}

// A null stream drops the text, but the argument has already been formatted by then. Formatting
// must therefore be valid even when the output is switched off.
void put(std::fstream* out, const std::string& text) {
  if (out != nullptr) *out << text << '\n';
}

enum class Branch { Cone, Helix, Basis, Cartesian, Spherical };

// The order of the tests decides overlapping cases: a cone wins over Hel, and Hel = 2 wins over
// basis functions. The sign of Jbt is looked at last, so a purely magnetic phase with basis
// functions is Basis whether its Jbt is positive or negative. Header and atom rows both choose
// their layout here, which keeps the columns under the right titles.
Branch branch_of(const model::Phase_Record& ph) {
  if (std::abs(ph.Jbt) == model::jbt::Cone) return Branch::Cone;
  if (ph.Hel == 2) return Branch::Helix;
  if (std::abs(ph.Jbt) == model::jbt::Magnetic && ph.Isy == model::isy::Basis_Functions) return Branch::Basis;
  return ph.Jbt < 0 ? Branch::Spherical : Branch::Cartesian;
}

// The covariance of two parameter places of an atom from the inverted
// normal matrix (0 for a fixed one).
double covariance(const Run_Context& rc, const model::Atom_Record& a, int s1, int s2) {
  // A slot's number is its 1-based row in the matrix, and 0 or less marks a fixed parameter. Its
  // code is the multiplier linking it to that refined parameter. Two slots with the same number
  // and codes 1 and 0.5 thus have covariance 0.5 times the diagonal element, which keeps
  // constrained components fully correlated.
  const model::Param_Slot &p = a.slot_at(s1), &q = a.slot_at(s2);
  if (p.number <= 0 || q.number <= 0) return 0.0;
  const auto& J = rc.Arrays.RJAC;
  // A parameter number beyond the order of the stored matrix has no covariance to read. It counts
  // as 0 instead of indexing outside the array.
  if (static_cast<std::size_t>(std::max(p.number, q.number)) > J.rows) return 0.0;
  return static_cast<double>(p.code) * q.code *
         J(static_cast<std::size_t>(p.number), static_cast<std::size_t>(q.number));
}

// The modulus of axis components v (slots s..s+2) in the cell's angular
// metric and its deviation; a zero moment has deviation 0.
struct Modulus {
  double M = 0.0, sigma = 0.0;
  bool negative_variance = false;
};
// With the metric g of unit axes, M^2 = R.g.R and dM/dR_i = (g R)_i / M, so the variance is the
// double sum of D_i D_j cov(i, j) divided by M^2. For angles 90, 90, 120 and R = (1, 1, 0), D =
// (0.5, 0.5, 0) and M^2 = 1 + 1 - 1 = 1. Uncorrelated variances of 0.01 then give var = 0.005 and
// a deviation of about 0.071. The cell lengths do not enter, because the components are already in
// moment units.
Modulus modulus(const Run_Context& rc, const model::Atom_Record& a, int s, const std::array<float, 6>& cell) {
  const double ca = std::cos(cell[3] * deg), cb = std::cos(cell[4] * deg), cg = std::cos(cell[5] * deg);
  const double g[3][3] = {{1.0, cg, cb}, {cg, 1.0, ca}, {cb, ca, 1.0}};
  double R[3], D[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) R[i] = a.P_at(s + i);
  double M2 = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      D[i] += g[i][j] * R[j];
      M2 += R[i] * g[i][j] * R[j];
    }
  Modulus r;
  // Rounding can leave M2 slightly below zero for a vanishing moment, and the square root would
  // then be NaN.
  r.M = std::sqrt(std::max(M2, 0.0));
  double var = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) var += D[i] * D[j] * covariance(rc, a, s + i, s + j);
  // The sign must be recorded before the absolute value below hides it. The deviation is still
  // computed from the magnitude, and the caller decides whether to warn.
  r.negative_variance = var < 0.0;
  r.sigma = r.M > 0.0 ? std::sqrt(std::abs(var)) / r.M : 0.0;
  return r;
}

// The crystallographic components (along the unit cell axes) of a
// spherical moment (slots s, s+1, s+2: m, phi, theta) and their deviations.
struct Components {
  std::array<double, 3> v{}, sigma{};
};
// Builds the Cartesian moment from m, phi and theta, turns it into components along the cell axes,
// and propagates the covariances of the three slots through the derivatives by m, phi and theta.
// Cross terms are kept, so correlated angles are accounted for.
Components components(const Run_Context& rc, const model::Atom_Record& a, int s, const model::Phase_Record& ph,
                      const std::array<float, 6>& cell) {
  // The inverse matrix takes Cartesian vectors to fractions of the cell edges. It uses the phase's
  // own Cartesian frame, since phi and theta are measured in that frame.
  const orbelin::Mat3F C = orbelin::math::Inverse3_Adjugate(orbelin::crystal::Crystal_To_Orthonormal_Matrix(
      {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame));
  const double mo = a.P_at(s), p = a.P_at(s + 1) * deg, t = a.P_at(s + 2) * deg;
  const double sp = std::sin(p), cp = std::cos(p), st = std::sin(t), ct = std::cos(t);
  auto axis = [&](const std::array<double, 3>& x) {
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) out[i] += static_cast<double>(C[i][j]) * x[j];
      // Multiplying by the edge length turns a fraction into moment units. For an axis of length 5
      // along x in an orthogonal cell, a moment of 2 along x becomes 0.4 and then 2 again.
      out[i] *= cell[i];
    }
    return out;
  };
  Components r;
  r.v = axis({mo * st * cp, mo * st * sp, mo * ct});
  // The same linear map is applied to the derivatives of the Cartesian vector. The z component
  // does not depend on phi, hence the 0.
  const auto d_phi = axis({-mo * st * sp * deg, mo * st * cp * deg, 0.0});
  const auto d_theta = axis({mo * ct * cp * deg, mo * ct * sp * deg, -mo * st * deg});
  for (std::size_t i = 0; i < 3; ++i) {
    // The components are linear in m, so the derivative by m is v / m. At m = 0 the quotient is
    // undefined and is set to 0; the angle derivatives vanish there too, so a zero moment is
    // reported with deviation 0.
    const double J[3] = {std::abs(mo) < 1.0e-12 ? 0.0 : r.v[i] / mo, d_phi[i], d_theta[i]};
    double var = 0.0;
    for (int q = 0; q < 3; ++q)
      for (int w = 0; w < 3; ++w) var += J[q] * J[w] * covariance(rc, a, s + q, s + w);
    r.sigma[i] = std::sqrt(std::abs(var));
  }
  return r;
}

// Whether the imaginary parts of the atom are shown: a phase with refined
// imaginary components whose atom's vector is not equivalent to its
// opposite.
bool imaginary_shown(const model::Phase_Record& ph, const model::Atom_Record& a) {
  if (ph.Phase_Atom_Level != 2) return false;
  if (a.Vek == 0) return true;
  // A negative Vek refers to the opposite of vector |Vek|, and this finds its place in the list.
  // With Minus_K = 'Y' the opposites fill the second half, so Vek = -1 with Nvk = 4 gives 3;
  // otherwise the opposite follows directly and Vek = -1 gives 2.
  const int k = a.Vek > 0 ? a.Vek : (ph.Minus_K == 'Y' ? std::abs(a.Vek) + ph.Nvk / 2 : std::abs(a.Vek) + 1);
  return !structure_factors::K_Equiv_MinusK(ph, k);
}

}  // namespace

// Returns a reference into the model, not a copy, so it holds only while the phase-pattern record
// stays in place. The order is three lengths, then three angles in degrees, as modulus and
// components read it.
const std::array<float, 6>& Magnetic_Phase_Cell(const model::PCR_Model& m, int phase) {
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Flag != 0 && m.phase_pattern(phase, n).Contribution == 1)
      return m.phase_pattern(phase, n).Phase_Cell;
  return m.phase_pattern(phase, 1).Phase_Cell;
}

// The values are read from the model, so the shifts must have been applied before the call;
// changes supplies just the shift and deviation printed beside them.
void Write_Domain_Populations(Run_Context& rc, int phase, const std::vector<std::array<Population_Change, 2>>& changes) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  // Domain_Set is a 1-based index into the model's sets, so 0 means none. An index past the end is
  // treated the same way and nothing is written.
  if (ph.Domain_Set < 1 || ph.Domain_Set > static_cast<int>(m.Domain_Sets.size())) return;
  const model::Domain_Set& ds = m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)];
  if (ds.Domains.empty()) return;
  std::fstream* lst = listing_of(rc);
  std::fstream* sum = summary_of(rc);
  const char* names[2] = {"      Domain #", " Chir-Domain #"};
  put(lst, Write_Formatted("(/,/,A,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "}));
  put(sum, Write_Formatted("(/,/,A,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): "}));
  for (std::size_t d = 0; d < ds.Domains.size(); ++d)
    for (std::size_t k = 0; k < (ds.Chirality ? 2u : 1u); ++k) {
      // A domain without an entry in changes is still listed, with its current population and a
      // shift and deviation of 0.
      const Population_Change c = d < changes.size() ? changes[d][k] : Population_Change{};
      const int number = static_cast<int>(d) + 1;
      const float value = ds.Domains[d].Population[k];
      put(lst, Write_Formatted("(A,I2,A,3F12.5)", {names[k], number, " Pop:", value, c.Shift, c.Sigma}));
      put(sum, Write_Formatted("(A,I2,A,2F12.5)", {names[k], number, " Pop:", value, c.Sigma}));
    }
  put(lst, " ");
  put(sum, " ");
}

// Call it once before the atoms of the phase: the titles below follow the slot order and row
// breaks that Write_Magnetic_Atom uses for the same branch, so a change to either layout needs the
// matching change in the other.
void Write_Magnetic_Header(Run_Context& rc, int phase) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  std::fstream* lst = listing_of(rc);
  std::fstream* sum = summary_of(rc);
  switch (branch_of(ph)) {
    case Branch::Cone:
      put(lst, Write_Formatted("(/,5(A,/))",
                               {" =>   User-defined Magnetic Parameters :",
                                " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
                                "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
                                "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
                                "              P15      dP15      sP15"}));
      put(sum, Write_Formatted("(/,A,/,/,4(A,/))",
                               {" ==>  User-defined Magnetic Parameters",
                                " Name       P6       P7        P8        P9       P10       P11",
                                "           sP6      sP7       sP8       sP9      sP10      sP11",
                                "           P12      P13       P14       P15                    ",
                                "          sP12     sP13      sP14      sP15     "}));
      break;
    case Branch::Basis: {
      put(lst, Write_Formatted("(/,5(A,/))",
                               {" =>   Coefficients of basis vectors, shifts, and standard deviations:",
                                " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
                                "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
                                "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
                                "          MPhas     dMPhas   sMPhas"}));
      if (sum != nullptr) {
        put(sum, Write_Formatted("(/,/,A,/)", {" ==>  COEFFICIENTS OF BASIS VECTORS: "}));
        put(sum, "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
        std::vector<Edit_Value> v;
        // The format has nine groups with one-digit indices, so at most nine flags are shown. A
        // coefficient without a stored flag counts as real (0).
        const int n = std::min(ph.N_Bas, 9);
        for (int i = 1; i <= n; ++i) {
          const int flag = i <= static_cast<int>(ph.Basis_Imag_Flags.size())
                               ? ph.Basis_Imag_Flags[static_cast<std::size_t>(i - 1)]
                               : 0;
          v.insert(v.end(), {"  C", i, ":", flag, "  "});
        }
        // With no basis functions there is nothing to edit, so the line is written as its six
        // leading blanks without going through the format.
        put(sum, n > 0 ? Write_Formatted("(6X,9(A,I1,A,I1,A))", v) : std::string(6, ' '));
        put(sum, " ");
      }
      break;
    }
    case Branch::Cartesian:
      put(lst, Write_Formatted("(2(/,/,A))",
                               {" => Magnetic moment parameters, shifts, and standard deviations",
                                " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas"}));
      put(sum, Write_Formatted("(/,A,/,/,A,/)", {" ==> MAGNETIC MOMENT PARAMETERS:",
                                                 "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas"}));
      break;
    case Branch::Helix:
      put(lst, Write_Formatted("(/,/,A,/,A,/,A)",
                               {" => Magnetic moment parameters, shifts, and standard deviations",
                                "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
                                "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas"}));
      if (lst != nullptr)
        put(sum, Write_Formatted("(/,/,A,/,A,/,A)",
                                 {" => Magnetic moment parameters and standard deviations",
                                  "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                                  "             sMr       sMi      sChi      sPhi    sTheta     sPhas"}));
      break;
    case Branch::Spherical:
      put(lst, Write_Formatted("(/,/,A,/,/,A)",
                               {" => Magnetic moment parameters, shifts, and standard deviations",
                                " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas "}));
      if (lst != nullptr)
        put(sum, Write_Formatted("(/,A,/,/,A,/,A,/)",
                                 {" ==> MAGNETIC MOMENT PARAMETERS:",
                                  "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                                  "          Mx      sMx      My      sMy      Mz      sMz"}));
      break;
  }
}

// Picks the slots for the phase's branch and writes them to up to three outputs. Slot 12 carries
// the magnetic phase in the branches other than the cone, where slots 6 to 15 are all user
// parameters.
void Write_Magnetic_Atom(Run_Context& rc, int phase, int atom) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  const model::Atom_Record& a = m.atom(atom);
  if (a.N_t == 0 || a.N_t == 2) return;
  const Cycle_Results_State& st = Cycle_Results(rc);
  std::fstream* lst = listing_of(rc);
  std::fstream* sum = summary_of(rc);
  std::fstream* rpa = rpa_of(rc);
  const std::string label = padded(a.Label, 6);
  auto val = [&](int s) { return a.P_at(s); };
  // Shifts and deviations are indexed by slot alone, not by atom. The state must therefore still
  // hold this atom's values, and the call has to come before the next atom's replace them.
  auto shift = [&](int s) { return st.Cycle_Shift[static_cast<std::size_t>(s)]; };
  auto sig = [&](int s) { return st.Cycle_Sigma[static_cast<std::size_t>(s)]; };
  // Appends value, shift and deviation for each slot in the order given, so the order of the slot
  // list is the order of the printed columns.
  auto triplets = [&](std::vector<Edit_Value>& v, std::initializer_list<int> slots) {
    for (const int s : slots) v.insert(v.end(), {val(s), shift(s), sig(s)});
  };
  // Gives the deviation in units of the last printed digit, cut towards zero: beside an F7.3
  // value, 0.0127 times 1000 is printed as (12). The factor must match the decimals of the value,
  // 1000 for three and 10000 for four.
  auto trunc_of = [](double x, double f) { return static_cast<int>(std::trunc(x * f)); };
  const auto& cell = Magnetic_Phase_Cell(m, phase);

  switch (branch_of(ph)) {
    case Branch::Cone: {
      std::vector<Edit_Value> v{label};
      triplets(v, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
      put(lst, Write_Formatted("(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", v));
      std::vector<Edit_Value> s{label};
      for (int k = 6; k <= 11; ++k) s.emplace_back(val(k));
      for (int k = 6; k <= 11; ++k) s.emplace_back(sig(k));
      for (int k = 12; k <= 15; ++k) s.emplace_back(val(k));
      for (int k = 12; k <= 15; ++k) s.emplace_back(sig(k));
      put(sum, Write_Formatted("(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4),/,9X,4(1X,F9.4),/,9X,4(1X,F9.4))", s));
      return;
    }
    case Branch::Helix: {
      std::vector<Edit_Value> v{label};
      // Slot 11 is left out because a helix has five moment parameters, in slots 6 to 10, followed
      // by the phase in slot 12. The 18 numbers fill two rows of nine.
      triplets(v, {6, 7, 8, 9, 10, 12});
      put(lst, Write_Formatted("(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", v));
      std::vector<Edit_Value> s{label};
      for (const int k : {6, 7, 8, 9, 10, 12}) s.emplace_back(val(k));
      for (const int k : {6, 7, 8, 9, 10, 12}) s.emplace_back(sig(k));
      put(sum, Write_Formatted("(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", s));
      return;
    }
    case Branch::Basis: {
      std::vector<Edit_Value> v{label};
      // The nine coefficients skip slot 12, which holds the phase: C6 is slot 11 and C7 is slot
      // 13. The phase is put last to match the final title row.
      triplets(v, {6, 7, 8, 9, 10, 11, 13, 14, 15, 12});
      put(lst, Write_Formatted("(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", v));
      std::vector<Edit_Value> s{label};
      const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
      for (int k = 1; k <= 9; ++k) {
        const int c = slots[k - 1];
        // Here the deviation is rounded, not cut: 0.00127 becomes 12.7 and is printed as (13)
        // beside four decimals.
        s.insert(s.end(), {"C", k, "=", val(c), "(", static_cast<int>(std::lround(10000.0 * sig(c))), ")"});
      }
      s.insert(s.end(), {"Phase/2pi=", val(12), "(", static_cast<int>(std::lround(10000.0 * sig(12))), ")"});
      put(sum, Write_Formatted("(3X,A,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,"
                               "3(1X,A,I1,A,F9.4,A,I4,A),/,10X,A,F9.4,A,I4,A)",
                               s));
      return;
    }
    case Branch::Cartesian: {
      const Modulus M = modulus(rc, a, 6, cell);
      // The message does not depend on the listing or summary flags. The row is still written,
      // with the deviation taken from the absolute variance.
      if (M.negative_variance) run::Write_Msg(rc, " Something is going wrong in magnetic moment!");
      put(sum, Write_Formatted("(1X,A,1X,3(F7.3,'(',I3,')',1X),2X,2(F7.4,'(',I4,')',3X))",
                               {label, val(6), trunc_of(sig(6), 1000.0), val(7), trunc_of(sig(7), 1000.0), val(8),
                                trunc_of(sig(8), 1000.0), M.M, trunc_of(M.sigma, 10000.0), val(12),
                                trunc_of(sig(12), 10000.0)}));
      // Each value record in the parameter file is followed by a SIGM record with the deviations
      // in the same order, so the two must be written as a pair.
      put(rpa, Write_Formatted("(A,A,5F10.5)", {"MOMR ", label, val(6), val(7), val(8), M.M, val(12)}));
      put(rpa, Write_Formatted("(A,5F10.5)", {"SIGM     ", sig(6), sig(7), sig(8), M.sigma, sig(12)}));
      std::vector<Edit_Value> v{label};
      triplets(v, {6, 7, 8});
      v.insert(v.end(), {M.M, M.sigma});
      triplets(v, {12});
      put(lst, Write_Formatted("(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", v));
      if (!imaginary_shown(ph, a)) return;
      Modulus I = modulus(rc, a, 9, cell);
      // For an almost zero imaginary part the deviation divides by a tiny modulus and could become
      // huge, so both modulus and deviation are reset to 0.
      if (I.M < 1.0e-12) I = Modulus{};
      put(sum, Write_Formatted("(6X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',A)",
                               {val(9), trunc_of(sig(9), 1000.0), val(10), trunc_of(sig(10), 1000.0), val(11),
                                trunc_of(sig(11), 1000.0), I.M, trunc_of(I.sigma, 10000.0), "-> Imag. components"}));
      put(rpa, Write_Formatted("(A,A,4F10.5)", {"MOMI ", label, val(9), val(10), val(11), I.M}));
      put(rpa, Write_Formatted("(A,4F10.5)", {"SIGM     ", sig(9), sig(10), sig(11), I.sigma}));
      std::vector<Edit_Value> w;
      triplets(w, {9, 10, 11});
      w.insert(w.end(), {I.M, I.sigma});
      triplets(w, {12});
      w.emplace_back("-> Imaginary components");
      put(lst, Write_Formatted("(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", w));
      return;
    }
    case Branch::Spherical: {
      std::vector<Edit_Value> v{label};
      triplets(v, {6, 7, 8, 12});
      put(lst, Write_Formatted("(1X,A,2X,3(3F8.3,1X),3F7.4)", v));
      put(sum, Write_Formatted("(1X,A,1X,3(F8.3,'(',F6.3,')',1X),2X,F7.4,'(',I4,')')",
                               {label, val(6), sig(6), val(7), sig(7), val(8), sig(8), val(12),
                                trunc_of(sig(12), 10000.0)}));
      put(rpa, Write_Formatted("(A,A,4F10.5)", {"SPHR ", label, val(6), val(7), val(8), val(12)}));
      put(rpa, Write_Formatted("(A,4F10.5)", {"SIGM     ", sig(6), sig(7), sig(8), sig(12)}));
      // The components along the cell axes are derived only for the summary. The listing and the
      // parameter file keep the refined modulus and angles.
      const Components c = components(rc, a, 6, ph, cell);
      put(sum, Write_Formatted("(1X,A,1X,3(F8.3,'(',F6.3,')',1X))",
                               {"    ", c.v[0], c.sigma[0], c.v[1], c.sigma[1], c.v[2], c.sigma[2]}));
      if (!imaginary_shown(ph, a)) return;
      std::vector<Edit_Value> w;
      triplets(w, {9, 10, 11});
      w.emplace_back("-> Imaginary components");
      put(lst, Write_Formatted("(9X,3(3F8.3,1X),A)", w));
      put(sum, Write_Formatted("(8X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components')",
                               {val(9), sig(9), val(10), sig(10), val(11), sig(11)}));
      put(rpa, Write_Formatted("(A,A,3F10.5)", {"SPHI ", label, val(9), val(10), val(11)}));
      put(rpa, Write_Formatted("(A,3F10.5)", {"SIGM     ", sig(9), sig(10), sig(11)}));
      const Components ci = components(rc, a, 9, ph, cell);
      put(sum, Write_Formatted("(6X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components',/)",
                               {ci.v[0], ci.sigma[0], ci.v[1], ci.sigma[1], ci.v[2], ci.sigma[2]}));
      return;
    }
  }
}

void Write_Magnetic_Restraints(Run_Context& rc, int phase) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  if (ph.Moment_Count == 0) return;  // no moment restraints
  const auto& rs = rc.State<refine::Restraint_State>();
  // A phase for which no statistics have been stored gets a zero record, so the block is still
  // written, with a count of 0.
  const refine::Restraint_Statistics st = phase <= static_cast<int>(rs.Phases.size())
                                              ? rs.Phases[static_cast<std::size_t>(phase - 1)].Moments
                                              : refine::Restraint_Statistics{};
  const refine::Cycle_State& cs = rc.State<refine::Cycle_State>();
  // The restraints' weights carry Chi2: W is the mean of (r / sigma)^2.
  const double chi2 = cs.Chi2, S2 = cs.Weighted_Sum;
  // Dividing by Chi2 removes the factor held in the weights, and SM puts it back. With K = 4, a
  // mean of 6 and Chi2 = 3, W = 2 and SM = 24; against S2 = 1200 the ratio is 0.02. Chi2 = 0 or S2
  // = 0 gives 0 instead of a division by zero.
  const double W = chi2 != 0.0 ? st.Mean_wr2 / chi2 : 0.0;
  const double SM = st.Count * chi2 * W;
  const std::string text =
      Write_Formatted("(/,A,/,A,I2,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)",
                      {" => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/", st.Count, " =",
                       static_cast<float>(W), " SM/S2 =", static_cast<float>(S2 != 0.0 ? SM / S2 : 0.0),
                       "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", static_cast<float>(SM),
                       "    S2=     Sum{w(yobs-ycal)**2} =", static_cast<float>(S2)}) +
      "\n" + Write_Formatted("(A,I2,A,F10.4)", {"   Rms=Sqrt{Sum[Mobs-Mcal]**2/", st.Count, "}=", st.Rms});
  put(listing_of(rc), text);
  put(summary_of(rc), text);
}

}  // namespace engine::results
