/*
 * Sums a reflection's magnetic value over the phase's domains, or mixes it over two chiralities,
 * and keeps the derivatives consistent with that sum. Magnetic_Value chooses the case and calls
 * kernel through weighted, which scales what the call added to DERIV by the weight of the term.
 * The values before weighting stay in the run's Domain_State, where the trace row reads them, so a
 * row must be written before another sum replaces them.
 */
#include "engine/structure_factors/magnetic_domains.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

#include "engine/model/flag_codes.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::structure_factors {

namespace {

// The run's last domain sum and the scratch copy of DERIV used to weight
// the kernels' derivatives.
struct Domain_State {
  Domain_Values last;
  // Kept between calls so that its storage is reused for the many reflections of a run.
  std::vector<float> before;
};

// The kernel of the phase: the helix (when allowed), the basis functions
// (Isy -2) or the moments; only the moment kernel takes the translation.
float kernel(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float s2,
             bool derivatives, const Magnetic_Call_Options& opt, bool helix) {
  const model::Phase_Record& ph = rc.Model.phase(iph);
  const int iat0 = rc.Model.atoms_before(iph);
  // The helix is tested first, so it wins over the basis functions when a phase has both settings.
  if (helix && ph.Hel == 2) {
    Magnetic_Call_Options o = opt;
    // Cleared in a copy: the caller's options go on to serve further calls and keep their
    // translation.
    o.Shift = nullptr;
    return StrFac_Jbt1_C(rc, ipat, iref, iph, ph.Nsym, ph.Nat, iat0, ph.Cen, h, s2, derivatives, o);
  }
  if (ph.Isy == model::isy::Basis_Functions) {
    Magnetic_Call_Options o = opt;
    o.Shift = nullptr;
    return StrFac_Jbt1_B(rc, ipat, iref, iph, ph.Nsym, ph.Nat, iat0, ph.Cen, h, s2, derivatives, o);
  }
  return StrFac_Jbt1(rc, ipat, iref, iph, ph.Nsym, ph.Nat, iat0, ph.Cen, h, s2, derivatives, opt);
}

// One kernel call whose derivatives enter DERIV times w (only the run's
// refined parameters, DERIV(1..NPARAM), are kept and weighted).
float weighted(run::Run_Context& rc, bool deriv, double w, std::vector<float>& before,
               const std::function<float()>& call) {
  if (!deriv) return call();
  std::vector<float>& D = rc.Arrays.DERIV.data;
  // The storage index of DERIV(1): 1 when the array's lower bound is 0, and 0 when it is 1.
  const std::size_t first = static_cast<std::size_t>(std::max(0, 1 - rc.Arrays.DERIV.lower));
  // The inner minimum keeps the unsigned subtraction from wrapping round when the array is shorter
  // than first.
  const std::size_t count =
      std::min(D.size() - std::min(D.size(), first), static_cast<std::size_t>(rc.Model.NPARAM));
  // The kernel adds to DERIV, which already holds other contributions, so the old values are
  // needed to tell its share apart.
  before.assign(D.begin() + static_cast<std::ptrdiff_t>(first),
                D.begin() + static_cast<std::ptrdiff_t>(first + count));
  const float v = call();
  // Only the increment is weighted: with 2 before, 5 after and w = 0.25 the entry becomes 2 + 0.25
  // * 3 = 2.75.
  for (std::size_t i = 0; i < count; ++i)
    D[first + i] =
        static_cast<float>(before[i] + w * (static_cast<double>(D[first + i]) - before[i]));
  return v;
}

// Adds d times the parameter's code. Numbers outside the array, 0 included, are ignored, so
// callers need not test whether a population is refined.
void add_derivative(run::Run_Context& rc, int number, float code, double d) {
  std::vector<float>& D = rc.Arrays.DERIV.data;
  if (number >= 1 && static_cast<std::size_t>(number) <= D.size())
    rc.Arrays.DERIV(number) += static_cast<float>(d * code);
}

}  // namespace

float Magnetic_Value(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h,
                     int vector, float s2, bool derivatives, bool helix, std::span<const float> form_factors) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  Domain_State& st = rc.State<Domain_State>();
  const bool deriv =
      derivatives && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo && !rc.Arrays.DERIV.data.empty();
  Magnetic_Call_Options opt;
  opt.Vector = vector;
  opt.Form_Factors = form_factors;

  // Domain_Set is a 1-based index; 0 or a number beyond the list falls through to the cases
  // without domains.
  if (ph.Domain_Set >= 1 && ph.Domain_Set <= static_cast<int>(m.Domain_Sets.size())) {
    const model::Domain_Set& ds = m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)];
    Domain_Values& dv = st.last;
    dv.Phase = iph;
    dv.M.assign(ds.Domains.size(), 0.0f);
    dv.Mc.assign(ds.Chirality ? ds.Domains.size() : 0, 0.0f);
    // Leaves with both value lists already emptied, before nd - 1 is used as an index.
    if (ds.Domains.empty()) return 0.0f;
    opt.Mode = ds.Twin ? 'T' : 'N';
    double M = 0.0;
    for (std::size_t d = 0; d < ds.Domains.size(); ++d) {
      const model::Domain_Entry& e = ds.Domains[d];
      opt.Record = &e.Rot;
      opt.Shift = ds.MagdomT ? &e.Tr : nullptr;
      // Reset for each domain, because the chirality branch below leaves it true for the next
      // pass.
      opt.Opposite = false;
      // weighted returns the kernel's plain value and scales only the derivatives, so the
      // population is applied once more in the sum below.
      dv.M[d] = weighted(rc, deriv, e.Population[0], st.before,
                         [&] { return kernel(rc, ipat, iref, iph, h, s2, deriv, opt, helix); });
      M += static_cast<double>(e.Population[0]) * dv.M[d];
      if (ds.Chirality) {
        opt.Opposite = true;
        dv.Mc[d] = weighted(rc, deriv, e.Population[1], st.before,
                            [&] { return kernel(rc, ipat, iref, iph, h, s2, deriv, opt, helix); });
        M += static_cast<double>(e.Population[1]) * dv.Mc[d];
      }
    }
    if (deriv) {
      const std::size_t nd = ds.Domains.size();
      if (ds.Chirality) {
        // The last cpop takes up the change of the others, so its value is the reference. The loop
        // includes that last entry too, where the difference is 0 and nothing is added.
        const double ref = dv.Mc[nd - 1];
        for (std::size_t d = 0; d < nd; ++d) {
          const model::Domain_Entry& e = ds.Domains[d];
          add_derivative(rc, static_cast<int>(e.Number[0]), e.Code[0], dv.M[d] - ref);
          add_derivative(rc, static_cast<int>(e.Number[1]), e.Code[1], dv.Mc[d] - ref);
        }
      } else {
        // With values 10, 6 and 4 and codes of 1, the first two populations get 6 and 2; the last
        // is the compensating one and is left out.
        const double ref = dv.M[nd - 1];
        for (std::size_t d = 0; d + 1 < nd; ++d) {
          const model::Domain_Entry& e = ds.Domains[d];
          add_derivative(rc, static_cast<int>(e.Number[0]), e.Code[0], dv.M[d] - ref);
        }
      }
    }
    return static_cast<float>(M);
  }

  if (ph.Chiral_Flag != 0) {
    // The chiral fraction f. For f = 0.25, M1 = 8 and M2 = 4 the result is 0.75 * 8 + 0.25 * 4 =
    // 7, and the derivative by f is 4 - 8 = -4.
    const model::Param_Slot& c = m.phase_pattern(iph, ipat).slot(model::Phase_Slot::Shift2);
    const double f = c.value;
    const float M1 = weighted(rc, deriv, 1.0 - f, st.before, [&] {
      return kernel(rc, ipat, iref, iph, h, s2, deriv, opt, helix);
    });
    opt.Opposite = true;
    const float M2 = weighted(rc, deriv, f, st.before, [&] {
      return kernel(rc, ipat, iref, iph, h, s2, deriv, opt, helix);
    });
    if (deriv) add_derivative(rc, c.number, c.code, static_cast<double>(M2) - M1);
    return static_cast<float>((1.0 - f) * M1 + f * M2);
  }
  // A single term of weight 1, so the kernel may write to DERIV directly.
  return kernel(rc, ipat, iref, iph, h, s2, derivatives, opt, helix);
}

float StrFac_Jbt1_Phase(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, int vector,
                        float s2, bool derivatives) {
  return Magnetic_Value(rc, ipat, iref, iph, h, vector, s2, derivatives, true);
}

const Domain_Values& Last_Domain_Values(run::Run_Context& rc) {
  return rc.State<Domain_State>().last;
}

Domain_Values& Domain_Values_Of(run::Run_Context& rc) { return rc.State<Domain_State>().last; }

void Write_Domain_Trace_Row(run::Run_Context& rc, int iph, const orbelin::Vec3F& h, float value) {
  const Domain_Values& dv = Last_Domain_Values(rc);
  // Phase starts at 0, so before the first domain sum no phase with a 1-based number matches.
  if (dv.Phase != iph) return;
  std::ostream* out = Magnetic_Domain_File(rc);
  if (out == nullptr) return;
  // The row holds three indices, the value, then the M list and the Mc list. The format has room
  // for 48 domain values, which 24 domains with both chiralities fill.
  std::vector<orbelin::text::Edit_Value> v{h[0], h[1], h[2], value};
  for (const float x : dv.M) v.emplace_back(x);
  for (const float x : dv.Mc) v.emplace_back(x);
  // Flushed row by row: the file stays open to the end of the program.
  *out << orbelin::text::Write_Formatted("(3F7.2,F10.4,48F10.4)", v) << '\n' << std::flush;
}

}  // namespace engine::structure_factors
