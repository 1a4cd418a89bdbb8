/*
 * Checks the QRL writer mainly by round trips: a structure is read from CIF or QRL text, written,
 * read again through Reread and compared with the first by Same_Structure. The comparison allows
 * for the rounding of the printed text, so it tests what the format can carry and not bitwise
 * equality. Two further tests pin the exact column layout and the use of operators for a group
 * without a usable symbol. The readers report through the global Format_Error, which is therefore
 * checked straight after a read.
 */
#include "orbelin/formats/qrl_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/fixtures_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/lattice.h"

namespace orbelin::formats {
namespace {

using fixtures::Lines_Of;

using crystal::Atom_List;
using crystal::Atom_Record;
using crystal::Cell_Type;
using symmetry::Spg_Record;

struct Structure {
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
};

// The expectation prints the whole text on failure, since a reader message alone would not show
// what the writer produced. It does not stop the test, so the partly filled structure is still
// returned.
Structure Reread(const std::string& text) {
  Structure s;
  Read_QRL_Structure(Lines_Of(text), s.cell, s.spg, s.atoms);
  EXPECT_FALSE(Format_Error.flag) << Format_Error.message << "\n" << text;
  return s;
}

// Equal to the precision the text was written with: a value with an
// uncertainty to a quarter of it, one without to five decimals.
void Printed(float written, float read, float sigma, const std::string& what) {
  // For 0.1234 with uncertainty 0.0005 the tolerance is 0.00015 + 0.000006 = 0.000156. Without an
  // uncertainty only the second term is left, which grows with values above 1: about 0.00054 for
  // an angle of 90.
  EXPECT_NEAR(read, written, 0.3f * std::fabs(sigma) + 6e-6f * std::max(1.0f, std::fabs(written)))
      << what;
}

void Same_Structure(const Structure& a, const Structure& b) {
  for (int k = 0; k < 3; ++k) {
    Printed(a.cell.Lengths[k], b.cell.Lengths[k], a.cell.Lengths_Sigma[k], "length");
    Printed(a.cell.Angles[k], b.cell.Angles[k], a.cell.Angles_Sigma[k], "angle");
    // An uncertainty is printed with few digits, so it may come back changed by up to 15 percent;
    // the small constant covers uncertainties of zero.
    EXPECT_NEAR(b.cell.Lengths_Sigma[k], a.cell.Lengths_Sigma[k],
                0.15f * a.cell.Lengths_Sigma[k] + 1e-7f);
  }
  // The loop below takes its bound from the first group, so a different number of operators has to
  // end the comparison here.
  ASSERT_EQ(a.spg.Multiplicity, b.spg.Multiplicity);
  // The same operators, in whatever order the group was built.
  for (int k = 0; k < a.spg.Multiplicity; ++k) {
    const auto& op = a.spg.Sym_Op[static_cast<std::size_t>(k)];
    EXPECT_TRUE(std::any_of(b.spg.Sym_Op.begin(), b.spg.Sym_Op.end(), [&](const auto& other) {
      return symmetry::Sym_Op_Equal_Mod_Lattice(op, other, "P");
    })) << a.spg.Sym_Op_Text[static_cast<std::size_t>(k)];
  }
  // The atoms are compared index by index, which needs equal counts; this assertion leaves only
  // Same_Structure, not the calling test.
  ASSERT_EQ(a.atoms.Count, b.atoms.Count);
  for (int i = 0; i < a.atoms.Count; ++i) {
    const Atom_Record& x = a.atoms.Atoms[static_cast<std::size_t>(i)];
    const Atom_Record& y = b.atoms.Atoms[static_cast<std::size_t>(i)];
    SCOPED_TRACE(x.Label);
    EXPECT_EQ(y.Label, x.Label);
    EXPECT_EQ(y.Chem_Symbol, x.Chem_Symbol);
    EXPECT_EQ(y.Sfac_Symbol, x.Sfac_Symbol);
    EXPECT_EQ(y.Info, x.Info);
    EXPECT_EQ(y.Mult, x.Mult);
    EXPECT_EQ(y.Thermal_Kind, x.Thermal_Kind);
    // The tensor kind matters only for an anisotropic atom, as the writer puts out no tensor line
    // for the others.
    if (x.Thermal_Kind == "aniso") {
      EXPECT_EQ(y.Tensor_Kind, x.Tensor_Kind);
    }
    for (int k = 0; k < 3; ++k) Printed(x.X[k], y.X[k], x.X_Sigma[k], "x");
    Printed(x.Occ, y.Occ, x.Occ_Sigma, "occ");
    Printed(x.Biso, y.Biso, x.Biso_Sigma, "Biso");
    EXPECT_FLOAT_EQ(y.Charge, x.Charge);
    for (int k = 0; k < 6; ++k) Printed(x.Aniso[k], y.Aniso[k], x.Aniso_Sigma[k], "aniso");
  }
}

TEST(QrlWriter, CifReadsWrittenAsQrlReadTheSame) {
  struct Case {
    std::string file;
    int phase;
  };
  // One file appears with phases 1 and 2, so that a structure other than the first of a file is
  // written too.
  for (const Case& c : std::vector<Case>{{"legacy_tags.cif", 1},
                                         {"current_tags.cif", 1},
                                         {"current_tags.cif", 2},
                                         {"unquoted.cif", 2}}) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.phase));
    Structure cif;
    Read_Structure_File(std::string(QUORVANE_TESTDATA) + "/cif/" + c.file, cif.cell, cif.spg,
                        cif.atoms, "CIF", c.phase);
    // A failed CIF read ends the test here, so that it is not mistaken for a fault of the writer.
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    std::ostringstream out;
    Write_QRL(&out, cif.cell, cif.spg, cif.atoms, "round trip");
    Same_Structure(cif, Reread(out.str()));
  }
}

TEST(QrlWriter, QrlRoundTripKeepsKindsLabelsAndUncertainties) {
  // The text mixes the cases that strain the format: a 19-character label that widens the label
  // column, a charged species, values with and without uncertainties, a U_ij and a B_ij tensor,
  // and an isotropic atom with a partial occupancy.
  const std::string text =
      "Cell 5.4321(3) 6.1(1) 7.25 90 101.5(2) 90\nSpgr P 1 21/c 1\n"
      "Atom A_very_long_label12 Fe3+ 0.1234(5) 0.2 0.3 0.5(1) 0.5 1.5 0 # iron\n"
      "U_ij 0.011(1) 0.012(1) 0.013(1) 0.001 -0.002(1) 0.0003(1)\n"
      "Atom O1 O2- 0 0.5 0 0.7 1.0\n"
      "B_ij 0.8 0.9 1.0 0.1 0.2 0.3\n"
      "Atom N1 N 0.25 0.25 0.25 1.1(3) 0.25\n";
  const Structure first = Reread(text);
  std::ostringstream out;
  Write_QRL(&out, first.cell, first.spg, first.atoms);
  const Structure second = Reread(out.str());
  Same_Structure(first, second);
  // The blank after "#" belongs to the information text; the writer adds none of its own, so
  // repeated round trips do not lengthen it.
  EXPECT_EQ(second.atoms.Atoms[0].Info, " iron");

  // Atoms kept in the kind they were read in, uncompleted, also come back.
  Atom_List raw;
  // The text has seven lines, so the end index 10 reaches past the last one and takes in all
  // atoms.
  Read_QRL_Atoms(Lines_Of(text), 0, 10, raw);
  std::ostringstream table;
  Write_QRL_Atoms(raw, &table, first.cell);
  Atom_List again;
  Read_QRL_Atoms(Lines_Of(table.str()), 0, 100, again);
  ASSERT_EQ(again.Count, 3);
  EXPECT_EQ(again.Atoms[0].Tensor_Kind, "u_ij");
  EXPECT_EQ(again.Atoms[1].Tensor_Kind, "b_ij");
  // The third B_ij value must come back as 1.0. The writer also prints this tensor converted to
  // beta as a comment, and a reader that took that line would give another number.
  EXPECT_FLOAT_EQ(again.Atoms[1].Aniso[2], 1.0f);
}

TEST(QrlWriter, Layout) {
  Cell_Type cell;
  crystal::Build_Crystal_Cell({5, 5, 5}, {90, 90, 90}, cell);
  Spg_Record spg;
  symmetry::Set_SpaceGroup("P m -3 m", spg);
  Atom_List atoms;
  crystal::Allocate_Atom_List(1, atoms);
  Atom_Record& o = atoms.Atoms[0];
  o.Label = "O1";
  o.Chem_Symbol = "O";
  o.X = {0.5f, 0.0f, 0.0f};
  o.Occ = 1.0f;
  std::ostringstream out;
  Write_QRL(&out, cell, spg, atoms, "  title with blanks   ");
  const auto lines = Lines_Of(out.str());
  // Title, banner, column heading, cell, group number, symbol, atom heading and one atom make the
  // eight lines that the indices below refer to.
  ASSERT_EQ(lines.size(), 8u);
  // One blank follows the keyword and two come from the title itself, while the trailing blanks
  // are gone.
  EXPECT_EQ(lines[0], "TITLE   title with blanks");
  EXPECT_EQ(lines[3], "Cell  5.00000     5.00000     5.00000     90.00000    90.00000    90.00000");
  EXPECT_EQ(lines[4], "!     Space Group # 221");
  EXPECT_EQ(lines[5], "Spgr  P m -3 m            ");  // the symbol in 20 columns
  EXPECT_EQ(lines[6].substr(0, 11), "!      Atom");
  EXPECT_EQ(lines[7].substr(0, 31), "Atom      O1  O     0.50000    ");
  // The last 24 characters are two 8-column numbers and "   #None". The test sets no information
  // text, so "None" is what the allocated record holds.
  EXPECT_EQ(lines[7].substr(lines[7].size() - 24), "    0.00    0.00   #None");

  std::ostringstream empty;
  Write_QRL_Atoms(Atom_List{}, &empty, cell);
  EXPECT_EQ(empty.str(), "!  No atoms ...\n");
}

TEST(QrlWriter, GroupsOutsideTheTableAreWrittenAsOperators) {
  Cell_Type cell;
  crystal::Build_Crystal_Cell({5, 6, 7}, {90, 90, 90}, cell);
  Spg_Record spg;
  const std::vector<std::string> ops = {"x,y,z", "-x+1/2,-y,z+1/3", "x+1/2,-y,-z+1/3", "-x,y,-z"};
  symmetry::Set_SpaceGroup("", spg, ops, 4, "FIX");
  ASSERT_FALSE(symmetry::Symm_Error.flag) << symmetry::Symm_Error.message;
  // Number 0 is what sends the writer to the operator list, whatever symbol the record holds.
  spg.Number = 0;
  Atom_List atoms;
  std::ostringstream out;
  Write_QRL(&out, cell, spg, atoms);
  EXPECT_EQ(out.str().find("Spgr"), std::string::npos);
  const Structure back = Reread(out.str());
  ASSERT_EQ(back.spg.Multiplicity, 4);
  // The z translation of the second operator is 1/3, which has no exact decimal form, so this
  // shows that the operator text keeps the fraction.
  EXPECT_FLOAT_EQ(back.spg.Sym_Op[1].Tr[2], spg.Sym_Op[1].Tr[2]);
}

}  // namespace
}  // namespace orbelin::formats
