/*
 * Applies the commands and the symmetry of each phase to the codewords of the model. Commands are
 * gathered from the phase name and the command lines, then carried out on the cell of every
 * pattern and, for some phase kinds, on the atoms. For an atom the order is vary, fix, then site
 * constraints, so a fix overrides a vary and the ties see the final codes. New parameters are
 * numbered by raising Maximum_Lcode, which is first set to the highest number in use.
 */
#include "engine/refine/symmetry_constraints.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/refine/cell_constraints.h"
#include "engine/refine/codewords.h"
#include "engine/refine/site_constraints.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::refine {

using model::PCR_Model;
using run::Run_Context;

namespace {

// The library's tolerance while the constraints run, restored on every exit.
struct Tolerance_Guard {
  // The member initializer runs before the constructor body, so it holds the value from before the
  // change.
  float saved = orbelin::math::Global_Tolerance;
  Tolerance_Guard() { orbelin::math::Set_Tolerance(0.001f); }
  ~Tolerance_Guard() { orbelin::math::Set_Tolerance(saved); }
};

// The values index the vary and fix lists and the keys of add_label_lists, and X, Y, Z double as
// coordinate numbers 1 to 3, so their order must not change.
enum List { XYZ, X, Y, Z, B };

// What the phase name line and the command lines of a phase say.
struct Phase_Commands {
  // These flags act on the whole phase; the lists below act on the atoms they name.
  bool vary_xyz = false, vary_b = false, vary_cell = false;
  bool fix_xyz = false, fix_b = false, fix_cell = false;
  float xyz_multiplier = 1.0f;
  std::array<std::vector<std::string>, 5> vary, fix;  // by List
  std::vector<std::string> fix_types;
  struct Same {
    std::string type, value;
    // One parameter number per pair, shared by the atoms of that type.
    int number = 0;
  };
  std::vector<Same> same;
};

bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// The multiplier written after "xyz" at position at (1.0 when none).
float multiplier_after(std::string_view text, std::size_t at) {
  float v = 1.0f;
  const auto items = run::Free_Form_Items(text.substr(at + 3));
  // Returns the literal 1.0 rather than v, which a failed read might have altered.
  if (items.empty() || !run::Read_Free_Form(items[0], v)) return 1.0f;
  return v;
}

// Every "xyz_", "x_", "y_", " z_" and "b_" of the line: the label after it.
void add_label_lists(std::string_view line, std::array<std::vector<std::string>, 5>& lists) {
  // In the order of List. The blank in " z_" keeps the end of "xyz_" from counting as a z list.
  static constexpr std::string_view keys[5] = {"xyz_", "x_", "y_", " z_", "b_"};
  for (int k = 0; k < 5; ++k) {
    for (std::size_t at = line.find(keys[k]); at != std::string_view::npos;
         at = line.find(keys[k], at + 1)) {
      std::string_view rest = line.substr(at + keys[k].size());
      rest = rest.substr(0, std::min(rest.find(' '), rest.size()));
      // Labels are cut to six characters, the length in_list compares.
      lists[static_cast<std::size_t>(k)].emplace_back(rest.substr(0, 6));
    }
  }
}

// The first occurrence of key not followed by "_".
bool first_not_followed(std::string_view line, std::string_view key, std::size_t& at) {
  at = line.find(key);
  if (at == std::string_view::npos) return false;
  const std::size_t next = at + key.size();
  // A key at the very end of the line counts as not followed, so a plain "VARY b" sets the flag
  // while "VARY b_O1" leaves it to the lists.
  return next >= line.size() || line[next] != '_';
}

std::vector<std::string> words(std::string_view text, std::size_t width) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    // Runs of blanks and trailing blanks add no empty words. The width limits what is stored, not
    // what is skipped.
    if (j > i) w.emplace_back(text.substr(i, std::min(j - i, width)));
    i = j;
  }
  return w;
}

// Every DLIM of the text: the pattern and the limit that follow it.
void apply_dlim(Run_Context& rc, int phase, std::string_view text) {
  PCR_Model& m = rc.Model;
  for (std::size_t at = text.find("DLIM"); at != std::string_view::npos;
       at = text.find("DLIM", at + 4)) {
    // Takes a pattern number and a limit, so one text can set several patterns. The values are
    // logged before they are checked, and a bad pair is skipped without stopping the rest.
    const auto items = run::Free_Form_Items(text.substr(at + 4));
    int n = 0;
    float d = 0.0f;
    const bool read = items.size() >= 2 && run::Read_Free_Form(items[0], n) &&
                      run::Read_Free_Form(items[1], d);
    run::Write_Msg(rc, " Values of n_pat and dlim: " + orbelin::text::Write_I(n, 4) +
                           orbelin::text::Write_F(d, 10, 4));
    if (!read || n < 1 || n > m.NPATT) {
      run::Write_Msg(rc, " => W A R N I N G: Dlim not applied!");
      continue;
    }
    m.phase_pattern(phase, n).Dlim = d;
  }
}

// Fills c and changes no codeword, but it does set Dlim values, raise Maximum_Lcode for SAME pairs
// and edit the stored SAME lines.
void read_commands(Run_Context& rc, int phase, Phase_Commands& c) {
  PCR_Model& m = rc.Model;
  model::Phase_Record& ph = m.phase(phase);
  // The phase name line.
  const std::string_view name = ph.Name;
  const std::size_t vary = name.find("VARY");
  const std::size_t fix = name.find("FIX");
  if (vary != std::string_view::npos) {
    // The VARY part stops at a later FIX, so "VARY xyz FIX cell" does not vary the cell.
    const std::size_t end = fix != std::string_view::npos && fix > vary ? fix : name.size();
    const std::string_view t = name.substr(vary, end - vary);
    if (const std::size_t x = t.find("xyz"); x != std::string_view::npos) {
      c.vary_xyz = true;
      c.xyz_multiplier = multiplier_after(t, x);
    }
    if (contains(t, "b")) c.vary_b = true;
    if (contains(t, "cell")) c.vary_cell = true;
  }
  if (fix != std::string_view::npos) {
    const std::string_view t = name.substr(fix);
    if (contains(t, "xyz")) c.fix_xyz = true;
    if (contains(t, "b")) c.fix_b = true;
    if (contains(t, "cell")) c.fix_cell = true;
  }
  // The command lines.
  for (std::string& stored : ph.Commands) {
    std::string_view line = stored;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    // With leading blanks removed, the first four characters decide the command, which keeps
    // "FIX_" and "FIX " apart.
    const std::string_view key = line.substr(0, 4);
    std::size_t at = 0;
    if (key == "DLIM") {
      apply_dlim(rc, phase, line);
    } else if (key == "VARY") {
      if (first_not_followed(line, "xyz", at)) {
        c.vary_xyz = true;
        c.xyz_multiplier = multiplier_after(line, at);
      }
      if (first_not_followed(line, "b", at)) c.vary_b = true;
      if (contains(line, "cell")) c.vary_cell = true;
      add_label_lists(line, c.vary);
    } else if (key == "FIX_") {
      // The type names start after the first seven characters and are cut to four, as atom types
      // are when compared.
      if (line.size() > 7)
        for (std::string& w : words(line.substr(7), 4)) c.fix_types.push_back(std::move(w));
    } else if (key == "SAME") {
      // The words are copies, so blanking the minus signs in the stored line below leaves the
      // pairs just read intact.
      const auto w = line.size() > 9 ? words(line.substr(9), 12) : std::vector<std::string>{};
      // Words are taken in twos as type and value; an odd last word is dropped. Each pair gets a
      // new number here, before any atom is visited.
      for (std::size_t i = 0; i + 1 < w.size(); i += 2)
        c.same.push_back({w[i], w[i + 1], ++m.Maximum_Lcode});
      // The stored line loses its minus signs, so that a negative value
      // sets the B value only once.
      const std::size_t last = stored.find_last_not_of(' ');
      for (std::size_t i = 0; last != std::string::npos && i <= last; ++i)
        if (stored[i] == '-') stored[i] = ' ';
    } else if (line.substr(0, 4) == "FIX ") {
      if (first_not_followed(line, "xyz", at)) c.fix_xyz = true;
      if (first_not_followed(line, "b", at)) c.fix_b = true;
      if (contains(line, "cell")) c.fix_cell = true;
      add_label_lists(line, c.fix);
    }
  }
}

bool in_list(const std::vector<std::string>& list, const std::string& label) {
  const std::string l = label.substr(0, 6);
  for (const std::string& e : list)
    if (e == l) return true;
  return false;
}

int new_number(PCR_Model& m) { return ++m.Maximum_Lcode; }

// Appends -k for each vector of a phase marked 'Y'. With two vectors, entries 2 and 3 become the
// negatives of entries 0 and 1. It must run once per phase, since the mark is left in place and a
// second call would double the list again.
void negative_vectors(Run_Context& rc, int phase) {
  PCR_Model& m = rc.Model;
  model::Phase_Record& ph = m.phase(phase);
  if (ph.Minus_K != 'Y') return;
  const int L = std::min(ph.Nvk, static_cast<int>(ph.Vectors.size()));
  // The resize comes before the references are taken because it may move the elements.
  ph.Vectors.resize(static_cast<std::size_t>(2 * L));
  for (int k = 0; k < L; ++k) {
    model::Propagation_Vector& v = ph.Vectors[static_cast<std::size_t>(k)];
    model::Propagation_Vector& w = ph.Vectors[static_cast<std::size_t>(L + k)];
    for (std::size_t c = 0; c < 3; ++c) {
      w.K[c] = -v.K[c];
      float& code = v.Code[c];
      // A code with a multiplier but no number gets one here, so that both vectors share it. With
      // 7 as the highest number, 1.0 becomes 81 and the negative vector gets -81, moving the
      // opposite way.
      if (m.Aut && static_cast<int>(std::abs(code) / 10.0f) == 0 && std::abs(code) > 1.0e-4f) {
        const float a = std::abs(code) + 10.0f * static_cast<float>(new_number(m));
        code = code < 0.0f ? -a : a;
      }
      w.Code[c] = -code;
    }
  }
  ph.Nvk = 2 * L;
  // The control-file writer writes -(Nvk / 2) and the vectors given only
  // for a phase carrying this mark.
  ph.Nvk_Doubled = true;
}

// Runs for every pattern even without cell commands, because the constraints of the crystal system
// apply to any codes already present.
void cell_codes(Run_Context& rc, int phase, const Phase_Commands& c) {
  PCR_Model& m = rc.Model;
  for (int n = 1; n <= m.NPATT; ++n) {
    model::Phase_Pattern_Record& pp = m.phase_pattern(phase, n);
    for (int s = 0; s < 6; ++s) {
      float& code = pp.slot(model::Phase_Slot::Cell_A + s).code;
      // An existing code is kept; an empty one gets the multiplier 1 without a number. The fix
      // comes second and therefore wins.
      if (c.vary_cell && std::abs(code) < 0.001f) code = 1.0f;
      if (c.fix_cell) code = 0.0f;
    }
    // The constraints work on a copy of the cell, so its values must be written back afterwards.
    Current_Cell cell;
    cell.Cell = pp.Phase_Cell;
    Cell_Constraints_By_System(rc, phase, n, cell, m.Maximum_Lcode);
    pp.Phase_Cell = cell.Cell;
  }
}

// Visits the atoms in order, which matters because a later atom on the same site copies codes that
// have already been constrained.
void atom_constraints(Run_Context& rc, int phase, const Phase_Commands& c) {
  PCR_Model& m = rc.Model;
  model::Phase_Record& ph = m.phase(phase);
  orbelin::symmetry::Lattice_Centring_Vectors(ph.Spg.Lattice_Symbol);
  orbelin::symmetry::Init_Err_Symm();
  const int first = m.atoms_before(phase) + 1;
  // Atom numbers are 1-based; the end is capped by the atoms stored.
  const int last = std::min(first + ph.Nat - 1, static_cast<int>(m.Atoms.size()));
  for (int a = first; a <= last; ++a) {
    model::Atom_Record& at = m.atom(a);
    const std::string& label = at.Label;
    // A negative kind asks for the isotropic value to be turned into betas. The sign is flipped
    // once that is done, so the test for aniso below already sees 2 or 5 and a second pass does
    // not convert again.
    const bool aniso_kind = at.N_t == -2 || at.N_t == -5;
    if (aniso_kind) {
      std::array<float, 6> b{}, bc{};
      Iso_To_Aniso_Betas(m, phase, at.P(model::Atom_Column::Biso), at.C(model::Atom_Column::Biso), b, bc);
      for (int k = 0; k < 6; ++k) {
        at.P(model::Atom_Column::Beta11 + k) = b[static_cast<std::size_t>(k)];
        at.C(model::Atom_Column::Beta11 + k) = bc[static_cast<std::size_t>(k)];
      }
      at.P(model::Atom_Column::Biso) = 0.0f;
      at.C(model::Atom_Column::Biso) = 0.0f;
      at.N_t = -at.N_t;
    }
    const bool aniso = at.N_t == 2 || at.N_t == 5;
    if (c.vary_b || in_list(c.vary[B], label)) {
      if (aniso) {
        // Each empty beta gets a number of its own, such as 81 when 7 was the highest; the site
        // constraints tie them later.
        for (int k = 0; k < 6; ++k)
          if (std::abs(at.C(model::Atom_Column::Beta11 + k)) < 0.001f)
            at.C(model::Atom_Column::Beta11 + k) = 10.0f * static_cast<float>(new_number(m)) + 1.0f;
      } else if (std::abs(at.C(model::Atom_Column::Biso)) < 0.001f) {
        at.C(model::Atom_Column::Biso) = 10.0f * static_cast<float>(new_number(m)) + 1.0f;
      }
    }
    // An earlier atom of the phase on the same site and of the same kind
    // gives its position and displacement codewords.
    bool same_site = false;
    for (int e = a - 1; e >= first && !same_site; --e) {
      model::Atom_Record& o = m.atom(e);
      const float xa[3] = {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)}, xo[3] = {o.P(model::Atom_Column::X), o.P(model::Atom_Column::Y), o.P(model::Atom_Column::Z)};
      // Positions are compared within the tolerance set by the caller, and the coordinates are
      // then copied so that the two atoms agree exactly.
      if (o.N_t != at.N_t || !orbelin::math::Same_Vector_R(xa, xo, 3)) continue;
      same_site = true;
      for (int k = 0; k < 3; ++k) {
        at.P(model::Atom_Column::X + k) = o.P(model::Atom_Column::X + k);
        at.C(model::Atom_Column::X + k) = o.C(model::Atom_Column::X + k);
      }
      if (at.N_t != 0) {
        // The codes are copied but not the betas themselves, so atoms sharing a site may start
        // from different values.
        for (int k = 0; k < 6; ++k) at.C(model::Atom_Column::Beta11 + k) = o.C(model::Atom_Column::Beta11 + k);
      } else {
        at.C(model::Atom_Column::Biso) = o.C(model::Atom_Column::Biso);
      }
    }
    // The coordinate commands, types and SAME pairs below are not applied to such an atom; it
    // carries what the earlier one ended up with.
    if (same_site) continue;
    const orbelin::Vec3F x = {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)};
    // Found once and passed to both constraint calls, so positions and betas are tied by the same
    // operators.
    const Site_Operators site = Site_Operators_Of(x, ph.Spg);
    // Vary lists and flag.
    // Coordinate k (1 x, 2 y, 3 z), as the vary and fix lists count them.
    auto coordinate = [&](int k) -> float& { return at.C(model::Atom_Column::X + (k - 1)); };
    // Only an empty code is filled, so codewords from the control file are kept and the first
    // command to reach a coordinate wins.
    auto vary_coord = [&](int k, float v) {
      if (std::abs(coordinate(k)) < 0.001f) coordinate(k) = v;
    };
    if (in_list(c.vary[XYZ], label))
      for (int k = 1; k <= 3; ++k) vary_coord(k, 1.0f);
    for (int k = 1; k <= 3; ++k)
      if (in_list(c.vary[static_cast<std::size_t>(k)], label)) vary_coord(k, 1.0f);
    // Comes after the lists, so coordinates filled by name keep the multiplier 1 and the phase
    // multiplier reaches just those still empty.
    if (c.vary_xyz)
      for (int k = 1; k <= 3; ++k) vary_coord(k, c.xyz_multiplier);
    // FIX_ types, SAME pairs, fix lists and flags.
    const std::string typ = at.Typ.substr(0, 4);
    // Clears every column of the atom, including codes set by the vary steps above.
    for (const std::string& t : c.fix_types)
      if (t == typ)
        for (model::Param_Slot& column : at.Par) column.code = 0.0f;
    // The first pair that matches the type is used. A value such as -0.5 also sets Biso to 0.5,
    // while a positive or unreadable one leaves Biso alone and just ties it: number 12 gives the
    // code 121.
    for (const auto& s : c.same) {
      if (s.type.substr(0, 4) != typ) continue;
      float v = 0.0f;
      if (run::Read_Free_Form(s.value, v) && v < 0.0f) at.P(model::Atom_Column::Biso) = std::abs(v);
      at.C(model::Atom_Column::Biso) = 10.0f * static_cast<float>(s.number) + 1.0f;
      break;
    }
    // Fixes follow SAME and the vary steps, so they have the last word before symmetry is applied.
    if (in_list(c.fix[XYZ], label) || c.fix_xyz)
      for (int k = 1; k <= 3; ++k) coordinate(k) = 0.0f;
    for (int k = 1; k <= 3; ++k)
      if (in_list(c.fix[static_cast<std::size_t>(k)], label)) coordinate(k) = 0.0f;
    if (in_list(c.fix[B], label)) {
      if (aniso) {
        for (int k = 0; k < 6; ++k) at.C(model::Atom_Column::Beta11 + k) = 0.0f;
      } else {
        at.C(model::Atom_Column::Biso) = 0.0f;
      }
    }
    // Unlike the label list, the phase flag clears the Biso code of anisotropic atoms too.
    if (c.fix_b) {
      at.C(model::Atom_Column::Biso) = 0.0f;
      if (aniso)
        for (int k = 0; k < 6; ++k) at.C(model::Atom_Column::Beta11 + k) = 0.0f;
    }
    // Site constraints.
    std::array<float, 3> pc = {at.C(model::Atom_Column::X), at.C(model::Atom_Column::Y), at.C(model::Atom_Column::Z)};
    // Must come last: it numbers the bare multipliers left by the vary steps and ties what
    // remains. Fixing x at x,-x,z thus fixes y as well.
    Get_atompos_ctr(x, ph.Spg, m.Maximum_Lcode, pc, &site);
    for (int k = 0; k < 3; ++k) at.C(model::Atom_Column::X + k) = pc[static_cast<std::size_t>(k)];
    if (aniso) {
      std::array<float, 6> b{}, bc{};
      for (int k = 0; k < 6; ++k) {
        b[static_cast<std::size_t>(k)] = at.P(model::Atom_Column::Beta11 + k);
        bc[static_cast<std::size_t>(k)] = at.C(model::Atom_Column::Beta11 + k);
      }
      // Corrects the beta values along with their codes, so both are written back.
      get_atombet_ctr(x, b, ph.Spg, m.Maximum_Lcode, bc, &site);
      for (int k = 0; k < 6; ++k) {
        at.P(model::Atom_Column::Beta11 + k) = b[static_cast<std::size_t>(k)];
        at.C(model::Atom_Column::Beta11 + k) = bc[static_cast<std::size_t>(k)];
      }
    }
  }
}

}  // namespace

void Iso_To_Aniso_Betas(const PCR_Model& m, int phase, float b, float b_code,
                        std::array<float, 6>& betas, std::array<float, 6>& codes) {
  const auto& g = m.phase(phase).Cell.GR;
  const float q = b / 4.0f;
  // Each beta is b / 4 times the matching element of GR, in the order 11, 22, 33, 12, 13, 23.
  betas = {q * g[0][0], q * g[1][1], q * g[2][2], q * g[0][1], q * g[0][2], q * g[1][2]};
  // The first beta inherits the codeword of b. The others get a multiplier without a number, which
  // get_atombet_ctr later numbers or ties.
  codes = {b_code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
}

void Set_Phase_Symmetry_Constraints(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  // When the range check fails, the model is left as it was.
  if (!Check_Codeword_Range(rc)) return;
  // Must precede the loop, or new numbers could collide with those already in the codewords.
  m.Maximum_Lcode = Highest_Param_Number(m);
  Tolerance_Guard tolerance;
  for (int k = 1; k <= m.Nph; ++k) {
    negative_vectors(rc, k);
    // Limits in the phase name, like the negative vectors, are handled even for phases skipped by
    // the next test.
    apply_dlim(rc, k, m.phase(k).Name);
    if (!m.Aut || m.Cry == model::cry::Annealing) continue;
    Phase_Commands c;
    read_commands(rc, k, c);
    cell_codes(rc, k, c);
    const int jbt = std::abs(m.phase(k).Jbt);
    // Nuclear is compared with the signed Jbt, the other two kinds with its absolute value, so
    // they match for either sign.
    if (m.phase(k).Jbt == model::jbt::Nuclear || jbt == model::jbt::Symmetry_Modes || jbt == model::jbt::Nuclear_Magnetic) atom_constraints(rc, k, c);
  }
}

}  // namespace engine::refine
