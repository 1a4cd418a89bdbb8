/*
 * Builds the calculated reflection list of one phase and leaves it in the top rows of pattern 1's
 * reflection arrays. Generate_Reflections_Int takes one Int_Generation through a fixed order:
 * limits and group settle what primary_list asks for, enter_list writes rows from the bottom
 * through put, the sort orders them, and move_to_top copies them to the top. The steps share off,
 * top, bound and c, which mark the rows that belong to this phase. Phases have to be generated in
 * ascending order, because off and top are sums of the counts left by the phases before.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/data_messages.h"
#include "engine/data/intensity_lists.h"
#include "engine/data/reflection_lists.h"
#include "engine/data/reflection_setup.h"
#include "engine/data/reflection_sort.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::data {

using orbelin::Vec3F;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// The reflections of one phase for the single-crystal calculation of
// pattern 1, generated from its Laue class with their satellites.
struct Int_Generation {
  // Members are initialised in the order declared here: pat, pp and ph are bound through m, and
  // lambda reads pp and m, so m must stay ahead of them. The references tie the object to the run
  // context and to the caller's UB.
  run::Run_Context& rc;
  const int capacity, phase;
  const std::optional<orbelin::Mat3F>& UB;
  model::PCR_Model& m;
  static constexpr int p = 1;  // the single-crystal calculation works on pattern 1
  model::Pattern_Record& pat;
  model::Phase_Pattern_Record& pp;
  model::Phase_Record& ph;
  run::Work_Arrays& A;
  const int maxr;
  const float lambda;
  // smin and smax are sin(theta)/lambda, dmin and dmax the spacings 0.5/s, so smin pairs with
  // dmax.
  float smin = 0.0f, smax = 0.0f, dmin = 0.0f, dmax = 0.0f;
  orbelin::symmetry::Spg_Record spg;
  std::vector<orbelin::reflections::Hkl_Record> list;
  int n = 0;
  // The rows of the earlier phases: generated rows from the bottom, the
  // moved rows from the top.
  int off = 0, top = 0, bound = 0;
  // Vector j is kv[j - 1]; j = 0 means no vector. store holds the vectors already passed to put
  // and is filled only when K > 0.
  std::vector<Vec3F> kv, store;
  int K = 0, c = 0;
  long long not_kept = 0;

  Int_Generation(run::Run_Context& rc_, int capacity_, int phase_, const std::optional<orbelin::Mat3F>& UB_)
      : rc(rc_), capacity(capacity_), phase(phase_), UB(UB_), m(rc_.Model), pat(m.pattern(p)),
        pp(m.phase_pattern(phase_, p)), ph(m.phase(phase_)), A(rc_.Arrays), maxr(rc_.Dims.MaxREFLX),
        lambda(pp.Int_Lambda > 0.0f ? pp.Int_Lambda : m.SX_Lambda) {}

  // Thmin and Thmax are 2theta in degrees, hence pi/360 for theta in radians. With Thmax = 30 and
  // lambda = 0.7, smax = sin(15 deg)/0.7 = 0.3697 and dmin = 1.352.
  void limits() {
    const float pi = 3.14159265f;
    // The floor of 0.001 keeps dmax finite when Thmin is 0.
    smin = std::max(std::sin(pat.Thmin * pi / 360.0f) / lambda, 0.001f);
    smax = std::sin(pat.Thmax * pi / 360.0f) / lambda;
    dmax = 0.5f / smin;
    dmin = 0.5f / smax;
    if (pp.Dlim > 0.001f) {
      Listing_Line(rc, " => Generation of reflections limited by user to d > dmin: " +
                           Write_F(pp.Dlim, 10, 5) + " Angstroms");
      // Dlim can only tighten the range; a value below the dmin of the angles changes nothing.
      smax = std::min(smax, 0.5f / pp.Dlim);
      dmin = 0.5f / smax;
    }
  }

  void group() {
    if (ph.Isy != model::isy::Space_Group) {
      // Symm_Error is shared state, so it is cleared before the symbol is read and the flag tested
      // afterwards belongs to this symbol.
      orbelin::symmetry::Init_Err_Symm();
      orbelin::symmetry::Set_SpaceGroup(ph.Symbol, spg);
      if (orbelin::symmetry::Symm_Error.flag)
        Stop_Run(rc, " Error in the space group used to generate the reflections ",
                 " => Phase " + std::to_string(phase) + ", symbol \"" + ph.Symbol + "\": " +
                     std::string(orbelin::text::Trim_Right(orbelin::symmetry::Symm_Error.message)));
    } else {
      spg = ph.Spg;
    }
    Listing_Line(rc, " => Laue symmetry " + orbelin::text::Write_A(spg.Laue_Class, 5) +
                         " will be used to generate HKL for pattern# " + std::to_string(p));
  }

  // The primary list of the Laue class, and its listing: the whole list
  // within the limits, not cut at the room of MaxREFLX, so that every
  // reflection it gives is counted.
  void primary_list() {
    list = Whole_Hkl_List(ph.Cell, spg, smin, smax, capacity, n);
    Listing_Line(rc, " => Reflections generated between S(1/d)min:" + Write_F(1.0f / dmax, 10, 5) +
                         " A-1 and S(1/d)max:" + Write_F(1.0f / dmin, 10, 5) + " A-1");
    Listing_Line(rc, " =>                                    dmax:" + Write_F(dmax, 10, 5) +
                         " A   and      dmin:" + Write_F(dmin, 10, 5) + " A");
    Listing_Line(rc, " => The number of primary reflections generated is: " + Write_I(n, 6));
    Listing_Line(rc, " => The maximum sinTheta/Lambda (gen.ref.) is: " + Write_F(smax, 10, 5));
    Listing_Line(rc, " => The wavelength used for getting limits is: " + Write_F(lambda, 10, 5));
    for (int k = 1; k < phase; ++k) {
      off += m.phase_pattern(k, p).Nrefl_Gen;
      top += m.phase_pattern(k, p).Nrefl_Int;
    }
    // Each reflection needs two rows until the move is done. With maxr = 400 and off = top = 7,
    // bound = 386/2 - 2 = 191; the test in put is c > bound, so up to 192 are kept, in rows 8 to
    // 199, and move to rows 393 down to 202.
    bound = (maxr - off - top) / 2 - 2;
    kv = Vectors_In_Memory(ph);
    K = static_cast<int>(kv.size());
  }

  // Reflection v (of indices hkl and vector j) in the next generated row.
  // Past the bound (the generated rows and those moved to the top would
  // meet) it is counted, not kept: the set-up's last check stops the run
  // naming the rows the whole list needs.
  void put(const Vec3F& v, float s, const std::array<int, 3>& hkl, int j, int mult) {
    // Stored before the room is tested, so that a later duplicate of a reflection that was not
    // kept is still recognised and not_kept counts it once.
    if (K > 0) store.push_back(v);
    if (c > bound) {
      ++not_kept;
      return;
    }
    ++c;
    const auto r = static_cast<std::size_t>(off + c), up = static_cast<std::size_t>(p);
    A.IREFS(r, up) = run::Reflection_Code{phase, 1, hkl[0], hkl[1], hkl[2]}.Encode();
    A.MLT(r, up) = mult;
    A.IHKL(r, up) = j;
    A.REFS(r, model::Refs_Column::Spacing, up) = s;
    A.REFS(r, model::Refs_Column::Position, up) = 2.0f * orbelin::math::Asin_Deg(s * lambda);
    float gam = 1.0f;
    if (UB) {
      float w[3];
      for (int i = 0; i < 3; ++i)
        w[i] = (*UB)[static_cast<std::size_t>(i)][0] * v[0] +
               (*UB)[static_cast<std::size_t>(i)][1] * v[1] +
               (*UB)[static_cast<std::size_t>(i)][2] * v[2];
      // gam is the squared sine of the angle between UB*v and the third axis: w = (3, 0, 4) gives
      // 1 - 16/25 = 0.36. A zero vector gives 0, and without UB the value stays 1.
      const float nw = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
      gam = nw > 0.0f ? 1.0f - w[2] * w[2] / nw : 0.0f;
    }
    A.GAM(r, up) = gam;
  }

  // The satellites of the origin, then the primaries and their satellites.
  void enter_list() {
    if (n <= 0) return;
    for (int j = 1; j <= K; ++j) {
      const Vec3F& k = kv[static_cast<std::size_t>(j - 1)];
      // A zero vector has no satellite at the origin; it would be the reflection 0 0 0.
      if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
      put(k, orbelin::reflections::Hkl_Sin_Theta_Lambda(k, ph.Cell), {0, 0, 0}, j,
          ph.Minus_K == 'Y' ? 1 : 2);
    }
    for (int e = 0; e < n; ++e) {
      const auto& rec = list[static_cast<std::size_t>(e)];
      const bool some_zero = rec.H[0] == 0 || rec.H[1] == 0 || rec.H[2] == 0;
      // A primary with a zero index is also run as -h -k -l, because -h + k need not be equivalent
      // to h + k. This second sweep starts at j = 1, so the primary itself is not entered twice.
      for (int sweep : {1, -1}) {
        if (sweep == -1 && !(some_zero && K > 0)) break;
        const std::array<int, 3> hkl{sweep * rec.H[0], sweep * rec.H[1], sweep * rec.H[2]};
        const Vec3F mh{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]),
                       static_cast<float>(hkl[2])};
        for (int j = sweep == 1 ? 0 : 1; j <= K; ++j) {
          Vec3F v = mh;
          if (j > 0) {
            const Vec3F& k = kv[static_cast<std::size_t>(j - 1)];
            v = Vec3F{v[0] + k[0], v[1] + k[1], v[2] + k[2]};
          }
          if (K > 0) {
            bool dup = false;
            // The search runs from the newest entry back and stops at the first match. For
            // example, (0 0 -1) with k = (0 0 0.5) gives (0 0 -0.5), the inverse of the origin
            // satellite.
            for (auto it = store.rbegin(); it != store.rend() && !dup; ++it)
              dup = orbelin::reflections::Hkl_Equiv_Real(v, *it, spg);
            if (dup) continue;
          }
          const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(v, ph.Cell);
          if (s < smin || s > smax) continue;
          // The skipped primary never reaches store, so it cannot make a satellite count as a
          // duplicate.
          if (j == 0 && pp.Irf == model::irf::Satellites_Only) continue;
          put(v, s, hkl, j, rec.Mult);
        }
      }
    }
  }

  // The generated rows, sorted, move to the top rows of integrated data.
  void move_to_top() {
    const auto up = static_cast<std::size_t>(p);
    std::vector<int> codes(static_cast<std::size_t>(c)), ihkl(static_cast<std::size_t>(c)),
        mlt(static_cast<std::size_t>(c));
    std::vector<std::array<float, 5>> vals(static_cast<std::size_t>(c));
    for (int u = 0; u < c; ++u) {
      const auto from = static_cast<std::size_t>(off + u + 1);
      const auto uu = static_cast<std::size_t>(u);
      codes[uu] = A.IREFS(from, up);
      ihkl[uu] = A.IHKL(from, up);
      mlt[uu] = A.MLT(from, up);
      // The first four values follow the column numbers 1 to 4 by which they are written back; GAM
      // comes last.
      vals[uu] = {A.REFS(from, model::Refs_Column::Width, up), A.REFS(from, model::Refs_Column::Position, up), A.REFS(from, model::Refs_Column::Factor, up),
                  A.REFS(from, model::Refs_Column::Spacing, up), A.GAM(from, up)};
    }
    for (int u = 0; u < c; ++u) {
      // The first sorted row goes to the highest free row, so the order runs downwards from maxr -
      // top.
      const auto to = static_cast<std::size_t>(maxr - top - u);
      const auto uu = static_cast<std::size_t>(u);
      A.IREFS(to, up) = codes[uu];
      for (std::size_t col = 1; col <= 4; ++col) A.REFS_at(to, col, up) = vals[uu][col - 1];
      A.IHKL(to, up) = ihkl[uu];
      A.MLT(to, up) = mlt[uu];
      A.GAM(to, up) = vals[uu][4];
      A.ICOD(to, up) = 1;
      A.SIGM(to, up) = 0.1f;
    }
  }
};

}  // namespace

void Generate_Reflections_Int(run::Run_Context& rc, int capacity, int phase,
                              const std::optional<orbelin::Mat3F>& UB) {
  Int_Generation g(rc, capacity, phase, UB);
  g.limits();
  g.group();
  g.primary_list();
  g.enter_list();
  model::Phase_Pattern_Record& pp = g.pp;
  // The counts are recorded before the sort, whose arguments carry no number of rows.
  pp.Nrefl_Gen = g.c;
  pp.Reflection_Count = g.c;
  Sort_Reflections(rc, g.p, g.maxr, phase);
  g.move_to_top();
  Listing_Line(rc, " => The final number of reflections is: " + Write_I(g.c, 6));
  pp.Nrefl_Int = g.c;
  // Each reflection takes a generated row and a row at the top.
  Note_Rows_Not_Kept(rc, g.p, phase, 2 * g.not_kept);
  // A generated list has no measured intensities to add up: every kept reflection counts as
  // observed and the sums are set to 1, which keeps a quotient by them finite.
  pp.Int_Stats.Nobserv = g.c;
  pp.Int_Stats.SumF = pp.Int_Stats.SumF2 = pp.Int_Stats.SumF2w = 1.0f;
}

}  // namespace engine::data
