#include "engine/run/dimension_file.h"
#include "engine/physics/metric.h"
#include "engine/physics/widths.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/reflections/reflection_generation.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/data/data_messages.h"
#include "engine/data/pattern_data.h"
#include "engine/data/preferred_orientation.h"
#include "engine/data/reflection_lists.h"
#include "engine/data/reflection_setup.h"
#include "engine/data/reflection_sort.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::data {

using orbelin::Vec3F;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Record;
using model::Phase_Pattern_Record;
using model::Phase_Record;

std::vector<Vec3F> Vectors_In_Memory(const Phase_Record& ph) {
  std::vector<Vec3F> v;
  const int n = std::min(ph.Nvk, static_cast<int>(ph.Vectors.size()));
  for (int i = 0; i < n; ++i) {
    const Vec3F& k = ph.Vectors[static_cast<std::size_t>(i)].K;
    v.push_back(k);
    if (ph.Minus_K == 'Y') v.push_back(Vec3F{-k[0], -k[1], -k[2]});
  }
  return v;
}

std::vector<orbelin::reflections::Hkl_Record> Whole_Hkl_List(const orbelin::crystal::Cell_Type& cell,
                                                             const orbelin::symmetry::Spg_Record& spg, float smin,
                                                             float smax, int room, int& listed) {
  std::vector<orbelin::reflections::Hkl_Record> list;
  listed = 0;
  for (std::size_t n = static_cast<std::size_t>(std::max(room, 1));; n *= 2) {
    list.assign(n, orbelin::reflections::Hkl_Record{});
    orbelin::reflections::Generate_Hkl_List(cell, spg, true, smin, smax, listed, list);
    if (static_cast<std::size_t>(listed) < n || n >= model::Engine_Dimensions::Ceiling_MaxREFLX) break;
  }
  return list;
}

std::string Magnetic_Generation_Symbol(const std::string& lattice, const std::string& laue) {
  struct Entry {
    const char* laue;
    const char* suffix;
  };
  // The library names the trigonal classes "-3m1" and "-31m"; "-3m" is the
  // same class as "-3m1".  A rhombohedral lattice has the one symbol R -3 m.
  static const Entry table[] = {{"-1", " -1"},      {"2/m", " 2/m"},       {"mmm", " m m m"},
                                {"4/m", " 4/m"},    {"4/mmm", " 4/m m m"}, {"-3", " -3"},
                                {"-3m", " -3 m 1"}, {"-3m1", " -3 m 1"},   {"-31m", " -3 1 m"},
                                {"6/m", " 6/m"},    {"6/mmm", " 6/m m m"}, {"m-3", " m -3"},
                                {"m-3m", " m -3 m"}};
  const std::string key(orbelin::text::Trim_Right(orbelin::text::Adjust_Left(laue)));
  if (lattice == "R" && (key == "-3m" || key == "-3m1")) return "R -3 m";
  for (const Entry& e : table)
    if (key == e.laue) return lattice + e.suffix;
  return lattice + " -1";
}

namespace {

// The mean step of the pattern's points.
float mean_step(const run::Run_Context& rc, int p) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  if (pat.NPTS < 2) return pat.Step;
  const auto& T = rc.Arrays.TXV;
  const float first = T(1, static_cast<std::size_t>(p));
  const float last = T(static_cast<std::size_t>(pat.NPTS), static_cast<std::size_t>(p));
  return (last - first) / static_cast<float>(pat.NPTS - 1);
}

[[noreturn]] void too_many(run::Run_Context& rc, int capacity, bool listing) {
  if (listing) Listing_Line(rc, Write_I(capacity, 8) + "  Too many reflections");
  run::Write_Msg_Num(rc, " Too many reflections", capacity, 0.0f, 1);
  run::Write_Raise_Limit(rc, "MaxREFLX");
  Stop_Run(rc, " Too many reflections ");
}

bool zero_vector(const Vec3F& k) {
  return std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f;
}

constexpr float pi = 3.14159265f;

// The phase in pattern p whose reflections are generated, and the room for
// them.
struct Laue_Phase {
  run::Run_Context& rc;
  const int p, capacity, phase;
  model::PCR_Model& m;
  const Pattern_Record& pat;
  Phase_Pattern_Record& pp;
  Phase_Record& ph;

  Laue_Phase(run::Run_Context& rc_, int p_, int capacity_, int phase_)
      : rc(rc_), p(p_), capacity(capacity_), phase(phase_), m(rc_.Model), pat(m.pattern(p_)),
        pp(m.phase_pattern(phase_, p_)), ph(m.phase(phase_)) {}
};

// The propagation vectors and how satellites are entered: their weight and
// the tolerance of a repeated one.
struct Satellite_Rules {
  std::vector<Vec3F> kv;
  bool with_k = false, pm_eff = false;
  float weight = 1.0f, tol = 1.0e-4f;
  int ajbt = 0;
};

// The range of the generated reflections: sin(theta)/lambda and d, the
// window of the scattering variable, and the density constant.
struct Hkl_Limits {
  float smin = 0.0f, smax = 0.0f, dmin = 0.0f, dmax = 0.0f, lo = 0.0f, hi = 0.0f, density = 0.0f;
};

// The slots taken: the running count, where this phase starts, and the
// satellites entered; and the reflections there was no room for, counted
// (beyond).
struct Laue_Entries {
  int count = 0, start = 0;
  std::vector<Vec3F> satellites;
  long long beyond = 0;
  int last_rows = 0;  // the rows the last reflection took (or would take)
};

// The wavelengths of the pattern and the phase's metric.
struct Entry_Setup {
  int nw = 1;
  Mat3F G{};
};

// The starting point after the phases before this one.
Laue_Entries first_entries(const Laue_Phase& g) {
  Laue_Entries e;
  for (int k = 1; k < g.phase; ++k) e.count += g.m.phase_pattern(k, g.p).Reflection_Count;
  e.start = e.count;
  return e;
}

// The vectors, and the weight and tolerance of satellites.
Satellite_Rules satellite_rules(const Phase_Record& ph) {
  Satellite_Rules sr;
  sr.kv = Vectors_In_Memory(ph);
  sr.with_k = !sr.kv.empty();
  sr.pm_eff = ph.Minus_K == 'Y' && ph.Eff_Moment;
  sr.weight = sr.pm_eff ? static_cast<float>(sr.kv.size()) : 1.0f;
  sr.tol = sr.pm_eff ? 1.0e-5f : 1.0e-4f;
  sr.ajbt = std::abs(ph.Jbt);
  return sr;
}

// The group of the symbol, built in place.
void build(const Laue_Phase& g, const std::string& symbol, orbelin::symmetry::Spg_Record& spg) {
  orbelin::symmetry::Init_Err_Symm();
  orbelin::symmetry::Set_SpaceGroup(symbol, spg);
  if (orbelin::symmetry::Symm_Error.flag)
    Stop_Run(g.rc, " Error in the space group used to generate the reflections ",
             " => Phase " + std::to_string(g.phase) + ", symbol \"" + symbol + "\": " +
                 std::string(orbelin::text::Trim_Right(orbelin::symmetry::Symm_Error.message)));
}

// The group the reflections are generated from: the phase's own, its
// symbol with a centre of symmetry, or the lattice's of a magnetic phase.
orbelin::symmetry::Spg_Record generating_group(const Laue_Phase& g, int ajbt) {
  Phase_Record& ph = g.ph;
  orbelin::symmetry::Spg_Record spg;
  bool magnetic_note = false;
  if (ph.Isy != model::isy::Space_Group) {
    if (ajbt == model::jbt::Magnetic || ajbt == model::jbt::Cone || ajbt == model::jbt::Nuclear_Magnetic) {
      for (const char* s : {"P 1", "A 1", "B 1", "C 1", "I 1", "F 1", "R 1"})
        if (ph.Symbol == s) {
          ph.Symbol = std::string(1, s[0]) + " -1";
          break;
        }
    }
    build(g, ph.Symbol, spg);
  } else if (ph.Mag_Symmetry_Below && (ajbt == model::jbt::Nuclear_Magnetic || ajbt == model::jbt::Modulated)) {
    const std::string lattice = ph.Spg.Lattice_Letter.empty() ? "P" : ph.Spg.Lattice_Letter;
    build(g, Magnetic_Generation_Symbol(lattice, ph.Spg.Laue_Class), spg);
    magnetic_note = true;
  } else {
    spg = ph.Spg;
  }
  Listing_Line(g.rc, " => Laue symmetry " + orbelin::text::Write_A(spg.Laue_Class, 5) +
                         " will be used to generate HKL for pattern# " + std::to_string(g.p));
  if (magnetic_note) Listing_Line(g.rc, " => Only Lattice reflection conditions are considered (magnetic phase)");
  return spg;
}

// Constant wavelength: the range widened by the width at the end of the
// pattern.
Hkl_Limits limits_cw(const Laue_Phase& g, const Satellite_Rules& sr) {
  const Pattern_Record& pat = g.pat;
  const Phase_Pattern_Record& pp = g.pp;
  Hkl_Limits o;
  const float L1 = pat.Lambda1, L2 = pat.Lambda2;
  const float thmin = pat.Thmin * pi / 360.0f, thmax = pat.Thmax * pi / 360.0f;
  o.smin = std::max(std::sin(thmin) / L1, 0.001f);
  const float t = std::tan(thmax), c = std::cos(thmax);
  const float h2 = physics::Caglioti_H2(pp.value(model::Phase_Slot::U), pp.value(model::Phase_Slot::V),
                                        pp.value(model::Phase_Slot::W), pp.value(model::Phase_Slot::GauSiz), t, c * c);
  const float hg = h2 >= 1.0e-20f ? std::sqrt(h2) : 1.0e-10f;
  float width = hg;
  if (pp.Npr == model::npr::TCH_Pseudo_Voigt) {
    const float hl = pp.slot(model::Phase_Slot::X).value * t + pp.slot(model::Phase_Slot::Y).value / c;
    float h = 0.0f, eta = 0.0f;
    physics::TCH_FWHM_Eta(hg, hl, h, eta);
    width = h;
  }
  float margin = width * pat.Wdt * (sr.with_k ? 6.0f : 2.0f);
  if (L1 < 0.5f) margin *= 0.5f;
  if (L1 > 2.5f) margin *= 3.0f;
  if (sr.ajbt == model::jbt::Profile_Matching) margin = 0.0f;
  const float thp = std::min(thmax + margin * pi / 360.0f, 1.5620697f);
  o.smax = std::sin(thp) / L1;
  o.lo = pat.Thmin;
  o.hi = std::min(pat.Thmax + margin, 179.0f);
  if (L1 < L2) o.smin *= L1 / L2;
  if (L2 > 0.0f && L2 < L1) o.smax *= L1 / L2;
  if (pp.Dlim > 0.001f) o.smax = std::min(o.smax, 0.5f / pp.Dlim);
  o.density = 0.8772982f * g.ph.Cell.Volume * mean_step(g.rc, g.p) / (L1 * L1 * L1);
  o.dmax = 0.5f / o.smin;
  o.dmin = 0.5f / o.smax;
  return o;
}

// Time of flight: d from the first point not excluded.
Hkl_Limits limits_tof(const Laue_Phase& g) {
  const Pattern_Record& pat = g.pat;
  Hkl_Limits o;
  const float dlim = g.pp.Dlim;
  float lower = pat.Thmin;
  if (!pat.Excluded.empty() && pat.Nex > 0) {
    const auto& ex = pat.Excluded.front();
    if (ex[0] <= pat.Thmin && pat.Thmin < ex[1]) lower = ex[1];
  }
  const float dtt1 = pat.Eff_Dtt1;
  o.dmax = pat.Thmax / (pat.Npr == model::npr::TOF_Epithermal_Thermal ? pat.Eff_Dtt1t : dtt1);
  const float d = lower / dtt1;
  if (d < 0.5f)
    o.dmin = d - 0.05f;
  else if (d < 0.6f)
    o.dmin = d - 0.08f;
  else if (d < 0.7f)
    o.dmin = d - 0.1f;
  else
    o.dmin = d - 0.15f;
  o.dmin = std::max(o.dmin, 0.1f);
  if (dlim > 0.001f && dlim >= o.dmin) o.dmin = dlim;
  o.smax = 0.5f / o.dmin;
  o.smin = 0.0f;
  o.lo = dtt1 * o.dmin;
  o.hi = pat.Thmax;
  o.density = 4.0f * pi * g.ph.Cell.Volume * mean_step(g.rc, g.p) / dtt1;
  return o;
}

// Energy: d up to the last point not excluded.
Hkl_Limits limits_energy(const Laue_Phase& g) {
  const Pattern_Record& pat = g.pat;
  Hkl_Limits o;
  const float dlim = g.pp.Dlim;
  float upper = pat.Thmax;
  if (!pat.Excluded.empty() && pat.Nex > 0) {
    const auto& ex = pat.Excluded[std::min(pat.Excluded.size(), static_cast<std::size_t>(pat.Nex)) - 1];
    if (ex[0] < pat.Thmax && pat.Thmax < ex[1]) upper = ex[0];
  }
  const float k = pat.Eff_Dtt1;
  o.dmax = k / pat.Thmin;
  o.dmin = k / upper;
  o.smin = 0.5f / o.dmax;
  o.smax = 0.5f / o.dmin;
  if (dlim > 0.001f) {
    o.smax = std::min(o.smax, 0.5f / dlim);
    o.dmin = 0.5f / o.smax;
  }
  o.lo = pat.Thmin;
  o.hi = pat.Thmax;
  o.density = 4.0f * pi * g.ph.Cell.Volume * mean_step(g.rc, g.p) / k;
  return o;
}

Hkl_Limits limits(const Laue_Phase& g, const Satellite_Rules& sr) {
  const Pattern_Record& pat = g.pat;
  Hkl_Limits o;
  switch (pat.Uni) {
    case model::uni::Two_Theta:
      return limits_cw(g, sr);
    case model::uni::Time_Of_Flight:
      return limits_tof(g);
    case model::uni::Energy:
      return limits_energy(g);
    case model::uni::Q:
      o.smin = pat.Thmin / (4.0f * pi);
      o.smax = pat.Thmax / (4.0f * pi);
      o.lo = pat.Thmin;
      o.hi = pat.Thmax;
      break;
    case model::uni::Inverse_D:
      o.smin = pat.Thmin / 2.0f;
      o.smax = pat.Thmax / 2.0f;
      o.lo = pat.Thmin;
      o.hi = pat.Thmax;
      break;
    default:
      break;
  }
  return o;
}

// The user's d limit in the listing, and the window it narrows.
void user_d_limit(const Laue_Phase& g, Hkl_Limits& lim) {
  const Pattern_Record& pat = g.pat;
  const float dlim = g.pp.Dlim;
  if (dlim <= 0.001f) return;
  run::Run_Context& rc = g.rc;
  Listing_Line(rc, " => Generation of reflections limited by user to d > dmin: " + Write_F(dlim, 10, 5) +
                       " Angstroms");
  if (pat.Uni == model::uni::Two_Theta) {
    lim.hi = std::min(lim.hi, 2.0f * orbelin::math::Asin_Deg(pat.Lambda1 / (2.0f * dlim)));
    Listing_Line(rc, "                                         2Theta(max) = " + Write_F(lim.hi, 10, 4) +
                         " degrees ");
  } else if (pat.Uni == model::uni::Time_Of_Flight) {
    lim.lo = std::max(lim.lo, pat.Eff_Dtt1 * dlim);
    Listing_Line(rc, "                                         T.O.F.(min) = " + Write_F(lim.lo, 12, 3) +
                         " micro-seconds ");
  } else if (pat.Uni == model::uni::Energy) {
    lim.hi = std::min(lim.hi, pat.Eff_Dtt1 / dlim);
    Listing_Line(rc, "                                         Energy(max) = " + Write_F(lim.hi, 10, 4) + " KeV ");
  }
}

// The whole list of the Laue class within the limits (its first `listed`
// records), and its listing.  The list is not cut at the room of MaxREFLX:
// its records are not in the order of the scattering variable, and some of
// them may take no slot (a time-of-flight list starts at d without limit,
// and its largest spacings lie beyond the pattern), so that a list cut
// there would leave out reflections of the pattern while there is room for
// them, or leave them out uncounted.
std::vector<orbelin::reflections::Hkl_Record> generate(const Laue_Phase& g, const orbelin::symmetry::Spg_Record& spg,
                                                      Hkl_Limits& lim, int& listed) {
  run::Run_Context& rc = g.rc;
  std::vector<orbelin::reflections::Hkl_Record> list;
  listed = 0;
  if (lim.smax > 0.0f) list = Whole_Hkl_List(g.ph.Cell, spg, lim.smin, lim.smax, g.capacity, listed);
  auto inverse = [](float v) { return v > 0.0f ? 1.0f / v : 0.0f; };
  Listing_Line(rc, " => Reflections generated between S(1/d)min:" + Write_F(inverse(lim.dmax), 10, 5) +
                       " A-1 and S(1/d)max:" + Write_F(inverse(lim.dmin), 10, 5) + " A-1");
  Listing_Line(rc, " =>                                    dmax:" + Write_F(lim.dmax, 10, 5) +
                       " A   and      dmin:" + Write_F(lim.dmin, 10, 5) + " A");
  Listing_Line(rc, " => The number of reflections generated is: " + Write_I(listed, 6));
  Listing_Line(rc, " => The max. scatt. variable (gen.ref.) is: " + Write_F(lim.hi, 12, 4));
  if (g.ph.Isy != model::isy::Space_Group) {
    if (g.pp.Irf == model::irf::Satellites_Only) {
      Listing_Line(rc, " => (hkl) progenitors generated from space group symbol");
      Listing_Line(rc, "     a file with hkl-satellites relevant to the present model");
      Listing_Line(rc, "     will be written");
    } else if (g.pp.Irf == model::irf::Generate) {
      Listing_Line(rc, " => A new file with relevant HKLs for the present model will be written");
      Listing_Line(rc, "    because isym/=0");
    }
  }
  user_d_limit(g, lim);
  return list;
}

// Profile matching (|Jbt| 2): the first F^2 from the observed counts over
// the background at the peak, or from the phase's atoms.
void first_intensity(const Laue_Phase& g, const Mat3F& G, float density, const Slot_Made& made, const Vec3F& h,
                     int w, int mult, float s) {
  run::Run_Context& rc = g.rc;
  const Pattern_Record& pat = g.pat;
  const int p = g.p, phase = g.phase;
  const auto un = static_cast<std::size_t>(made.slot), upat = static_cast<std::size_t>(p);
  auto& A = rc.Arrays;
  if (g.ph.Nat != 0) {
    A.FF(un, upat) = structure_factors::StrFac_Jbt0_Phase(rc, p, made.slot, phase, h, s * s);
    return;
  }
  const float q2 = 4.0f * s * s;
  A.CORR(un, upat) = 1.0f;
  float unused = 1.0f;
  if (pat.Uni == model::uni::Two_Theta)
    PO_CW(rc, p, w, made.slot, phase, q2, s * s, h, G, made.sin_theta, unused, 0);
  else if (pat.Uni == model::uni::Time_Of_Flight)
    PO_TOF(rc, p, made.slot, phase, q2, s * s, h, G, unused, 0);
  else if (pat.Uni == model::uni::Energy)
    PO_Energy(rc, p, made.slot, phase, q2, s * s, h, G, unused, 0);
  float D = 0.0f;
  const float d2 = made.d * made.d;
  if (pat.Uni == model::uni::Two_Theta)
    D = density * made.sin_theta * made.sin_theta * made.cos_theta;
  else if (pat.Uni == model::uni::Time_Of_Flight)
    D = d2 > 0.0f ? density / (d2 * d2) : 0.0f;
  else if (pat.Uni == model::uni::Energy)
    D = d2 > 0.0f ? density / d2 : 0.0f;
  const float div = (pat.Uni == model::uni::Q || pat.Uni == model::uni::Inverse_D) ? 1.0f : std::max(D, 1.0f);
  const int i = Point_At(rc, p, made.x);
  float est = 0.001f;
  if (i >= 1)
    est = std::max(std::fabs(A.Y(static_cast<std::size_t>(i), upat) - A.BK(static_cast<std::size_t>(i), upat)) *
                       A.REFS(un, model::Refs_Column::Width, upat) / div,
                   0.001f);
  const float scale = g.pp.slot(model::Phase_Slot::Scale).value;
  A.FF(un, upat) = est / (made.R * scale * A.CORR(un, upat) * static_cast<float>(mult));
}

// One reflection to enter: its vector, the indices of its code, its
// propagation vector, multiplicity and sin(theta)/lambda.
struct Hkl_Entry {
  Vec3F h;
  Vec3I code_hkl;
  int ivk, mult;
  float s;
};

// A reflection set up for each wavelength.  Past the room of MaxREFLX the
// slots it would take are counted, not made: the set-up stops once every
// phase is counted, naming what the input needs.
void enter(const Laue_Phase& g, const Satellite_Rules& sr, const Hkl_Limits& lim, const Entry_Setup& es,
           const Hkl_Entry& r, Laue_Entries& out) {
  const int capacity = g.capacity;
  const bool no_room = out.count > capacity - 2;
  const long long before = out.count + out.beyond;
  for (int w = 1; w <= es.nw; ++w) {
    Reflection_Request req;
    req.p = g.p;
    req.j = g.phase;
    req.H = r.h;
    req.hkl = r.code_hkl;
    req.ivk = r.ivk;
    req.mult = r.mult;
    req.s = r.s;
    req.w = w;
    req.xmin = lim.lo;
    req.xmax = lim.hi;
    req.D0 = lim.density;
    req.window = !sr.with_k;
    req.special = {r.code_hkl[0], r.code_hkl[1], r.code_hkl[2], r.ivk};
    req.weight = sr.weight;
    req.file_values = false;
    if (no_room) {
      if (!Reflection_Takes_Slot(g.rc, req, out.count)) continue;
      ++out.beyond;
      if (sr.with_k) out.satellites.push_back(r.h);
      continue;
    }
    const Slot_Made made = Setup_Reflection_Quantities(g.rc, req, out.count);
    if (made.slot == 0) continue;
    if (sr.with_k) {
      if (static_cast<int>(out.satellites.size()) >= capacity) too_many(g.rc, capacity, false);
      out.satellites.push_back(r.h);
    }
    if (sr.ajbt == model::jbt::Profile_Matching) first_intensity(g, es.G, lim.density, made, r.h, w, r.mult, r.s);
  }
  if (out.count + out.beyond > before) out.last_rows = static_cast<int>(out.count + out.beyond - before);
}

// A satellite already entered (with -h when the vectors come in pairs).
bool repeated(const Satellite_Rules& sr, const std::vector<Vec3F>& satellites, const Vec3F& h) {
  const float tol = sr.tol;
  for (const Vec3F& S : satellites) {
    auto close = [&](float sign) {
      return std::fabs(h[0] - sign * S[0]) < tol && std::fabs(h[1] - sign * S[1]) < tol &&
             std::fabs(h[2] - sign * S[2]) < tol;
    };
    if (sr.pm_eff ? close(-1.0f) : (close(1.0f) || close(-1.0f))) return true;
  }
  return false;
}

// A reflection kept by the layer filter of a supercell.
bool layer_kept(const Phase_Record& ph, const orbelin::reflections::Hkl_Record& rec) {
  const int layer = ph.Layer_Kind, order = ph.Supercell_Order;
  if (layer < 1 || layer > 3 || order <= 0) return true;
  const int h = rec.H[0], k = rec.H[1], l = rec.H[2];
  const int a = rec.H[static_cast<std::size_t>(layer - 1)];
  const bool on_axis = (layer == 1 ? (k == 0 && l == 0) : layer == 2 ? (h == 0 && l == 0) : (h == 0 && k == 0));
  return !(on_axis && a % order != 0);
}

// The reflection and its satellites (with -h in a second pass when the
// phase has vectors).
void enter_with_satellites(const Laue_Phase& g, const Satellite_Rules& sr, const Hkl_Limits& lim,
                           const Entry_Setup& es, const orbelin::reflections::Hkl_Record& rec, Laue_Entries& out) {
  const int h = rec.H[0], k = rec.H[1], l = rec.H[2];
  const std::vector<Vec3F>& kv = sr.kv;
  const Vec3F H{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  for (int pass = 1; pass <= (sr.with_k ? 2 : 1); ++pass) {
    const float sign = pass == 1 ? 1.0f : -1.0f;
    const Vec3I code{static_cast<int>(sign) * h, static_cast<int>(sign) * k, static_cast<int>(sign) * l};
    for (int i = pass == 1 ? 0 : 1; i <= static_cast<int>(kv.size()); ++i) {
      Vec3F c{sign * H[0], sign * H[1], sign * H[2]};
      if (i == 0) {
        if (g.pp.Irf == model::irf::Satellites_Only) continue;
      } else {
        const Vec3F& kk = kv[static_cast<std::size_t>(i - 1)];
        if (zero_vector(kk)) continue;
        c = Vec3F{c[0] + kk[0], c[1] + kk[1], c[2] + kk[2]};
      }
      if (sr.with_k && repeated(sr, out.satellites, c)) continue;
      const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(c, g.ph.Cell);
      if (s < lim.smin || s > lim.smax) continue;
      enter(g, sr, lim, es, Hkl_Entry{c, code, i, rec.Mult, s}, out);
    }
  }
}

// Every generated reflection through the layer filter, with its
// satellites, the propagation vectors themselves first.
void enter_list(const Laue_Phase& g, const Satellite_Rules& sr, const Hkl_Limits& lim,
                const std::vector<orbelin::reflections::Hkl_Record>& list, int listed, Laue_Entries& out) {
  const float L1 = g.pat.Lambda1, L2 = g.pat.Lambda2;
  Entry_Setup es;
  es.nw = (std::fabs(L2) < 0.001f || std::fabs(L2 - L1) < 1.0e-6f) ? 1 : 2;
  es.G = physics::Quadratic_Metric(g.pp);
  bool vectors_entered = false;
  for (int e = 0; e < listed; ++e) {
    const auto& rec = list[static_cast<std::size_t>(e)];
    if (std::abs(rec.H[0]) > 127 || std::abs(rec.H[1]) > 127 || std::abs(rec.H[2]) > 127) continue;
    if (!layer_kept(g.ph, rec)) continue;
    if (sr.with_k && !vectors_entered) {
      vectors_entered = true;
      for (std::size_t i = 0; i < sr.kv.size(); ++i) {
        if (zero_vector(sr.kv[i])) continue;
        const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(sr.kv[i], g.ph.Cell);
        enter(g, sr, lim, es, Hkl_Entry{sr.kv[i], Vec3I{0, 0, 0}, static_cast<int>(i) + 1, g.ph.Minus_K == 'Y' ? 1 : 2, s},
              out);
      }
    }
    enter_with_satellites(g, sr, lim, es, rec, out);
  }
}

void close(const Laue_Phase& g, const Laue_Entries& out) {
  g.pp.Reflection_Count = out.count - out.start;
  if (g.pp.Dlim > 0.001f)
    Listing_Line(g.rc, " => The effective number of generated reflections is: " + Write_I(g.pp.Reflection_Count, 6));
  Sort_Reflections(g.rc, g.p, g.capacity, g.phase);
}

}  // namespace

void Generate_Reflections_Laue(run::Run_Context& rc, int p, int capacity, int phase) {
  const Laue_Phase g(rc, p, capacity, phase);
  Laue_Entries out = first_entries(g);
  const Satellite_Rules sr = satellite_rules(g.ph);
  const orbelin::symmetry::Spg_Record spg = generating_group(g, sr.ajbt);
  Hkl_Limits lim = limits(g, sr);
  int listed = 0;
  const std::vector<orbelin::reflections::Hkl_Record> list = generate(g, spg, lim, listed);
  enter_list(g, sr, lim, list, listed, out);
  // No room for all of them: the room raised to the rows they need, and the
  // list entered again.
  if (out.beyond > 0 && Raise_Reflection_Room(rc, Rows_To_Hold(out.count + out.beyond, out.last_rows))) {
    const Laue_Phase wider(rc, p, rc.Dims.MaxREFLX, phase);
    out = first_entries(wider);
    enter_list(wider, sr, lim, list, listed, out);
    close(wider, out);
  } else {
    close(g, out);
  }
  Note_Rows_Not_Kept(rc, p, phase, out.beyond);
  Note_Last_Reflection_Rows(rc, p, phase, out.last_rows);
}

}  // namespace engine::data
