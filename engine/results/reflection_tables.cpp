#include "engine/results/reflection_tables.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/data/reflection_lists.h"
#include "engine/intensities/fit_listing.h"
#include "engine/intensities/regrouping.h"
#include "engine/profile/microstructure.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/profile_state.h"
#include "engine/refine/background.h"
#include "engine/refine/cycle_state.h"
#include "engine/results/end_of_run.h"
#include "engine/results/phase_r_factors.h"
#include "engine/run/boxes.h"
#include "engine/run/listing_fields.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Write_Formatted;
using model::PCR_Model;
using run::Run_Context;

namespace {

std::fstream* channel(Run_Context& rc, int ch) { return run::Channel_Stream(rc, ch); }

std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// The reflection slots of pattern u: the blocks of every phase in order.
int slots_of_pattern(const PCR_Model& m, int u) {
  int n = 0;
  for (int p = 1; p <= m.Nph; ++p) n += m.phase_pattern(p, u).Reflection_Count;
  return n;
}

float largest_observed(const Run_Context& rc, int u) {
  float y = 0.0f;
  for (int i = 1; i <= rc.Model.pattern(u).NPTS; ++i)
    y = std::max(y, rc.Arrays.Y(static_cast<std::size_t>(i), static_cast<std::size_t>(u)));
  return y;
}

// The abscissa step that point i covers: to the next point, and for the
// last point of the pattern the step from the point before.
float point_width(const Run_Context& rc, int u, int i, int npts) {
  const auto U = static_cast<std::size_t>(u);
  const auto& t = rc.Arrays.TXV;
  if (i < npts) return t(static_cast<std::size_t>(i + 1), U) - t(static_cast<std::size_t>(i), U);
  if (i > 1) return t(static_cast<std::size_t>(i), U) - t(static_cast<std::size_t>(i - 1), U);
  return rc.Model.pattern(u).Step;
}

// The profile quantities of a reflection as the pattern calculation holds
// them: corrected position, the two widths and the two mixings.
struct Peak {
  bool valid = false;
  float x_k = 0, H = 0, Hr = 0, eta = 0, eta_r = 0;
};

Peak peak_of(Run_Context& rc, int u, int j) {
  profile::Profile_State& ps = profile::Profile(rc);
  if (ps.slots.empty()) profile::Prepare_Profile_State(rc, 0);
  const float x = rc.Arrays.REFS(static_cast<std::size_t>(j), model::Refs_Column::Position, static_cast<std::size_t>(u));
  // Evaluating the profile once at the tabulated position fills the
  // reflection's quantities (in its ring-buffer slot or the scratch record).
  (void)profile::Reflection_Profile_At(rc, u, j, x);
  const profile::Sum_Cache& k = ps.evaluated(u, j);
  Peak pk;
  pk.valid = k.valid;
  pk.x_k = k.Pr;
  pk.H = k.H;
  pk.Hr = k.code == 11 ? k.Hr : k.H;
  pk.eta = k.eta_l;
  pk.eta_r = k.eta_r;
  return pk;
}

struct Phase_Sums {
  double SIo = 0, SdI = 0, Sw = 0, SdF = 0, SFo = 0;
};

// Table 1 of the listing: the header and the line of one reflection, by
// the phase's profile code, kind of abscissa, propagation vectors and Jbt 10.
struct Listing_Row {
  int No = 0, c = 1, h = 0, k = 0, l = 0, v = 0, Mult = 0;
  float H = 0, Hr = 0, x = 0, HwG = 0, HwL = 0, eta = 0, eta_r = 0, FF = 0, d = 0, CORR = 0;
  float alpha = 0, beta = 0, Imag = 0;
  std::array<float, 3> Hreal{};
  double Icalc = 0, Iobs = 0, Sigma = 0;
};

enum class Layout { voigt, split, other };

Layout layout_of(int npr) {
  if (npr == model::npr::TCH_Pseudo_Voigt || npr == model::npr::TOF_Back_To_Back || npr == model::npr::TOF_Epithermal_Thermal || npr == model::npr::TOF_Moderator) return Layout::voigt;
  if (npr == model::npr::Split_Pseudo_Voigt) return Layout::split;
  return Layout::other;
}

std::string listing_header(Layout L, bool vectors, bool jbt10, int uni) {
  std::string t;
  switch (L) {
    case Layout::voigt:
      if (vectors)
        t = std::string("   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF") +
            "      Icalc       Iobs      Sigma     HwG       HwL       ETA  " +
            "     H1        H2        H3        d-hkl     CORR";
      else if (jbt10)
        t = std::string("   No.  Code     H   K   L  Mult     Hw     2theta/TOF") +
            "      Icalc       Imag       Iobs      Sigma     HwG       HwL     " +
            " ETA        d-hkl    CORR";
      else if (uni == model::uni::Two_Theta)
        t = std::string("   No.  Code     H   K   L  Mult     Hw         2theta") +
            "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR";
      else
        t = std::string("   No.  Code     H   K   L  Mult     Hw     2theta/TOF") +
            "      Icalc       Iobs      Sigma      HwG       HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR";
      break;
    case Layout::split:
      if (vectors)
        t = std::string("   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF") +
            "      Icalc       Iobs      Sigma    HwL     HwR     ETAL" +
            "     ETAR     H1      H2      H3      d-hkl     CORR";
      else if (jbt10)
        t = std::string("   No.  Code     H   K   L  Mult    Hw    2theta/TOF") +
            "      Icalc       Imag       Iobs      Sigma    HwL     HwR     " +
            "ETAL     ETAR      d-hkl     CORR";
      else
        t = std::string("   No.  Code     H   K   L  Mult    Hw    2theta/TOF") +
            "      Icalc       Iobs      Sigma    HwL     HwR     ETAL" + "    ETAR       d-hkl     CORR";
      break;
    case Layout::other:
      if (vectors)
        t = std::string("   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ") +
            "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR";
      else if (jbt10)
        t = std::string("   No.  Code     H   K   L  Mult      Hw      ETA/M    ") +
            "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR";
      else
        t = std::string("   No.  Code     H   K   L  Mult      Hw      ETA/M    ") +
            "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR";
      break;
  }
  // Between empty lines.
  return "\n" + t + "\n";
}

// A field of a table row with a blank before it: the field as it is when
// it begins with one, else after one.
std::string blank_before(std::string field) { return !field.empty() && field.front() == ' ' ? field : " " + field; }

std::string listing_line(Layout L, bool vectors, bool jbt10, int uni, const Listing_Row& r) {
  using V = orbelin::text::Edit_Value;
  const V No = r.No, c = r.c, h = r.h, k = r.k, l = r.l, v = r.v, M = r.Mult;
  const V Ic = r.Icalc, Io = r.Iobs, S = r.Sigma, x = r.x, d = r.d, C = r.CORR;
  const V H1 = r.Hreal[0], H2 = r.Hreal[1], H3 = r.Hreal[2];
  switch (L) {
    case Layout::voigt:
      if (vectors)
        return uni == model::uni::Time_Of_Flight
                   ? Write_Formatted("(1x,i6,i4,3x,3i4,i5,i6,f8.3,f12.3,2f11.1,f11.3,3f8.3,3f8.4,f10.6,f14.6)",
                                     {No, c, h, k, l, v, M, r.H, x, Ic, Io, S, r.HwG, r.HwL, r.eta, H1, H2, H3, d, C})
                   : Write_Formatted("(1x,i6,i4,3x,3i4,i5,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,f14.6)",
                                     {No, c, h, k, l, v, M, r.H, x, Ic, Io, S, r.HwG, r.HwL, r.eta, H1, H2, H3, d, C});
      if (jbt10)
        return uni == model::uni::Time_Of_Flight
                   ? Write_Formatted("(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,3f11.1,f11.3,3f8.3,f10.6,f14.6)",
                                     {No, c, h, k, l, M, r.H, x, Ic, r.Imag, Io, S, r.HwG, r.HwL, r.eta, d, C})
                   : Write_Formatted("(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6)",
                                     {No, c, h, k, l, M, r.H, x, Ic, r.Imag, Io, S, r.HwG, r.HwL, r.eta, d, C});
      if (uni == model::uni::Two_Theta)
        return Write_Formatted("(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6)",
                               {No, c, h, k, l, M, r.H, x, Ic, Io, S, r.HwG, r.HwL, r.eta, d, C});
      // Time-of-flight widths reach thousands of microseconds, and the
      // pulse's rise and decay constants hundreds: a value that fills its
      // field takes a blank before it, so that no two run together.
      {
        std::string line = Write_Formatted("(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,2f11.1,f11.3,2f10.3,f8.3)",
                                           {No, c, h, k, l, M, r.H, x, Ic, Io, S, r.HwG, r.HwL, r.eta});
        for (const float v : {r.d, r.alpha, r.beta}) line += blank_before(Write_Formatted("(f10.6)", {V(v)}));
        return line + blank_before(Write_Formatted("(f14.6)", {C}));
      }
    case Layout::split: {
      const float hw = 0.5f * (r.H + r.Hr);
      if (vectors)
        return Write_Formatted("(1x,i6,i4,3x,3i4,i5,i6,f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6)",
                               {No, c, h, k, l, v, M, hw, x, Ic, Io, S, r.H, r.Hr, r.eta, r.eta_r, H1, H2, H3, d, C});
      if (jbt10)
        return Write_Formatted("(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6)",
                               {No, c, h, k, l, M, hw, x, Ic, r.Imag, Io, S, r.H, r.Hr, r.eta, r.eta_r, d, C});
      return Write_Formatted("(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6)",
                             {No, c, h, k, l, M, hw, x, Ic, Io, S, r.H, r.Hr, r.eta, r.eta_r, d, C});
    }
    case Layout::other:
      if (vectors)
        return Write_Formatted("(1x,i6,i4,3x,3i4,i5,i6,2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6)",
                               {No, c, h, k, l, v, M, r.H, r.eta, x, Ic, Io, S, H1, H2, H3, d, C});
      if (jbt10)
        return Write_Formatted("(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6)",
                               {No, c, h, k, l, M, r.H, r.eta, x, Ic, r.Imag, Io, S, d, C});
      return Write_Formatted("(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,2f11.1,f11.3,f16.4,f10.6,f14.6)",
                             {No, c, h, k, l, M, r.H, r.eta, x, Ic, Io, S, r.FF, d, C});
  }
  return {};
}

// What one reflection gives the reflection files.
struct Reflection_Out {
  run::Reflection_Code code;
  int j = 0, v = 0, Mult = 0;
  float x = 0, d = 0, H = 0;
  double FF = 0, fsc = 0;  // F^2 and scale x intensity factor x correction
  // The deviation of the reflection's share of the counts: sqrt(Q) times
  // the intensity the last pass calculated it with (for a profile-matching
  // phase the one before the cycle's update).
  double share_sigma = 0;
  // The deviation of the modulus F written for a profile-matching phase of
  // moduli (Jbt -2): that of the share's F^2 as sigma(Fo) takes it,
  // sqrt(F^2 + share_sigma / (f S)) - F; without observed counts, sigma(Fo).
  double share_sigma_fo = 0;
  // The ratio factor g of the written intensity of a profile-matching
  // reflection (E = I0 / g): the partition's g was formed against the last
  // pass's calculated sum, which held the reflection at its intensity
  // before the cycle's update (Pass_FF), while FF, scaled by that update to
  // its observed share, already holds the ratio g stands for.  Against a
  // sum holding FF, the observed share a is Pass_FF / FF times the
  // partition's, so g = sqrt(A / a) becomes g sqrt(FF / Pass_FF): without
  // it a reflection the last update raised from the floor was written with
  // that ratio twice (thousands of times its share).
  double written_g = 1;
  Reflection_Result r;
  std::array<float, 3> Hreal{};
};

constexpr double two_pi = 6.283185307179586;

// Table 2: the phase header of the .hkl file and its column header, with
// the phase's number of reflections (count; -1: its profile reflections).
void hkl_header(Run_Context& rc, int u, int p, std::ostream& s, int count = -1) {
  const PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(u);
  const model::Phase_Record& ph = m.phase(p);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(p, u);
  const bool vectors = ph.Nvk != 0;
  if (pat.Hkl == -2) {
    s << ">  h   k   l          Fwhm         F2 \n";
    return;
  }
  const auto& c = pp.Phase_Cell;
  s << Write_Formatted("(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)",
                       {">Phase no.: ", p, std::string_view(padded(ph.Name, 15)), count >= 0 ? count : pp.Reflection_Count,
                        " reflections, N&T: ", pat.Numor, pat.Tsamp,
                        "    (The # of eff. reflections may be lower)"})
    << '\n'
    << Write_Formatted("(a,6f12.5)", {std::string_view("!  SPGR: " + ph.Symbol + ";  CELL: "), c[0], c[1],
                                      c[2], c[3], c[4], c[5]})
    << '\n';
  const bool observed = model::job::Is_X_Ray_Or_Neutron_Data(pat.Job);
  switch (pat.Hkl) {
    case 1:
      if (observed || pat.Job == model::job::Electron)
        s << " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic\n";
      else
        s << "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )\n";
      break;
    case 2:
      s << "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2\n";
      break;
    case 3:
    case -3:
      s << "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code\n";
      break;
    case 4:
      // The format of the lines that follow (read back as an intensity
      // file), and the wavelength of the phase's data.
      s << (vectors ? "(4i4,2f14.4,i4,3f8.0)" : "(3i4,2f14.4,i4,3f8.4)") << '\n'
        << orbelin::text::Write_F(pat.Int ? pp.Int_Lambda : pat.Lambda1, 8, 4) << "   0   0\n";
      if (vectors) {
        s << orbelin::text::Write_I(ph.Nvk, 4) << '\n';
        int i = 0;
        for (const orbelin::Vec3F& k : data::Vectors_In_Memory(ph))
          s << Write_Formatted("(i3,3f10.5)", {++i, k[0], k[1], k[2]}) << '\n';
      }
      break;
    case 5:
      if (!vectors) {
        s << Write_Formatted("(a,f15.4)",
                             {"   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                              ph.ATZ})
          << '\n';
      } else {
        s << "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2\n"
          << Write_Formatted("(a,i3)", {" Number of propagation vectors:", ph.Nvk}) << '\n';
        int i = 0;
        for (const orbelin::Vec3F& k : data::Vectors_In_Memory(ph))
          s << Write_Formatted("(i3,2x,3f10.5)", {++i, k[0], k[1], k[2]}) << '\n';
      }
      break;
    default:
      break;
  }
}

// The lines of the .hkl, .fou and profile-matching files are read back as
// blank-separated columns: a value that fills its field (a time of flight of
// 10,000 microseconds or more, a large intensity or structure factor) keeps a
// blank before it.
using run::Apart_Formatted;

// Table 2: the line of a reflection in the .hkl file.
void hkl_line(Run_Context& rc, int u, const model::Phase_Record& ph, const Reflection_Out& o, std::ostream& s) {
  const model::Pattern_Record& pat = rc.Model.pattern(u);
  const run::Work_Arrays& w = rc.Arrays;
  const bool vectors = ph.Nvk != 0;
  const auto& c = o.code;
  const int hkl = pat.Hkl;
  const bool first = c.wavelength == 1;
  const double sf = o.fsc != 0.0 ? o.r.Sigma / o.fsc : 0.0;
  if (hkl == 1) {
    if (model::job::Is_X_Ray_Or_Neutron_Data(pat.Job)) {
      if (!vectors)
        s << Apart_Formatted(pat.Uni == model::uni::Time_Of_Flight ? "(i3,3i4,i6,f10.6,2f10.3,3f9.1)" : "(i3,3i4,i6,f10.6,f10.3,f10.6,3f9.1)",
                             {c.wavelength, c.h, c.k, c.l, o.Mult, o.d, o.x, o.H, o.r.Iobs, o.r.Icalc, o.r.dI});
      else
        s << Apart_Formatted(pat.Uni == model::uni::Time_Of_Flight ? "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)" : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)",
                             {o.v, o.Hreal[0], o.Hreal[1], o.Hreal[2], o.Mult, o.d, o.x, o.H, o.r.Iobs, o.r.Icalc});
      s << '\n';
    } else if (first) {
      s << Apart_Formatted("(3i4,i5,f13.2,f12.4,f12.4,2f10.6)",
                           {c.h, c.k, c.l, o.Mult, o.r.Icalc, std::sqrt(std::fabs(o.FF)), o.x, o.d,
                            o.d != 0.0f ? two_pi / o.d : 0.0})
        << '\n';
    }
    return;
  }
  if (!first) return;
  const auto J = static_cast<std::size_t>(o.j), U = static_cast<std::size_t>(u);
  switch (hkl) {
    case 2:
      s << Apart_Formatted("(3i4,i8,f10.5,f10.4,f10.5,f10.3,f10.4)",
                           {c.h, c.k, c.l, o.Mult, o.d != 0.0f ? 0.5 / o.d : 0.0, o.x, o.H, o.FF, sf});
      break;
    case -2:
      s << Apart_Formatted("(3i4,f15.6,f15.4)", {c.h, c.k, c.l, o.H, o.FF});
      break;
    case 3:
    case -3:
      s << Apart_Formatted("(3i4,i8,3f12.4,f16.4,i5)",
                           {c.h, c.k, c.l, o.Mult, w.ASFA(J, U), w.BSFA(J, U), o.x, o.r.Icalc, w.ICOD(J, U)});
      break;
    case 4:
      // The file names its fixed-column format on its first lines.
      if (vectors)
        s << Write_Formatted("(4i4,2f14.4,a)", {c.h, c.k, c.l, o.v, o.FF, sf, "   1"});
      else
        s << Write_Formatted("(3i4,2f14.4,a)", {c.h, c.k, c.l, o.FF, sf, "   1"});
      break;
    case 5: {
      const double q = o.d != 0.0f ? two_pi / o.d : 0.0, F = std::sqrt(std::fabs(o.FF));
      if (vectors)
        s << Apart_Formatted("(4i4,i5,f14.5,f14.4,2f14.5,f14.5)", {c.h, c.k, c.l, o.v, o.Mult, F, o.x, o.d, q, o.FF});
      else
        s << Apart_Formatted("(3i4,i5,f14.5,f14.4,2f14.6,f14.5)", {c.h, c.k, c.l, o.Mult, F, o.x, o.d, q, o.FF});
      break;
    }
    default:
      return;
  }
  s << '\n';
}

// The .hkl file of an integrated-intensity phase (Hkl other than 0 and
// 10): every reflection the phase calculates, in the columns of its Hkl as
// a profile phase's, with the values an integrated fit has: its own
// multiplicity 1 (a cluster's for powder clusters), d, the Bragg angle 2theta
// at its wavelength, no width, the observation and the calculated value of
// the group it closes (a member of an overlap group shows its own value and
// no observation), F^2 and sigma(F^2) on its scale.
void integrated_hkl_file(Run_Context& rc, int u, int p, std::ostream& s) {
  const model::Phase_Record& ph = rc.Model.phase(p);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(p, u);
  const run::Work_Arrays& w = rc.Arrays;
  const auto U = static_cast<std::size_t>(u);
  std::vector<intensities::Listed_Reflection> rows;
  intensities::Integrated_Fit_Agreement(rc, u, p, &rows);
  std::vector<const intensities::Listed_Reflection*> listed;
  for (const intensities::Listed_Reflection& L : rows)
    if (w.ICOD(static_cast<std::size_t>(L.row), U) != 0) listed.push_back(&L);
  hkl_header(rc, u, p, s, static_cast<int>(listed.size()));
  const std::vector<orbelin::Vec3F> kv = ph.Nvk != 0 ? data::Vectors_In_Memory(ph) : std::vector<orbelin::Vec3F>{};
  for (const intensities::Listed_Reflection* L : listed) {
    const auto J = static_cast<std::size_t>(L->row);
    Reflection_Out o;
    o.code = run::Reflection_Code::Decode(w.IREFS(J, U));
    o.j = L->row;
    o.v = w.IHKL(J, U);
    o.Mult = std::abs(pp.iPow) > 1 ? w.MLT(J, U) : 1;
    const float sl = w.REFS(J, model::Refs_Column::Spacing, U);
    const float lambda = pp.Jtyp == -1 ? w.REFS(J, model::Refs_Column::Alpha, U) : pp.Int_Lambda;
    o.d = sl > 0.0f ? 0.5f / sl : 0.0f;
    const float sth = sl * lambda;
    o.x = sth > 0.0f && sth <= 1.0f ? static_cast<float>(2.0 * std::asin(sth) * 360.0 / two_pi) : 0.0f;
    o.FF = w.FF(J, U);
    o.fsc = static_cast<double>(L->scale) * w.CORR(J, U);
    o.r.Icalc = L->member ? L->Ical : L->G;
    o.r.Iobs = L->member ? 0.0 : L->Iobs;
    o.r.dI = L->member ? 0.0 : o.r.Iobs - o.r.Icalc;
    o.r.Sigma = L->member ? 0.0 : L->sigma;
    o.Hreal = {static_cast<float>(o.code.h), static_cast<float>(o.code.k), static_cast<float>(o.code.l)};
    if (o.v >= 1 && o.v <= static_cast<int>(kv.size()))
      for (std::size_t k = 0; k < 3; ++k) o.Hreal[k] += kv[static_cast<std::size_t>(o.v - 1)][k];
    hkl_line(rc, u, ph, o, s);
  }
  if (rc.Model.pattern(u).Hkl == 1) s << std::string(8, ' ') << '\n';
}

// Table 3: the line of a first-component reflection in the .fou file.
void fou_line(Run_Context& rc, int u, const model::Phase_Record& ph, const Reflection_Out& o, std::ostream& s) {
  const run::Work_Arrays& w = rc.Arrays;
  const auto J = static_cast<std::size_t>(o.j), U = static_cast<std::size_t>(u);
  const double A = w.ASFA(J, U), B = w.BSFA(J, U), phase = w.FHASEN(J, U);
  const double Fc0 = std::sqrt(A * A + B * B);
  const bool matching = std::abs(ph.Jbt) == model::jbt::Profile_Matching || std::abs(ph.Jbt) == model::jbt::Profile_Matching_Scaled;
  const double Fo1 = matching ? std::sqrt(std::fabs(o.FF / o.written_g)) : Fc0 / o.r.g;
  double s1 = matching ? 0.0 : o.r.s * Fc0;
  if (s1 < 0.01 && Fo1 < 0.01) s1 = 1.0;
  const auto& c = o.code;
  const int fou = rc.Model.pattern(u).Fou;
  switch (fou) {
    case 1:
      s << Apart_Formatted("(3i5,4f10.4)", {c.h, c.k, c.l, o.r.Fc, phase, o.r.Fo, o.r.Sigma_Fo});
      break;
    case -1:
      s << Apart_Formatted("(3i5,4f10.4)", {c.h, c.k, c.l, Fc0, phase, Fo1, s1});
      break;
    case 2:
    case 7:
      s << Write_Formatted("(3i4,2f8.2)", {c.h, c.k, c.l, o.r.Fo, o.r.Sigma_Fo});
      break;
    case -2:
      s << Write_Formatted("(3i4,2f8.2)", {c.h, c.k, c.l, Fo1, s1});
      break;
    case 3:
    case -3:
      s << Apart_Formatted("(3i4,3f12.4,f8.5)", {c.h, c.k, c.l, A, B, Fo1, o.d != 0.0f ? 0.5 / o.d : 0.0});
      break;
    case 4:
    case -4:
      s << Apart_Formatted("(3i4,3f12.4)", {c.h, c.k, c.l, Fo1, Fc0, phase * 57.29577951308232});
      break;
    case 6:
      s << Apart_Formatted("(3i4,3f12.4)", {c.h, c.k, c.l, Fo1 * std::cos(phase), Fo1 * std::sin(phase), s1});
      break;
    case -6:
      s << Apart_Formatted("(3i4,3f12.4)", {c.h, c.k, c.l, A, B, s1});
      break;
    default:
      return;
  }
  s << '\n';
}

// The profile-matching reflection file of the phase (channel 16): header.
void matching_header(Run_Context& rc, int u, int p, std::ostream& s) {
  const PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(u);
  const model::Phase_Record& ph = m.phase(p);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(p, u);
  const auto& c = pp.Phase_Cell;
  s << Write_Formatted("(2(a,i3),1x,a20,a,f9.6,a,6f10.4)",
                       {" Pattern#", u, " Phase No: ", p, std::string_view(padded(ph.Name, 20)), " Lambda: ",
                        pat.Lambda1, " CELL: ", c[0], c[1], c[2], c[3], c[4], c[5]})
    << '\n'
    << orbelin::text::Write_I(pp.Reflection_Count, 8) << orbelin::text::Write_I(pat.Numor, 8)
    << orbelin::text::Write_F(pat.Tsamp, 8, 2) << "  SPGr: " << ph.Symbol
    << "  <-- The number of effective reflections may be lower\n";
  if (ph.Nvk != 0) {
    s << Write_Formatted("(a,i3)", {" Number of propagation vectors:", ph.Nvk}) << '\n';
    int i = 0;
    for (const orbelin::Vec3F& k : data::Vectors_In_Memory(ph))
      s << Write_Formatted("(i3,2x,3f10.5)", {++i, k[0], k[1], k[2]}) << '\n';
  }
}

// A reflection of a profile-matching phase is written with the deviation
// of its share of the counts, whether or not the last update raised it from
// the floor: the partition's sigma takes the ratio of the observed to the
// last pass's calculated counts, which for a reflection that pass held at
// the floor is thousands of times 1, and gave deviations of 1e9.  Every
// field keeps a blank before it, however wide its value, so that the next
// run reads the list back.
void matching_line(const model::Phase_Record& ph, const Reflection_Out& o, double I0, std::ostream& s) {
  double E, sE;
  if (ph.Jbt == model::jbt::Profile_Matching) {
    E = std::max(I0 / o.written_g, 1.0e-6);
    sE = o.share_sigma;
  } else {
    E = std::sqrt(std::fabs(o.FF / o.written_g));
    sE = o.share_sigma_fo;
  }
  E = std::max(E, 0.001);
  sE = std::max(sE, 0.002);
  const auto& c = o.code;
  if (ph.Nvk != 0)
    s << Apart_Formatted("(4i4,i5,2f15.3,2(1x,f12.4))", {c.h, c.k, c.l, o.v, o.Mult, E, sE, o.x, o.H});
  else
    s << Apart_Formatted("(3i4,i5,2f15.3,2(1x,f12.4))", {c.h, c.k, c.l, o.Mult, E, sE, o.x, o.H});
  s << '\n';
}

}  // namespace

Reflection_Result Partition_Reflection(Run_Context& rc, int u, int j, float x_k, float F_L,
                                       float F_R) {
  return Partition_Reflection(rc, u, j, x_k, F_L, F_R, largest_observed(rc, u));
}

Reflection_Result Partition_Reflection(Run_Context& rc, int u, int j, float x_k, float F_L, float F_R,
                                       float largest) {
  Reflection_Result r;
  const model::Pattern_Record& pat = rc.Model.pattern(u);
  run::Work_Arrays& w = rc.Arrays;
  const auto U = static_cast<std::size_t>(u);
  const int npts = pat.NPTS;
  const int i1 = std::max(1, run::Point_Index(rc, u, x_k - F_L));
  const int i2 = std::min(npts, run::Point_Index(rc, u, x_k + F_R));
  const float tiny = 1.0e-6f * largest;
  // The points of the window whose calculated sum holds the reflection,
  // and the profile at each (0 beyond the reflection's Wdt widths).  A point
  // it does not reach by the ordering of the cycles (its window there
  // narrower than now, when the ordering is that of the first cycle) has no
  // part of it in YC: shared by the ratio there, the counts that other
  // reflections or their far tails fit would go to it.
  std::vector<int> points;
  std::vector<float> x, profile;
  points.reserve(static_cast<std::size_t>(std::max(i2 - i1 + 1, 0)));
  for (int i = i1; i <= i2; ++i) {
    const run::Point_Reflections& kr = w.KR(static_cast<std::size_t>(i), U);
    if (kr.First == 0 || kr.Excluded || j < kr.First || j > kr.Last) continue;
    points.push_back(i);
    x.push_back(w.TXV(static_cast<std::size_t>(i), U));
  }
  profile.resize(points.size());
  profile::Reflection_Profile_Row(rc, u, j, x.data(), profile.data(), static_cast<int>(points.size()));
  for (std::size_t k = 0; k < points.size(); ++k) {
    const int i = points[k];
    const auto I = static_cast<std::size_t>(i);
    const double dx = point_width(rc, u, i, npts);
    const double P = profile[k];
    if (P == 0.0) continue;
    r.A += dx * P;
    const double b = refine::Background_At_Point(rc, i, u);
    const double n = w.YC(I, U) - b;
    double ratio = 1.0, q = 0.0;
    if (!(std::fabs(n) < tiny)) {
      ratio = (w.Y(I, U) - b) / n;
      q = dx * P / n;
    }
    r.Q += q * q * w.VAR(I, U);
    r.a += dx * P * ratio;
  }
  r.A = std::max(r.A, 1.0e-8);
  if (r.a <= 1.0e-8) {
    r.a = 1.0e-8;
    r.g = 1.0;
    r.s = std::sqrt(std::fabs(r.Q));
  } else {
    r.g = std::sqrt(r.A / r.a);
    r.s = 0.5 * std::sqrt(std::fabs(r.Q)) / (r.a * r.g);
  }
  return r;
}

void Write_Sav_Header(Run_Context& rc, int u) {
  std::fstream* s = channel(rc, 11);
  if (!s) return;
  const PCR_Model& m = rc.Model;
  const std::string& t = m.Title;
  if (t.compare(0, 4, "COMM") == 0)
    *s << padded(std::string_view(t).substr(4), 146) << '\n';
  else
    *s << padded(t, 150) << '\n';
  const model::Pattern_Record& pat = m.pattern(u);
  *s << Write_Formatted("(2i8,f8.2)", {m.Nph, pat.Numor, pat.Tsamp}) << '\n';
}

namespace {

// The reflection table of phase p in pattern u and the files written with
// it; the phase's R factors at its end.
struct Phase_Table {
  Run_Context& rc;
  const int u, p;
  PCR_Model& m;
  run::Work_Arrays& w;
  const model::Pattern_Record& pat;
  model::Phase_Record& ph;
  model::Phase_Pattern_Record& pp;
  const std::size_t U;
  std::fstream* out;
  End_Of_Run_State& st;
  const bool matching, groups;
  std::fstream* pm = nullptr;
  std::fstream* fou = nullptr;
  std::fstream* hkl = nullptr;
  std::fstream* mic = nullptr;  // the micro-structure file of a pattern with a resolution file
  profile::Micro_Sums mic_sums;
  int n_size = 0, n_strain = 0;
  bool observed = false, vectors = false, jbt10 = false;
  Layout L{};
  std::vector<orbelin::Vec3F> kv;
  float widen = 0.0f, S = 0.0f;
  float largest = 0.0f;  // the pattern's largest observed count
  Phase_Sums sum;
  int counted = 0;

  Phase_Table(Run_Context& rc_, int u_, int p_)
      : rc(rc_), u(u_), p(p_), m(rc_.Model), w(rc_.Arrays), pat(m.pattern(u_)), ph(m.phase(p_)),
        pp(m.phase_pattern(p_, u_)), U(static_cast<std::size_t>(u_)), out(channel(rc_, 7)),
        st(End_Of_Run(rc_)), matching(std::abs(ph.Jbt) == model::jbt::Profile_Matching),
        groups(matching && (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12)) {}

  // The files of the phase and its banner; false for integrated
  // intensities, which their own listings report.
  bool open() {
    st.Overlap_Group.clear();
    // The reflection file of a profile-matching phase.
    if (matching) {
      run::Open_Run_File(rc, 10, u, p);
      if (rc.Engine_Error.flag) run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
      pm = channel(rc, 16);
      if (pm) matching_header(rc, u, p, *pm);
    }
    if (out)
      *out << "\n " << std::string(110, '-') << '\n'
           << " Pattern#" << orbelin::text::Write_I(u, 3) << " Phase No: " << orbelin::text::Write_I(p, 3)
           << " Phase name: " << padded(ph.Name, 30) << '\n'
           << ' ' << std::string(110, '-') << '\n';
    if ((std::abs(pp.Irf) == model::irf::Integrated && pp.Contribution != 0) || m.Cry == model::cry::Single_Crystal_Calculation) {
      const int cycle_now = rc.State<refine::Cycle_State>().Cycle;
      // The fit listing follows the Laue rules for a Laue pattern.
      intensities::Write_Integrated_Fit_Listing(rc, u, p, 1, cycle_now);
      // Flipping ratios have their own list (Hkl 2).
      if (std::fstream* h = pat.Hkl != 0 && pp.Itypdata != 2 ? channel(rc, 10) : nullptr) integrated_hkl_file(rc, u, p, *h);
      return false;
    }
    // The micro-structure file of a pattern with a resolution file.
    if (pat.Res != model::res::None) {
      run::Open_Run_File(rc, 24, u, p);
      if (rc.Engine_Error.flag) run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
      mic = channel(rc, 29);
      if (mic) profile::Write_Mic_Header(rc, p, u, *mic);
    }
    fou = pat.Fou != 0 ? channel(rc, 9) : nullptr;
    if (fou && pat.Fou != 7) *fou << " Phase no.: " << orbelin::text::Write_I(p, 3) << ' ' << padded(ph.Name, 30) << '\n';
    hkl = pat.Hkl != 0 ? channel(rc, 10) : nullptr;
    if (hkl) hkl_header(rc, u, p, *hkl);
    observed = !model::job::Is_Calculation(pat.Job);
    vectors = ph.Nvk != 0;
    jbt10 = std::abs(ph.Jbt) == model::jbt::Nuclear_Magnetic;
    L = layout_of(pp.Npr);
    kv = vectors ? data::Vectors_In_Memory(ph) : std::vector<orbelin::Vec3F>{};
    widen = m.Dum == 3 ? 1.0f : 0.0f;
    S = pp.slot(model::Phase_Slot::Scale).value;
    largest = largest_observed(rc, u);
    return true;
  }

  // The observed and calculated intensities and moduli of reflection j of
  // intensity I0, joined to the sums of the phase.
  Reflection_Result intensities(int j, const Peak& pk, float F_L, float F_R, double fs, double I0) {
    const auto J = static_cast<std::size_t>(j);
    Reflection_Result r;
    if (observed) {
      r = Partition_Reflection(rc, u, j, pk.x_k, F_L, F_R, largest);
      r.Icalc = r.A * I0;
      r.Iobs = r.a * I0;
      // A reflection of zero intensity factor or scale has no moduli.
      if (fs != 0.0) {
        r.Fo = std::sqrt(std::fabs(r.Iobs / fs));
        r.Fc = std::sqrt(std::fabs(r.Icalc / fs));
        // Q is the variance of the observed fraction a, so the deviation of
        // Fo^2 = a I0 / (f S) is sqrt(Q) I0 / (f S); Q / (f S) itself has
        // not the dimension of F^2 and left sigma(Fo) near 0 for any counts.
        r.Sigma_Fo = std::sqrt(std::fabs(r.Fc * r.Fc + std::sqrt(std::fabs(r.Q)) * I0 / fs)) - r.Fc;
      }
      r.dI = r.Iobs - r.Icalc;
      r.Sigma = std::sqrt(r.a * r.a * r.dI * r.dI + r.Q * r.Icalc * r.Icalc);
      sum.SIo += r.Iobs;
      sum.SdI += std::fabs(r.dI);
      if (r.Sigma > 1.0e-6) sum.Sw += (r.dI / r.Sigma) * (r.dI / r.Sigma);
      sum.SdF += std::fabs(r.Fo - r.Fc);
      sum.SFo += r.Fo;
    } else {
      r.Icalc = r.Iobs = I0;
      r.g = 1.0;
      r.s = 0.5 * std::sqrt(I0);
      r.Fo = w.FF(J, U);
      r.Sigma_Fo = 0.5 * std::sqrt(std::fabs(w.FF(J, U)));
      sum.SIo = 1.0;
      sum.SFo = 1.0;
      sum.SdI = 0.0;
      sum.SdF = 0.0;
    }
    return r;
  }

  // The group list of the overlap groups: the reflection numbers in a list
  // of their own (FHASEN keeps the phases of F for the Fourier files of
  // later phases), FOBS and SIGM at the list position.  The deviation is
  // that of the reflection's share of the counts, as in the profile-matching
  // file.
  void overlap_group_entry(const Reflection_Out& o, double I0) {
    const double fsc = o.fsc, sigma = o.share_sigma;
    st.Overlap_Group.push_back(o.j);
    const auto n = st.Overlap_Group.size();
    const double e = fsc != 0.0 ? sigma / fsc : 0.0;
    const double ff = o.FF / o.written_g;
    double fo, sg;
    if (pp.Jtyp == -1) {
      fo = std::max(ff, 1.0e-4);
      sg = std::max(e, 2.0e-4);
    } else if (ph.Jvi == -11) {
      fo = std::sqrt(std::max(ff, 1.0e-4));
      sg = std::max(e, 2.0e-4) * 0.5 / fo;
    } else if (std::abs(ph.Jvi) == 12) {
      fo = std::max(ff, 1.0e-4) * o.Mult;
      sg = std::max(e, 2.0e-4) * o.Mult;
    } else {
      fo = std::max(I0 / o.written_g, 1.0e-4);
      sg = std::max(sigma, 2.0e-4);
    }
    if (n <= w.FOBS.rows) {
      w.FOBS(n, U) = static_cast<float>(fo);
      w.SIGM(n, U) = static_cast<float>(sg);
    }
  }

  // The row of the listing.
  void listing_row(const Reflection_Out& o, const Peak& pk) {
    const auto J = static_cast<std::size_t>(o.j);
    const Reflection_Result& r = o.r;
    if ((counted - 1) % 60 == 0) *out << listing_header(L, vectors, jbt10, pat.Uni) << '\n';
    Listing_Row row;
    row.No = counted;
    row.c = o.code.wavelength;
    row.h = o.code.h;
    row.k = o.code.k;
    row.l = o.code.l;
    row.v = w.IHKL(J, U);
    row.Mult = w.MLT(J, U);
    row.H = pk.H;
    row.Hr = pk.Hr;
    row.x = o.x;
    // A time-of-flight reflection holds its Gaussian term as the variance
    // sigma^2; the column gives the FWHM (8 ln 2 sigma^2)^(1/2) that the
    // profile takes from it.
    row.HwG = pat.Uni == model::uni::Time_Of_Flight
                  ? static_cast<float>(std::sqrt(8.0 * std::log(2.0) * w.HALFG(J, U)))
                  : w.HALFG(J, U);
    row.HwL = w.HALFL(J, U);
    row.eta = (pp.Npr == model::npr::TCH_Pseudo_Voigt || pp.Npr == model::npr::TOF_Back_To_Back || pp.Npr == model::npr::TOF_Epithermal_Thermal) ? w.GAM(J, U) : pk.eta;
    row.eta_r = pk.eta_r;
    row.FF = w.FF(J, U);
    row.d = o.d;
    row.CORR = w.CORR(J, U);
    row.alpha = w.REFS(J, model::Refs_Column::Alpha, U);
    row.beta = w.REFS(J, model::Refs_Column::Beta, U);
    if (jbt10) {
      // The magnetic part of F^2, kept by the combined phase's kernel.
      const float mag = w.Magnetic_F2(o.j, u);
      row.Imag = static_cast<float>((observed ? r.A : 1.0) * o.fsc * mag);
    }
    row.Icalc = r.Icalc;
    row.Iobs = r.Iobs;
    row.Sigma = r.Sigma;
    row.Hreal = o.Hreal;
    *out << listing_line(L, vectors, jbt10, pat.Uni, row) << '\n';
  }

  // Reflection j of the phase, unless beyond the pattern or excluded.
  void reflection(int j, const run::Reflection_Code& code) {
    const auto J = static_cast<std::size_t>(j);
    const Peak pk = peak_of(rc, u, j);
    if (!pk.valid) return;
    if (pk.x_k > pat.Thmax) return;
    const float F_L = pat.Wdt * pk.H, F_R = pat.Wdt * pk.Hr;
    bool excluded = false;
    for (const auto& e : pat.Excluded)
      if (e[0] - widen * F_L <= pk.x_k && pk.x_k <= e[1] + widen * F_R) excluded = true;
    if (excluded) return;
    const float f = w.REFS(J, model::Refs_Column::Factor, U), d = w.REFS(J, model::Refs_Column::Spacing, U), x = w.REFS(J, model::Refs_Column::Position, U);
    const double fs = static_cast<double>(f) * S;
    const double I0 = std::fabs(fs * w.FF(J, U) * w.CORR(J, U));
    // The last pass calculated the pattern with the intensity a reflection
    // of a profile-matching phase held before the cycle's update scaled it
    // to its share (Pass_FF): the partition shares the counts against that
    // sum with that intensity, as the cycle's agreement did.
    const double pass = observed ? Pass_FF(rc, u, j) : w.FF(J, U);
    const Reflection_Result r = intensities(j, pk, F_L, F_R, fs, std::fabs(fs * pass * w.CORR(J, U)));
    const double fsc = fs * w.CORR(J, U);
    Reflection_Out o;
    o.code = code;
    o.j = j;
    o.v = w.IHKL(J, U);
    o.Mult = w.MLT(J, U);
    // A time-of-flight reflection is given at its peak, where the profile
    // puts it (with Zero and the Dtt2 term); the table's position lacks them.
    o.x = pat.Uni == model::uni::Time_Of_Flight ? pk.x_k : x;
    o.d = d;
    o.H = pk.H;
    o.FF = w.FF(J, U);
    o.fsc = fsc;
    o.r = r;
    o.written_g = r.g;
    o.share_sigma_fo = r.Sigma_Fo;
    if (observed) {
      o.share_sigma = std::sqrt(std::fabs(r.Q)) * std::fabs(fs * pass * w.CORR(J, U));
      if (matching && pass > 0.0 && o.FF > 0.0) o.written_g = r.g * std::sqrt(o.FF / pass);
      const double F = std::sqrt(std::fabs(o.FF / o.written_g));
      if (fs != 0.0) o.share_sigma_fo = std::sqrt(F * F + o.share_sigma / std::fabs(fs)) - F;
    }
    if (vectors && o.v >= 1 && o.v <= static_cast<int>(kv.size())) {
      const orbelin::Vec3F& k = kv[static_cast<std::size_t>(o.v - 1)];
      o.Hreal = {static_cast<float>(code.h) + k[0], static_cast<float>(code.k) + k[1],
                 static_cast<float>(code.l) + k[2]};
    } else {
      o.Hreal = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    }
    if (fou && code.wavelength == 1) fou_line(rc, u, ph, o, *fou);
    if (hkl) hkl_line(rc, u, ph, o, *hkl);
    // The observed magnetic intensity for the magnetic structure-factor list.
    if (ph.Isy != model::isy::Space_Group && pp.Irf < model::irf::Reflection_List && pp.Irf != model::irf::Integrated_Stored) w.BSFA(J, U) = fsc != 0.0 ? static_cast<float>(r.Iobs / fsc) : 0.0f;
    if (matching && code.wavelength == 1) {
      if (groups) overlap_group_entry(o, I0);
      if (pm) matching_line(ph, o, I0, *pm);
    }
    // The refined-intensity file: first-component reflections within the
    // plotting range.
    if (m.Rpa == 2 && code.wavelength == 1 && x >= pat.Plot_2Th1 && x <= pat.Plot_2Th2)
      if (std::fstream* sv = channel(rc, 11))
        *sv << Write_Formatted("(4i4,f14.3,f12.4,f12.6)",
                               {code.h, code.k, code.l, w.MLT(J, U), std::max(r.Iobs, 0.001), x, d})
            << '\n';
    if (code.wavelength != 1 && pat.Ioc < 2) return;
    ++counted;
    // The apparent size and strain of the reflection (profile codes with
    // separate Gaussian and Lorentzian widths; not a satellite, not a
    // phase of magnetic intensities).
    const int npr = pp.Npr;
    if (mic && (npr == model::npr::TCH_Pseudo_Voigt || npr == model::npr::TOF_Back_To_Back || npr == model::npr::TOF_Epithermal_Thermal || npr == model::npr::TOF_Moderator) && !(vectors && o.v != 0) && !jbt10) {
      int no_size = 0, no_strain = 0;
      profile::Size_Strain_Per_Reflection(rc, u, j, static_cast<float>(r.Icalc), static_cast<float>(r.Iobs),
                                          mic_sums, no_size, no_strain, *mic);
      if (no_size != 1) ++n_size;
      if (no_strain != 1) ++n_strain;
    }
    if (pat.Ioc == 0 || !out) return;
    listing_row(o, pk);
  }

  // The end of the phase: the final R factors.
  void close() {
    if (hkl && pat.Hkl == 1) *hkl << std::string(8, ' ') << '\n';
    if (std::fabs(sum.SIo) < 1.0e-6) {
      run::Stop_Warning_Box(rc, "Sum(Iobs)=0: have you really reflections?", 0);
      sum.SIo = 1.0;
    }
    // R factors of the sums themselves (a phase of small intensities keeps its
    // true ratio); a zero sum of moduli counts as 1.
    const double sfo = std::fabs(sum.SFo) < 1.0e-6 ? 1.0 : std::fabs(sum.SFo);
    Phase_Analysis& an = End_Of_Run(rc).analysis(u, p);
    an.Sw = static_cast<float>(sum.Sw);
    an.SIo = static_cast<float>(sum.SIo);
    an.Bragg_R = static_cast<float>(100.0 * sum.SdI / std::fabs(sum.SIo));
    an.RF_Factor = static_cast<float>(100.0 * sum.SdF / sfo);
    pp.Current_RBragg = an.Bragg_R;
    if (matching) {
      run::Close_Channel(rc, run::Phase_Hkl_Channel);
      Say_Intensity_Floor(rc, u, p);
    }
    if (mic) {
      if (pp.Npr == model::npr::TCH_Pseudo_Voigt) profile::Write_Mic_Averages(mic_sums, n_size, n_strain, *mic);
      run::Close_Channel(rc, run::Mic_Channel);
      mic = nullptr;
      if (std::abs(ph.Jvi) == 5) {
        if (n_size > 0) profile::Write_Size_File(rc, p, u);
        if (n_strain > 0) profile::Write_Strain_File(rc, p, u);
      }
    }
    if (groups) intensities::Write_Overlap_Groups(rc, st.Overlap_Group, p, u);
  }
};

}  // namespace

void Write_Phase_Reflections(Run_Context& rc, int u, int p) {
  Phase_Table t(rc, u, p);
  if (!t.open()) return;
  const int nslots = std::min(slots_of_pattern(t.m, u), static_cast<int>(t.w.IREFS.rows));
  // Each reflection's profile is read at every point of its window.
  const profile::Scratch_Memo memo(rc);
  for (int j = 1; j <= nslots; ++j) {
    const run::Reflection_Code code = run::Reflection_Code::Decode(t.w.IREFS(static_cast<std::size_t>(j), t.U));
    if (code.phase == p) t.reflection(j, code);
  }
  t.close();
}

}  // namespace engine::results
