/*
 * Decides which record holds a reflection's formed quantities and how long that record stays
 * usable. A pass starts by emptying the ring of slots; later evaluations look in the slot, then in
 * the records a pass kept, then in the memo's ring, and fall back to one shared scratch record.
 * Two scope classes switch the kept records and the memo on and off, through fields of the job's
 * single Profile_State. The remaining code words the listing's report of widths that came out
 * negative.
 */
#include "engine/profile/profile_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/profile/listing.h"
#include "engine/refine/cycle_state.h"
#include "engine/model/flag_codes.h"

namespace engine::profile {

Profile_State& Profile(run::Run_Context& rc) { return rc.State<Profile_State>(); }

void Prepare_Profile_State(run::Run_Context& rc, int n) {
  Profile_State& s = Profile(rc);
  // At least one row, because slot() and value_terms() take the reflection number modulo the size.
  const auto rows = static_cast<std::size_t>(std::max(rc.Dims.MaxOVERL, 1));
  if (s.slots.size() != rows) s.slots.resize(rows);
  for (Reflection_Slot& slot : s.slots) {
    slot.reflection = 0;
    slot.pattern = 0;
    slot.entries.clear();
    slot.cache.ready = false;
  }
  // Only the keys say whether a slot keeps terms.
  if (s.values.size() != rows) s.values.assign(rows, Value_Terms{});
  for (Value_Terms& v : s.values) v.key = 0;
  s.n = std::max(n, 0);
  s.point_deriv.assign(static_cast<std::size_t>(s.n), 0.0);
}

// A kept pass record wins and is never fresh. Without an open memo the shared record is handed out
// as fresh at every call. Otherwise the caller forms the record when fresh is set and must mark it
// ready, or the next call asks for it again. With 8 records, reflections 3 and 11 both use record
// 3, so each evicts the other.
Sum_Cache& Profile_State::scratch(int p, int r, bool& fresh) {
  fresh = false;
  if (Sum_Cache* k = pass_record(p, r)) return *k;
  fresh = true;
  if (memo.open == 0 || r < 0 || memo.caches.empty()) return scratch_cache;
  // Reflection numbers repeat between patterns, so a matching number alone would not prove that a
  // record belongs to p.
  if (memo.pattern != p) {
    std::fill(memo.held.begin(), memo.held.end(), 0);
    memo.pattern = p;
  }
  const std::size_t at = static_cast<std::size_t>(r) % memo.caches.size();
  Sum_Cache& k = memo.caches[at];
  if (memo.held[at] != r) {
    memo.held[at] = r;
    k.ready = false;
  }
  fresh = !k.ready;
  return k;
}

// Forms nothing, so it must follow the evaluation of r: the last resort, scratch_cache, holds
// whichever reflection was formed there last.
const Sum_Cache& Profile_State::evaluated(int p, int r) {
  Reflection_Slot& held = slot(r);
  if (held.holds(r, p)) return held.cache;
  if (const Sum_Cache* k = pass_record(p, r)) return *k;
  if (memo.open > 0 && memo.pattern == p && r >= 0 && !memo.caches.empty()) {
    const std::size_t at = static_cast<std::size_t>(r) % memo.caches.size();
    if (memo.held[at] == r && memo.caches[at].ready) return memo.caches[at];
  }
  return scratch_cache;
}

void Release_Kept_Profiles(run::Run_Context& rc) {
  Profile_State& st = Profile(rc);
  st.keeping = nullptr;
  st.records_in_use = nullptr;
  st.records_pattern = 0;
  // Swapping with an empty vector gives the memory back, which clear() would not; the pointers
  // into kept are reset first.
  std::vector<Kept_Profile>().swap(st.kept);
}

Scratch_Memo::Scratch_Memo(run::Run_Context& rc) : st_(Profile(rc)) {
  // Only the outermost scope sizes the ring, so a nested one keeps the records already formed.
  if (st_.memo.open == 0) {
    const auto records = static_cast<std::size_t>(std::max(rc.Dims.MaxOVERL, 1));
    st_.memo.caches.assign(records, Sum_Cache{});
    st_.memo.held.assign(records, 0);
    st_.memo.pattern = 0;
  }
  ++st_.memo.open;
}

Scratch_Memo::~Scratch_Memo() {
  if (--st_.memo.open == 0) {
    std::vector<Sum_Cache>().swap(st_.memo.caches);
    std::vector<int>().swap(st_.memo.held);
    st_.memo.pattern = 0;
  }
}

namespace {

std::string number(float v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.6g", static_cast<double>(v));
  return t;
}

std::string listed(const std::vector<Width_Term>& terms, const char* join, const char* is) {
  std::string t;
  for (const Width_Term& x : terms) t += (t.empty() ? "" : join) + x.name + is + number(x.value);
  return t;
}

}  // namespace

void Add_Width_Parameter(std::vector<Width_Term>& out, const std::string& name, float phase_part,
                         float instrument_part) {
  const float v = phase_part + instrument_part;
  // Written as a negation so that a NaN sum is left out too. Parts of -0.02 and 0.005 sum to
  // -0.015 and are listed with both parts.
  if (!(v < 0.0f)) return;
  out.push_back({instrument_part == 0.0f ? name
                                          : name + " (phase " + number(phase_part) + ", resolution file " +
                                                number(instrument_part) + ")",
                 v});
}

void Report_Width_Fixes(run::Run_Context& rc, int p) {
  std::ostream* out = Listing(rc);
  if (out == nullptr) return;
  const Width_Fixes& wf = Profile(rc).fixes(p);
  const int uni = rc.Model.pattern(p).Uni;
  const char* at = uni == model::uni::Time_Of_Flight ? "TOF" : uni == model::uni::Energy ? "Energy" : "2theta";
  const int cycle = rc.State<refine::Cycle_State>().Cycle;
  auto report = [&](const Width_Fix& f, const char* what, const char* fix) {
    if (f.count == 0) return;
    *out << what << " at " << f.count << " of " << wf.reflections << " reflections of pattern " << p
         << " in cycle " << cycle << " (" << at << " " << number(f.first) << " to " << number(f.last) << "):"
         << fix << '\n';
    *out << "    the most negative, " << number(f.lowest) << " for phase no. " << f.phase << " at " << at << " "
         << number(f.position) << " (d " << number(f.d) << "), is the sum of: " << listed(f.terms, ", ", " ") << '\n';
    if (!f.parameters.empty()) *out << "    made negative by: " << listed(f.parameters, "; ", " = ") << '\n';
  };
  report(wf.gauss, uni == model::uni::Time_Of_Flight ? " => Square of Gaussian-FWHM <0" : " => Square of FWHM(G) < 0",
         " Fixing to HG=1.0e-10");
  report(wf.lorentz, uni == model::uni::Time_Of_Flight ? " => Lorentzian-FWHM <0" : " => Lorentzian FWHM < 0", " Fixing to HL=1.0e-10");
}

// Holds a pointer into kept, so that vector must not grow while the scope is open. If p has no
// valid records, those of an enclosing scope stay in use.
Pass_Records_Scope::Pass_Records_Scope(run::Run_Context& rc, int p)
    : st_(Profile(rc)), was_(st_.records_in_use), was_pattern_(st_.records_pattern) {
  Kept_Profile* kept =
      p >= 1 && static_cast<int>(st_.kept.size()) >= p ? &st_.kept[static_cast<std::size_t>(p - 1)] : nullptr;
  if (kept == nullptr || !kept->records_valid) return;
  st_.records_in_use = kept;
  st_.records_pattern = p;
}

Pass_Records_Scope::~Pass_Records_Scope() {
  st_.records_in_use = was_;
  st_.records_pattern = was_pattern_;
}

}  // namespace engine::profile
