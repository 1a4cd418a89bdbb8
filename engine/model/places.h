#pragma once
// The refinable places of the control model, by family: 64 atom slots per
// atom, 3 components per propagation vector, 2 values per magnetic domain,
// 1800 phase slots per phase and pattern and 300 pattern slots per pattern.
// Each place holds a value, a codeword (the multiplier while the model is
// decoded) and a parameter number (a real in the magnetic-domain family).
// The walkers visit the places of one family of one phase or pattern in the
// order of their slots; a visitor returns false to stop the walk.
#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/model/pcr_model.h"

namespace engine::model {

enum class Family { Pattern = 1, Atom = 2, Phase = 3, Kvec = 4, Domain = 5 };

struct Place {
  Family family = Family::Pattern;
  int phase = 0;    // 1..Nph (atom, vector, domain and phase families)
  int pattern = 0;  // 1..NPATT (phase and pattern families)
  int atom = 0;     // atom number through all phases (atom family)
  int index = 0;    // vector or domain number
  int slot = 0;     // atom slot 1..64, component 1..3, kind 1..2, slot 1..1800 or 1..300
  float* value = nullptr;
  float* code = nullptr;
  int* number = nullptr;        // all families but the domains
  float* real_number = nullptr;  // the domains
  int Number() const { return number != nullptr ? *number : static_cast<int>(*real_number); }
  void Set_Number(int n) const {
    if (number != nullptr) {
      *number = n;
    } else {
      *real_number = static_cast<float>(n);
    }
  }
};

// The key of a place in PCR_Model::Code_Lines: its family, phase, pattern,
// atom, vector or domain and slot, as the walkers below number them.
using Place_Key = std::array<int, 6>;
inline Place_Key Key_Of(Family f, int phase, int pattern, int atom, int index, int slot) {
  return {static_cast<int>(f), phase, pattern, atom, index, slot};
}
inline Place_Key Key_Of(const Place& p) { return Key_Of(p.family, p.phase, p.pattern, p.atom, p.index, p.slot); }

inline Place slot_place(Family f, Param_Slot& s) {
  Place p;
  p.family = f;
  p.value = &s.value;
  p.code = &s.code;
  p.number = &s.number;
  return p;
}

// Atom slots 1..64 of every atom of the phase.
template <class F>
bool For_Atom_Places(PCR_Model& m, int phase, F&& f) {
  const int first = m.atoms_before(phase) + 1;
  const int last = std::min(first + m.phase(phase).Nat - 1, static_cast<int>(m.Atoms.size()));
  for (int a = first; a <= last; ++a) {
    Atom_Record& at = m.atom(a);
    for (int s = 1; s <= NAT_P; ++s) {
      Place p = slot_place(Family::Atom, at.slot_at(s));
      p.phase = phase;
      p.atom = a;
      p.slot = s;
      if (!f(p)) return false;
    }
  }
  return true;
}

// Components 1..3 of every propagation vector of the phase (its internal
// count).
template <class F>
bool For_Vector_Places(PCR_Model& m, int phase, F&& f) {
  Phase_Record& ph = m.phase(phase);
  const int count = std::min(ph.Nvk, static_cast<int>(ph.Vectors.size()));
  for (int v = 1; v <= count; ++v) {
    Propagation_Vector& k = ph.Vectors[static_cast<std::size_t>(v - 1)];
    for (int c = 1; c <= 3; ++c) {
      Place p;
      p.family = Family::Kvec;
      p.phase = phase;
      p.index = v;
      p.slot = c;
      p.value = &k.K[static_cast<std::size_t>(c - 1)];
      p.code = &k.Code[static_cast<std::size_t>(c - 1)];
      p.number = &k.Number[static_cast<std::size_t>(c - 1)];
      if (!f(p)) return false;
    }
  }
  return true;
}

// The magnetic-domain record of the phase, or null.
inline Domain_Set* Phase_Domains(PCR_Model& m, int phase) {
  const int d = m.phase(phase).Domain_Set;
  if (d < 1 || d > static_cast<int>(m.Domain_Sets.size())) return nullptr;
  return &m.Domain_Sets[static_cast<std::size_t>(d - 1)];
}

// Population (kind 1) and chirality population (kind 2) of every domain of
// the phase's record, domain by domain.
template <class F>
bool For_Domain_Places(PCR_Model& m, int phase, F&& f) {
  Domain_Set* set = Phase_Domains(m, phase);
  if (set == nullptr) return true;
  for (std::size_t d = 0; d < set->Domains.size(); ++d) {
    Domain_Entry& e = set->Domains[d];
    for (int k = 1; k <= 2; ++k) {
      Place p;
      p.family = Family::Domain;
      p.phase = phase;
      p.index = static_cast<int>(d) + 1;
      p.slot = k;
      p.value = &e.Population[static_cast<std::size_t>(k - 1)];
      p.code = &e.Code[static_cast<std::size_t>(k - 1)];
      p.real_number = &e.Number[static_cast<std::size_t>(k - 1)];
      if (!f(p)) return false;
    }
  }
  return true;
}

// Phase slots 1..1800 of the phase in the pattern.
template <class F>
bool For_Phase_Slots(PCR_Model& m, int phase, int pattern, F&& f) {
  Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  for (int s = 1; s <= MPAR; ++s) {
    Place p = slot_place(Family::Phase, pp.slot_at(s));
    p.phase = phase;
    p.pattern = pattern;
    p.slot = s;
    if (!f(p)) return false;
  }
  return true;
}

// Pattern slots 1..300 of the pattern.
template <class F>
bool For_Pattern_Slots(PCR_Model& m, int pattern, F&& f) {
  Pattern_Record& pr = m.pattern(pattern);
  for (int s = 1; s <= NGL; ++s) {
    Place p = slot_place(Family::Pattern, pr.slot_at(s));
    p.pattern = pattern;
    p.slot = s;
    if (!f(p)) return false;
  }
  return true;
}

// Whether the atoms of the phase carry codewords: not for profile matching
// (|Jbt| 2 or 3), whose atoms the decoding leaves alone.
inline bool Phase_Atoms_Coded(const PCR_Model& m, int phase) {
  const int j = m.phase(phase).Jbt < 0 ? -m.phase(phase).Jbt : m.phase(phase).Jbt;
  return j != 2 && j != 3;
}

// Every place, in the order of the parameter names: for every phase its
// atoms, vectors and domains, then for every pattern the phase slots of every
// phase and the pattern slots.  Atoms of profile-matching phases are left
// out unless all_atoms is set.
template <class F>
bool For_All_Places_Name_Order(PCR_Model& m, F&& f, bool all_atoms = false) {
  for (int k = 1; k <= m.Nph; ++k) {
    if ((all_atoms || Phase_Atoms_Coded(m, k)) && !For_Atom_Places(m, k, f)) return false;
    if (!For_Vector_Places(m, k, f)) return false;
    if (!For_Domain_Places(m, k, f)) return false;
  }
  for (int n = 1; n <= m.NPATT; ++n) {
    for (int k = 1; k <= m.Nph; ++k)
      if (!For_Phase_Slots(m, k, n, f)) return false;
    if (!For_Pattern_Slots(m, n, f)) return false;
  }
  return true;
}

// Every place, in the order of the automatic numbering: the pattern slots of
// every pattern, then for every phase its phase slots in every pattern, its
// vectors, its domains and its atoms (not those of profile-matching phases).
template <class F>
bool For_All_Places_Numbering_Order(PCR_Model& m, F&& f) {
  for (int n = 1; n <= m.NPATT; ++n)
    if (!For_Pattern_Slots(m, n, f)) return false;
  for (int k = 1; k <= m.Nph; ++k) {
    for (int n = 1; n <= m.NPATT; ++n)
      if (!For_Phase_Slots(m, k, n, f)) return false;
    if (!For_Vector_Places(m, k, f)) return false;
    if (!For_Domain_Places(m, k, f)) return false;
    if (Phase_Atoms_Coded(m, k) && !For_Atom_Places(m, k, f)) return false;
  }
  return true;
}

}  // namespace engine::model
