#include "engine/structure_factors/mode_kernel.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/slots.h"

namespace engine::structure_factors {

namespace {

std::string_view label6(std::string_view s) {
  s = s.substr(0, std::min<std::size_t>(s.size(), 6));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// What the positions of each phase were formed from, and the positions.
// The positions are formed again whenever an amplitude, its code or a
// reference position changes (checked at every call); the links of the
// polarisation vectors to the atoms they move (by label) when the vectors
// or the labels changed, and the pairs when the links or the codes
// changed.
struct Mode_State {
  struct Phase {
    bool made = false;
    // The amplitudes' values, parameter numbers and multipliers, and the
    // reference positions, as last used.
    std::vector<float> amplitudes, mults;
    std::vector<int> numbers;
    std::vector<std::array<float, 3>> base;
    // The amplitudes' slots as last used, for the kernel's check.
    std::vector<model::Param_Slot> slots;
    // The links: the atom labels and vector lines they were formed from;
    // the atoms of vector v are Link_Atoms[Link_Start[v] .. Link_Start[v + 1]),
    // Ce[v] its c e.
    std::vector<std::string> labels;
    std::vector<model::Mode_Vector_Record> vectors;
    std::vector<int> link_start, link_atoms;
    std::vector<orbelin::Vec3> ce;
    // Work area of the pairs: (atom, pair) in vector order.
    std::vector<std::pair<int, Mode_Displacement::Pair>> entries;
    std::vector<int> fill;
    Mode_Displacement d;
  };
  std::vector<Phase> phases;
};

bool same_vector(const model::Mode_Vector_Record& a, const model::Mode_Vector_Record& b) {
  return a.Nm == b.Nm && a.Coeff == b.Coeff && a.V == b.V && label6(a.Atm) == label6(b.Atm);
}

// Whether the links hold for the atoms and vectors of the phase.
bool links_hold(const Mode_State::Phase& p, const model::PCR_Model& m, const model::Phase_Record& ph, int iat0,
                int natm) {
  if (static_cast<int>(p.labels.size()) != natm || p.vectors.size() != ph.Mode_Vectors.size()) return false;
  for (int j = 0; j < natm; ++j)
    if (label6(m.atom(iat0 + j + 1).Label) != p.labels[static_cast<std::size_t>(j)]) return false;
  for (std::size_t v = 0; v < p.vectors.size(); ++v)
    if (!same_vector(p.vectors[v], ph.Mode_Vectors[v])) return false;
  return true;
}

void make_links(Mode_State::Phase& p, const model::PCR_Model& m, const model::Phase_Record& ph, int iat0, int natm) {
  p.labels.resize(static_cast<std::size_t>(natm));
  for (int j = 0; j < natm; ++j) p.labels[static_cast<std::size_t>(j)] = label6(m.atom(iat0 + j + 1).Label);
  p.vectors = ph.Mode_Vectors;
  // The atoms of each label (a label may be carried by several atoms),
  // sorted by label for the look-up of each vector's.
  std::vector<int> order(static_cast<std::size_t>(natm));
  for (int j = 0; j < natm; ++j) order[static_cast<std::size_t>(j)] = j;
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return p.labels[static_cast<std::size_t>(x)] < p.labels[static_cast<std::size_t>(y)];
  });
  const std::size_t nv = p.vectors.size();
  p.link_start.assign(nv + 1, 0);
  p.link_atoms.clear();
  p.ce.assign(nv, {});
  for (std::size_t v = 0; v < nv; ++v) {
    const model::Mode_Vector_Record& r = p.vectors[v];
    p.link_start[v] = static_cast<int>(p.link_atoms.size());
    for (std::size_t k = 0; k < 3; ++k) p.ce[v][k] = static_cast<double>(r.Coeff) * static_cast<double>(r.V[k]);
    const std::string_view key = label6(r.Atm);
    auto it = std::lower_bound(order.begin(), order.end(), key, [&](int x, std::string_view k) {
      return std::string_view(p.labels[static_cast<std::size_t>(x)]) < k;
    });
    for (; it != order.end() && p.labels[static_cast<std::size_t>(*it)] == key; ++it) p.link_atoms.push_back(*it);
  }
  p.link_start[nv] = static_cast<int>(p.link_atoms.size());
}

// The pairs of the refined modes that move each atom, summed per (number,
// multiplier), in the order the vectors name them.
void make_pairs(Mode_State::Phase& p, int natm) {
  const int na = static_cast<int>(p.numbers.size());
  p.entries.clear();
  for (std::size_t v = 0; v < p.vectors.size(); ++v) {
    const int nm = p.vectors[v].Nm;
    if (nm < 1 || nm > na) continue;
    const auto M = static_cast<std::size_t>(nm - 1);
    if (p.numbers[M] == 0) continue;
    for (int l = p.link_start[v]; l < p.link_start[v + 1]; ++l)
      p.entries.push_back({p.link_atoms[static_cast<std::size_t>(l)], {p.numbers[M], p.mults[M], p.ce[v]}});
  }
  // Counting sort by atom, keeping the vector order within an atom.
  Mode_Displacement& d = p.d;
  d.Pair_Start.assign(static_cast<std::size_t>(natm) + 1, 0);
  for (const auto& e : p.entries) ++d.Pair_Start[static_cast<std::size_t>(e.first) + 1];
  for (int j = 0; j < natm; ++j) d.Pair_Start[static_cast<std::size_t>(j) + 1] += d.Pair_Start[static_cast<std::size_t>(j)];
  p.fill.assign(d.Pair_Start.begin(), d.Pair_Start.end() - 1);
  d.Pair_List.resize(p.entries.size());
  for (const auto& e : p.entries) d.Pair_List[static_cast<std::size_t>(p.fill[static_cast<std::size_t>(e.first)]++)] = e.second;
  // One pair per (number, multiplier) of an atom: compact each segment.
  int out = 0;
  for (int j = 0; j < natm; ++j) {
    const int first = d.Pair_Start[static_cast<std::size_t>(j)], last = d.Pair_Start[static_cast<std::size_t>(j) + 1];
    const int start = out;
    for (int i = first; i < last; ++i) {
      const Mode_Displacement::Pair q = d.Pair_List[static_cast<std::size_t>(i)];
      int found = -1;
      for (int o = start; o < out; ++o)
        if (d.Pair_List[static_cast<std::size_t>(o)].Number == q.Number && d.Pair_List[static_cast<std::size_t>(o)].Mult == q.Mult) found = o;
      if (found < 0) {
        d.Pair_List[static_cast<std::size_t>(out++)] = q;
      } else {
        for (std::size_t k = 0; k < 3; ++k) d.Pair_List[static_cast<std::size_t>(found)].Ce[k] += q.Ce[k];
      }
    }
    d.Pair_Start[static_cast<std::size_t>(j)] = start;
  }
  d.Pair_Start[static_cast<std::size_t>(natm)] = out;
  d.Pair_List.resize(static_cast<std::size_t>(out));
}

}  // namespace

const Mode_Displacement& Mode_Positions(run::Run_Context& rc, int iph) {
  Mode_State& st = rc.State<Mode_State>();
  if (static_cast<int>(st.phases.size()) < iph) st.phases.resize(static_cast<std::size_t>(iph));
  Mode_State::Phase& p = st.phases[static_cast<std::size_t>(iph - 1)];
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(iph);
  const int natm = std::max(ph.Nat, 0), iat0 = m.atoms_before(iph);
  const int na = static_cast<int>(ph.Amplitudes.size());
  const model::Phase_Pattern_Record& home = m.phase_pattern(iph, m.further_home(iph));
  // The check against what the positions were formed from, without
  // allocating: it runs for every reflection.
  bool values_same = p.made && static_cast<int>(p.amplitudes.size()) == na && static_cast<int>(p.base.size()) == natm;
  bool codes_same = values_same;
  for (int j = 0; values_same && j < na; ++j) {
    const model::Param_Slot& s = home.slot(model::Phase_Slot::Further + j);
    const auto J = static_cast<std::size_t>(j);
    values_same = s.value == p.amplitudes[J];
    codes_same = codes_same && s.number == p.numbers[J] && s.code == p.mults[J];
  }
  for (int j = 0; values_same && j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    const auto& b = p.base[static_cast<std::size_t>(j)];
    values_same = a.P(model::Atom_Column::X) == b[0] && a.P(model::Atom_Column::Y) == b[1] && a.P(model::Atom_Column::Z) == b[2];
  }
  if (values_same && codes_same && p.vectors.size() == ph.Mode_Vectors.size()) return p.d;

  p.amplitudes.resize(static_cast<std::size_t>(na));
  p.numbers.resize(static_cast<std::size_t>(na));
  p.mults.resize(static_cast<std::size_t>(na));
  codes_same = p.made;
  for (int j = 0; j < na; ++j) {
    const model::Param_Slot& s = home.slot(model::Phase_Slot::Further + j);
    const auto J = static_cast<std::size_t>(j);
    codes_same = codes_same && J < p.numbers.size() && s.number == p.numbers[J] && s.code == p.mults[J];
    p.amplitudes[J] = s.value;
    p.numbers[J] = s.number;
    p.mults[J] = s.code;
  }
  p.slots.assign(na > 0 ? &home.slot(model::Phase_Slot::Further) : nullptr,
                 na > 0 ? &home.slot(model::Phase_Slot::Further) + na : nullptr);
  p.base.resize(static_cast<std::size_t>(natm));
  for (int j = 0; j < natm; ++j) {
    const model::Atom_Record& a = m.atom(iat0 + j + 1);
    p.base[static_cast<std::size_t>(j)] = {a.P(model::Atom_Column::X), a.P(model::Atom_Column::Y), a.P(model::Atom_Column::Z)};
  }
  // The labels and the vector lines come from the control file and stay
  // as read for the run: the links are checked when the codes or the
  // numbers of atoms and vectors change, not at every shift.
  const bool sizes_same = static_cast<int>(p.labels.size()) == natm && p.vectors.size() == ph.Mode_Vectors.size();
  const bool links_same = p.made && sizes_same && (codes_same || links_hold(p, m, ph, iat0, natm));
  if (!links_same) make_links(p, m, ph, iat0, natm);
  if (!links_same || !codes_same || p.d.Pair_Start.size() != static_cast<std::size_t>(natm) + 1) make_pairs(p, natm);
  p.made = true;

  Mode_Displacement& d = p.d;
  d.Disp.assign(static_cast<std::size_t>(natm), orbelin::Vec3{});
  for (std::size_t v = 0; v < p.vectors.size(); ++v) {
    const int nm = p.vectors[v].Nm;
    if (nm < 1 || nm > na) continue;
    const double amp = p.amplitudes[static_cast<std::size_t>(nm - 1)];
    for (int l = p.link_start[v]; l < p.link_start[v + 1]; ++l) {
      const auto J = static_cast<std::size_t>(p.link_atoms[static_cast<std::size_t>(l)]);
      for (std::size_t k = 0; k < 3; ++k) d.Disp[J][k] += amp * p.ce[v][k];
    }
  }
  d.X.resize(static_cast<std::size_t>(natm));
  for (std::size_t j = 0; j < static_cast<std::size_t>(natm); ++j)
    for (std::size_t k = 0; k < 3; ++k) d.X[j][k] = static_cast<double>(p.base[j][k]) + d.Disp[j][k];
  return d;
}

namespace {

// What the kernel needs of the positions at every reflection: the
// displacements and the pairs, which change only with the amplitudes, their
// codes and the vectors (the reference positions the kernel reads from the
// atoms itself).  The check is one pass over the amplitudes' slots.
const Mode_Displacement& kernel_modes(run::Run_Context& rc, int iph) {
  Mode_State& st = rc.State<Mode_State>();
  if (static_cast<int>(st.phases.size()) >= iph) {
    const Mode_State::Phase& p = st.phases[static_cast<std::size_t>(iph - 1)];
    const model::PCR_Model& m = rc.Model;
    const model::Phase_Record& ph = m.phase(iph);
    const std::size_t na = ph.Amplitudes.size();
    if (p.made && p.amplitudes.size() == na && p.vectors.size() == ph.Mode_Vectors.size() &&
        p.d.Disp.size() == static_cast<std::size_t>(std::max(ph.Nat, 0)) && na > 0) {
      // Bit for bit: a slot that compares equal but differs in its bits
      // (0 and -0) only forms the positions once more.
      static_assert(std::is_trivially_copyable_v<model::Param_Slot> && sizeof(model::Param_Slot) == 12);
      const model::Param_Slot* s = &m.phase_pattern(iph, m.further_home(iph)).slot(model::Phase_Slot::Further);
      if (p.slots.size() == na && std::memcmp(s, p.slots.data(), na * sizeof(model::Param_Slot)) == 0) return p.d;
    }
  }
  return Mode_Positions(rc, iph);
}

}  // namespace

float StrFac_Jbt6(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                  const orbelin::Vec3F& h, float ss) {
  return StrFac_Displaced<float>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, kernel_modes(rc, iph));
}

float StrFac_Jbt6_Double(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                         int icent, const orbelin::Vec3F& h, float ss) {
  return StrFac_Displaced<double>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, kernel_modes(rc, iph));
}

float StrFac_Jbt6_Phase(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float ss,
                        bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(iph);
  return StrFac_Displaced<float>(rc, ipat, iref, iph, ph.Nsym, ph.Nat, rc.Model.atoms_before(iph), ph.Cen, h, ss,
                                 kernel_modes(rc, iph), derivatives);
}

}  // namespace engine::structure_factors
