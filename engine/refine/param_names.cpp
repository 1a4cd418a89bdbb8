/*
 * Turns places of the control model into parameter names and collects those names into lists.
 * Place_Name hands a place to the naming operation of its family, which joins a base, a number or
 * atom label and the phase or pattern suffix; except for the further parameters of a phase, fit
 * then holds the text to its length. Build_Param_Names walks the model's places and stores the
 * names in NAMPAR. Refined_Parameter_Kinds parses those stored names again, so NAMPAR has to be
 * filled first. List_All_Param_Names ignores NAMPAR and the codewords and calls the naming
 * operations directly over ranges of slots.
 */
#include "engine/refine/param_names.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/string_utilities.h"

namespace engine::refine {

using model::PCR_Model;

namespace {

std::string num(int n) { return std::to_string(n); }

// The name as composed, or its failure form when it is too long.
std::string fit(std::string name, int length) {
  const auto L = static_cast<std::size_t>(length);
  if (name.size() <= L) return name;
  // With no room for a character of the name, the mark itself is cut. This also keeps the unsigned
  // L - 4 below from wrapping round when L is under 4.
  if (L <= 4) return std::string(" ..?").substr(0, L);
  std::string head(orbelin::text::Trim_Right(name.substr(0, L - 4)));
  return head + " ..?";
}

std::string phase_suffix(int phase, int pattern) { return "_ph" + num(phase) + "_pat" + num(pattern); }

// The bound is the size of Phases, not Nph; callers turn nullptr into an empty name.
const model::Phase_Record* phase_of(const PCR_Model& m, int phase) {
  if (phase < 1 || phase > static_cast<int>(m.Phases.size())) return nullptr;
  return &m.phase(phase);
}

// The stem of an atom column's name by the phase's model; the form-factor
// parameters FF1.. take their number.
std::string atom_base(const model::Phase_Record& ph, int slot) {
  const auto column = model::Place_Number<model::Atom_Column>(slot);
  const std::string stem(model::Atom_Column_Stem(ph.Isy, ph.Hel, ph.Jbt, column));
  const int ff = model::Slot_Number(model::Atom_Column::FF);
  // The other stems bring their own underscore, while the form factor's number has to come before
  // it: with FF at 19, slot 30 gives 30 - 19 + 1 = 12 and so "FF12_".
  return slot >= ff ? stem + num(slot - ff + 1) + "_" : stem;
}

}  // namespace

// An atom, slot or phase out of range gives an empty name. Whether the atom belongs to the phase
// is not checked, so the caller must pass a matching pair.
std::string Atom_Param_Name(const PCR_Model& m, int atom, int slot, int phase, int length) {
  const model::Phase_Record* ph = phase_of(m, phase);
  if (slot < 1 || slot > model::NAT_P || ph == nullptr || atom < 1 ||
      atom > static_cast<int>(m.Atoms.size()))
    return {};
  return fit(atom_base(*ph, slot) + std::string(orbelin::text::Trim_Right(m.atom(atom).Label)) +
                 "_ph" + num(phase),
             length);
}

// Without a model at hand, phase and vector are written as given; a component outside the table
// still yields a name, with the base PVK_unknown.
std::string Kvec_Param_Name(int phase, int vector, int component, int length) {
  // The stems are the listing names of the vector line's components.
  const auto& fields = model::phase_lines::Propagation_Vector_Line.fields;
  const std::string base = component >= 1 && component <= static_cast<int>(fields.size())
                               ? std::string(fields[static_cast<std::size_t>(component - 1)].listing)
                               : std::string("PVK_unknown");
  return fit(base + num(vector) + "_ph" + num(phase), length);
}

std::string MagDomain_Param_Name(int phase, int kind, int domain, int length) {
  const std::string base = kind == 1   ? "Pop_MagD_"
                           : kind == 2 ? "Pop_Chir_MagD_"
                                       : "PMagD_unknown";
  return fit(base + num(domain) + "_ph" + num(phase), length);
}

// The slots fall into three ranges: the fixed places below Further, then Furth further parameters,
// then the special reflections' terms in groups of Special_Term_Count. Furth therefore shifts the
// slot at which the terms begin. A place that has no name in the phase's kind of profile gives an
// empty string.
std::string Phase_Param_Name(const PCR_Model& m, int phase, int slot, int pattern, int length) {
  const model::Phase_Record* ph = phase_of(m, phase);
  if (ph == nullptr || pattern < 1 || pattern > static_cast<int>(m.Patterns.size())) return {};
  const model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  const std::string suffix = phase_suffix(phase, pattern);
  auto numbered = [&](std::string_view base, int n) {
    return fit(std::string(base) + num(n) + suffix, length);
  };
  // A negative count is taken as none, so it cannot move the start of the special terms down into
  // the fixed places.
  const int furth = std::max(ph->Furth, 0);
  if (slot <= 0) return fit("PAR_unknown" + suffix, length);
  const int further = model::Slot_Number(model::Phase_Slot::Further);
  if (slot < further) {
    // The lines and runs of the phase's kind of profile name the place.
    const model::Phase_Naming kind{pp.Irf == model::irf::Integrated, ph->N_Domains != 0, m.pattern(pattern).Uni,
                                   pp.Npr, std::abs(ph->ModS) >= 100};
    const std::string name = model::Phase_Place_Name(kind, model::Place_Number<model::Phase_Slot>(slot));
    return name.empty() ? std::string() : fit(name + suffix, length);
  }
  if (slot <= further - 1 + furth) {
    const auto t = static_cast<std::size_t>(slot - further);
    // Furth may exceed the names held in Further; such a slot gets the bare suffix instead of a
    // read past the end.
    const std::string name =
        t < ph->Further.size() ? std::string(orbelin::text::Trim_Right(ph->Further[t].Name)) : "";
    // This text is cut at length without the failure mark that fit would add.
    return (name + suffix).substr(0, static_cast<std::size_t>(length));
  }
  const int r = slot - (further - 1 + furth);
  if (pp.Nsp_Ref <= 0 || r <= 0) return {};
  // r counts the terms from 1. With five terms to a reflection, r = 6 gives g = 5 / 5 + 1 = 2 and
  // pos = 6 - 5 * 1 = 1, the first term of reflection 2.
  const int g = (r - 1) / model::Special_Term_Count + 1;
  const int pos = r - model::Special_Term_Count * ((r - 1) / model::Special_Term_Count);
  return numbered(model::Special_Term_Names[pos - 1], g);
}

std::string Pattern_Param_Name(const PCR_Model& m, int slot, int pattern, int length) {
  if (pattern < 1 || pattern > static_cast<int>(m.Patterns.size())) return {};
  const int uni = m.pattern(pattern).Uni;
  const std::string suffix = "_pat" + num(pattern);
  if (uni == 10) {
    // Laue parameters, each family counted from 1: detector efficiency in
    // slots 1 to 12, absorption in 13 to 40, the incident flux from 41.
    if (slot <= 0) return {};
    if (slot <= 12) return fit("Laue_DEff_" + num(slot) + suffix, length);
    if (slot <= 40) return fit("Laue_Abs_" + num(slot - 12) + suffix, length);
    return fit("Laue_flux_" + num(slot - 40) + suffix, length);
  }
  if (slot <= 0) return fit("GLB_unknown" + suffix, length);
  // Background numbers start at 0, so slot 14 is Bck_0 and slot 113 is Bck_99. The test has to
  // come after the Laue branch, where the same slots belong to absorption and flux.
  if (slot >= 14) return fit("Bck_" + num(slot - 14) + suffix, length);
  // A place with a second name uses it whenever Uni is not 0: slot 2 is SyCos in one case and Dtt1
  // in the other.
  for (const model::Pattern_Place_Name& e : model::Pattern_Place_Names)
    if (model::Slot_Number(e.place) == slot)
      return fit(std::string(uni != 0 && !e.tof_energy_name.empty() ? e.tof_energy_name : e.name) + suffix,
                 length);
  return fit("GLB_unknown" + suffix, length);
}

// The meaning of slot and index depends on the family: for a vector they are the component and the
// vector's number, for a domain the kind of population and the domain's number.
std::string Place_Name(const PCR_Model& m, const model::Place& p, int length) {
  switch (p.family) {
    case model::Family::Atom: return Atom_Param_Name(m, p.atom, p.slot, p.phase, length);
    case model::Family::Kvec: return Kvec_Param_Name(p.phase, p.index, p.slot, length);
    case model::Family::Domain: return MagDomain_Param_Name(p.phase, p.slot, p.index, length);
    case model::Family::Phase: return Phase_Param_Name(m, p.phase, p.slot, p.pattern, length);
    case model::Family::Pattern: return Pattern_Param_Name(m, p.slot, p.pattern, length);
  }
  return {};
}

std::string Int_Pair_Format(int n, int m) {
  if (n < 1) return {};
  // The widths stop at three digits for n and two for m, so the layout suits n up to 999 and m up
  // to 99.
  const int wn = n <= 9 ? 1 : n <= 99 ? 2 : 3;
  const int wm = m <= 9 ? 1 : 2;
  return "(a,i" + num(wn) + ",a,i" + num(wm) + ")";
}

void Build_Param_Names(run::Run_Context& rc, int nparam) {
  PCR_Model& m = rc.Model;
  nparam = std::min(nparam, rc.Dims.MaxPARAM);
  if (nparam < 1 || !rc.Arrays.NAMPAR.allocated) return;
  // Parameter numbers start at 1, hence the extra element; entry 0 stays unused.
  std::vector<char> named(static_cast<std::size_t>(nparam) + 1, 0);
  const bool decoded = m.Codewords_Decoded;
  model::For_All_Places_Name_Order(
      m,
      [&](const model::Place& p) {
        // An undecoded codeword holds ten times the number plus the multiplier, with the sign on
        // the whole: -123 gives number 12 and multiplier 3, and 20 gives number 2 and multiplier
        // 0. Once decoded, the place knows its number and *p.code is the multiplier alone.
        const int n = decoded ? p.Number() : static_cast<int>(std::abs(*p.code) / 10.0f);
        // A place of multiplier 0 is fixed: it does not name the parameter.
        const float multiplier = decoded ? *p.code : std::abs(*p.code) - 10.0f * static_cast<float>(n);
        // The range test comes first because n indexes both named and NAMPAR. A codeword below 10
        // in size gives n = 0 and is passed over.
        if (n <= 0 || n > nparam || multiplier == 0.0f || named[static_cast<std::size_t>(n)] != 0) return true;
        // The mark is set even if the place turns out to have an empty name, so a later place with
        // this number does not replace it.
        named[static_cast<std::size_t>(n)] = 1;
        rc.Arrays.NAMPAR(n) = Place_Name(m, p);
        return true;
      },
      true);
}

namespace {

// The kind of a refined parameter by its name, as Refined_Parameter_Kinds
// groups them.
std::string parameter_kind(const PCR_Model& m, const std::string& name) {
  int error = 0;
  const Parsed_Name p = Parse_Param_Name(m, name, error);
  // When the mark is absent, find gives npos and the whole name is kept.
  const auto before = [&](std::string_view mark) { return name.substr(0, name.find(mark)); };
  switch (p.kind) {
    case 1:
      // Laue slots from 14 on are not background, so they keep their numbered names, such as
      // Laue_Abs_2.
      return p.slot >= 14 && m.pattern(p.pattern).Uni != 10 ? "the background" : before("_pat");
    case 2: {
      // A column is what the phase's model names it: the columns of the
      // anisotropic betas hold a rigid body's position and orientation, or
      // coefficients of basis functions, in other models.
      using model::Atom_Column;
      const model::Phase_Record* ph = phase_of(m, p.phase);
      if (ph == nullptr) return name;
      const std::string stem(
          model::Atom_Column_Stem(ph->Isy, ph->Hel, ph->Jbt, model::Place_Number<Atom_Column>(p.slot)));
      // Compares stems, not slots, with the nuclear form: slot 13 is a beta there, but under a
      // stem such as Y_RGB_ it matches none of these groups and is reported by that stem.
      const auto nuclear = [&](Atom_Column first, int count) {
        for (int k = 0; k < count; ++k)
          if (stem == model::Atom_Column_Stem(0, 0, model::jbt::Nuclear, first + k)) return true;
        return false;
      };
      if (nuclear(Atom_Column::X, 3)) return "the atoms' coordinates";
      if (nuclear(Atom_Column::Biso, 1)) return "the atoms' Biso";
      if (nuclear(Atom_Column::Occ, 1)) return "the occupancies";
      if (nuclear(Atom_Column::Beta11, 6)) return "the betas";
      std::string kind = stem.empty() ? before("_ph") : stem;
      while (!kind.empty() && kind.back() == '_') kind.pop_back();
      return "the atoms' " + kind;
    }
    case 3:
    case 4:
      return before("_ph");
    default:
      // Names that do not parse, those of magnetic domains for instance, stand as kinds of their
      // own.
      return name;
  }
}

}  // namespace

std::string Refined_Parameter_Kinds(const run::Run_Context& rc) {
  const int n = std::min(rc.Model.NPARAM, rc.Dims.MaxPARAM);
  if (n < 1 || !rc.Arrays.NAMPAR.allocated) return {};
  std::vector<std::pair<std::string, int>> kinds;
  for (int k = 1; k <= n; ++k) {
    const std::string name(orbelin::text::Trim(rc.Arrays.NAMPAR(k)));
    if (name.empty()) continue;
    const std::string kind = parameter_kind(rc.Model, name);
    // A linear search over a vector keeps the kinds in the order first met. Phases and patterns
    // merge here: Cell_A_ph1_pat1 and Cell_A_ph2_pat1 become "Cell_A (2)".
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& e) { return e.first == kind; });
    if (it == kinds.end())
      kinds.emplace_back(kind, 1);
    else
      ++it->second;
  }
  std::string out;
  for (const auto& [kind, count] : kinds)
    out += (out.empty() ? "" : ", ") + kind + (count > 1 ? " (" + std::to_string(count) + ")" : "");
  return out;
}

std::vector<std::string> List_All_Param_Names(PCR_Model& m) {
  constexpr int L = 30;
  // Nba with its sign: 2 or more is the count itself, while 0 and certain negative values select a
  // fixed number of coefficients; for example Nba 1 with Nba_Sign -1 gives -1 and so 18.
  auto background_count = [](const model::Pattern_Record& p) {
    const int nba = p.Nba * (p.Nba_Sign < 0 ? -1 : 1);
    if (nba >= 2) return nba;
    switch (nba) {
      case 0: return 6;
      case -1: return 18;
      case -3: return 12;
      case -4: return 18;
      default: return 0;
    }
  };
  // The counts.
  long long total = 0;
  // The total is an allowance, not the exact length: it grants 32 slots to an atom that may list
  // as few as 5. It serves as the reservation and as the limit that add enforces.
  if (m.Cry <= 0) {
    for (int n = 1; n <= m.NPATT; ++n) total += 13 + background_count(m.pattern(n));
    total += 32LL * m.atoms_before(m.Nph + 1);
    total += 1800LL * m.Nph * m.NPATT;
    for (int k = 1; k <= m.Nph; ++k) {
      const model::Phase_Record& ph = m.phase(k);
      total += 3LL * (ph.Minus_K == 'Y' ? ph.Nvk / 2 : ph.Nvk) + ph.Furth;
    }
  } else {
    total += 20LL * m.Nph + 32LL * m.atoms_before(m.Nph + 1);
    for (int k = 1; k <= m.Nph; ++k) total += m.phase(k).Furth;
  }
  std::vector<std::string> list;
  if (total <= 0) return list;
  try {
    list.reserve(static_cast<std::size_t>(total));
  } catch (const std::bad_alloc&) {
    return list;
  }
  // False means the allowance is used up; the callers then return the list as it stands.
  auto add = [&](std::string name) {
    if (static_cast<long long>(list.size()) >= total) return false;
    list.push_back(std::move(name));
    return true;
  };
  if (m.Cry <= 0)
    for (int n = 1; n <= m.NPATT; ++n)
      for (int s = 1; s <= 13 + background_count(m.pattern(n)); ++s)
        if (!add(Pattern_Param_Name(m, s, n, L))) return list;
  // An atom whose N_t is outside 0 to 5 takes the count of the atom listed before it, even across
  // phases; until a count is known, such atoms are skipped.
  int last_count = -1;
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Record& ph = m.phase(k);
    const int first = m.atoms_before(k) + 1;
    for (int a = first; a < first + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a) {
      const int nt = m.atom(a).N_t;
      int count = last_count;
      if (nt == 0) count = std::abs(ph.Jbt) == model::jbt::Rigid_Body ? 15 : 5;
      if (nt == 1) count = 12;
      if (nt == 2 || nt == 3) count = 18;
      if (nt == 4 || nt == 5) count = 32;
      if (count < 0) continue;
      last_count = count;
      for (int s = 1; s <= count; ++s)
        if (!add(Atom_Param_Name(m, a, s, k, L))) return list;
    }
    if (m.Cry <= 0)
      for (int v = 1; v <= std::min(ph.Nvk, static_cast<int>(ph.Vectors.size())); ++v)
        for (int c = 1; c <= 3; ++c)
          if (!add(Kvec_Param_Name(k, v, c, L))) return list;
  }
  if (m.Cry <= 0) {
    // Slots without a name are added as empty strings, so a phase's slot s stays at offset s - 1
    // of its block of MPAR entries.
    for (int n = 1; n <= m.NPATT; ++n)
      for (int k = 1; k <= m.Nph; ++k)
        for (int s = 1; s <= model::MPAR; ++s)
          if (!add(Phase_Param_Name(m, k, s, n, L))) return list;
  } else {
    // With Cry above 0 the phase slots are listed for pattern 1 alone, and just the first 19 of
    // them.
    for (int k = 1; k <= m.Nph; ++k)
      for (int s = 1; s <= 19; ++s)
        if (!add(Phase_Param_Name(m, k, s, 1, L))) return list;
  }
  return list;
}

}  // namespace engine::refine
