/*
 * Tallies atoms by element-table row, then turns the tally into a formula string and a weight.
 * Each entry point fills its own local counter and reads it once at the end, so the input order
 * has no effect on the output.
 */
#include "orbelin/molecules/formula.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "orbelin/tables/element_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::molecules {

namespace {

class Element_Counts {
 public:
  void add(std::string_view label) {
    const int row = tables::Element_Row_Of(tables::Chem_Symbol_From_Label(label));
    // Rows count from 1, hence the shift; a row of 0 or less adds to neither formula nor weight.
    if (row > 0) ++counts_[static_cast<std::size_t>(row - 1)];
  }

  void result(std::string& formula, float* weight) const {
    formula.clear();
    float sum = 0.0f;
    for (std::size_t j = 0; j < counts_.size(); ++j) {
      if (counts_[j] == 0) continue;
      const tables::Element_Record& e = tables::Element_Table[j];
      // "FE" is written Fe, "C " C.
      std::string symbol(text::Trim_Right(e.Symbol));
      // The size test protects one-letter symbols, which have no second character once trimmed.
      if (symbol.size() > 1) symbol[1] = text::Lower_Case(symbol.substr(1, 1))[0];
      formula += symbol + text::Adjust_Left(text::Write_I(counts_[j], 5));
      sum += static_cast<float>(counts_[j]) * e.Atomic_Weight;
    }
    // The weight is optional: a null pointer skips only this store.
    if (weight) *weight = sum;
  }

 private:
  std::array<int, tables::Element_Table_Rows> counts_{};
};

}  // namespace

void Get_Formula_Atoms(const crystal::Atom_List& atoms, std::string& formula, float* weight) {
  Element_Counts counts;
  // The smaller bound counts: entries past Count are ignored, and a Count above the vector size
  // cannot run off its end.
  const int n = std::min(atoms.Count, static_cast<int>(atoms.Atoms.size()));
  for (int i = 0; i < n; ++i) counts.add(atoms.Atoms[static_cast<std::size_t>(i)].Chem_Symbol);
  counts.result(formula, weight);
}

void Get_Formula_Crystal(const Molecular_Crystal& c, std::string& formula, float* weight) {
  Element_Counts counts;
  const int n_free = std::min(c.N_Free, static_cast<int>(c.Free_Atom.size()));
  for (int i = 0; i < n_free; ++i) counts.add(c.Free_Atom[static_cast<std::size_t>(i)].Chem_Symbol);
  const int n_mol = std::min(c.N_Mol, static_cast<int>(c.Mol.size()));
  // Within a molecule the length of Atom_Type decides, not Natoms.
  for (int m = 0; m < n_mol; ++m)
    for (const std::string& type : c.Mol[static_cast<std::size_t>(m)].Atom_Type) counts.add(type);
  counts.result(formula, weight);
}

void Get_Formula_Molecule(const Molecule_Type& molecule, std::string& formula, float* weight) {
  Element_Counts counts;
  for (const std::string& type : molecule.Atom_Type) counts.add(type);
  counts.result(formula, weight);
}

}  // namespace orbelin::molecules
