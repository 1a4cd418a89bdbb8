/*
 * Connects parameter numbers with the floats in the model that carry them. Visit_Phase_Slots fixes
 * the order of the slots, and reading, setting and searching by number are small visitors on top
 * of it, so the first slot met leads the others. Build_Param_Links instead stores pointers per
 * number for Apply_Param_Step to move later. Those pointers go into the model's own containers, so
 * the links must be built again after atoms, domain sets or domains are resized.
 */
#include "engine/search/links.h"

#include <cmath>
#include <ostream>

#include "orbelin/symmetry/positions.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::search {

void Visit_Phase_Slots(run::Run_Context& rc, const Phase_Frame& f, bool with_domains,
                       const std::function<void(const Slot_Ref&)>& visit) {
  model::PCR_Model& m = rc.Model;
  for (int j = 1; j <= f.n_at; ++j) {
    model::Atom_Record& a = m.atom(f.first + j);
    for (model::Param_Slot& s : a.Par) visit({&s.value, s.number, s.code});
  }
  for (model::Param_Slot& s : m.phase_pattern(f.phase, f.pattern).Profile) visit({&s.value, s.number, s.code});
  if (!with_domains) return;
  const int set = m.phase(f.phase).Domain_Set;
  // Domain_Set counts from 1; a number outside the list means that the phase has no populations to
  // visit.
  if (set < 1 || set > static_cast<int>(m.Domain_Sets.size())) return;
  for (model::Domain_Entry& d : m.Domain_Sets[static_cast<std::size_t>(set - 1)].Domains)
    for (std::size_t k = 0; k < 2; ++k)
      visit({&d.Population[k], static_cast<int>(d.Number[k]), d.Code[k]});
}

bool Phase_Carries(run::Run_Context& rc, const Phase_Frame& f, int n) {
  bool found = false;
  // Fixed slots carry number 0, so n = 0 is kept from matching them. The visit cannot be stopped
  // early and runs on after a match.
  Visit_Phase_Slots(rc, f, true, [&](const Slot_Ref& s) { found = found || (n != 0 && s.number == n); });
  return found;
}

std::vector<Param_Links> Build_Param_Links(run::Run_Context& rc, const Phase_Frame& f,
                                           const std::vector<int>& numbers) {
  model::PCR_Model& m = rc.Model;
  std::vector<Param_Links> out(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    Param_Links& L = out[i];
    // A fixed parameter keeps its place in the result with kind None, so out[i] still belongs to
    // numbers[i].
    if (n == 0) continue;
    for (int j = 1; j <= f.n_at; ++j)
      for (model::Param_Slot& s : m.atom(f.first + j).Par)
        if (s.number == n) L.slots.push_back({&s.value, s.number, s.code});
    if (!L.slots.empty()) {
      L.kind = Param_Links::Kind::Atoms;
      // Leaving here gives atoms precedence: a phase slot with the same number is not linked and
      // does not move with a step.
      continue;
    }
    for (model::Param_Slot& s : m.phase_pattern(f.phase, f.pattern).Profile)
      if (s.number == n) L.slots.push_back({&s.value, s.number, s.code});
    if (!L.slots.empty()) {
      L.kind = Param_Links::Kind::Phase;
      continue;
    }
    const int set = m.phase(f.phase).Domain_Set;
    if (set < 1 || set > static_cast<int>(m.Domain_Sets.size())) continue;
    model::Domain_Set& ds = m.Domain_Sets[static_cast<std::size_t>(set - 1)];
    if (ds.Domains.empty()) continue;
    // The first column of every domain comes before the second. The order matters because
    // Apply_Param_Step moves only the first slot.
    for (std::size_t k = 0; k < 2; ++k)
      for (model::Domain_Entry& d : ds.Domains)
        if (static_cast<int>(d.Number[k]) == n) L.slots.push_back({&d.Population[k], n, d.Code[k]});
    if (!L.slots.empty()) {
      L.kind = Param_Links::Kind::Domain;
      L.compensating = &ds.Domains.back().Population[ds.Chirality ? 1 : 0];
    }
  }
  return out;
}

// Moves the model values in place through the stored pointers. Only a domain step can change step
// itself.
bool Apply_Param_Step(const Param_Links& L, float& step) {
  switch (L.kind) {
    case Param_Links::Kind::None:
      return false;
    case Param_Links::Kind::Atoms:
    case Param_Links::Kind::Phase:
      for (const Slot_Ref& s : L.slots) *s.value += s.multiplier * step;
      return false;
    case Param_Links::Kind::Domain: {
      const Slot_Ref& s = L.slots.front();
      const float w = *L.compensating, v = s.multiplier;
      bool reduced = false;
      int halvings = 0;
      // With w = 0.3, v = 1 and step = 0.5 the rest would be -0.2; one halving gives step 0.25 and
      // a rest of 0.05. Only the compensating population is tested, not the one being stepped.
      while ((w - v * step < 0.0f || w - v * step > 1.0f) && step != 0.0f) {
        // The zero after 60 halvings ends the loop even when w itself lies outside 0..1, where no
        // small step could fit.
        step = ++halvings > 60 ? 0.0f : 0.5f * step;
        reduced = true;
      }
      *L.compensating = w - v * step;
      *s.value += v * step;
      return reduced;
    }
  }
  return false;
}

void Collect_Param_Values(run::Run_Context& rc, const Phase_Frame& f, std::vector<float>& values) {
  std::vector<char> seen(values.size(), 0);
  Visit_Phase_Slots(rc, f, true, [&](const Slot_Ref& s) {
    // Drops fixed slots and numbers beyond the caller's vector, which is never enlarged here.
    if (s.number <= 0 || s.number >= static_cast<int>(values.size())) return;
    const auto n = static_cast<std::size_t>(s.number);
    // Linked slots may hold other values; only the first one met is taken as the parameter's
    // value.
    if (seen[n]) return;
    seen[n] = 1;
    values[n] = *s.value;
  });
}

void Set_Param_Value(run::Run_Context& rc, const Phase_Frame& f, int n, float x) {
  bool led = false;
  float shift = 0.0f;
  Visit_Phase_Slots(rc, f, true, [&](const Slot_Ref& s) {
    if (n == 0 || s.number != n) return;
    if (!led) {
      // Must be taken before the slot is overwritten. If the leading slot goes from 0.2 to 0.5,
      // the shift is 0.3 and a slot with multiplier -1 drops by 0.3. The leading slot's own
      // multiplier plays no part.
      shift = x - *s.value;
      *s.value = x;
      led = true;
    } else {
      *s.value += s.multiplier * shift;
    }
  });
}

void Write_Equivalent_Positions(const run::Run_Context& rc, const Phase_Frame& f, std::ostream& out,
                                bool labels) {
  const model::PCR_Model& m = rc.Model;
  const orbelin::symmetry::Spg_Record& spg = m.phase(f.phase).Spg;
  out << "   \n";
  std::vector<orbelin::Vec3F> xx;
  // The second bound stops at the end of the atom list when the frame claims more atoms than there
  // are.
  for (int a = f.first + 1; a <= f.first + f.n_at && a <= static_cast<int>(m.Atoms.size()); ++a) {
    const model::Atom_Record& at = m.atom(a);
    const orbelin::Vec3F x{at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y),
                                     at.P(model::Atom_Column::Z)};
    int n = 0;
    orbelin::symmetry::Equivalent_Positions(x, spg, n, xx);
    std::string name(16, ' ');
    // 4 + 2 + 6 + 4 = 16 characters, the width of the blank field it replaces, so the lines are
    // equally long with or without labels.
    if (labels) name = (at.Typ + "    ").substr(0, 4) + "  " + (at.Label + "      ").substr(0, 6) + "    ";
    for (int k = 0; k < n && k < static_cast<int>(xx.size()); ++k) {
      const auto& y = xx[static_cast<std::size_t>(k)];
      out << orbelin::text::Write_F(y[0], 14, 8) << orbelin::text::Write_F(y[1], 14, 8)
          << orbelin::text::Write_F(y[2], 14, 8) << std::string(10, ' ') << name << '\n';
    }
  }
}

}  // namespace engine::search
