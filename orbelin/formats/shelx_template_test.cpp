/*
 * Writes instruction files into a scratch folder and compares them with expected text, then reads
 * one back to show that the structure survives the trip. The first test runs small files through
 * several space groups, the second goes from a CIF through the writer and back through
 * Read_Structure_File, and the third makes the write fail. They share the global Format_Error,
 * which the writer clears, so a check made after a write speaks of that write.
 */
#include "orbelin/formats/shelx_template.h"

#include <gtest/gtest.h>

#include <fstream>

#include "orbelin/formats/fixtures_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/shelx_reader.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/math/scratch_folder_test.h"
#include "orbelin/symmetry/construction.h"

namespace orbelin::formats {
namespace {

using fixtures::File_Lines;

using crystal::Atom_List;
using crystal::Cell_Type;
using symmetry::Spg_Record;

// Matches at column 0 only and returns the first hit. The key is a plain prefix, so "Fe2" would
// also find a line starting with "Fe21"; a missing line gives an empty string, which then fails
// the comparison.
std::string Line_Of(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (l.rfind(key, 0) == 0) return l;
  return "";
}

TEST(ShelxTemplate, LatticeCodesAndOperators) {
  struct Case {
    std::string symbol;
    std::string latt;
    int symm;
  };
  // The SYMM count is the number of operators divided by the lattice points and, for a centric
  // group, by two, less the identity. F m -3 m has 192 operators: 192 / 4 / 2 - 1 = 23. C 2 has no
  // centre, hence the negative code, and 4 / 2 - 1 = 1.
  const std::vector<Case> cases = {{"P 1", "LATT -1", 0},        {"P -1", "LATT  1", 0},
                                   {"C 2", "LATT -7", 1},        {"F m -3 m", "LATT  4", 23},
                                   {"P 1 21/c 1", "LATT  1", 1}, {"I 41/a m d:2", "LATT  2", 7}};
  const math::testing::Scratch_Folder dir;
  const std::string path = dir / "formats_template.ins";
  Cell_Type cell;
  crystal::Build_Crystal_Cell({5, 6, 7}, {90, 90, 90}, cell);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Spg_Record spg;
    symmetry::Set_SpaceGroup(c.symbol, spg);
    ASSERT_FALSE(symmetry::Symm_Error.flag) << symmetry::Symm_Error.message;
    Write_Shx_Template(path, 1, "", 0.71073f, 4, cell, spg, Atom_List{});
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    const auto lines = File_Lines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "TITL ");
    EXPECT_EQ(Line_Of(lines, "LATT"), c.latt);
    int symm = 0;
    for (const std::string& l : lines)
      if (l.rfind("SYMM ", 0) == 0) {
        ++symm;
        EXPECT_EQ(l.size(), 55u);
      }
    EXPECT_EQ(symm, c.symm);
    EXPECT_EQ(lines[lines.size() - 3], "TREF ");
    EXPECT_EQ(lines.back(), "END ");
  }

  // A centre of symmetry off the origin: the error line ends the file.
  Spg_Record spg;
  symmetry::Set_SpaceGroup("P n n n:1", spg);
  // Confirms the premise of the checks below: this setting must be one whose centre lies off the
  // origin.
  ASSERT_EQ(spg.Centre_Code, 0);
  Write_Shx_Template(path, 2, "off origin", 0.71073f, 4, cell, spg, Atom_List{});
  EXPECT_TRUE(Format_Error.flag);
  const auto lines = File_Lines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], " ERROR: Origin not at -1 ");
}

TEST(ShelxTemplate, ReadsBackThroughTheShelxReader) {
  const auto cif =
      fixtures::Read_File(std::string(QUORVANE_TESTDATA) + "/cif/legacy_tags.cif", "CIF");
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  const Cell_Type& cell = cif.cell;
  const Spg_Record& spg = cif.spg;
  const Atom_List& atoms = cif.atoms;
  const math::testing::Scratch_Folder dir;
  const std::string path = dir / "formats_template.res";
  // The blanks around the title show that leading ones are kept and trailing ones dropped.
  Write_Shx_Template(path, 2, "  legacy tags  ", 0.71073f, 4, cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  const auto lines = File_Lines(path);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TITL   legacy tags");
  EXPECT_EQ(lines[1], "CELL  0.71073   7.1234   9.8765  11.2000  90.000 104.321  90.000");
  EXPECT_EQ(lines[2], "ZERR   4       0.0005  0.0012  0.0008  0.000  0.007  0.000");
  EXPECT_EQ(Line_Of(lines, "SFAC"), "SFAC Fe O C H");
  // Fe1 4 x 1, Fe2 on a centre 2 x 1, O1 2 x 0.5, C 8, H 8.
  EXPECT_EQ(Line_Of(lines, "UNIT"), "UNIT 6 1 8 8");
  // In SHELX adding 10 to a parameter holds it fixed, so 10.5 is a fixed occupancy of 0.5, here 2
  // of the 4 general positions.
  EXPECT_EQ(Line_Of(lines, "Fe2"), "Fe2   1    0.00000    0.00000    0.00000   10.50000");

  Cell_Type cell2;
  Spg_Record spg2;
  Atom_List back;
  Read_Structure_File(path, cell2, spg2, back, "shx");
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_EQ(spg2.Multiplicity, spg.Multiplicity);
  EXPECT_NEAR(cell2.Angles[1], cell.Angles[1], 1e-3f);
  EXPECT_NEAR(cell2.Lengths_Sigma[1], cell.Lengths_Sigma[1], 1e-7f);
  // Must stop here on a mismatch, since the loop indexes both lists up to atoms.Count.
  ASSERT_EQ(back.Count, atoms.Count);
  for (int i = 0; i < atoms.Count; ++i) {
    const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const auto& b = back.Atoms[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.Label, a.Label.substr(0, 4));
    EXPECT_EQ(b.Chem_Symbol, a.Chem_Symbol);
    EXPECT_EQ(b.Mult, a.Mult);
    // Coordinates are written with five decimals, so rounding shifts them by about 0.000005 at
    // most, within the tolerance.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.X[k], a.X[k], 1e-5f);
    EXPECT_NEAR(b.Occ, a.Occ, 1e-5f);
  }
}

TEST(ShelxTemplate, UnwritableFileIsReported) {
  Spg_Record spg;
  symmetry::Set_SpaceGroup("P 1", spg);
  const math::testing::Scratch_Folder dir;
  const std::string bad = dir / "no_such_folder/t.ins";
  Write_Shx_Template(bad, 2, "x", 1.0f, 1, Cell_Type{}, spg, Atom_List{});
  EXPECT_EQ(Format_Error.message, " => The file " + bad + " cannot be opened for writing");
}

}  // namespace
}  // namespace orbelin::formats
