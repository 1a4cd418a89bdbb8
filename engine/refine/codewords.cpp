#include "engine/run/dimension_file.h"
#include "engine/refine/codewords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/refine/param_names.h"
#include "engine/model/places.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/text/free_format.h"

namespace engine::refine {

using model::PCR_Model;
using run::Run_Context;

namespace {

constexpr float deg = 3.14159265358979f / 180.0f;

std::string free_real(float v) {
  char b[40];
  std::snprintf(b, sizeof b, "%14.4f", static_cast<double>(v));
  return b;
}

// The lines that name a codeword whose number is above MaxPARAM of the
// dimension file, and its place.
std::vector<std::string> code_error_lines(Run_Context& rc, const model::Place& p, float code) {
  return {"                        Error in a code: " + free_real(code),
          "    The maximum number of parameters is: " + std::to_string(run::Given_Limits(rc).MaxPARAM),
          "    Parameter: " + Place_Name(rc.Model, p)};
}

// A codeword whose number is above MaxPARAM: the limit raised to it (or to
// `needed`, the highest number the input will give, when that is known) for
// the rest of the set-up, whose last check stops the run naming every limit
// the input needs (true); or, when it cannot be raised, error code 100 with
// the lines of the reader's error state and the place (false).
bool raise_for_code(Run_Context& rc, const model::Place& p, float code, int needed = 0) {
  const int number = Split_Codeword(code).number;
  if (run::Raise_Limit_For_Input(rc, "MaxPARAM", std::max(needed, number), code_error_lines(rc, p, code))) return true;
  auto& st = orbelin::text::FreeFormat_Error;
  st.error_code = 100;
  const std::vector<std::string> lines = code_error_lines(rc, p, code);
  st.report_count = 0;
  for (const std::string& l : lines) st.report[static_cast<std::size_t>(st.report_count++)] = l;
  st.report[static_cast<std::size_t>(st.report_count++)] = run::Raise_Limit_Text(rc, "MaxPARAM", number);
  if (std::string others = run::Other_Needs_Text(rc, "MaxPARAM"); !others.empty())
    st.report[static_cast<std::size_t>(st.report_count++)] = std::move(others);
  return false;
}

struct Decoder {
  Run_Context& rc;
  PCR_Model& m;
  int highest = 0;
  bool error = false;

  // Decodes one place; false on a number above MaxPARAM.
  bool decode(const model::Place& p, bool zero) {
    if (zero) *p.code = 0.0f;
    const float c = *p.code;
    const Codeword_Parts parts = Split_Codeword(c);
    if (parts.number > rc.Dims.MaxPARAM && !raise_for_code(rc, p, c)) {
      error = true;
      return false;
    }
    p.Set_Number(parts.number);
    *p.code = parts.multiplier;
    highest = std::max(highest, parts.number);
    if (parts.multiplier > 0.0f && rc.Arrays.VALX.allocated &&
        std::abs(rc.Arrays.VALX(parts.number)) <= 1.0e-6f)
      rc.Arrays.VALX(parts.number) = *p.value;
    return true;
  }

  // The helix conditions on the atom's moment slots.
  void helix(const model::Phase_Record& ph, model::Atom_Record& at, const float cosines[3]) {
    Apply_Helix_Conditions(rc, ph, at, cosines);
  }

  // The phase's families; false when an error outside the atoms ends the
  // first pass.
  bool phase_families(int k) {
    model::Phase_Record& ph = m.phase(k);
    const bool inactive = ph.Phase_Inactive;
    if (model::Phase_Atoms_Coded(m, k)) {
      float cosines[3] = {0.0f, 0.0f, 0.0f};
      if (ph.Hel == 1 && m.NPATT >= 1) {
        const auto& cell = m.phase_pattern(k, 1).Phase_Cell;
        for (int i = 0; i < 3; ++i) cosines[i] = std::cos(cell[static_cast<std::size_t>(3 + i)] * deg);
      }
      ph.Phase_Atom_Level = 0;
      const int first = m.atoms_before(k) + 1;
      const int last = std::min(first + ph.Nat - 1, static_cast<int>(m.Atoms.size()));
      bool failed = false;
      for (int a = first; a <= last && !failed; ++a) {
        model::Atom_Record& at = m.atom(a);
        if (at.N_t == 2 || at.N_t == 3) ph.Phase_Atom_Level = std::max(ph.Phase_Atom_Level, 1);
        if (at.N_t == 4 || at.N_t == 5) ph.Phase_Atom_Level = std::max(ph.Phase_Atom_Level, 3);
        for (int s = 1; s <= model::NAT_P; ++s) {
          model::Place p = model::slot_place(model::Family::Atom, at.slot_at(s));
          p.phase = k;
          p.atom = a;
          p.slot = s;
          if (!decode(p, inactive)) {
            failed = true;  // the remaining atoms of the phase are not decoded
            break;
          }
          if ((s == 9 || s == 10 || s == 11) && std::abs(*p.value) >= 1.0e-9f)
            ph.Phase_Atom_Level = std::max(ph.Phase_Atom_Level, 2);
        }
        if (!failed && ph.Hel == 1) helix(ph, at, cosines);
      }
      if (std::abs(ph.Jbt) == model::jbt::Rigid_Body) ph.Phase_Atom_Level = 1;
    }
    if (!model::For_Vector_Places(m, k, [&](const model::Place& p) { return decode(p, inactive); })) return false;
    if (model::Domain_Set* set = model::Phase_Domains(m, k)) {
      const std::size_t D = set->Domains.size();
      if (D > 0) {
        if (set->Chirality) {
          set->Domains[D - 1].Code[1] = 0.0f;
        } else {
          for (auto& d : set->Domains) d.Code[1] = 0.0f;
          set->Domains[D - 1].Code[0] = 0.0f;
        }
      }
      return model::For_Domain_Places(m, k, [&](const model::Place& p) {
        if (p.slot == 2 && !set->Chirality) return true;
        return decode(p, inactive);
      });
    }
    return true;
  }
};

}  // namespace

Codeword_Parts Split_Codeword(float code) {
  Codeword_Parts r;
  const float a = std::abs(code);
  // 2^31 is the first float above the ints.
  if (!(a / 10.0f < 2147483648.0f)) {
    r.number = std::numeric_limits<int>::max();
    return r;
  }
  r.number = static_cast<int>(a / 10.0f);
  const float m = a - 10.0f * static_cast<float>(r.number);
  r.multiplier = code < 0.0f ? -m : m;
  return r;
}

std::string Codeword_Text(float code) {
  char text[32];
  for (int digits = 2; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(code));
    if (std::strtof(text, nullptr) == code) break;
  }
  return text;
}

void Apply_Helix_Conditions(run::Run_Context& rc, const model::Phase_Record& ph, model::Atom_Record& at,
                          const float cosines[3]) {
  using model::Atom_Column;
  auto s = [&](Atom_Column k) -> float& { return at.P(k); };
  auto number = [&](Atom_Column k) -> int& { return at.slot(k).number; };
  if (ph.Jbt == model::jbt::Magnetic && number(Atom_Column::Rz) != 0) {
    // Cartesian moments: the imaginary z part follows from the others.
    const float ca = cosines[0], cb = cosines[1], cg = cosines[2];
    const float den = s(Atom_Column::Rx) * cb + s(Atom_Column::Rz) + s(Atom_Column::Ry) * ca;
    if (den == 0.0f || !std::isfinite(den)) {
      run::Write_Msg(rc, " => W A R N I N G: helix condition not applied (zero denominator) for atom: " +
                             at.Label);
      return;
    }
    s(Atom_Column::Iz) =
        -(s(Atom_Column::Ix) * s(Atom_Column::Rx) + s(Atom_Column::Iy) * s(Atom_Column::Ry) +
          (s(Atom_Column::Iy) * s(Atom_Column::Rx) + s(Atom_Column::Ix) * s(Atom_Column::Ry)) * cg +
          (s(Atom_Column::Ix) * cb + s(Atom_Column::Iy) * ca) * s(Atom_Column::Rz)) /
        den;
    at.C(Atom_Column::Iz) = 0.0f;
    number(Atom_Column::Iz) = 0;
  } else if (ph.Jbt == model::jbt::Magnetic_Spherical && number(Atom_Column::RPhi) != 0) {
    // Spherical moments: the phase of the imaginary part follows.
    if (std::abs(s(Atom_Column::RThet) - s(Atom_Column::IThet)) > 90.0f) {
      s(Atom_Column::IPhi) = s(Atom_Column::RPhi);
      s(Atom_Column::IThet) = s(Atom_Column::RThet) + 90.0f;
    } else {
      // -cot(RThet) cot(IThet), clamped into the domain of the arccosine.
      float arg = -(std::cos(s(Atom_Column::RThet) * deg) * std::cos(s(Atom_Column::IThet) * deg)) /
                  (std::sin(s(Atom_Column::RThet) * deg) * std::sin(s(Atom_Column::IThet) * deg));
      if (std::isnan(arg)) {
        run::Write_Msg(rc, " => W A R N I N G: helix condition not applied (undefined phase) for atom: " +
                               at.Label);
        return;
      }
      if (arg > 1.0f || arg < -1.0f) {
        run::Write_Msg(rc, " => W A R N I N G: helix condition: arccos argument clamped to [-1,1] for atom: " +
                               at.Label);
        arg = std::clamp(arg, -1.0f, 1.0f);
      }
      s(Atom_Column::IPhi) = s(Atom_Column::RPhi) + std::acos(arg) / deg;
    }
    at.C(Atom_Column::IPhi) = 0.0f;
    number(Atom_Column::IPhi) = 0;
  }
}

void Decode_Codewords(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  const bool restore = !m.Aut && m.NPARAM == 0;
  // A pattern left out of the run (its flag on the NPATT line is 0) turns
  // the automatic numbering on, so that the numbers close up.
  int used = 0;
  for (int n = 1; n <= m.NPATT; ++n) used += m.pattern(n).Flag != 0 ? 1 : 0;
  if (used < m.NPATT) m.Aut = true;
  for (int k = 1; k <= m.Nph; ++k) {
    bool active = false;
    for (int n = 1; n <= m.NPATT && !active; ++n)
      active = m.pattern(n).Flag != 0 && m.phase_pattern(k, n).Contribution == 1;
    m.phase(k).Phase_Inactive = !active;
  }

  Decoder d{rc, m};
  bool stop = false;
  // An error in the atoms of a phase ends the decoding of its atoms only;
  // an error anywhere else ends the first pass.
  for (int k = 1; k <= m.Nph && !stop; ++k) stop = !d.phase_families(k);
  for (int n = 1; n <= m.NPATT && !stop; ++n) {
    const bool zero = m.pattern(n).Flag == 0;
    for (int k = 1; k <= m.Nph && !stop; ++k)
      stop = !model::For_Phase_Slots(m, k, n, [&](const model::Place& p) { return d.decode(p, zero); });
    if (!stop) stop = !model::For_Pattern_Slots(m, n, [&](const model::Place& p) { return d.decode(p, zero); });
  }
  m.Codewords_Decoded = true;
  if (d.error) return;
  const int H = d.highest;
  if (!m.Aut) {
    m.Maximum_Lcode = H;
    if (restore) {
      m.NPARAM = 0;
      m.Aut = false;
    }
    return;
  }

  // Automatic numbering: the numbers held, in one pass.
  std::vector<char> held(static_cast<std::size_t>(H) + 1, 0);
  int waiting = 0;  // the places that take a number in this pass
  auto mark = [&](const model::Place& p) {
    const int n = p.Number();
    if (n >= 1 && n <= H) held[static_cast<std::size_t>(n)] = 1;
    if (n == 0 && std::abs(*p.code) > 0.001f) ++waiting;
    return true;
  };
  model::For_All_Places_Numbering_Order(m, mark);
  std::vector<int> free_numbers;
  int U = 0;
  for (int n = 1; n <= H; ++n) {
    if (held[static_cast<std::size_t>(n)] != 0) {
      ++U;
    } else {
      free_numbers.push_back(n);
    }
  }
  // The highest number this pass gives: MaxPARAM is raised to it at once.
  const int last = H + std::max(0, waiting - static_cast<int>(free_numbers.size()));
  std::size_t next_free = 0;
  int highest_given = H;
  int N = 0;
  bool refused = false;
  model::For_All_Places_Numbering_Order(m, [&](const model::Place& p) {
    float& mult = *p.code;
    if (p.Number() != 0 || std::abs(mult) <= 0.001f) return true;
    int n;
    if (next_free < free_numbers.size()) {
      n = free_numbers[next_free++];
    } else {
      n = highest_given + 1;
      if (n > rc.Dims.MaxPARAM && !raise_for_code(rc, p, model::Encode_Codeword(n, mult, true), last)) {
        refused = true;
        return false;
      }
      highest_given = n;
    }
    if (std::abs(mult) > 1.001f) mult = mult < 0.0f ? mult + 1.0f : mult - 1.0f;
    p.Set_Number(n);
    if (rc.Arrays.VALX.allocated) rc.Arrays.VALX(n) = *p.value;
    ++N;
    return true;
  });
  if (refused) return;
  if (next_free >= free_numbers.size()) {
    m.NPARAM = highest_given;
  } else {
    m.NPARAM = U + N;
    // Close the gaps: the numbers above NPARAM, from the highest down, take
    // the free numbers left, in increasing order.
    std::vector<int> remap(static_cast<std::size_t>(H) + 1, 0);
    for (int t = H; t > m.NPARAM && next_free < free_numbers.size(); --t)
      if (held[static_cast<std::size_t>(t)] != 0) remap[static_cast<std::size_t>(t)] = free_numbers[next_free++];
    std::vector<char> valued(static_cast<std::size_t>(H) + 1, 0);
    model::For_All_Places_Numbering_Order(m, [&](const model::Place& p) {
      const int t = p.Number();
      if (t <= m.NPARAM || t > H || remap[static_cast<std::size_t>(t)] == 0) return true;
      const int n = remap[static_cast<std::size_t>(t)];
      p.Set_Number(n);
      // The first place with a positive multiplier gives the value, as in
      // the decoding.
      if (*p.code > 0.0f && valued[static_cast<std::size_t>(t)] == 0) {
        valued[static_cast<std::size_t>(t)] = 1;
        if (rc.Arrays.VALX.allocated) rc.Arrays.VALX(n) = *p.value;
      }
      return true;
    });
  }
  m.Maximum_Lcode = H;
  if (restore) {
    m.NPARAM = 0;
    m.Aut = false;
  }
}

void Encode_Codewords(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  const bool aut = m.Aut;
  model::For_All_Places_Name_Order(m, [&](const model::Place& p) {
    *p.code = model::Encode_Codeword(p.Number(), *p.code, aut);
    return true;
  });
  m.Codewords_Decoded = false;
}

void Check_Phase_Refined_Flags(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  for (int k = 1; k <= m.Nph; ++k) {
    bool refined = false;
    model::For_Atom_Places(m, k, [&](const model::Place& p) {
      refined = p.Number() != 0;
      return !refined;
    });
    model::Phase_Record& ph = m.phase(k);
    // The amplitudes (and TLS parameters) are further slots of the phase's
    // home pattern.
    if (!refined && (std::abs(ph.Jbt) == model::jbt::Rigid_Body || std::abs(ph.Jbt) == model::jbt::Symmetry_Modes))
      for (int i = 0; i < ph.Furth && model::Slot_Number(model::Phase_Slot::Further) + i <= model::MPAR; ++i)
        refined = refined || m.phase_pattern(k, m.further_home(k)).slot(model::Phase_Slot::Further + i).number != 0;
    if (!refined) ph.No_Atom_Refinement = true;
  }
}

int Highest_Param_Number(PCR_Model& m) {
  int h = 0;
  model::For_All_Places_Name_Order(
      m,
      [&](const model::Place& p) {
        h = std::max(h, Split_Codeword(*p.code).number);
        return true;
      },
      true);
  return h;
}

bool Check_Codeword_Range(Run_Context& rc) {
  bool ok = true;
  model::For_All_Places_Name_Order(
      rc.Model,
      [&](const model::Place& p) {
        const float c = *p.code;
        if (std::isfinite(c) && Split_Codeword(c).number <= model::Engine_Dimensions::Ceiling_MaxPARAM)
          return true;
        auto& st = orbelin::text::FreeFormat_Error;
        st.error_code = 100;
        st.report[0] = "                        Error in a code: " + free_real(c);
        st.report[1] = "    A code is 10 times a parameter number of at most " +
                       std::to_string(model::Engine_Dimensions::Ceiling_MaxPARAM) +
                       " plus a multiplier below 10";
        st.report[2] = "    Parameter: " + Place_Name(rc.Model, p);
        st.report_count = 3;
        ok = false;
        return false;
      },
      true);
  return ok;
}

}  // namespace engine::refine
