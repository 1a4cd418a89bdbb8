/*
 * Edits the pattern, phase and atom tables of a loaded model by describing each change as slot
 * edits and handing them to the table schema, which moves the records. Deleting and copying check
 * their arguments first, so a refusal comes before any table is touched; what the moves leave
 * stale is mended only after they succeed. That is the pattern to plot, and the atom numbers
 * packed in satellite slots, which the helpers below decode, shift and encode. NPATT and Nph still
 * hold the old counts throughout, so a new record is addressed as count + 1.
 */
#include "engine/control/model_edit.h"

#include <cmath>
#include <string>

#include "engine/control/label_tests.h"
#include "engine/model/flag_codes.h"
#include "engine/model/reset.h"
#include "engine/run/messages.h"
#include "engine/run/pattern_arrays.h"
#include "engine/run/table_schema.h"

namespace engine::control {

using run::Edit_Scope;
using model::PCR_Model;
using run::Run_Context;
using run::Slot_Edit;
using run::Table_Axis;
using run::Write_Msg;

namespace {

// Rounds to the nearest integer, halves away from zero. The values decoded here come from decimal
// fractions that binary floating point holds inexactly, so truncation could land one too low.
int nearest(double v) { return static_cast<int>(std::lround(v)); }

// The two reference atoms of a rigid-body satellite group, held in slot 16
// of the group's first atom as the first atom's number and, in two
// decimals, the second's (0: none).  Both are global atom numbers.
struct Satellite_References {
  int first = 0, second = 0;
};

constexpr model::Atom_Column Satellite_Slot = model::Place_Number<model::Atom_Column>(16);

// Whether atom i (1-based) of a rigid-body phase opens a satellite group.
bool is_satellite(const model::Phase_Record& ph, const model::Atom_Record& a) {
  // The sign of Jbt is ignored, and so is that of Rx, which counts once it rounds to 2 or -2. The
  // digit test comes first, so a label's number is looked at only when it has one.
  return std::abs(ph.Jbt) == model::jbt::Rigid_Body && !Has_No_Digit(a.Label) &&
         Label_Number_Is_One(a.Label) && std::abs(nearest(a.P(model::Atom_Column::Rx))) == 2;
}

// Splits the packed value: 3.04 gives first 3, and the remaining 0.04 times 100 rounds to second
// 4.
Satellite_References read_references(const model::Atom_Record& a) {
  const double v = a.P(Satellite_Slot);
  Satellite_References r;
  r.first = nearest(v);
  r.second = nearest(100.0 * (v - r.first));
  return r;
}

// The inverse packing: atoms 6 and 7 become 6.07.
float written_references(const Satellite_References& r) {
  return static_cast<float>(r.first + r.second / 100.0);
}

// Calls f(atom, references) for every satellite group opening in atoms
// first..last (1-based) of phase p.
template <class F>
void for_each_satellite(PCR_Model& m, int p, int first, int last, F&& f) {
  // The bound on Atoms.size() keeps the loop inside the table when the phase counts claim more
  // atoms than it holds. The references are handed over as decoded numbers, so a callback that
  // changes them must write them back into the atom itself.
  const model::Phase_Record& ph = m.phase(p);
  for (int i = first; i <= last && i <= static_cast<int>(m.Atoms.size()); ++i)
    if (is_satellite(ph, m.atom(i))) f(m.atom(i), read_references(m.atom(i)));
}

// Numbers outside lo..hi stay as they are. The callers' ranges start at 1 or higher, so a
// reference of 0, meaning none, is never shifted.
void shift_reference(int& atom, int lo, int hi, int by) {
  if (atom >= lo && atom <= hi) atom += by;
}

std::string number(int n) { return std::to_string(n); }

}  // namespace

bool Delete_Pattern(Run_Context& rc, int ip) {
  PCR_Model& m = rc.Model;
  const int n = m.NPATT;
  if (ip < 1 || ip > n) {
    Write_Msg(rc, " => Error deleting Pattern " + number(ip) + ": the model has " + number(n) +
                      " patterns");
    return false;
  }
  if (n <= 1) {
    Write_Msg(rc, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  // Slots count from 0 while patterns count from 1, hence ip - 1; the last value is the number of
  // slots removed.
  const Slot_Edit e{Slot_Edit::Kind::Remove, n, ip - 1, 1};
  if (!run::Apply_Slot_Edit(rc, Table_Axis::Pattern, e, Edit_Scope::Both)) {
    run::Report_Pattern_Arrays_Failure(rc);
    return false;
  }
  // Done only after the tables have moved, so a failed edit leaves the plot choice alone. With
  // pattern 2 deleted, a choice of 3 becomes 2, a choice of 2 becomes 1 and a choice of 1 stays.
  if (m.Pattern_To_Plot > ip)
    --m.Pattern_To_Plot;
  else if (m.Pattern_To_Plot == ip)
    m.Pattern_To_Plot = 1;
  return true;
}

bool Copy_Pattern(Run_Context& rc, int k) {
  PCR_Model& m = rc.Model;
  const int n = m.NPATT;
  // The limit is tested before k, so a full model reports the limit even when k is out of range
  // too.
  if (n >= model::NPATT_Max) {
    Write_Msg(rc,
              " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    Write_Msg(rc, " => Pattern " + number(k) + " not copied: " + number(n) +
                      " patterns loaded, the limit is " + number(model::NPATT_Max));
    return false;
  }
  if (k < 1 || k > n) {
    Write_Msg(rc, " => Error copying Pattern " + number(k) + ": the model has " + number(n) +
                      " patterns");
    return false;
  }
  const Slot_Edit e{Slot_Edit::Kind::Copy, n, k - 1, 1};
  if (!run::Apply_Slot_Edit(rc, Table_Axis::Pattern, e, Edit_Scope::Both)) {
    run::Report_Pattern_Arrays_Failure(rc);
    return false;
  }
  return true;
}

bool Append_Pattern(Run_Context& rc, bool work_arrays) {
  PCR_Model& m = rc.Model;
  const Slot_Edit e{Slot_Edit::Kind::Append, m.NPATT, 0, 1};
  // Unlike the copy, a failure here adds no message of its own; the caller has only the return
  // value.
  if (!run::Apply_Slot_Edit(rc, Table_Axis::Pattern, e, work_arrays ? Edit_Scope::Both : Edit_Scope::Model_Tables))
    return false;
  // The record exists only once the edit has grown the table, so the reset has to follow it.
  model::Reset_Pattern(m.pattern(m.NPATT + 1));
  return true;
}

bool Append_Phase(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  const Slot_Edit e{Slot_Edit::Kind::Append, m.Nph, 0, 1};
  if (!run::Apply_Slot_Edit(rc, Table_Axis::Phase, e, Edit_Scope::Model_Tables)) return false;
  // The phase is reset for as many patterns as the table holds, taken from its size and not from
  // NPATT.
  model::Reset_Phase(m.phase(m.Nph + 1), static_cast<int>(m.Patterns.size()));
  return true;
}

bool Delete_Phase(Run_Context& rc, int p) {
  PCR_Model& m = rc.Model;
  const int nph = m.Nph;
  if (nph <= 0) {
    Write_Msg(rc, " => Error deleting Phase. None phase is defined at the moment!");
    return false;
  }
  // p is also held against the table's real size, because its record is read just below to find
  // its atoms.
  if (p < 1 || p > nph || p > static_cast<int>(m.Phases.size())) {
    Write_Msg(rc, " => Error deleting Phase " + number(p) + ": the model has " + number(nph) +
                      " phases");
    return false;
  }
  // The atom bounds of phase p, fixed before anything moves.
  const int before = m.atoms_before(p), nat = std::max(m.phase(p).Nat, 0);
  // Taken before the edit, since atoms_before depends on the phase records that are about to move.
  const int total = m.atoms_before(nph + 1);
  // Both removals go in one call, so phases and atoms change together or not at all.
  const run::Axis_Edit edits[] = {
      {Table_Axis::Phase, {Slot_Edit::Kind::Remove, nph, p - 1, 1}},
      {Table_Axis::Atom, {Slot_Edit::Kind::Remove, total, before, nat}}};
  if (!run::Apply_Slot_Edits(rc, edits, Edit_Scope::Model_Tables)) {
    Write_Msg(rc, " => Error deleting Phase " + number(p) + ": no memory for the moved tables");
    return false;
  }
  // The satellites of the later phases, now phases p .. nph - 1, point at
  // atoms that moved down by nat.
  for (int q = p; q < nph; ++q)
    for_each_satellite(m, q, m.atoms_before(q) + 1, m.atoms_before(q + 1),
                       [&](model::Atom_Record& a, Satellite_References r) {
                         // Only atoms behind the deleted block are renumbered. Deleting a first
                         // phase of 2 atoms turns 3.04 into 1.02.
                         shift_reference(r.first, before + nat + 1, total, -nat);
                         shift_reference(r.second, before + nat + 1, total, -nat);
                         a.P(Satellite_Slot) = written_references(r);
                       });
  return true;
}

bool Copy_Phase(Run_Context& rc, int p) {
  PCR_Model& m = rc.Model;
  const int nph = m.Nph;
  if (nph >= model::NPHT) {
    Write_Msg(rc,
              " => Error copying the Phase. You already have the maximum number of phases allowed!");
    Write_Msg(rc, " => Phase " + number(p) + " not copied: " + number(nph) +
                      " phases loaded, the limit is " + number(model::NPHT));
    return false;
  }
  if (p < 1 || p > nph || p > static_cast<int>(m.Phases.size())) {
    Write_Msg(rc, " => Error copying Phase " + number(p) + ": the model has " + number(nph) +
                      " phases");
    return false;
  }
  // A negative atom count is treated as no atoms, which keeps the slot edit's length valid.
  const int offset = m.atoms_before(p), nat = std::max(m.phase(p).Nat, 0);
  const int total = m.atoms_before(nph + 1);
  // The limit itself is allowed: with NATS at 830, 416 + 414 atoms pass and 417 + 415 are refused.
  if (total + nat > model::NATS) {
    Write_Msg(rc,
              " => Error copying the Phase. The maximum number of atoms allowed was superada!");
    Write_Msg(rc, " => Phase " + number(p) + " not copied: " + number(total) + " + " + number(nat) +
                      " atoms, the limit is " + number(model::NATS));
    return false;
  }
  // The copied satellites point at the copied atoms, total - offset further
  // on; the second reference keeps two decimals.
  const int by = total - offset;
  // A trial run over the source phase: the callback shifts its own decoded numbers and writes
  // nothing back, so a refusal still finds the model untouched.
  bool fits = true;
  for_each_satellite(m, p, offset + 1, offset + nat, [&](model::Atom_Record&, Satellite_References r) {
    shift_reference(r.second, offset + 1, offset + nat, by);
    if (r.second > 99) fits = false;
  });
  if (!fits) {
    Write_Msg(rc, " => Error copying Phase " + number(p) +
                      ": a satellite reference atom of the copy would pass atom 99");
    return false;
  }
  // The nat atom slots starting at offset are duplicated behind slot total - 1, in the same call
  // as the phase record.
  const run::Axis_Edit edits[] = {{Table_Axis::Phase, {Slot_Edit::Kind::Copy, nph, p - 1, 1}},
                                  {Table_Axis::Atom, {Slot_Edit::Kind::Copy, total, offset, nat}}};
  if (!run::Apply_Slot_Edits(rc, edits, Edit_Scope::Model_Tables)) {
    Write_Msg(rc, " => Error copying Phase " + number(p) + ": no memory for the copied tables");
    return false;
  }
  // The copy is phase nph + 1 while Nph is not raised yet; its atoms follow
  // the last atom of the model.
  const model::Phase_Record& source = m.phase(nph + 1);
  for (int i = total + 1; i <= total + nat; ++i) {
    model::Atom_Record& a = m.atom(i);
    // The test needs the phase type as well as the atom, and the copied record carries the same
    // type as its source.
    if (!is_satellite(source, a)) continue;
    Satellite_References r = read_references(a);
    // The copied atoms still hold the source's numbers, so the range to match is the source's.
    // With offset 2, 3 atoms and a total of 5, by is 3 and 3.04 becomes 6.07; a reference outside
    // the phase keeps its number.
    shift_reference(r.first, offset + 1, offset + nat, by);
    shift_reference(r.second, offset + 1, offset + nat, by);
    a.P(Satellite_Slot) = written_references(r);
  }
  return true;
}

}  // namespace engine::control
