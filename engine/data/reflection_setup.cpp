/*
 * Each reflection request becomes one slot in the pattern's reflection arrays: position first,
 * then intensity factor, broadening, widths and, for lists read from a file, the given values.
 * Slot_Source gathers what the steps read, and Slot_Place, Slot_Row and Slot_Broadening carry
 * their results onward. The order is binding: a request is refused before the counter moves, the
 * resolution terms are stored before the widths add them, and the file values come last because
 * they read the width and may replace the factor. Small helpers beside this raise the row limit
 * and note rows that found no room.
 */
#include "engine/data/reflection_setup.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "engine/data/data_messages.h"
#include "engine/data/lorentz_factor.h"
#include "engine/data/pattern_data.h"
#include "engine/data/preferred_orientation.h"
#include "engine/data/resolution.h"
#include "engine/physics/broadening.h"
#include "engine/physics/metric.h"
#include "engine/physics/widths.h"
#include "engine/run/boxes.h"
#include "engine/run/dimension_file.h"
#include "engine/model/flag_codes.h"
#include "engine/run/point_index.h"
#include "engine/run/run_context.h"
#include "orbelin/math/peak_shapes.h"

namespace engine::data {

using model::Pattern_Record;
using model::Phase_Pattern_Record;
using model::Phase_Record;

// The limit is raised in refinement runs alone. Every pattern is checked, not just the one being
// filled, because MaxREFLX is one limit for all of them. On false the limit has not been raised,
// and the caller must do with the rows it has.
bool Raise_Reflection_Room(Run_Context& rc, long long slots) {
  const model::PCR_Model& m = rc.Model;
  if (m.Cry != model::cry::Refinement) return false;
  // A list read into the top rows would be left behind by the raised top.
  for (int p = 1; p <= m.NPATT; ++p)
    for (int k = 1; k <= m.Nph; ++k)
      if (List_From_Top_Rows(m, p) && m.phase_pattern(k, p).Nrefl_Int > 0) return false;
  return run::Raise_Limit_For_Input(rc, "MaxREFLX", slots);
}

// One phase with an integrated list is enough to make the answer true for the whole pattern. The
// sign of Irf is dropped, as it carries a separate choice.
bool List_From_Top_Rows(const model::PCR_Model& m, int p) {
  if (m.Cry == model::cry::Single_Crystal_Calculation || m.pattern(p).Uni == model::uni::Laue) return true;
  for (int k = 1; k <= m.Nph; ++k)
    if (std::abs(m.phase_pattern(k, p).Irf) == model::irf::Integrated) return true;
  return false;
}

// The counts replace those of an earlier pass rather than add to them, and a zero removes the
// entry. A key present in either map therefore means that rows were lost.
void Note_Rows_Not_Kept(Run_Context& rc, int p, int phase, long long rows, long long companions) {
  Data_Input_State& st = Data_State(rc);
  if (rows > 0)
    st.Reflections_Beyond_Limit[{p, phase}] = rows;
  else
    st.Reflections_Beyond_Limit.erase({p, phase});
  if (companions > 0)
    st.Companion_Rows[{p, phase}] = companions;
  else
    st.Companion_Rows.erase({p, phase});
}

// A last reflection of one row needs one row to spare, one of two rows needs none: 100 slots give
// 101 or 100. Values of last_rows outside 1 to 2 are clamped, so 0 counts as 1.
long long Rows_To_Hold(long long slots, int last_rows) { return slots + 2 - std::clamp(last_rows, 1, 2); }

// As above, a count of zero or less removes the entry, so no value of an earlier list stays
// behind.
void Note_Last_Reflection_Rows(Run_Context& rc, int p, int phase, int rows) {
  Data_Input_State& st = Data_State(rc);
  if (rows > 0)
    st.Last_Reflection_Rows[{p, phase}] = rows;
  else
    st.Last_Reflection_Rows.erase({p, phase});
}

// Positions outside the pattern get its first or last point. The result 0 means a pattern without
// points; the arrays count from 1, so a caller must test for it before indexing.
int Point_At(const run::Run_Context& rc, int p, float x) {
  const int npts = rc.Model.pattern(p).NPTS;
  if (npts < 1) return 0;
  return std::clamp(run::Point_Index(rc, p, x), 1, npts);
}

namespace {

constexpr float deg_per_rad = 57.29577951f;
// This is 8 ln 2, the ratio of the squared full width at half maximum of a Gaussian to its
// variance.
constexpr float eight_ln2 = 5.5451775f;

// The width polynomials can go negative for some parameter values, and then the width becomes 0
// instead of NaN. A NaN argument also gives 0, since the comparison fails.
float root0(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

// Both results are zeroed before the call, so callers may hand over uninitialised variables.
void tch(float hg, float hl, float& h, float& eta) {
  h = eta = 0.0f;
  physics::TCH_FWHM_Eta(hg, hl, h, eta);
}

// The reflection, pattern, phase and wavelength of a new slot.
struct Slot_Source {
  // Most members are references, so a Slot_Source must not outlive the request or the run context
  // it was made from.
  Run_Context& rc;
  const Reflection_Request& req;
  model::PCR_Model& m;
  const int p, j, w;
  const Pattern_Record& pat;
  const Phase_Pattern_Record& pp;
  const Phase_Record& ph;
  const Resolution_Data& res;
  run::Work_Arrays& A;
  // s is sin(theta)/lambda, or 1/(2d), so q2 is 1/d^2: d = 2 gives s = 0.25 and q2 = 0.25.
  const float s, q2, s2;
  const Mat3F G;
  const float lambda;
  const int future_slot;

  // Members are initialised in the order of their declaration: m, p, j and w must stay ahead of
  // pat, pp and ph, and those ahead of G and lambda.
  Slot_Source(Run_Context& rc_, const Reflection_Request& req_, int counter)
      : rc(rc_), req(req_), m(rc_.Model), p(req_.p), j(req_.j), w(req_.w), pat(m.pattern(p)),
        pp(m.phase_pattern(j, p)), ph(m.phase(j)), res(Pattern_Resolution(rc_, p)), A(rc_.Arrays), s(req_.s),
        q2(4.0f * s * s), s2(s * s), G(physics::Quadratic_Metric(pp)), lambda(w == 2 ? pat.Lambda2 : pat.Lambda1),
        future_slot(counter + 1) {}

  // The shift is needed before the slot exists, so it is asked for under the number that open_slot
  // will give if the reflection is accepted.
  float shift(float variable) const {
    return physics::Peak_Shift_HKL(rc, p, future_slot, w, req.H, j, variable, q2, G);
  }
  // Returns the first of three consecutive slots; callers add 1 and 2 for V and W, so the order of
  // the enumeration matters. The second set applies to wavelength 2 when Ratio_Negative is set.
  model::Phase_Slot uvw() const { return (w == 2 && pat.Ratio_Negative) ? model::Phase_Slot::U2 : model::Phase_Slot::U; }
};

// Where the reflection falls: the position, the zero and shift terms, the
// spacing column r, the angle's functions, d, the crossover of the two TOF
// regimes and the window position x.
struct Slot_Place {
  float pos = 0.0f, z = 0.0f, ds = 0.0f, r = 0.0f;
  // The 2theta branch alone sets the angle functions. Other kinds pass sine 0, cosine 1 and
  // tangent 0 on to the Lorentz factor and to the caller.
  float sin_t = 0.0f, cos_t = 1.0f, tan_t = 0.0f, d = 0.0f;
  float crossover = 1.0f;
  float x = 0.0f;
};

// The slot made: its number, its row and pattern column, its intensity factor.
struct Slot_Row {
  int n = 0;
  std::size_t un = 0, upat = 0;
  float R = 0.0f;
  float& width(run::Work_Arrays& A) const { return A.REFS(un, model::Refs_Column::Width, upat); }
};

// The strain and size terms and the layer terms of the widths and the factor.
struct Slot_Broadening {
  // The starting values are neutral: zeros add nothing to the widths and a Pl of 1 leaves the
  // factor as it is.
  float Dst = 0.0f, Ls = 0.0f, La = 0.0f, Pl = 1.0f;
};

// The time-of-flight position, with the crossover of the epithermal and
// thermal regimes.
void position_tof(const Slot_Source& q, float zero_total, Slot_Place& at) {
  const Pattern_Record& pat = q.pat;
  const float d = at.d;
  const float sh = q.shift(d);
  if (pat.Npr == model::npr::TOF_Epithermal_Thermal) {
    const float width = pat.slot(model::Pattern_Slot::Wcross).value + q.res.wcross_i;
    const float xcross = pat.slot(model::Pattern_Slot::Xcross).value + q.res.xcross_i;
    // With a positive width this runs from 1 at small d (epithermal) to 0 at large d (thermal),
    // and is exactly 0.5 where 1/d equals xcross.
    at.crossover = 0.5f * orbelin::math::Erfc_Sp(width * (xcross - 1.0f / d));
    at.pos = at.crossover * (zero_total + pat.Eff_Dtt1 * d) +
             (1.0f - at.crossover) *
                 (pat.slot(model::Pattern_Slot::Ztherm).value + q.res.Zerot_i + pat.Eff_Dtt1t * d - pat.Eff_Dtt2t / d);
    // Both zeros are already mixed into pos with their own weights, so z must stay 0 or the zero
    // would count twice in x.
    at.z = 0.0f;
    at.ds = sh;
  } else {
    // pos holds just the linear term; the quadratic term and the shift go to ds and join it in x.
    at.pos = pat.Eff_Dtt1 * d;
    at.z = zero_total;
    at.ds = pat.Eff_Dtt2 * d * d + sh;
  }
  at.r = d;
}

// The position by the kind of pattern, and the window position x; false
// for a wavelength that does not reach the reflection or an unknown kind.
bool position(const Slot_Source& q, Slot_Place& at) {
  const Pattern_Record& pat = q.pat;
  const float s = q.s;
  // For s = 0 this avoids a division by zero, and in a 2theta pattern the test on S then refuses
  // the reflection.
  at.d = s > 0.0f ? 0.5f / s : 0.0f;
  const float zero_total = pat.slot(model::Pattern_Slot::Zero).value + q.res.Zero_i;
  switch (pat.Uni) {
    case model::uni::Two_Theta: {
      // S is sin^2(theta). With s = 0.25 and lambda = 1.5406 it is 0.148, which gives 2theta near
      // 45.3 degrees. From 1 upwards the wavelength cannot reach the reflection; a zero wavelength
      // gives S = 0 and is refused too.
      const float S = q.s2 * q.lambda * q.lambda;
      if (S < 1.0e-10f || S >= 1.0f) return false;
      at.tan_t = std::sqrt(S / (1.0f - S));
      const float theta = std::atan(at.tan_t);
      at.sin_t = std::sqrt(S);
      at.cos_t = std::sqrt(1.0f - S);
      const float tth = 2.0f * theta * deg_per_rad;
      at.pos = tth + q.shift(at.tan_t);
      at.z = zero_total;
      // theta is in radians here, unlike tth. The flag decides whether SyCos multiplies the cosine
      // of 2theta or of theta; the SySin term is the same for both.
      const float c = pat.Pattern_Kind_Flag ? std::cos(2.0f * theta) : at.cos_t;
      at.ds = pat.slot(model::Pattern_Slot::SySin).value * std::sin(2.0f * theta) +
              pat.slot(model::Pattern_Slot::SyCos).value * c;
      // The spacing column means sin^2(theta) in 2theta patterns and d in the other kinds, so
      // readers of it must know the kind of pattern.
      at.r = S;
      break;
    }
    case model::uni::Time_Of_Flight:
      position_tof(q, zero_total, at);
      break;
    case model::uni::Energy:
      // Twice s is 1/d, so the position is proportional to 1/d and the Dtt2 term to 1/d^2.
      at.pos = pat.Eff_Dtt1 * 2.0f * s;
      at.z = zero_total;
      at.ds = pat.Eff_Dtt2 * q.q2 + q.shift(2.0f * s);
      at.r = at.d;
      break;
    case model::uni::Q:
      // This is 2 pi/d: s = 0.25, or d = 2, gives 3.1416.
      at.pos = 6.2831853f * 2.0f * s;
      at.z = zero_total;
      at.r = at.d;
      break;
    case model::uni::Inverse_D:
      at.pos = 2.0f * s;
      at.z = zero_total;
      at.r = at.d;
      break;
    default:
      return false;
  }
  // x is where the peak falls in the pattern and is used for the window, the point lookup and the
  // 90 degree switch. The arrays keep pos, without zero and shifts.
  at.x = at.pos + at.z + at.ds;
  return true;
}

// The new slot with its intensity factor, codes and special-reflection
// place (the slot is cleared first).
Slot_Row open_slot(const Slot_Source& q, int& counter, const Slot_Place& at) {
  const Reflection_Request& req = q.req;
  // The check precedes the increment and every write, so indices that do not fit never reach the
  // packed code.
  if (!run::Reflection_Code::Indices_Fit(req.hkl[0], req.hkl[1], req.hkl[2])) {
    Stop_Run(q.rc, " Indices out of range ",
             " => Reflection (" + std::to_string(req.hkl[0]) + " " + std::to_string(req.hkl[1]) + " " +
                 std::to_string(req.hkl[2]) + ") of phase " + std::to_string(q.j) +
                 ": indices outside -128..127 do not fit the reflection code");
  }
  Slot_Row row;
  // The new number equals the future_slot used for the shift, provided the counter has not moved
  // since the Slot_Source was built.
  row.n = ++counter;
  const std::size_t un = row.un = static_cast<std::size_t>(row.n), upat = row.upat = static_cast<std::size_t>(q.p);
  row.R = Lorentz_Absorption_Factor(q.rc, q.j, q.p, at.r, at.sin_t, at.cos_t, at.pos, q.w);
  run::Work_Arrays& A = q.A;
  A.IREFS(un, upat) = run::Reflection_Code{q.j, q.w, req.hkl[0], req.hkl[1], req.hkl[2]}.Encode();
  A.MLT(un, upat) = req.mult;
  A.IHKL(un, upat) = req.ivk;
  A.SPEC_REF(un, upat) = 0;
  A.ICOD(un, upat) = 0;
  // This table is made on first use by file_values and takes its size from FHASEN, hence the test
  // of its bounds. Clearing the entry keeps a reused slot from showing an older coefficient.
  if (A.HKL_COEF.allocated && un <= A.HKL_COEF.rows && upat <= A.HKL_COEF.cols) A.HKL_COEF(un, upat) = 0.0f;
  const Phase_Pattern_Record& pp = q.pp;
  if (pp.Nsp_Ref >= 1) {
    // The smaller of the stated number and the list's length keeps the loop inside the list.
    const int count = std::min(pp.Nsp_Ref, static_cast<int>(pp.Special.size()));
    for (int i = 1; i <= count; ++i) {
      const auto& sp = pp.Special[static_cast<std::size_t>(i - 1)];
      // The sum of absolute differences is zero exactly when h, k, l and the vector number all
      // agree. The loop runs on after a match, so of two equal entries the later one sets the
      // code.
      const int diff = std::abs(req.special[0] - sp.H) + std::abs(req.special[1] - sp.K) +
                       std::abs(req.special[2] - sp.L) + std::abs(req.special[3] - sp.Nvk);
      if (diff == 0) {
        A.SPEC_REF(un, upat) = -1;
        A.ICOD(un, upat) = q.m.special_first(q.j, q.p, i);
      }
    }
  }
  return row;
}

// The instrument's resolution terms, strain and size, and the layer term.
Slot_Broadening resolution_and_broadening(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at) {
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const Pattern_Record& pat = q.pat;
  const int p = q.p, n = row.n;
  // The width functions add these terms whether or not a resolution is given, so they must be zero
  // here or a reused slot would bring in old values.
  A.GGI(un, upat) = A.CCI(un, upat) = A.ALFI(un, upat) = A.BETI(un, upat) = 0.0f;
  A.SL_I(un, upat) = A.DL_I(un, upat) = 0.0f;
  if (pat.Res != model::res::None) {
    if (pat.Uni == model::uni::Two_Theta)
      Resolution_Widths_CW(q.rc, p, q.w, n, at.pos, at.tan_t * at.tan_t, at.tan_t, at.cos_t);
    else if (pat.Uni == model::uni::Time_Of_Flight && (q.res.Given.SigGam_List || q.res.Given.AlfBet_List))
      Resolution_Widths_TOF(q.rc, p, n, at.d);
    else if (pat.Uni == model::uni::Energy)
      Resolution_Widths_CW(q.rc, p, q.w, n, at.pos, at.pos * at.pos, at.pos, 1.0f);
  }
  Slot_Broadening b;
  const Reflection_Request& req = q.req;
  b.Dst = physics::STRAIN(q.rc, p, n, req.H, q.j, q.q2, q.G);
  b.Ls = physics::Size_Broadening(q.rc, p, n, q.w, req.H, q.j, q.q2, q.G);
  const Phase_Record& ph = q.ph;
  if (ph.Layer_Kind >= 1 && ph.Layer_Kind <= 3) {
    const int a = ph.Layer_Kind - 1;
    // The two other axes follow cyclically: kind 3 gives a = 2, o1 = 0 and o2 = 1.
    const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
    const bool on_axis = std::lround(req.H[static_cast<std::size_t>(o1)]) == 0 &&
                         std::lround(req.H[static_cast<std::size_t>(o2)]) == 0;
    if (!on_axis) {
      const float ra = ph.Cell.Rec_Lengths[static_cast<std::size_t>(a)];
      // The term may carry the sign of the index, which does no harm because the width functions
      // use its square.
      b.La = req.H[static_cast<std::size_t>(a)] * ra * ra / (2.0f * q.s);
    } else if (ph.Supercell_Order > 0 && std::lround(req.H[static_cast<std::size_t>(a)]) % ph.Supercell_Order == 0) {
      b.Pl = static_cast<float>(ph.Supercell_Order);
    }
  }
  return b;
}

// Constant wavelength: the widths; the density factor is returned.
float widths_cw(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at, const Slot_Broadening& b) {
  const Phase_Pattern_Record& pp = q.pp;
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const float U = pp.value(q.uvw()), V = pp.value(q.uvw() + 1), W = pp.value(q.uvw() + 2);
  const float X = pp.slot(model::Phase_Slot::X).value, Y = pp.slot(model::Phase_Slot::Y).value,
              GauSiz = pp.slot(model::Phase_Slot::GauSiz).value;
  const int npr = pp.Npr;
  const float t = at.tan_t, c = at.cos_t;
  // 114.59156 is twice 57.29578, taking theta in radians to 2theta in degrees.
  const float Sg = b.La * 114.59156f * q.lambda / c;
  float dens = 0.0f;
  if (npr == model::npr::TCH_Pseudo_Voigt) {
    // Gaussian parts add as squares, so Sg is squared while GGI goes in as a squared width
    // already. The Lorentzian parts below add linearly. Strain enters with U and so grows with
    // tan^2(theta).
    const float hg2 = physics::Caglioti_H2(U + b.Dst, V, W, GauSiz, t, c * c) + Sg * Sg + A.GGI(un, upat);
    const float hg = root0(hg2);
    const float hl = X * t + A.CCI(un, upat) + (b.Ls + Y) / c;
    A.HALFG(un, upat) = hg;
    A.HALFL(un, upat) = hl;
    float h, eta;
    tch(hg, hl, h, eta);
    row.width(A) = h;
    A.GAM(un, upat) = eta;
  } else {
    float hg2 = physics::Caglioti_H2(U + b.Dst, V, W, GauSiz, t, c * c) + Sg * Sg;
    // The split profile takes its extra 1/tan^2 term on one width up to x = 90 and on the other
    // beyond it; the test on t avoids dividing by zero.
    if (npr == model::npr::Split_Pseudo_Voigt && at.x <= 90.0f && t != 0.0f) hg2 += pp.slot(model::Phase_Slot::S_L).value / (t * t);
    row.width(A) = root0(hg2);
    dens = q.req.D0 * c * at.sin_t * at.sin_t;
    if (npr == model::npr::Split_Pseudo_Voigt) {
      float hr2 = physics::Caglioti_H2(pp.value(model::Phase_Slot::Ur), pp.value(model::Phase_Slot::Vr),
                                       pp.value(model::Phase_Slot::Wr), 0.0f, t, 1.0f);
      if (at.x > 90.0f && t != 0.0f) hr2 += pp.slot(model::Phase_Slot::D_L).value / (t * t);
      // For the split profile HALFL carries its second width, not a Lorentzian one.
      A.HALFL(un, upat) = root0(hr2);
    }
  }
  return dens;
}

// Time of flight: the rise and decay of the pulse by the pattern's profile.
void pulse_tof(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at) {
  const Phase_Pattern_Record& pp = q.pp;
  const Resolution_Data& res = q.res;
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const float d = at.d, d2 = d * d, crossover = at.crossover;
  const bool own = pp.Npr >= model::npr::Numerical;
  // Profiles numbered below Numerical do not use these slots for pulse terms, so they count as 0
  // and the instrument's values stand alone.
  auto par = [&](model::Phase_Slot slot) { return own ? pp.value(slot) : 0.0f; };
  const float a0 = par(model::Phase_Slot::Asy1) + res.Alpha0_i, b0 = par(model::Phase_Slot::Asy2) + res.Beta0_i;
  const float a1 = par(model::Phase_Slot::Asy3) + res.Alpha1_i, b1 = par(model::Phase_Slot::Asy4) + res.Beta1_i;
  const float a0t = par(model::Phase_Slot::Alph0t) + res.Alpha0t_i, b0t = par(model::Phase_Slot::Beta0t) + res.Beta0t_i;
  const float a1t = par(model::Phase_Slot::Alph1t) + res.Alpha1t_i, b1t = par(model::Phase_Slot::Beta1t) + res.Beta1t_i;
  const float alfi = A.ALFI(un, upat), beti = A.BETI(un, upat);
  switch (q.pat.Npr) {
    case model::npr::TOF_Back_To_Back:
      // For d = 2 this adds a1/2 to alpha, and the line below adds b1/16 to beta.
      A.REFS(un, model::Refs_Column::Alpha, upat) = a0 + alfi + a1 / d;
      A.REFS(un, model::Refs_Column::Beta, upat) = b0 + b1 / (d2 * d2) + beti;
      break;
    case model::npr::TOF_Epithermal_Thermal:
      // The two regimes are mixed with the same crossover as the position, as times; the
      // reciprocal then turns the mixture into a rate.
      A.REFS(un, model::Refs_Column::Alpha, upat) = 1.0f / (crossover * (a0 + a1 * d) + (1.0f - crossover) * (a0t - a1t / d));
      A.REFS(un, model::Refs_Column::Beta, upat) = 1.0f / (crossover * (b0 + b1 * d) + (1.0f - crossover) * (b0t - b1t / d));
      break;
    case model::npr::TOF_Moderator:
      A.REFS(un, model::Refs_Column::Alpha, upat) =
          1.0f / (a0 + a1 * q.pat.slot(model::Pattern_Slot::TOF_2Theta).value * d) + alfi;
      A.REFS(un, model::Refs_Column::Beta, upat) = beti + 1.0f / b0;
      break;
    default:
      break;
  }
}

// Time of flight: the variance and the Lorentzian width, then the rise
// and decay of the pulse; the density factor is returned.
float widths_tof(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at, const Slot_Broadening& b) {
  const Phase_Pattern_Record& pp = q.pp;
  const Resolution_Data& res = q.res;
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const float d = at.d, Dst = b.Dst;
  const float Sa = b.La * q.pat.Eff_Dtt1 * d;
  const float xi = pp.slot(model::Phase_Slot::LorStr).value;
  const float d2 = d * d;
  // The layer term is a full width, so its square is divided by 8 ln 2 to join the variance. U
  // acts on d^4 and V on d^2. LorStr splits the strain: with xi = 0.25 the variance gets 0.5625
  // Dst and gam gets 0.25 times the root of Dst.
  const float sig2 = Sa * Sa / eight_ln2 + pp.slot(model::Phase_Slot::W).value + res.Sig0_i + A.GGI(un, upat) +
                     d2 * (pp.slot(model::Phase_Slot::V).value + res.Sig1_i +
                           (pp.slot(model::Phase_Slot::U).value + res.Sig2_i) * d2 + (1.0f - xi) * (1.0f - xi) * Dst);
  const float gam = pp.slot(model::Phase_Slot::Wr).value + res.Gamma0_i + A.CCI(un, upat) +
                    d * (pp.slot(model::Phase_Slot::Vr).value + res.Gamma1_i + pp.slot(model::Phase_Slot::Etar0).value +
                         xi * root0(Dst)) +
                    d2 * (pp.slot(model::Phase_Slot::Ur).value + res.Gamma2_i + b.Ls);
  // In time of flight HALFG holds the variance, while the other kinds store a full width there.
  A.HALFG(un, upat) = sig2;
  A.HALFL(un, upat) = gam;
  float h, eta;
  // The shape function wants full widths, hence the factor 8 ln 2; a negative variance gives a
  // Gaussian width of 0.
  tch(root0(eight_ln2 * sig2), gam, h, eta);
  row.width(A) = h;
  A.GAM(un, upat) = eta;
  const float dens = d2 > 0.0f ? q.req.D0 / (d2 * d2) : 0.0f;
  if (pp.Npr == model::npr::TCH_Pseudo_Voigt) {
    // This profile has no pulse terms, and writing zeros keeps old values out of a reused slot.
    A.REFS(un, model::Refs_Column::Alpha, upat) = 0.0f;
    A.REFS(un, model::Refs_Column::Beta, upat) = 0.0f;
  } else {
    pulse_tof(q, row, at);
  }
  return dens;
}

// Energy dispersive: the widths; the density factor is returned.
float widths_energy(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at, const Slot_Broadening& b) {
  const Phase_Pattern_Record& pp = q.pp;
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const float U = pp.value(q.uvw()), V = pp.value(q.uvw() + 1), W = pp.value(q.uvw() + 2);
  const float X = pp.slot(model::Phase_Slot::X).value, Y = pp.slot(model::Phase_Slot::Y).value,
              GauSiz = pp.slot(model::Phase_Slot::GauSiz).value;
  const int npr = pp.Npr;
  const float E = at.pos;
  float dens = 0.0f;
  if (npr == model::npr::TCH_Pseudo_Voigt) {
    // This has the form of the constant wavelength case, with the position E, free of zero and
    // shift, in place of tan(theta).
    const float hg = root0(W + GauSiz + V * E + (U + b.Dst) * E * E + A.GGI(un, upat));
    const float hl = b.Ls + Y + X * E + A.CCI(un, upat);
    A.HALFG(un, upat) = hg;
    A.HALFL(un, upat) = hl;
    float h, eta;
    tch(hg, hl, h, eta);
    row.width(A) = h;
    A.GAM(un, upat) = eta;
  } else {
    row.width(A) = root0(b.Ls + GauSiz + W + V * E + (U + b.Dst) * E * E);
    dens = q.req.D0 * q.q2;
    if (npr == model::npr::Split_Pseudo_Voigt) {
      float hr2 = pp.slot(model::Phase_Slot::Ur).value * E * E + pp.slot(model::Phase_Slot::Vr).value * E +
                  pp.slot(model::Phase_Slot::Wr).value;
      if (at.x > 90.0f && E != 0.0f) hr2 += pp.slot(model::Phase_Slot::D_L).value / (E * E);
      A.HALFL(un, upat) = root0(hr2);
    }
  }
  return dens;
}

// The other kinds: one width in the abscissa's unit.
void widths_other(const Slot_Source& q, const Slot_Row& row, const Slot_Broadening& b) {
  const Phase_Pattern_Record& pp = q.pp;
  const float U = pp.value(q.uvw()), V = pp.value(q.uvw() + 1), W = pp.value(q.uvw() + 2);
  const float GauSiz = pp.slot(model::Phase_Slot::GauSiz).value;
  const float qq = 2.0f * q.s;
  // No root is taken: the sum is itself a width, linear in its terms, and its absolute value keeps
  // it from going negative.
  float v = std::fabs(b.Ls + GauSiz + W + (V + b.Dst) * qq + U * qq * qq);
  // The polynomial is in 1/d, so a Q pattern needs the factor 2 pi to bring the width to its own
  // unit.
  if (q.pat.Uni == model::uni::Q) v *= 6.2831853f;
  row.width(q.A) = v;
}

// The widths by the kind of pattern; the density factor is returned.
float widths(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at, const Slot_Broadening& b) {
  switch (q.pat.Uni) {
    case model::uni::Two_Theta:
      return widths_cw(q, row, at, b);
    case model::uni::Time_Of_Flight:
      return widths_tof(q, row, at, b);
    case model::uni::Energy:
      return widths_energy(q, row, at, b);
    default:
      widths_other(q, row, b);
      return 0.0f;
  }
}

// F^2 of profile matching from a reflection file: the given F, or an
// estimate from the observed counts at the peak.
void matching_intensity(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at, float dens) {
  const Reflection_Request& req = q.req;
  const Pattern_Record& pat = q.pat;
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const int jbt = q.ph.Jbt, irf = std::abs(q.pp.Irf), p = q.p;
  const float K = q.w == 2 ? pat.Ratio : 1.0f;
  const float mr = static_cast<float>(req.mult) * row.R;
  if (jbt == model::jbt::Profile_Matching_Scaled_F2 || (jbt == model::jbt::Profile_Matching_F2 && irf == model::irf::Intensity_List)) A.FF(un, upat) = req.F * req.F;
  // CORR starts at 1 and is read back after the orientation call, so a kind of pattern without
  // such a call divides by 1.
  A.CORR(un, upat) = 1.0f;
  float unused = 1.0f;
  if (pat.Uni == model::uni::Two_Theta)
    PO_CW(q.rc, p, q.w, row.n, q.j, q.q2, q.s2, req.H, q.G, at.sin_t, unused, 0);
  else if (pat.Uni == model::uni::Time_Of_Flight)
    PO_TOF(q.rc, p, row.n, q.j, q.q2, q.s2, req.H, q.G, unused, 0);
  else if (pat.Uni == model::uni::Energy)
    PO_Energy(q.rc, p, row.n, q.j, q.q2, q.s2, req.H, q.G, unused, 0);
  const float corr = A.CORR(un, upat);
  const float scale = q.pp.slot(model::Phase_Slot::Scale).value;
  if (jbt == model::jbt::Profile_Matching_Scaled) {
    // Multiplicity, R and the correction are divided out, so that multiplying them in again
    // returns the given intensity. F = 600, K = 0.5, mult = 6, R = 2 and corr = 1 give 25. The
    // next branch also divides by the scale.
    A.FF(un, upat) = req.F * K / (mr * corr);
  } else if (jbt == model::jbt::Profile_Matching && irf == model::irf::Intensity_List) {
    A.FF(un, upat) = req.F * K / (mr * scale * corr);
  } else if (std::abs(jbt) == model::jbt::Profile_Matching && irf == model::irf::Reflection_List) {
    const int i = Point_At(q.rc, p, at.x);
    float est = 0.001f;
    if (i >= 1) {
      const float yb = std::fabs(A.Y(static_cast<std::size_t>(i), upat) - A.BK(static_cast<std::size_t>(i), upat));
      // Height above background times width stands for the peak area. Counts of 130 on a
      // background of 30 with width 0.2 give 20; the density divides it only when above 1. The
      // floor of 0.001 keeps the starting value positive.
      est = std::max(yb * row.width(A) / std::max(1.0f, dens), 0.001f);
    }
    A.FF(un, upat) = est * K / (mr * scale);
  }
}

// The values a reflection file gives: F^2 of profile matching, the
// reflection's own factor, A and B, the shift coefficient.
void file_values(const Slot_Source& q, const Slot_Row& row, const Slot_Place& at, float dens) {
  const Reflection_Request& req = q.req;
  run::Work_Arrays& A = q.A;
  const std::size_t un = row.un, upat = row.upat;
  const int jbt = q.ph.Jbt, irf = std::abs(q.pp.Irf);
  if (std::abs(jbt) == model::jbt::Profile_Matching || std::abs(jbt) == model::jbt::Profile_Matching_Scaled) {
    matching_intensity(q, row, at, dens);
  } else if (irf == model::irf::Intensity_List) {
    // This replaces the factor that Setup_Reflection_Quantities has just stored, so the call must
    // come after that store.
    A.REFS(un, model::Refs_Column::Factor, upat) = req.F * row.R;
  }
  if (irf == model::irf::Structure_Factor_List) {
    A.ASFA(un, upat) = req.A;
    A.BSFA(un, upat) = req.B;
  }
  if (irf == model::irf::Reflection_List && q.ph.Sol == 1) {
    // coeff(hkl) of the hkl-dependent shift, in its own table sized like
    // FHASEN (which keeps the phase of F).
    auto& C = A.HKL_COEF;
    // The table is made on first use and made anew when FHASEN has changed size, which resets the
    // coefficients held so far to zero.
    if (!C.allocated || C.rows != A.FHASEN.rows || C.cols != A.FHASEN.cols) {
      C.rows = A.FHASEN.rows;
      C.cols = A.FHASEN.cols;
      C.data.assign(C.rows * C.cols, 0.0f);
      C.allocated = true;
    }
    C(un, upat) = req.x;
  }
}

// The place of the request, false when it takes no slot.
bool slot_place(const Slot_Source& q, Slot_Place& at) {
  if (!position(q, at)) return false;
  // The limits themselves belong to the window, and x, with zero and shifts, is compared, not pos.
  return !(q.req.window && (at.x < q.req.xmin || at.x > q.req.xmax));
}

}  // namespace

// Runs the same test as the set-up but stops before a slot is opened, so the counter does not
// move. Pass the counter the set-up would get, since the shift is computed for the number after
// it.
bool Reflection_Takes_Slot(Run_Context& rc, const Reflection_Request& req, int counter) {
  Slot_Place at;
  return slot_place(Slot_Source(rc, req, counter), at);
}

// A refused request returns a default Slot_Made and leaves the counter as it was.
Slot_Made Setup_Reflection_Quantities(Run_Context& rc, const Reflection_Request& req, int& counter) {
  const Slot_Source q(rc, req, counter);
  Slot_Place at;
  if (!slot_place(q, at)) return Slot_Made{};
  const Slot_Row row = open_slot(q, counter, at);
  const Slot_Broadening b = resolution_and_broadening(q, row, at);
  const float dens = widths(q, row, at, b);
  auto& A = rc.Arrays;
  A.REFS(row.un, model::Refs_Column::Position, row.upat) = at.pos;
  // The layer weight and the request's own weight multiply R: R = 2, Pl = 3 and weight 1 store 6.
  A.REFS(row.un, model::Refs_Column::Factor, row.upat) = b.Pl * row.R * req.weight;
  A.REFS(row.un, model::Refs_Column::Spacing, row.upat) = at.r;
  if (req.file_values) file_values(q, row, at, dens);
  Slot_Made out;
  out.slot = row.n;
  out.R = row.R;
  out.pos = at.pos;
  out.x = at.x;
  out.dens = dens;
  out.sin_theta = at.sin_t;
  out.cos_theta = at.cos_t;
  out.d = at.d;
  return out;
}

}  // namespace engine::data
