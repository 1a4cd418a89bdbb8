#include "engine/structure_factors/mode_kernel.h"

#include <unordered_map>
#include <vector>

#include "engine/run/slots.h"

namespace engine::structure_factors {

namespace {

// What the positions of each phase were formed from, and the positions.
struct Mode_State {
  struct Phase {
    bool made = false;
    std::vector<float> amplitudes;
    std::vector<int> numbers;
    std::vector<float> mults;
    std::vector<std::array<float, 3>> base;
    Mode_Displacement d;
  };
  std::vector<Phase> phases;
};

std::string label6(const std::string& s) {
  std::string t = s.substr(0, std::min<std::size_t>(s.size(), 6));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

const Mode_Displacement& Mode_Positions(run::Run_Context& rc, int iph) {
  Mode_State& st = rc.State<Mode_State>();
  if (static_cast<int>(st.phases.size()) < iph) st.phases.resize(static_cast<std::size_t>(iph));
  Mode_State::Phase& p = st.phases[static_cast<std::size_t>(iph - 1)];
  const run::PCR_Model& m = rc.Model;
  const run::Phase_Record& ph = m.phase(iph);
  const int natm = std::max(ph.Nat, 0), iat0 = m.atoms_before(iph);
  const int na = static_cast<int>(ph.Amplitudes.size());
  const run::Phase_Pattern_Record& home = m.phase_pattern(iph, m.further_home(iph));
  std::vector<float> amp(static_cast<std::size_t>(na)), mult(static_cast<std::size_t>(na));
  std::vector<int> num(static_cast<std::size_t>(na));
  for (int j = 0; j < na; ++j) {
    const run::Param_Slot& s = home.slot(run::Phase_Slot::Further + j);
    amp[static_cast<std::size_t>(j)] = s.value;
    num[static_cast<std::size_t>(j)] = s.number;
    mult[static_cast<std::size_t>(j)] = s.code;
  }
  std::vector<std::array<float, 3>> base(static_cast<std::size_t>(natm));
  for (int j = 0; j < natm; ++j) {
    const run::Atom_Record& a = m.atom(iat0 + j + 1);
    base[static_cast<std::size_t>(j)] = {a.P(run::Atom_Column::X), a.P(run::Atom_Column::Y), a.P(run::Atom_Column::Z)};
  }
  if (p.made && p.amplitudes == amp && p.numbers == num && p.mults == mult && p.base == base) return p.d;
  p.made = true;
  p.amplitudes = amp;
  p.numbers = num;
  p.mults = mult;
  p.base = base;
  Mode_Displacement& d = p.d;
  d.X.assign(static_cast<std::size_t>(natm), {});
  d.Pairs.assign(static_cast<std::size_t>(natm), {});
  for (int j = 0; j < natm; ++j)
    for (std::size_t k = 0; k < 3; ++k) d.X[static_cast<std::size_t>(j)][k] = base[static_cast<std::size_t>(j)][k];
  // The atoms of each label (a label may be carried by several atoms).
  std::unordered_map<std::string, std::vector<int>> atoms_of;
  for (int j = 0; j < natm; ++j) atoms_of[label6(m.atom(iat0 + j + 1).Label)].push_back(j);
  for (const run::Mode_Vector_Record& v : ph.Mode_Vectors) {
    if (v.Nm < 1 || v.Nm > na) continue;
    const auto it = atoms_of.find(label6(v.Atm));
    if (it == atoms_of.end()) continue;
    const auto M = static_cast<std::size_t>(v.Nm - 1);
    orbelin::Vec3 ce{};
    for (std::size_t k = 0; k < 3; ++k) ce[k] = static_cast<double>(v.Coeff) * static_cast<double>(v.V[k]);
    for (const int j : it->second) {
      const auto J = static_cast<std::size_t>(j);
      for (std::size_t k = 0; k < 3; ++k) d.X[J][k] += static_cast<double>(amp[M]) * ce[k];
      if (num[M] == 0) continue;
      Mode_Displacement::Pair* pair = nullptr;
      for (auto& q : d.Pairs[J])
        if (q.Number == num[M] && q.Mult == mult[M]) pair = &q;
      if (pair == nullptr) {
        d.Pairs[J].push_back({num[M], mult[M], {}});
        pair = &d.Pairs[J].back();
      }
      for (std::size_t k = 0; k < 3; ++k) pair->Ce[k] += ce[k];
    }
  }
  return d;
}

float StrFac_Jbt6(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                  const orbelin::Vec3F& h, float ss) {
  return StrFac_Displaced<float>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, Mode_Positions(rc, iph));
}

float StrFac_Jbt6_Double(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                         int icent, const orbelin::Vec3F& h, float ss) {
  return StrFac_Displaced<double>(rc, ipat, iref, iph, nsym, natm, iat0, icent, h, ss, Mode_Positions(rc, iph));
}

float StrFac_Jbt6_Phase(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float ss,
                        bool derivatives) {
  const run::Phase_Record& ph = rc.Model.phase(iph);
  return StrFac_Displaced<float>(rc, ipat, iref, iph, ph.Nsym, ph.Nat, rc.Model.atoms_before(iph), ph.Cen, h, ss,
                                 Mode_Positions(rc, iph), derivatives);
}

}  // namespace engine::structure_factors
