/*
 * Checks both forms of the polyhedra file by comparing the written lines with literal text, so a
 * change of a column width or of the line order shows up here. One helper fills a two-phase model
 * and another writes phase 2 to a string stream and splits it into lines. The last test goes
 * through the overload that opens a real file in the run's directory.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// Phase 2 of two (phase 1 holds one atom) with the given atoms.
void phase(Output_Run& r, int jvi, const std::string& symbol, const std::vector<std::string>& labels) {
  model::PCR_Model& m = r.rc.Model;
  // The atom of phase 1 pushes those of phase 2 to list places 2 and up; a writer that ignored the
  // offset would print Zz1.
  m.phase(1).Nat = 1;
  m.Atoms.resize(1 + labels.size());
  m.atom(1).Label = "Zz1";
  model::Phase_Record& ph = m.phase(2);
  ph.Name = "Spinel test";
  ph.Symbol = symbol;
  ph.Jvi = jvi;
  ph.Nat = static_cast<int>(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    model::Atom_Record& a = m.atom(static_cast<int>(i) + 2);
    a.Label = labels[i];
    // X differs from atom to atom, so a wrong order would show, and these fractions are exact in
    // binary, so the printed decimals do not hang on rounding.
    a.P(model::Atom_Column::X) = 0.125f * static_cast<float>(i + 1);
    a.P(model::Atom_Column::Y) = 0.25f;
    a.P(model::Atom_Column::Z) = -0.5f;
  }
  m.phase_pattern(2, 1).Phase_Cell = {8.1f, 8.1f, 8.1f, 90.0f, 90.0f, 90.0f};
  orbelin::symmetry::Sym_Operator identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}};
  // Three different translations show that each one is written with its own row.
  orbelin::symmetry::Sym_Operator screw{{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0.0f, 0.5f, 0.25f}};
  ph.Spg.Sym_Op = {identity, screw};
  ph.Nsym = 2;
}

std::vector<std::string> written(Output_Run& r) {
  std::ostringstream out;
  Write_Polyhedra_File(r.rc, out, 2);
  return lines_of(out.str());
}

TEST(PolyhedraFile, LabelledFormWithOperatorsAndDuplications) {
  Output_Run r(2);
  phase(r, 1, "F m -3 m", {"Fe1", "O12"});
  r.rc.Model.phase(2).Cen = 2;
  const auto l = written(r);
  // The name's 11 characters and 59 blanks make the 70-column title field.
  const std::vector<std::string> want = {
      "TITL Spinel test" + std::string(59, ' '),
      "Remark: F m -3 m            ",
      "CELL     8.1000    8.1000    8.1000   90.0000   90.0000   90.0000",
      "ATOM Fe1       0.12500   0.25000  -0.50000",
      "ATOM O12       0.25000   0.25000  -0.50000",
      "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1",
      "SYMM     0.000000  -1   0   0    0.500000   0   1   0    0.250000   0   0  -1",
      "DUPL  1-X,1-Y,1-Z",
      "DUPL X, 1/2+Y, 1/2+Z    ",
      "DUPL 1/2+X, Y, 1/2+Z    ",
      "DUPL 1/2+X, 1/2+Y, Z    ",
      "BOX    0.05  0.05  0.05",
      "ADD",
      "END"};
  EXPECT_EQ(l, want);
  // Without atoms the atom record is one empty line; R gives two lines, a
  // primitive group none.
  Output_Run e(2);
  phase(e, 1, "R -3 m", {});
  const auto le = written(e);
  EXPECT_EQ(le[3], "");
  EXPECT_EQ(le[6], "DUPL 1/3+X, 2/3+Y, 2/3+Z");
  EXPECT_EQ(le[7], "DUPL 2/3+X, 1/3+Y, 1/3+Z");
  EXPECT_TRUE(Centring_Duplication_Lines(Lattice_Letter("P 21/c")).empty());
  EXPECT_EQ(Lattice_Letter("-I 4 2"), 'I');
}

TEST(PolyhedraFile, DrawingFormNamesAtomsByElementAndNumber) {
  Output_Run r(2);
  phase(r, 2, "I 4/m m m", {"Fe1", "O12", "Cu", "Mn2a"});
  const auto l = written(r);
  // Title, cell and group, nine fixed lines, then four atoms.
  ASSERT_EQ(l.size(), 16u);
  // The keyword and its blank take 5 columns, the name 70, the gap 3 and the lattice letter 1.
  EXPECT_EQ(l[0].size(), 79u);
  EXPECT_EQ(l[0].back(), 'I');
  EXPECT_EQ(l[2], "SPGR I 4/m m m           ");
  EXPECT_EQ(l[9], "BZRR 3.25 !Put here the correct information");
  EXPECT_EQ(l[11], "END");
  EXPECT_EQ(l[12], "Fe 1    0.12500   0.25000  -0.50000");
  EXPECT_EQ(l[13].substr(0, 4), "O 12");
  EXPECT_EQ(l[14].substr(0, 5), "Cu  1");
  EXPECT_EQ(l[15].substr(0, 5), "Mn 2a");
}

TEST(PolyhedraFile, FileIsNamedByCodeAndPhase) {
  Output_Run r(2);
  phase(r, 1, "P 21/c", {"O1"});
  Write_Polyhedra_File(r.rc, 2);
  // END is the last line only in the labelled form, which is why Jvi is 1 here.
  EXPECT_EQ(lines_of(r.dir.read("run2.sch")).back(), "END");
}

}  // namespace
}  // namespace engine::outputs
