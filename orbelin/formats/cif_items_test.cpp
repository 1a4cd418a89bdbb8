/*
 * Runs the CIF item readers, and the scanner itself, over small texts written in the tests. The
 * case tables go through Lines_Of to the reader under test, with the case text as the trace so
 * that a failure names its row. The readers take the start line by reference and may move it, so
 * it is set back to 0 before the same lines are read again.
 */
#include "orbelin/formats/cif_items.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/formats/cif_scan.h"
#include "orbelin/formats/fixtures_test.h"

namespace orbelin::formats {
namespace {

using fixtures::Lines_Of;

// The number in brackets counts units of the last written digit: 5.4321(3) has the uncertainty
// 0.0003 and 1234(5) has 5. An unknown value, or two values for one name, leaves the length at its
// default of 1.
TEST(CifItems, CellValuesOneValueEachWithUncertainty) {
  struct Case {
    std::string text;
    float a, sa;
  };
  const std::vector<Case> cases = {
      {"_cell_length_a 5.4321(3)", 5.4321f, 0.0003f},
      {"_CELL_LENGTH_A 7.1", 7.1f, 0.0f},
      {"_cell_length_a 1234(5)", 1234.0f, 5.0f},
      {"_cell_length_a 5.4321(3) # refined", 5.4321f, 0.0003f},
      {"_cell_length_a\n  5.25(2)", 5.25f, 0.02f},  // the value on the next line
      {"_cell_length_a ?", 1.0f, 0.0f},
      {"_cell_length_a 5.43 5.44", 1.0f, 0.0f},                      // two values
      {"_cell_length_a_esd 0.1\n_cell_length_a 3.5", 3.5f, 0.0f},    // whole names
      {"# _cell_length_a 9.9\n_cell_length_a 3.5", 3.5f, 0.0f},      // comment lines
      {";\n_cell_length_a 9.9\n;\n_cell_length_a 3.5", 3.5f, 0.0f},  // text fields
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Beta follows every case, so a refused or unusual length must not keep later items from being
    // read.
    const auto lines = Lines_Of(c.text + "\n_cell_angle_beta 90.00(3)\n");
    std::array<float, 6> cell{}, sigma{};
    int start = 0;
    Read_Cif_Cell(lines, start, 100, cell, &sigma);
    EXPECT_FLOAT_EQ(cell[0], c.a);
    EXPECT_NEAR(sigma[0], c.sa, 1e-7f);
    EXPECT_FLOAT_EQ(cell[1], 1.0f);
    EXPECT_FLOAT_EQ(cell[4], 90.0f);
    // Gamma is 90 without being given, so the value 90 alone would not prove that beta was read;
    // its uncertainty does.
    EXPECT_NEAR(sigma[4], 0.03f, 1e-7f);
    EXPECT_FLOAT_EQ(cell[5], 90.0f);
  }
}

TEST(CifItems, SymbolsTheirSuffixesAndBothDialects) {
  struct Case {
    std::string text;
    std::string hm, hall;
  };
  // Only a bare ? means unknown; in quotes it is kept as text. A trailing Z or S is dropped, R
  // becomes :R and S1 becomes :1, while H stays as written. With both Hall names present, the
  // value of _symmetry_space_group_name_Hall, which also stands first, is expected.
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_H-M 'P 21/c'", "P 21/c", ""},
      {"_symmetry_space_group_name_H-M\n'P n m a'", "P n m a", ""},
      {"_symmetry_space_group_name_H-M P 21/c", "P 21/c", ""},  // unquoted
      {"_symmetry_space_group_name_H-M ?", "", ""},
      {"_symmetry_space_group_name_H-M '?'", "?", ""},
      {"_symmetry_space_group_name_H-M 'F d -3 m Z'", "F d -3 m", ""},
      {"_symmetry_space_group_name_H-M 'F d -3 m S'", "F d -3 m", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c R'", "R -3 c :R", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c H'", "R -3 c H", ""},
      {"_symmetry_space_group_name_H-M 'F d -3 m :2'", "F d -3 m :2", ""},
      {"_symmetry_space_group_name_H-M 'P 4/n S1'", "P 4/n :1", ""},
      {"_symmetry_space_group_name_H-M 'R -3 m :R'", "R -3 m :R", ""},
      {"_space_group_name_H-M_alt 'P 63/m m c'\n_space_group_name_Hall '-P 6c 2c'", "P 63/m m c",
       "-P 6c 2c"},
      {"_symmetry_space_group_name_Hall '-P 2ybc'\n_space_group_name_Hall '-P 1'", "", "-P 2ybc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = Lines_Of(c.text);
    // Both start as "x" because many cases expect an empty symbol, which an untouched empty string
    // would also satisfy.
    std::string hm = "x", hall = "x";
    int start = 0;
    Read_Cif_HM(lines, start, 100, hm);
    start = 0;
    Read_Cif_Hall(lines, start, 100, hall);
    EXPECT_EQ(hm, c.hm);
    EXPECT_EQ(hall, c.hall);
  }
}

TEST(CifItems, OperatorLoopsEndAtTheNextItem) {
  struct Case {
    std::string text;
    std::vector<std::string> ops;
  };
  // The first case has an id column before the operators, so they must be found by column name. In
  // the last case the quoted text belongs to no operator item and the list must come back empty.
  const std::vector<Case> cases = {
      {"loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 'x, y, z'\n"
       "2 '-x, -y, -z'\n\n",
       {"x, y, z", "-x, -y, -z"}},
      // Unquoted operators, then a loop of quoted texts with no blank line.
      {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,z\nloop_\n_atom_type_symbol\n"
       "_atom_type_scat_source\nI 'International Tables'\n",
       {"x,y,z", "-x,-y,z"}},
      {"loop_\n_space_group_symop_operation_xyz\n'x, y, z'\n# comment\n'-x, y, -z'\n"
       "_cell_length_a 5\n",
       {"x, y, z", "-x, y, -z"}},
      {"_symmetry_equiv_pos_as_xyz 'x, y, z'\n", {"x, y, z"}},
      {"_cell_length_a 5\n'x, y, z'\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = Lines_Of(c.text);
    // The reader must replace the list, not append to it, even when it finds no operators.
    std::vector<std::string> ops{"stale"};
    int start = 0;
    Read_Cif_SymOps(lines, start, 100, ops);
    EXPECT_EQ(ops, c.ops);
  }
}

TEST(CifItems, FormulaTitleNameWavelengthAndZ) {
  struct Formula_Case {
    std::string value;
    std::vector<std::string> symbols;
    std::vector<float> numbers;
  };
  const std::vector<Formula_Case> formulas = {
      {"'C12 H22 O11'", {"C", "H", "O"}, {12, 22, 11}},
      {"'Ca F2'", {"Ca", "F"}, {1, 2}},
      {"'Si0.5 O'", {"Si", "O"}, {0.5f, 1}},
      {"'Fe2 O3'", {"Fe", "O"}, {2, 3}},
      {"\"Ce2 Se3\"", {"Ce", "Se"}, {2, 3}},
      {"?", {}, {}},
  };
  for (const auto& f : formulas) {
    SCOPED_TRACE(f.value);
    const auto lines = Lines_Of("_chemical_formula_sum " + f.value);
    int start = 0, n = -1;
    std::vector<std::string> symbols;
    std::vector<float> numbers;
    Read_Cif_Formula(lines, start, 10, n, symbols, &numbers);
    EXPECT_EQ(n, static_cast<int>(f.symbols.size()));
    EXPECT_EQ(symbols, f.symbols);
    EXPECT_EQ(numbers, f.numbers);
  }

  struct Text_Case {
    std::string text, title;
  };
  // Lines of a text field are joined by a blank, and a field holding just ? counts as no title. In
  // the last case the unquoted words are one title, though the scanner splits them into separate
  // values.
  const std::vector<Text_Case> titles = {
      {"_publ_section_title\n;\nThe Atomic Structure\nof Carborundum\n;",
       "The Atomic Structure of Carborundum"},
      {"_publ_section_title\n; ?\n;", ""},
      {"_publ_section_title 'Iron oxide'", "Iron oxide"},
      {"_publ_section_title\n Magnesium diiodide, MgI~2~", "Magnesium diiodide, MgI~2~"},
  };
  for (const auto& t : titles) {
    SCOPED_TRACE(t.text);
    const auto lines = Lines_Of(t.text);
    int start = 0;
    std::string title = "x";
    Read_Cif_Title(lines, start, 10, title);
    EXPECT_EQ(title, t.title);
  }

  const auto lines = Lines_Of(
      "_chemical_name_common ?\n_chemical_name_systematic 'Silicon carbide'\n"
      "_diffrn_radiation_wavelength 1.5406\n_cell_formula_units_Z 4\n");
  int start = 0;
  std::string name;
  Read_Cif_ChemName(lines, start, 10, name);
  EXPECT_EQ(name, "Silicon carbide");
  float lambda = 0;
  start = 0;
  Read_Cif_Wavelength(lines, start, 10, lambda);
  EXPECT_FLOAT_EQ(lambda, 1.5406f);
  // The reader leaves start on the item's own line, index 2 counted from 0.
  EXPECT_EQ(start, 2);
  int z = 0;
  start = 0;
  Read_Cif_Z(lines, start, 10, z);
  EXPECT_EQ(z, 4);
  // lambda and z still hold 1.5406 and 4 here, so the defaults 0.71073 and 0 must overwrite them.
  const auto empty = Lines_Of("_cell_length_a 5\n");
  start = 0;
  Read_Cif_Wavelength(empty, start, 10, lambda);
  Read_Cif_Z(empty, start, 10, z);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_EQ(z, 0);
}

TEST(CifScan, QuotesTextFieldsAndLoops) {
  // The loop's names share the "loop_" line, and its second row takes a text field from later
  // lines as its second value. The seven values 1, a b, 2, field, 3, 4, 5 make three rows of two
  // with one left over.
  const auto lines = Lines_Of(
      "data_x\n_a 'it''s here' \n_b \"say \"hi\"now\"\n_c\n;\nline one\nline two\n;\n"
      "loop_ _l1 _l2\n1 'a b'\n2\n;\nfield\n;\n3 4 5\n_d done\n");
  Cif_Scan scan;
  Scan_Cif(lines, 0, 100, scan);
  ASSERT_NE(scan.Item("_a"), nullptr);
  EXPECT_EQ(scan.Item("_a")->value.text, "it''s here");
  EXPECT_EQ(scan.Item("_B")->value.text, "say \"hi\"now");  // a quote closes before a blank
  EXPECT_TRUE(scan.Item("_c")->value.text_field);
  EXPECT_EQ(scan.Item("_c")->value.text, "line one\nline two");
  const Cif_Loop* loop = scan.Loop("_l2");
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(loop->rows.size(), 3u);
  EXPECT_EQ(loop->rows[0][1].text, "a b");
  EXPECT_EQ(loop->rows[1][1].text, "field");
  EXPECT_EQ(loop->partial, 1);  // "5" has no partner
  EXPECT_EQ(scan.Item("_d")->value.text, "done");
}

}  // namespace
}  // namespace orbelin::formats
