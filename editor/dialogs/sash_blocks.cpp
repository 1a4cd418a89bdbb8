/*
 * Shows the form-factor records of one phase's SASH atoms as blocks of three grid rows and carries
 * edits back to the model. Rebuild_Sash_Blocks lays the blocks out and fills new ones,
 * Sash_Block_States locks the cells that type and count leave unused, Read_Sash_Blocks turns the
 * blocks into records, and Store_Sash_Records splices these into the model's list. Records are
 * found by counting SASH atoms and not through Spc, so the counts here must all use Is_Sash_Atom.
 */
#include "editor/dialogs/sash_blocks.h"

#include <algorithm>
#include <cmath>

#include "editor/dialogs/dialog_support.h"
#include "guikit/dialogs.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::model::Form_Factor_Table_Record;
using engine::model::PCR_Model;
const char* const Matrix_Format = "(f8.4)";
// Columns 3 to 5 hold a matrix row; the twelve index cells run from column 8 to 19, the width
// Rebuild_Sash_Blocks passes on.
constexpr int Col_Type = 1, Col_N = 6, Col_Index = 7, Col_First = 8;

// The number of SASH atoms in the phases before p.
int Records_Before(const PCR_Model& m, int p) {
  int n = 0;
  for (int i = 1; i <= m.atoms_before(p); ++i) n += Is_Sash_Atom(m.atom(i)) ? 1 : 0;
  return n;
}

// The record of atom row r of phase p as the model holds it, or nothing.
const Form_Factor_Table_Record* Model_Record(const PCR_Model& m, int p, int r) {
  // A row outside the phase, beyond the atom list, of another kind of atom or without a record
  // gives null. With two SASH atoms in earlier phases and one in a row above r, k is 3, the fourth
  // record.
  const int s = m.atoms_before(p);
  if (r < 1 || r > m.phase(p).Nat || s + r > static_cast<int>(m.Atoms.size()) || !Is_Sash_Atom(m.atom(s + r)))
    return nullptr;
  int k = Records_Before(m, p);
  for (int i = 1; i < r; ++i) k += Is_Sash_Atom(m.atom(s + i)) ? 1 : 0;
  return k < static_cast<int>(m.Form_Factor_Tables.size()) ? &m.Form_Factor_Tables[static_cast<std::size_t>(k)] : nullptr;
}

bool Cubic(const std::string& key) { return orbelin::text::Trim(key) == "klj"; }

// Writes one of a block's three rows: matrix row `part` and the part-th index of each coefficient.
// For part 2 these are matrix elements 3, 4 and 5 and Index[j][1].
void Fill_Row(int grid, int row, int part, const Form_Factor_Table_Record& t) {
  // An unknown type selects nothing.
  if (Cubic(t.Key) || orbelin::text::Trim(t.Key) == "ylmp") guikit::Grid_Put_Option(grid, row, Col_Type, Cubic(t.Key) ? 2 : 1);
  for (int c = 0; c < 3; ++c)
    guikit::Grid_Put_Real(grid, row, 3 + c, t.Matrix[static_cast<std::size_t>(3 * (part - 1) + c)], Matrix_Format);
  if (part == 1) guikit::Grid_Put_Integer(grid, row, Col_N, t.N);
  // A klj record uses two indices, so its third row gets a matrix row but no index cells.
  if (part == 3 && Cubic(t.Key)) return;
  for (int j = 0; j < std::clamp(t.N, 0, 12); ++j)
    guikit::Grid_Put_Integer(grid, row, Col_First + j, t.Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(part - 1)]);
}

}  // namespace

bool Is_Sash_Atom(const engine::model::Atom_Record& a) {
  return (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) && orbelin::text::Trim(a.Typ) == "SASH";
}

void Sash_Block_States(int grid, const std::vector<int>& keys) {
  for (std::size_t k = 0; k + 2 < keys.size(); k += 3) {
    const int first = static_cast<int>(k) + 1;
    const bool cubic = guikit::Grid_Get_Option(grid, first, Col_Type) == 2;
    // Clears an error left by earlier calls, so the check below speaks of this cell alone. A count
    // that cannot be read locks all the index cells.
    guikit::Info_Error();
    long n = guikit::Grid_Get_Integer(grid, first, Col_N);
    if (guikit::Info_Error() != guikit::Error_None) n = 0;
    n = std::clamp(n, 0L, 12L);
    for (int part = 1; part <= 3; ++part) {
      const int row = first + part - 1;
      const char* index_name = part == 1 ? "l" : part == 2 ? (cubic ? "j" : "m") : (cubic ? "" : "m");
      guikit::Grid_Put_Text(grid, row, Col_Index, index_name);
      guikit::Grid_Cell_State(grid, row, 2, guikit::Field_State::Read_Only);
      guikit::Grid_Cell_State(grid, row, Col_Index, guikit::Field_State::Read_Only);
      if (part > 1) {
        guikit::Grid_Cell_State(grid, row, Col_Type, guikit::Field_State::Read_Only);
        guikit::Grid_Cell_State(grid, row, Col_N, guikit::Field_State::Read_Only);
        guikit::Grid_Put_Option(grid, row, Col_Type, cubic ? 2 : 1);
      }
      for (int j = 0; j < 12; ++j) {
        const bool used = j < n && !(part == 3 && cubic);
        guikit::Grid_Cell_State(grid, row, Col_First + j, used ? guikit::Field_State::Enabled : guikit::Field_State::Read_Only);
      }
    }
  }
}

void Rebuild_Sash_Blocks(int grid, const PCR_Model& m, int p, int nat, const std::vector<int>& sash_rows,
                         std::vector<int>& keys) {
  std::vector<int> now;
  // A key is ten times the atom row plus the part: row 12 gives 121, 122 and 123, and key / 10 and
  // key % 10 take it apart again.
  for (std::size_t k = 0; k < sash_rows.size() && k < static_cast<std::size_t>(Max_Sash_Blocks); ++k)
    for (int part = 1; part <= 3; ++part) now.push_back(sash_rows[k] * 10 + part);
  // With the same owners in the same order the grid is left alone, with whatever was typed in it.
  if (now == keys) return;
  keys = Follow_Owner_Rows(
      grid, 19, keys, now,
      [&](int row, int key) {
        const int r = key / 10;
        if (r > nat) return;
        if (const Form_Factor_Table_Record* t = Model_Record(m, p, r)) Fill_Row(grid, row, key % 10, *t);
      },
      [](int key) { return key % 10 == 1 ? Atom_Row_Label(key / 10) : std::string(); });
  Sash_Block_States(grid, keys);
}

bool Read_Sash_Blocks(int grid, const PCR_Model& m, int p, int nat, const std::vector<int>& keys,
                      std::vector<Form_Factor_Table_Record>& records) {
  records.clear();
  bool ok = true;
  for (std::size_t k = 0; k + 2 < keys.size(); k += 3) {
    const int first = static_cast<int>(k) + 1, r = keys[k] / 10;
    Form_Factor_Table_Record t;
    t.Key = "ylmp";
    t.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Starting from the model's record keeps what is not read from the grid, such as the third
    // indices of a klj record.
    if (r <= nat)
      if (const Form_Factor_Table_Record* was = Model_Record(m, p, r)) t = *was;
    const int type = guikit::Grid_Get_Option(grid, first, Col_Type);
    if (type == 1) t.Key = "ylmp";
    if (type == 2) t.Key = "klj";
    guikit::Info_Error();
    const long n = guikit::Grid_Get_Integer(grid, first, Col_N);
    // A block with a bad count adds no record, so after a false return the records may no longer
    // line up with the blocks.
    if (guikit::Info_Error() != guikit::Error_None || n < 0 || n > 12) {
      ok = false;
      continue;
    }
    t.N = static_cast<int>(n);
    for (int part = 1; part <= 3; ++part) {
      const int row = first + part - 1;
      guikit::Info_Error();
      for (int c = 0; c < 3; ++c)
        t.Matrix[static_cast<std::size_t>(3 * (part - 1) + c)] = static_cast<float>(guikit::Grid_Get_Real(grid, row, 3 + c));
      if (!(part == 3 && Cubic(t.Key)))
        for (int j = 0; j < t.N; ++j)
          t.Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(part - 1)] =
              static_cast<int>(guikit::Grid_Get_Integer(grid, row, Col_First + j));
      if (guikit::Info_Error() != guikit::Error_None) ok = false;
    }
    records.push_back(std::move(t));
  }
  return ok;
}

void Store_Sash_Records(PCR_Model& m, int p, const std::vector<engine::model::Atom_Record>& old_atoms,
                        const std::vector<int>& shown_rows, std::vector<Form_Factor_Table_Record> records) {
  const int base = std::min(Records_Before(m, p), static_cast<int>(m.Form_Factor_Tables.size()));
  // The records the phase's SASH atoms had, by atom row.
  std::vector<const Form_Factor_Table_Record*> had(old_atoms.size() + 1, nullptr);
  int old_count = 0;
  for (std::size_t i = 0; i < old_atoms.size(); ++i) {
    if (!Is_Sash_Atom(old_atoms[i])) continue;
    const int k = base + old_count++;
    if (k < static_cast<int>(m.Form_Factor_Tables.size())) had[i + 1] = &m.Form_Factor_Tables[static_cast<std::size_t>(k)];
  }
  // The pointers in `had` lead into the model's list, so this copy must be complete before the
  // erase below.
  std::vector<Form_Factor_Table_Record> phase_records;
  const int s = m.atoms_before(p);
  for (int r = 1; r <= m.phase(p).Nat; ++r) {
    if (!Is_Sash_Atom(m.atom(s + r))) continue;
    const auto shown = std::find(shown_rows.begin(), shown_rows.end(), r);
    const std::size_t at = static_cast<std::size_t>(shown - shown_rows.begin());
    // Rows beyond the shown blocks have no entry in `records` and fall back to the record the atom
    // had.
    if (shown != shown_rows.end() && at < records.size()) {
      phase_records.push_back(records[at]);
    } else if (r < static_cast<int>(had.size()) && had[static_cast<std::size_t>(r)]) {
      phase_records.push_back(*had[static_cast<std::size_t>(r)]);
    } else {
      Form_Factor_Table_Record t;
      t.Key = "ylmp";
      t.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      phase_records.push_back(t);
    }
  }
  const auto first = m.Form_Factor_Tables.begin() + base;
  const int end = std::min(base + old_count, static_cast<int>(m.Form_Factor_Tables.size()));
  m.Form_Factor_Tables.erase(first, m.Form_Factor_Tables.begin() + end);
  // The erase invalidates iterators from its position on, so the place is computed afresh. With
  // base 1, one old record and two new ones, the record at 1 gives way to two and those of later
  // phases move up by one.
  m.Form_Factor_Tables.insert(m.Form_Factor_Tables.begin() + base, phase_records.begin(), phase_records.end());
  int k = 0;
  // The renumbering covers all phases, because a changed count here shifts the records of the
  // later ones.
  for (engine::model::Atom_Record& a : m.Atoms)
    if (Is_Sash_Atom(a)) a.Spc = ++k;
}

}  // namespace editor::dialogs
