#pragma once
// The special form factors of the SASH atoms on the atoms page of plain
// phases: a block of three grid rows for each atom of form-factor kind whose
// type is SASH, holding its kind of angular functions, its 3 x 3 matrix, its
// number of coefficients and their indices.  The records of these atoms are
// numbered over all phases in atom order, as the control file keeps them.
#include <vector>

#include "engine/model/pcr_model.h"

namespace editor::dialogs {

inline constexpr int Max_Sash_Blocks = 20;  // the grid's 60 rows

// True for an atom whose control-file lines carry a form-factor table.
bool Is_Sash_Atom(const engine::model::Atom_Record& a);

// The blocks for the atom rows `sash_rows` (atom-grid rows, in order; at
// most Max_Sash_Blocks are shown): blocks of atoms that had one keep what
// was typed in them, a new one shows the atom's record from the model when
// atom row r <= `nat` had one.  `keys` holds the grid's row owners between
// calls.
void Rebuild_Sash_Blocks(int grid, const engine::model::PCR_Model& m, int p, int nat, const std::vector<int>& sash_rows,
                         std::vector<int>& keys);
// The read-only cells of each block follow its type and number of
// coefficients as the grid now holds them.
void Sash_Block_States(int grid, const std::vector<int>& keys);
// The records the blocks hold, in block order; false when a cell read holds
// no number or a number of coefficients is outside 0 to 12.
bool Read_Sash_Blocks(int grid, const engine::model::PCR_Model& m, int p, int nat, const std::vector<int>& keys,
                      std::vector<engine::model::Form_Factor_Table_Record>& records);
// Puts the records of phase p's SASH atoms in place after its atoms were
// stored: the atom in row r of `shown_rows` takes records[k] for the k-th
// shown row, any other SASH atom keeps the record it had (`old_atoms` are
// the phase's atoms before the store) or gets an empty one; the records of
// the other phases keep their data, and every SASH atom's Spc names its
// record again.
void Store_Sash_Records(engine::model::PCR_Model& m, int p, const std::vector<engine::model::Atom_Record>& old_atoms,
                        const std::vector<int>& shown_rows,
                        std::vector<engine::model::Form_Factor_Table_Record> records);

}  // namespace editor::dialogs
