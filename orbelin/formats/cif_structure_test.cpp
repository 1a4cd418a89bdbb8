/*
 * Checks the CIF structure reader against stored reference values and against short CIF texts
 * built in memory. Reference_Blocks parses the reference file into blocks, and Check_Block reads
 * the matching CIF through Read_Structure_File and compares cell, operators and atoms with one
 * block. Tests on inline text go through Read_Text, which hands the lines straight to
 * Read_Cif_Structure. Outcomes are judged from the filled records and from the shared Format_Error
 * and Format_Warnings, which a new read clears, so a test has to look at them before it reads
 * again.
 */
#include "orbelin/formats/cif_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/fixtures_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/formats/structure_file.h"

namespace orbelin::formats {
namespace {

using fixtures::Lines_Of;
using fixtures::Operator_Set;

using crystal::Atom_List;
using crystal::Cell_Type;
using symmetry::Spg_Record;

// One block of testdata/cif_reference.txt: values of gemmi, PyCifRW and
// cctbx for a data block.
struct Atom_Ref {
  std::string label;
  Vec3F x{}, sx{};
  // occ and socc are not yet scaled by the site's share of the general position; Check_Block
  // applies that factor before it compares.
  float occ = 0, socc = 0, uiso = 0, su = 0;
  int mult = 0;
  bool aniso = false;
  // Filled only when aniso is true. The six components stand in the order of Atom_Record's Aniso,
  // since the two are compared index by index.
  crystal::Tensor6 beta{};
};
struct Block_Ref {
  std::string source;
  int phase = 0;
  std::string code;
  // Value and uncertainty alternate: a at index 0 with its sigma at 1, b at 2 and 3, and so on to
  // gamma at 10 and 11.
  std::array<float, 12> cell{};
  // Being a set, it makes the comparison blind to the order of the operators and to repeats; its
  // size also serves as the general multiplicity.
  std::set<std::array<int, 12>> ops;
  std::vector<Atom_Ref> atoms;
};

// The first word of a line selects how the rest is parsed. A block line opens a new entry and the
// cell, op and atom lines fill the last one opened, so a block line has to come before them. Lines
// with another first word, blank ones included, are passed over. A file that cannot be opened
// gives an empty vector.
std::vector<Block_Ref> Reference_Blocks() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/cif_reference.txt");
  std::vector<Block_Ref> blocks;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "block") {
      blocks.emplace_back();
      s >> blocks.back().source >> blocks.back().phase >> blocks.back().code;
    } else if (key == "cell") {
      for (float& v : blocks.back().cell) s >> v;
    } else if (key == "op") {
      std::array<int, 12> op{};
      for (int& v : op) s >> v;
      blocks.back().ops.insert(op);
    } else if (key == "atom") {
      Atom_Ref a;
      s >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.sx[0] >> a.sx[1] >> a.sx[2] >> a.occ >>
          a.socc >> a.mult >> a.uiso >> a.su;
      std::string first;
      // The token after the isotropic uncertainty decides the kind: "iso" ends the atom, while any
      // other token is already the first beta component, so it is converted from the string and
      // five more are read from the stream.
      s >> first;
      if (first != "iso") {
        a.aniso = true;
        a.beta[0] = std::stof(first);
        for (int k = 1; k < 6; ++k) s >> a.beta[k];
      }
      blocks.back().atoms.push_back(a);
    }
  }
  return blocks;
}

// The tolerance joins an absolute and a relative part: an expected 0 allows 2e-6, an expected 10
// allows 2e-6 + 2e-4 = 2.02e-4. The absolute part keeps values at or near zero comparable.
void Near(float actual, float expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 2e-6f + 2e-5f * std::fabs(expected)) << what;
}

// A failed ASSERT here returns from this function only, so the calling loop goes on with the next
// block and the scoped trace tells which block a message belongs to.
void Check_Block(const Block_Ref& ref, const std::string& path) {
  SCOPED_TRACE(ref.source + " block " + ref.code);
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Structure_File(path, cell, spg, atoms, "CIF", ref.phase);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  for (int k = 0; k < 3; ++k) {
    // With k = 1 this takes b from cell[2] and its sigma from cell[3], and beta from cell[8] and
    // its sigma from cell[9].
    Near(cell.Lengths[k], ref.cell[2 * k], "length");
    Near(cell.Lengths_Sigma[k], ref.cell[2 * k + 1], "length sigma");
    Near(cell.Angles[k], ref.cell[6 + 2 * k], "angle");
    Near(cell.Angles_Sigma[k], ref.cell[7 + 2 * k], "angle sigma");
  }
  EXPECT_EQ(Operator_Set(spg), ref.ops);
  const float general = static_cast<float>(ref.ops.size());
  // The counts have to agree before the loop, which indexes the atoms read by the positions of the
  // reference atoms.
  ASSERT_EQ(atoms.Count, static_cast<int>(ref.atoms.size()));
  for (std::size_t i = 0; i < ref.atoms.size(); ++i) {
    const Atom_Ref& r = ref.atoms[i];
    const crystal::Atom_Record& a = atoms.Atoms[i];
    SCOPED_TRACE(r.label);
    EXPECT_EQ(a.Label, r.label);
    for (int k = 0; k < 3; ++k) {
      Near(a.X[k], r.x[k], "x");
      Near(a.X_Sigma[k], r.sx[k], "sigma x");
    }
    EXPECT_EQ(a.Mult, r.mult);
    // Occupancies are relative to the general position.
    const float share = static_cast<float>(r.mult) / general;
    // A site of multiplicity 4 in a group of 8 operators has share 0.5, so an occupancy of 0.5 is
    // expected as 0.25. An occupancy of 0 gives a product below 1e-5, and the share 0.5 itself is
    // expected instead.
    Near(a.Occ, r.occ * share < 1e-5f ? share : r.occ * share, "occupancy");
    // The uncertainty is scaled by the share alone, also where the occupancy fell back to the
    // share.
    Near(a.Occ_Sigma, r.socc * share, "occupancy sigma");
    // Compared for both kinds of atom: an anisotropic one keeps its equivalent U even though its
    // Biso is 0.
    Near(a.U_Equiv, r.uiso, "Uiso");
    if (r.aniso) {
      EXPECT_EQ(a.Thermal_Kind, "aniso");
      EXPECT_EQ(a.Tensor_Kind, "beta");
      EXPECT_EQ(a.Biso, 0.0f);
      for (int k = 0; k < 6; ++k) Near(a.Aniso[k], r.beta[k], "beta");
    } else {
      EXPECT_EQ(a.Thermal_Kind, "isotr");
      Near(a.Biso, 78.95683f * r.uiso, "Biso");
      Near(a.Biso_Sigma, 78.95683f * r.su, "Biso sigma");
    }
  }
}

TEST(CifStructure, WrittenFixturesAgreeWithPeers) {
  int checked = 0;
  for (const Block_Ref& ref : Reference_Blocks()) {
    // rfind with position 0 matches only at the start of the string, so it acts as a prefix test;
    // blocks from other sources are left to RealFilesAgreeWithPeers.
    if (ref.source.rfind("testdata/", 0) != 0) continue;
    // substr(9) drops "testdata/", so "testdata/x.cif" is looked up as "cif/x.cif" under the test
    // data folder.
    Check_Block(ref, std::string(QUORVANE_TESTDATA) + "/cif/" + ref.source.substr(9));
    ++checked;
  }
  // Without this the test would pass on an empty or missing reference file, as the loop would have
  // nothing to check.
  EXPECT_GT(checked, 0);
}

TEST(CifStructure, UncertaintiesFollowTheirValues) {
  // Occupancy and tensor uncertainties are converted as their values are.
  const auto s0 =
      fixtures::Read_File(std::string(QUORVANE_TESTDATA) + "/cif/legacy_tags.cif", "CIF");
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  const Cell_Type& cell = s0.cell;
  const crystal::Atom_Record& fe1 = s0.atoms.Atoms[0];
  // The expected sigmas come from passing the U uncertainties through the same U_To_Beta as the
  // values, with the cell that was read, since the conversion depends on the cell.
  const crystal::Tensor6 s =
      crystal::U_To_Beta({0.0003f, 0.0003f, 0.0004f, 0.0002f, 0.0002f, 0.0002f}, cell);
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(fe1.Aniso_Sigma[k], s[k]) << k;
  EXPECT_FLOAT_EQ(fe1.Charge, 3.0f);  // from the type symbol Fe3+
}

TEST(CifStructure, RealFilesAgreeWithPeers) {
  REQUIRE_SHARED_REF(folder, "cif");
  // The prefix "ref/" has four characters and is replaced by the shared folder.
  for (const Block_Ref& ref : Reference_Blocks())
    if (ref.source.rfind("ref/", 0) == 0) Check_Block(ref, folder + "/" + ref.source.substr(4));
}

// Reads text without touching a file. The frame is left unset, so the reader's default applies,
// and the vector of lines stays alive for the whole call that views it.
void Read_Text(const std::string& text, Cell_Type& cell, Spg_Record& spg, Atom_List& atoms,
               int phase = 1) {
  const std::vector<std::string> lines = Lines_Of(text);
  Read_Cif_Structure(lines, cell, spg, atoms, std::nullopt, phase);
}

// One atom in a general position, with no cell and no symmetry, so a test puts the symmetry it
// needs in front. The closing newline lets another data block be appended directly.
const char* const minimal_atoms =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "Fe1 0.1 0.2 0.3\n";

TEST(CifStructure, PhasesAreDataBlocksOtherThanGlobal) {
  const std::string text = std::string("data_global\n_journal_year 2024\n") +
                           "data_A\n_symmetry_space_group_name_H-M 'P 1'\n" + minimal_atoms +
                           "data_B\n_symmetry_space_group_name_H-M 'P -1'\n" + minimal_atoms;
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Text(text, cell, spg, atoms, 2);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  // Phase 2 is data_B because data_global is not counted. Its group P -1 has multiplicity 2,
  // whereas P 1 of data_A would give 1, so the number tells which block was read.
  EXPECT_EQ(spg.Multiplicity, 2);
  Read_Text(text, cell, spg, atoms, 3);
  EXPECT_TRUE(Format_Error.flag);
  EXPECT_EQ(Format_Error.message.rfind(" => Phase number 3 is not in this file of 2", 0), 0u)
      << Format_Error.message;
  // A fragment without data_ line is one phase.
  Read_Text(std::string("_symmetry_space_group_name_H-M 'P 1'\n") + minimal_atoms, cell, spg,
            atoms);
  // The read before this one failed, so a false flag also shows that a new read clears the old
  // error.
  EXPECT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_EQ(atoms.Count, 1);
}

TEST(CifStructure, FailuresAreReportedWithTheirPlace) {
  struct Case {
    std::string text;
    std::string message;  // the start of Format_Error
    bool completed;       // atoms completed (multiplicity set)
  };
  const std::vector<Case> cases = {
      {"data_x\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
       "_atom_site_fract_x\n_atom_site_fract_y\nFe1 0.1 0.2\n",
       " Error reading atoms (line 3: the atom-site loop", false},
      {"data_x\n_symmetry_space_group_name_H-M 'P 1'\n", " Error reading atoms (no loop", false},
      {std::string("data_x\n") + minimal_atoms,
       " => No Space Group/No Symmetry information in this file  (line 1)", false},
      {std::string("data_x\n_cell_angle_alpha 120\n_cell_angle_beta 120\n_cell_angle_gamma 120\n"
                   "_symmetry_space_group_name_H-M 'P 1'\n") +
           minimal_atoms,
       " => Bad cell parameters in this file", false},
      {std::string("data_x\n_symmetry_space_group_name_H-M 'Q 7 x'\n") + minimal_atoms,
       " => The space group cannot be set from the Hermann-Mauguin symbol Q 7 x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Cell_Type cell;
    Spg_Record spg;
    Atom_List atoms;
    Read_Text(c.text, cell, spg, atoms);
    ASSERT_TRUE(Format_Error.flag);
    // Only the start of the message is compared, so further detail may follow it.
    EXPECT_EQ(Format_Error.message.rfind(c.message, 0), 0u) << Format_Error.message;
    for (const auto& a : atoms.Atoms) EXPECT_FLOAT_EQ(a.Occ, 1.0f);  // as read, not completed
  }
}

TEST(CifStructure, AGroupTheSymbolCannotGiveComesFromTheOperators) {
  const std::string text = std::string("data_x\n_symmetry_space_group_name_H-M 'Q 7 x'\n") +
                           "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n" + minimal_atoms;
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Text(text, cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  // The two listed operators give multiplicity 2. Fe1 at 0.1 0.2 0.3 does not coincide with its
  // inverted image, so its share is 2/2 and the occupancy stays 1.
  EXPECT_EQ(spg.Multiplicity, 2);
  EXPECT_FLOAT_EQ(atoms.Atoms[0].Occ, 1.0f);
}

TEST(CifStructure, LoopNamesAreWholeAndWithoutCase) {
  // Upper-case names are the same items; a longer name that begins with a
  // recognised one is another item.
  const std::string text =
      "data_x\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_ATOM_SITE_LABEL\n"
      "_atom_site_fract_x\n_Atom_Site_Fract_Y\n_atom_site_fract_z\n_atom_site_u_iso_or_equiv\n"
      "_atom_site_occupancy_esd\nO1 0.1 0.2 0.3 0.0100(5) 0.2\n";
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Text(text, cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  ASSERT_EQ(atoms.Count, 1);
  EXPECT_EQ(atoms.Atoms[0].Label, "O1");
  // 0.0100(5) is 0.0100 with uncertainty 0.0005, the digit counting in the last decimal place:
  // 78.95683 * 0.0100 = 0.7896 and 78.95683 * 0.0005 = 0.0395.
  EXPECT_NEAR(atoms.Atoms[0].Biso, 0.7896f, 5e-5f);
  EXPECT_NEAR(atoms.Atoms[0].Biso_Sigma, 0.0395f, 5e-5f);
  EXPECT_FLOAT_EQ(atoms.Atoms[0].Occ, 1.0f);  // the _esd column is not the occupancy
}

TEST(CifStructure, ChemicalAndScatteringSymbols) {
  // The loop holding the two atoms has no type column, so their symbols have to come from the
  // labels. The second loop has a type column but no rows, and the count of 2 shows that it
  // neither adds nor replaces atoms.
  const std::string text =
      "data_x\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 0 0 0\nCL2 0 0 0\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n";
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Text(text, cell, spg, atoms);
  ASSERT_EQ(atoms.Count, 2);
  EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Fe");
  EXPECT_EQ(atoms.Atoms[0].Sfac_Symbol, "Fe");
  // The label CL2 loses its digit and takes the usual case of the element symbol.
  EXPECT_EQ(atoms.Atoms[1].Chem_Symbol, "Cl");
}

// Ionic type symbols scatter by the table's ion key; an ion the table lacks
// by its neutral atom, with a warning naming it.
TEST(CifStructure, IonicTypeSymbolsUseTheTablesIons) {
  struct Case {
    const char* type;
    const char* chem;
    const char* sfac;
    bool warned;
  };
  // Both ways of writing a charge, "O2-" and "O-2", lead to the same key, and a sign without a
  // digit counts as 1, so "Cl-" becomes "Cl-1". "S2-" is the one case that falls back to the
  // neutral atom; plain "Fe" carries no charge and must not warn.
  const Case cases[] = {
      {"O2-", "O", "O-2", false},   {"O-2", "O", "O-2", false}, {"Pb2+", "Pb", "Pb+2", false},
      {"Fe3+", "Fe", "Fe+3", false}, {"Cl-", "Cl", "Cl-1", false}, {"K+", "K", "K+1", false},
      {"S2-", "S", "S", true},      {"Fe", "Fe", "Fe", false},   {"Si4+", "Si", "Si+4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string text =
        std::string("data_x\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                    "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nA1 ") +
        c.type + " 0.1 0.2 0.3\n";
    Cell_Type cell;
    Spg_Record spg;
    Atom_List atoms;
    Read_Text(text, cell, spg, atoms);
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    ASSERT_EQ(atoms.Count, 1);
    EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, c.chem);
    EXPECT_EQ(atoms.Atoms[0].Sfac_Symbol, c.sfac);
    // ASSERT rather than EXPECT, because the next check indexes the first warning.
    ASSERT_EQ(Format_Warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(Format_Warnings[0],
                std::string(" => No scattering factors of the ion ") + c.type +
                    ": the neutral atom " + c.chem + " is used for A1 (line 9: "
                    "_atom_site_type_symbol " + c.type + ")");
    }
  }
}

// Which description builds the group, and what the reader says about the
// others: the blocks of testdata/cif/symmetry_sources.cif (their groups and
// sites agree with the peers in WrittenFixturesAgreeWithPeers).
TEST(CifStructure, OperatorListsWinOverSymbols) {
  struct Case {
    int phase;
    const char* warning;  // the start of the one warning, or none
    // A nullptr here leaves the symbol unchecked, as in the cases where the operators won over a
    // symbol that disagrees.
    const char* hm;       // the record's symbol
  };
  const Case cases[] = {
      {1, " => The file's symmetry operators are used: the Hermann-Mauguin symbol P 21/c names "
          "another group or setting", nullptr},
      {2, nullptr, "P 1 21/c 1"},
      {3, " => The file's symmetry operators are used: the Hermann-Mauguin symbol F d -3 m names "
          "another group or setting", nullptr},
      {4, nullptr, "P -1"},
      {5, nullptr, "P b c a"},
      {6, nullptr, "F m 3 m"},
      {7, nullptr, "P 21/c"},
      {8, nullptr, "F d -3 m:1"},
  };
  const std::string path = std::string(QUORVANE_TESTDATA) + "/cif/symmetry_sources.cif";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    const auto s = fixtures::Read_File(path, "CIF", c.phase);
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    if (c.warning) {
      ASSERT_EQ(Format_Warnings.size(), 1u);
      EXPECT_EQ(Format_Warnings[0].rfind(c.warning, 0), 0u) << Format_Warnings[0];
    } else {
      // The streamed text is evaluated only when the expectation fails, that is when a first
      // warning exists.
      EXPECT_TRUE(Format_Warnings.empty()) << Format_Warnings[0];
    }
    if (c.hm) {
      EXPECT_EQ(s.spg.HM_Symbol, c.hm);
    }
  }
}

TEST(CifStructure, SymbolsThatNameNoSetting) {
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  // An unspaced symbol of no row is refused, named.
  Read_Text(std::string("data_x\n_symmetry_space_group_name_H-M 'Pxyq'\n") + minimal_atoms, cell,
            spg, atoms);
  ASSERT_TRUE(Format_Error.flag);
  EXPECT_EQ(Format_Error.message,
            " => The Hermann-Mauguin symbol Pxyq names no setting of the table of space groups "
            "(line 1)");
  // With an operator list the operators serve, and the symbol is reported.
  Read_Text(std::string("data_x\n_symmetry_space_group_name_H-M 'Pxyq'\nloop_\n"
                        "_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n") +
                minimal_atoms,
            cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  // The symbol gives no group at all, so multiplicity 2 can only come from the two operators.
  EXPECT_EQ(spg.Multiplicity, 2);
  ASSERT_EQ(Format_Warnings.size(), 1u);
  EXPECT_EQ(Format_Warnings[0],
            " => The file's symmetry operators are used: the Hermann-Mauguin symbol Pxyq names "
            "no setting of the table of space groups (line 1)");
  // Operators that cannot be read give way to the symbol, with a warning.
  Read_Text(std::string("data_x\n_symmetry_space_group_name_H-M 'P -1'\nloop_\n"
                        "_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-q,-z\n") +
                minimal_atoms,
            cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  // Multiplicity 2 shows that P -1 set the group: the one readable operator, x,y,z, would give 1
  // by itself.
  EXPECT_EQ(spg.Multiplicity, 2);
  ASSERT_EQ(Format_Warnings.size(), 1u);
  EXPECT_EQ(Format_Warnings[0].rfind(" => The symmetry operators cannot be read (", 0), 0u)
      << Format_Warnings[0];
}

// A coordinate that is unknown, not applicable or not a number refuses the
// read, naming the line and the item; no atom is kept.
TEST(CifStructure, CoordinatesThatAreNotNumbersAreRefused) {
  // "0.1a" begins like a number, so the case makes sure that the whole token has to be numeric.
  for (const char* x : {"?", ".", "0.1a"}) {
    SCOPED_TRACE(x);
    const std::string text =
        std::string("data_x\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                    "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                    "Fe1 0.1 0.2 0.3\nO1 0.4 ") +
        x + " 0.6\n";
    Cell_Type cell;
    Spg_Record spg;
    Atom_List atoms;
    Read_Text(text, cell, spg, atoms);
    ASSERT_TRUE(Format_Error.flag);
    EXPECT_EQ(Format_Error.message,
              std::string(" Error reading atoms: a coordinate of the site O1 is not a number "
                          "(line 9: _atom_site_fract_y ") +
                  x + ")");
    // Fe1 on the line before has good coordinates and is dropped as well, so a caller gets no
    // partial list.
    EXPECT_EQ(atoms.Count, 0);
  }
}

}  // namespace
}  // namespace orbelin::formats
