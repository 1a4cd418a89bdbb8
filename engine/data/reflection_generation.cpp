#include "engine/run/dimension_file.h"
#include "engine/physics/metric.h"
#include "engine/physics/widths.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/reflections/reflection_generation.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/data/data_messages.h"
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
using run::Pattern_Record;
using run::Phase_Pattern_Record;
using run::Phase_Record;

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

// The reflections of one phase in pattern p generated from its Laue class,
// each set up in its slots (one per wavelength).
struct Laue_Generation {
  run::Run_Context& rc;
  const int p, capacity, phase;
  run::PCR_Model& m;
  const Pattern_Record& pat;
  Phase_Pattern_Record& pp;
  Phase_Record& ph;
  int count = 0, start = 0;
  std::vector<Vec3F> kv;
  bool with_k = false, pm_eff = false;
  float weight = 1.0f, tol = 1.0e-4f;
  int ajbt = 0;
  orbelin::symmetry::Spg_Record spg;
  // The limits.
  float smin = 0.0f, smax = 0.0f, dmin = 0.0f, dmax = 0.0f, lo = 0.0f, hi = 0.0f, density = 0.0f;
  // The generated list and the satellites entered.
  std::vector<orbelin::reflections::Hkl_Record> list;
  int listed = 0;
  int nw = 1;
  std::vector<Vec3F> satellites;
  Mat3F G{};

  static constexpr float pi = 3.14159265f;

  Laue_Generation(run::Run_Context& rc_, int p_, int capacity_, int phase_)
      : rc(rc_), p(p_), capacity(capacity_), phase(phase_), m(rc_.Model), pat(m.pattern(p_)),
        pp(m.phase_pattern(phase_, p_)), ph(m.phase(phase_)) {}

  // The starting point after the phases before this one; the weight and
  // tolerance of satellites.
  void begin() {
    for (int k = 1; k < phase; ++k) count += m.phase_pattern(k, p).Reflection_Count;
    start = count;
    kv = Vectors_In_Memory(ph);
    with_k = !kv.empty();
    pm_eff = ph.Minus_K == 'Y' && ph.Eff_Moment;
    weight = pm_eff ? static_cast<float>(kv.size()) : 1.0f;
    tol = pm_eff ? 1.0e-5f : 1.0e-4f;
    ajbt = std::abs(ph.Jbt);
  }

  void build(const std::string& symbol) {
    orbelin::symmetry::Init_Err_Symm();
    orbelin::symmetry::Set_SpaceGroup(symbol, spg);
    if (orbelin::symmetry::Symm_Error.flag)
      Stop_Run(rc, " Error in the space group used to generate the reflections ",
               " => Phase " + std::to_string(phase) + ", symbol \"" + symbol + "\": " +
                   std::string(orbelin::text::Trim_Right(orbelin::symmetry::Symm_Error.message)));
  }

  // The group the reflections are generated from: the phase's own, its
  // symbol with a centre of symmetry, or the lattice's of a magnetic phase.
  void generating_group() {
    bool magnetic_note = false;
    if (ph.Isy != 0) {
      if (ajbt == 1 || ajbt == 5 || ajbt == 10) {
        for (const char* s : {"P 1", "A 1", "B 1", "C 1", "I 1", "F 1", "R 1"})
          if (ph.Symbol == s) {
            ph.Symbol = std::string(1, s[0]) + " -1";
            break;
          }
      }
      build(ph.Symbol);
    } else if (ph.Mag_Symmetry_Below && (ajbt == 10 || ajbt == 15)) {
      const std::string lattice = ph.Spg.Lattice_Letter.empty() ? "P" : ph.Spg.Lattice_Letter;
      build(Magnetic_Generation_Symbol(lattice, ph.Spg.Laue_Class));
      magnetic_note = true;
    } else {
      spg = ph.Spg;
    }
    Listing_Line(rc, " => Laue symmetry " + orbelin::text::Write_A(spg.Laue_Class, 5) +
                         " will be used to generate HKL for pattern# " + std::to_string(p));
    if (magnetic_note)
      Listing_Line(rc, " => Only Lattice reflection conditions are considered (magnetic phase)");
  }

  // Constant wavelength: the range widened by the width at the end of the
  // pattern.
  void limits_cw() {
    const float L1 = pat.Lambda1, L2 = pat.Lambda2;
    const float thmin = pat.Thmin * pi / 360.0f, thmax = pat.Thmax * pi / 360.0f;
    smin = std::max(std::sin(thmin) / L1, 0.001f);
    const float t = std::tan(thmax), c = std::cos(thmax);
    const float h2 = physics::Caglioti_H2(pp.value(run::Phase_Slot::U), pp.value(run::Phase_Slot::V),
                                          pp.value(run::Phase_Slot::W), pp.value(run::Phase_Slot::GauSiz), t, c * c);
    const float hg = h2 >= 1.0e-20f ? std::sqrt(h2) : 1.0e-10f;
    float width = hg;
    if (pp.Npr == 7) {
      const float hl = pp.slot(run::Phase_Slot::X).value * t + pp.slot(run::Phase_Slot::Y).value / c;
      float h = 0.0f, eta = 0.0f;
      physics::TCH_FWHM_Eta(hg, hl, h, eta);
      width = h;
    }
    float margin = width * pat.Wdt * (with_k ? 6.0f : 2.0f);
    if (L1 < 0.5f) margin *= 0.5f;
    if (L1 > 2.5f) margin *= 3.0f;
    if (ajbt == 2) margin = 0.0f;
    const float thp = std::min(thmax + margin * pi / 360.0f, 1.5620697f);
    smax = std::sin(thp) / L1;
    lo = pat.Thmin;
    hi = std::min(pat.Thmax + margin, 179.0f);
    if (L1 < L2) smin *= L1 / L2;
    if (L2 > 0.0f && L2 < L1) smax *= L1 / L2;
    if (pp.Dlim > 0.001f) smax = std::min(smax, 0.5f / pp.Dlim);
    density = 0.8772982f * ph.Cell.Volume * mean_step(rc, p) / (L1 * L1 * L1);
    dmax = 0.5f / smin;
    dmin = 0.5f / smax;
  }

  // Time of flight: d from the first point not excluded.
  void limits_tof() {
    const float dlim = pp.Dlim;
    float lower = pat.Thmin;
    if (!pat.Excluded.empty() && pat.Nex > 0) {
      const auto& ex = pat.Excluded.front();
      if (ex[0] <= pat.Thmin && pat.Thmin < ex[1]) lower = ex[1];
    }
    const float dtt1 = pat.Eff_Dtt1;
    dmax = pat.Thmax / (pat.Npr == 10 ? pat.Eff_Dtt1t : dtt1);
    const float d = lower / dtt1;
    if (d < 0.5f)
      dmin = d - 0.05f;
    else if (d < 0.6f)
      dmin = d - 0.08f;
    else if (d < 0.7f)
      dmin = d - 0.1f;
    else
      dmin = d - 0.15f;
    dmin = std::max(dmin, 0.1f);
    if (dlim > 0.001f && dlim >= dmin) dmin = dlim;
    smax = 0.5f / dmin;
    smin = 0.0f;
    lo = dtt1 * dmin;
    hi = pat.Thmax;
    density = 4.0f * pi * ph.Cell.Volume * mean_step(rc, p) / dtt1;
  }

  // Energy: d up to the last point not excluded.
  void limits_energy() {
    const float dlim = pp.Dlim;
    float upper = pat.Thmax;
    if (!pat.Excluded.empty() && pat.Nex > 0) {
      const auto& ex =
          pat.Excluded[std::min(pat.Excluded.size(), static_cast<std::size_t>(pat.Nex)) - 1];
      if (ex[0] < pat.Thmax && pat.Thmax < ex[1]) upper = ex[0];
    }
    const float k = pat.Eff_Dtt1;
    dmax = k / pat.Thmin;
    dmin = k / upper;
    smin = 0.5f / dmax;
    smax = 0.5f / dmin;
    if (dlim > 0.001f) {
      smax = std::min(smax, 0.5f / dlim);
      dmin = 0.5f / smax;
    }
    lo = pat.Thmin;
    hi = pat.Thmax;
    density = 4.0f * pi * ph.Cell.Volume * mean_step(rc, p) / k;
  }

  void limits() {
    switch (pat.Uni) {
      case 0:
        limits_cw();
        break;
      case 1:
        limits_tof();
        break;
      case 2:
        limits_energy();
        break;
      case 3:
        smin = pat.Thmin / (4.0f * pi);
        smax = pat.Thmax / (4.0f * pi);
        lo = pat.Thmin;
        hi = pat.Thmax;
        break;
      case 4:
        smin = pat.Thmin / 2.0f;
        smax = pat.Thmax / 2.0f;
        lo = pat.Thmin;
        hi = pat.Thmax;
        break;
      default:
        break;
    }
  }

  // The list of the Laue class within the limits, and its listing.
  void generate() {
    list.assign(static_cast<std::size_t>(std::max(capacity, 0)), orbelin::reflections::Hkl_Record{});
    if (smax > 0.0f && capacity > 0)
      orbelin::reflections::Generate_Hkl_List(ph.Cell, spg, true, smin, smax, listed, list);
    auto inverse = [](float v) { return v > 0.0f ? 1.0f / v : 0.0f; };
    Listing_Line(rc, " => Reflections generated between S(1/d)min:" + Write_F(inverse(dmax), 10, 5) +
                         " A-1 and S(1/d)max:" + Write_F(inverse(dmin), 10, 5) + " A-1");
    Listing_Line(rc, " =>                                    dmax:" + Write_F(dmax, 10, 5) +
                         " A   and      dmin:" + Write_F(dmin, 10, 5) + " A");
    Listing_Line(rc, " => The number of reflections generated is: " + Write_I(listed, 6));
    Listing_Line(rc, " => The max. scatt. variable (gen.ref.) is: " + Write_F(hi, 12, 4));
    if (ph.Isy != 0) {
      if (pp.Irf == -1) {
        Listing_Line(rc, " => (hkl) progenitors generated from space group symbol");
        Listing_Line(rc, "     a file with hkl-satellites relevant to the present model");
        Listing_Line(rc, "     will be written");
      } else if (pp.Irf == 0) {
        Listing_Line(rc, " => A new file with relevant HKLs for the present model will be written");
        Listing_Line(rc, "    because isym/=0");
      }
    }
    const float dlim = pp.Dlim;
    if (dlim > 0.001f) {
      Listing_Line(rc, " => Generation of reflections limited by user to d > dmin: " +
                           Write_F(dlim, 10, 5) + " Angstroms");
      if (pat.Uni == 0) {
        hi = std::min(hi, 2.0f * orbelin::math::Asin_Deg(pat.Lambda1 / (2.0f * dlim)));
        Listing_Line(rc, "                                         2Theta(max) = " +
                             Write_F(hi, 10, 4) + " degrees ");
      } else if (pat.Uni == 1) {
        lo = std::max(lo, pat.Eff_Dtt1 * dlim);
        Listing_Line(rc, "                                         T.O.F.(min) = " +
                             Write_F(lo, 12, 3) + " micro-seconds ");
      } else if (pat.Uni == 2) {
        hi = std::min(hi, pat.Eff_Dtt1 / dlim);
        Listing_Line(rc, "                                         Energy(max) = " +
                             Write_F(hi, 10, 4) + " KeV ");
      }
    }
  }

  // Profile matching (|Jbt| 2): the first F^2 from the observed counts over
  // the background at the peak, or from the phase's atoms.
  void first_intensity(const Slot_Made& made, const Vec3F& h, int w, int mult, float s) {
    const auto un = static_cast<std::size_t>(made.slot), upat = static_cast<std::size_t>(p);
    auto& A = rc.Arrays;
    if (ph.Nat != 0) {
      A.FF(un, upat) = structure_factors::StrFac_Jbt0_Phase(rc, p, made.slot, phase, h, s * s);
      return;
    }
    const float q2 = 4.0f * s * s;
    A.CORR(un, upat) = 1.0f;
    float unused = 1.0f;
    if (pat.Uni == 0)
      PO_CW(rc, p, w, made.slot, phase, q2, s * s, h, G, made.sin_theta, unused, 0);
    else if (pat.Uni == 1)
      PO_TOF(rc, p, made.slot, phase, q2, s * s, h, G, unused, 0);
    else if (pat.Uni == 2)
      PO_Energy(rc, p, made.slot, phase, q2, s * s, h, G, unused, 0);
    float D = 0.0f;
    const float d2 = made.d * made.d;
    if (pat.Uni == 0)
      D = density * made.sin_theta * made.sin_theta * made.cos_theta;
    else if (pat.Uni == 1)
      D = d2 > 0.0f ? density / (d2 * d2) : 0.0f;
    else if (pat.Uni == 2)
      D = d2 > 0.0f ? density / d2 : 0.0f;
    const float div = (pat.Uni == 3 || pat.Uni == 4) ? 1.0f : std::max(D, 1.0f);
    const int i = Point_At(rc, p, made.x);
    float est = 0.001f;
    if (i >= 1)
      est = std::max(std::fabs(A.Y(static_cast<std::size_t>(i), upat) -
                               A.BK(static_cast<std::size_t>(i), upat)) *
                         A.REFS(un, run::Refs_Column::Width, upat) / div,
                     0.001f);
    const float scale = pp.slot(run::Phase_Slot::Scale).value;
    A.FF(un, upat) = est / (made.R * scale * A.CORR(un, upat) * static_cast<float>(mult));
  }

  // A reflection set up for each wavelength.
  void enter(const Vec3F& h, const Vec3I& code_hkl, int ivk, int mult, float s) {
    if (count > capacity - 2) too_many(rc, capacity, true);
    for (int w = 1; w <= nw; ++w) {
      Reflection_Request req;
      req.p = p;
      req.j = phase;
      req.H = h;
      req.hkl = code_hkl;
      req.ivk = ivk;
      req.mult = mult;
      req.s = s;
      req.w = w;
      req.xmin = lo;
      req.xmax = hi;
      req.D0 = density;
      req.window = !with_k;
      req.special = {code_hkl[0], code_hkl[1], code_hkl[2], ivk};
      req.weight = weight;
      req.file_values = false;
      const Slot_Made made = Setup_Reflection_Quantities(rc, req, count);
      if (made.slot == 0) continue;
      if (with_k) {
        if (static_cast<int>(satellites.size()) >= capacity) too_many(rc, capacity, false);
        satellites.push_back(h);
      }
      if (ajbt == 2) first_intensity(made, h, w, mult, s);
    }
  }

  // A satellite already entered (with -h when the vectors come in pairs).
  bool repeated(const Vec3F& h) const {
    for (const Vec3F& S : satellites) {
      auto close = [&](float sign) {
        return std::fabs(h[0] - sign * S[0]) < tol && std::fabs(h[1] - sign * S[1]) < tol &&
               std::fabs(h[2] - sign * S[2]) < tol;
      };
      if (pm_eff ? close(-1.0f) : (close(1.0f) || close(-1.0f))) return true;
    }
    return false;
  }

  // Every generated reflection through the layer filter, with its
  // satellites, the propagation vectors themselves first.
  void enter_list() {
    const float L1 = pat.Lambda1, L2 = pat.Lambda2;
    nw = (std::fabs(L2) < 0.001f || std::fabs(L2 - L1) < 1.0e-6f) ? 1 : 2;
    const int layer = ph.Layer_Kind;
    const int order = ph.Supercell_Order;
    bool vectors_entered = false;
    G = physics::Quadratic_Metric(pp);
    for (int e = 0; e < listed; ++e) {
      const auto& rec = list[static_cast<std::size_t>(e)];
      const int h = rec.H[0], k = rec.H[1], l = rec.H[2];
      if (std::abs(h) > 127 || std::abs(k) > 127 || std::abs(l) > 127) continue;
      if (layer >= 1 && layer <= 3 && order > 0) {
        const int a = rec.H[static_cast<std::size_t>(layer - 1)];
        const bool on_axis = (layer == 1   ? (k == 0 && l == 0)
                              : layer == 2 ? (h == 0 && l == 0)
                                           : (h == 0 && k == 0));
        if (on_axis && a % order != 0) continue;
      }
      if (with_k && !vectors_entered) {
        vectors_entered = true;
        for (std::size_t i = 0; i < kv.size(); ++i) {
          if (zero_vector(kv[i])) continue;
          const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(kv[i], ph.Cell);
          enter(kv[i], Vec3I{0, 0, 0}, static_cast<int>(i) + 1, ph.Minus_K == 'Y' ? 1 : 2, s);
        }
      }
      const Vec3F H{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
      for (int pass = 1; pass <= (with_k ? 2 : 1); ++pass) {
        const float sign = pass == 1 ? 1.0f : -1.0f;
        const Vec3I code{static_cast<int>(sign) * h, static_cast<int>(sign) * k,
                         static_cast<int>(sign) * l};
        for (int i = pass == 1 ? 0 : 1; i <= static_cast<int>(kv.size()); ++i) {
          Vec3F c{sign * H[0], sign * H[1], sign * H[2]};
          if (i == 0) {
            if (pp.Irf == -1) continue;
          } else {
            const Vec3F& kk = kv[static_cast<std::size_t>(i - 1)];
            if (zero_vector(kk)) continue;
            c = Vec3F{c[0] + kk[0], c[1] + kk[1], c[2] + kk[2]};
          }
          if (with_k && repeated(c)) continue;
          const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(c, ph.Cell);
          if (s < smin || s > smax) continue;
          enter(c, code, i, rec.Mult, s);
        }
      }
    }
  }

  void close() {
    pp.Reflection_Count = count - start;
    if (pp.Dlim > 0.001f)
      Listing_Line(rc, " => The effective number of generated reflections is: " +
                           Write_I(pp.Reflection_Count, 6));
    Sort_Reflections(rc, p, capacity, phase);
  }
};

}  // namespace

void Generate_Reflections_Laue(run::Run_Context& rc, int p, int capacity, int phase) {
  Laue_Generation g(rc, p, capacity, phase);
  g.begin();
  g.generating_group();
  g.limits();
  g.generate();
  g.enter_list();
  g.close();
}

}  // namespace engine::data
