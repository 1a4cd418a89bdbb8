/*
 * Checks the formula functions on small hand-made inputs, then on the g2 fixture against tabulated
 * formulas and weights. Hand-made weights are compared with sums taken from the same element
 * table, so those cases test the counting and not the table's values.
 */
#include "orbelin/molecules/formula.h"

#include <gtest/gtest.h>

#include <map>

#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/tables/element_table.h"

namespace orbelin::molecules {
namespace {

// The symbol must have a row, because the index is the row minus one.
float weight_of(const char* symbol) {
  return tables::Element_Table[static_cast<std::size_t>(tables::Element_Row_Of(symbol) - 1)]
      .Atomic_Weight;
}

crystal::Atom_List atoms_of(const std::vector<std::string>& symbols) {
  crystal::Atom_List list;
  crystal::Allocate_Atom_List(static_cast<int>(symbols.size()), list);
  for (std::size_t i = 0; i < symbols.size(); ++i) list.Atoms[i].Chem_Symbol = symbols[i];
  return list;
}

TEST(GetFormula, CountsByElementInTableOrder) {
  // The stale starting values show that an empty list still overwrites both outputs.
  std::string formula = "old";
  float weight = -1;
  Get_Formula_Atoms(atoms_of({}), formula, &weight);
  EXPECT_EQ(formula, "");
  EXPECT_EQ(weight, 0.0f);

  Get_Formula_Atoms(atoms_of({"fe", "Fe", "FE"}), formula, &weight);
  EXPECT_EQ(formula, "Fe3");
  EXPECT_FLOAT_EQ(weight, 3 * weight_of("Fe"));

  Molecule_Type m = testing::make_molecule('C', {{0, 0, 0}, {1, 0, 0}}, {}, {"C1", "ZE"});
  Get_Formula_Molecule(m, formula, &weight);
  EXPECT_EQ(formula, "C1Ze1");
  // ZE has its own row and appears in the formula, yet is expected to add nothing to the weight.
  EXPECT_EQ(weight, weight_of("C"));
  m.Atom_Type = {"DU", "DU"};
  Get_Formula_Molecule(m, formula, &weight);
  EXPECT_EQ(formula, "");
  EXPECT_EQ(weight, 0.0f);

  // Types such as C1 count as carbon in a crystal's molecules too.
  Molecular_Crystal c;
  Init_Molecular_Crystal(c, 2, 1);
  c.Free_Atom[0].Chem_Symbol = "O";
  c.Free_Atom[1].Chem_Symbol = "O";
  c.Mol[0] = testing::make_molecule('C', {{0, 0, 0}}, {}, {"C1"});
  Get_Formula_Crystal(c, formula, &weight);
  EXPECT_EQ(formula, "C1O2");
  // Exact equality works because the expected sum adds carbon before oxygen, the order in which
  // the counts are summed.
  EXPECT_EQ(weight, 1 * weight_of("C") + 2 * weight_of("O"));
}

TEST(GetFormula, LeavesTheElementTableBuilt) {
  tables::Build_Element_Table();
  std::string formula;
  Get_Formula_Atoms(atoms_of({"Si", "O", "O"}), formula);
  // O comes first although Si leads the list: table order decides.
  EXPECT_EQ(formula, "O2Si1");
  EXPECT_EQ(tables::Element_Table.size(), 108u);
}

// Every g2 molecule: the formula gemmi's atomic numbers order, the weight
// gemmi's atomic weights give.
TEST(GetFormula, G2MoleculesAgreeWithGemmi) {
  std::map<std::string, std::vector<std::string>> expected;
  // Rows are keyed by molecule name, their first field; a repeated name would keep its last row.
  for (const auto& r : testing::read_rows("g2_formulas.txt")) expected[r[0]] = r;
  int n = 0;
  for (const Molecule_Type& m : testing::g2_molecules()) {
    std::string formula;
    float weight = 0;
    Get_Formula_Molecule(m, formula, &weight);
    // A molecule without a row makes at() throw, which fails the test.
    const auto& r = expected.at(m.Name);
    EXPECT_EQ(formula, r[1]) << m.Name;
    // The tolerance is relative, 0.1 percent of the expected weight.
    EXPECT_NEAR(weight, std::stof(r[2]), 1e-3 * std::stof(r[2])) << m.Name;
    ++n;
  }
  // Without this count, a reader that stopped early would let the loop pass on few or no
  // molecules.
  EXPECT_EQ(n, 162);
}

}  // namespace
}  // namespace orbelin::molecules
