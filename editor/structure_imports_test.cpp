#include "editor/structure_imports.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "orbelin/formats/cif_scan.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/math/shared_ref_test.h"

namespace editor {
namespace {

using testing::Editor_Test;

class Imports : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Main_Window(*ed);
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
};

TEST_F(Imports, ShelxStructureWithItsOperatorsAndDisplacements) {
  std::ofstream(root / "ps.ins") << "TITL lead sulphate test\n"
                                    "CELL 0.71073 8.48 5.40 6.96 90 90 90\n"
                                    "ZERR 4 0.001 0.001 0.001 0 0 0\n"
                                    "LATT 1\n"
                                    "SYMM -X,1/2+Y,1/2-Z\n"
                                    "SFAC PB O\n"
                                    "UNIT 4 16\n"
                                    "FVAR 1.0\n"
                                    "PB1 1 0.18 0.25 0.16 11.0 0.02\n"
                                    "O1 2 0.9 0.25 0.6 11.0 0.01 0.02 0.03 0.0 0.0 0.0\n"
                                    "HKLF 4\nEND\n";
  ASSERT_TRUE(Import_Shelx_Structure(*ed, (root / "ps.ins").string()));
  EXPECT_EQ(M().NPATT, 1);
  EXPECT_EQ(M().Nph, 1);
  EXPECT_TRUE(M().Aut);
  EXPECT_EQ(M().Title.substr(0, 28), "COMM lead sulphate test");
  EXPECT_EQ(M().phase(1).Name, "lead sulphate test");
  EXPECT_NE(M().phase(1).Symbol.find("21/c"), std::string::npos) << M().phase(1).Symbol;
  EXPECT_FLOAT_EQ(M().pattern(1).Lambda1, 0.71073f);
  EXPECT_FLOAT_EQ(M().pattern(1).Lambda2, 0.71073f);
  EXPECT_FLOAT_EQ(M().phase_pattern(1, 1).Phase_Cell[1], 5.40f);
  ASSERT_EQ(M().phase(1).Nat, 2);
  const engine::model::Atom_Record& pb = M().atom(1);
  EXPECT_EQ(pb.Label, "PB1");
  EXPECT_EQ(pb.N_t, 0);
  EXPECT_NEAR(pb.P_at(4), 78.956825 * 0.02, 1e-4);
  const engine::model::Atom_Record& o = M().atom(2);
  EXPECT_EQ(o.N_t, 2);
  // beta11 = 2 pi^2 a*^2 U11 for an orthogonal cell.
  EXPECT_NEAR(o.P_at(13), 2 * M_PI * M_PI * 0.01 / (8.48 * 8.48), 1e-6);
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Save));
  // The anisotropic atom is damped by its betas alone, as from a CIF: its
  // Biso is 0 in the control file saved (8 pi^2 Ueq there would damp it
  // twice, the engine applying both).
  EXPECT_EQ(o.P_at(4), 0.0f);
  ed->Doc.Current_Code = (root / "ps").string();
  Save_Document(*ed);
  const std::string saved = testing::Read_Text(root / "ps.pcr");
  const std::size_t at = saved.find("\nO1 ");
  ASSERT_NE(at, std::string::npos) << saved;
  std::istringstream line(saved.substr(at + 1, saved.find('\n', at + 1) - at - 1));
  std::string label, type;
  double x = 0, y = 0, z = 0, biso = -1;
  line >> label >> type >> x >> y >> z >> biso;
  EXPECT_EQ(biso, 0.0) << saved;
}

// A published structure as its CIF and as the SHELX result file that the
// CIF carries (shared/ref/cif: an isotropic triclinic one, and a cubic one
// with anisotropic atoms, a disordered site and fixed occupancies): both
// imports give the same atoms within the digits each file gives, an
// anisotropic atom its betas and a Biso of 0 from either.  (From the SHELX
// file an anisotropic atom got 8 pi^2 Ueq beside its betas, which the
// engine applies on top of them.)
TEST_F(Imports, ACifAndItsShelxFileGiveTheSameAtoms) {
  REQUIRE_SHARED_REF(folder, "cif");
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".cif") continue;
    const std::vector<std::string> lines = orbelin::formats::Load_Structure_Lines(entry.path().string());
    orbelin::formats::Cif_Scan scan;
    orbelin::formats::Scan_Cif(lines, 0, static_cast<int>(lines.size()) - 1, scan);
    const orbelin::formats::Cif_Item* res = scan.Item("_shelx_res_file");
    if (res == nullptr) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ofstream(root / "embedded.res") << res->value.text;
    ASSERT_TRUE(Import_Shelx_Structure(*ed, (root / "embedded.res").string()));
    const std::vector<engine::model::Atom_Record> shelx = M().Atoms;
    std::filesystem::copy_file(entry.path(), root / "report.cif", std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Import_Cif_Structure(*ed, (root / "report.cif").string()));
    ASSERT_EQ(M().Atoms.size(), shelx.size());
    for (std::size_t i = 0; i < shelx.size(); ++i) {
      const engine::model::Atom_Record &s = shelx[i], &c = M().Atoms[i];
      SCOPED_TRACE(c.Label);
      EXPECT_EQ(s.Typ, c.Typ);
      ASSERT_EQ(s.N_t, c.N_t);
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s.P_at(k), c.P_at(k), 1e-3);
      EXPECT_NEAR(s.P_at(4), c.P_at(4), 0.01 + 0.01 * c.P_at(4));
      EXPECT_NEAR(s.P_at(5), c.P_at(5), 2e-4);
      for (int k = 13; k <= 18; ++k) EXPECT_NEAR(s.P_at(k), c.P_at(k), 2e-3 * std::fabs(c.P_at(k)) + 1e-7);
    }
    ++compared;
  }
  EXPECT_EQ(compared, 2);
}

TEST_F(Imports, CifOccupanciesAreSiteFractionsAndChargesLeaveTheType) {
  std::ofstream(root / "cubic.cif") << "data_test\n"
                                       "_publ_section_title 'A cubic oxide'\n"
                                       "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                                       "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                       "_symmetry_space_group_name_H-M 'P m -3 m'\n"
                                       "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                                       "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                       "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
                                       "Ti_long_label Ti4+ 0 0 0 1 0.005\n"
                                       "O1 O2- 0.5 0 0 1 0.01\n";
  ASSERT_TRUE(Import_Cif_Structure(*ed, (root / "cubic.cif").string()));
  EXPECT_EQ(M().Title, "COMM A cubic oxide");
  EXPECT_EQ(M().phase(1).Symbol.substr(0, 8), "P m -3 m");
  ASSERT_EQ(M().phase(1).Nat, 2);
  EXPECT_EQ(M().atom(1).Label, "Ti_lon");
  EXPECT_EQ(M().atom(1).Typ, "Ti");
  EXPECT_EQ(M().atom(2).Typ, "O");
  EXPECT_NEAR(M().atom(1).P_at(5), 1.0 / 48.0, 1e-6);
  EXPECT_NEAR(M().atom(2).P_at(5), 3.0 / 48.0, 1e-6);
  EXPECT_NEAR(M().atom(2).P_at(4), 78.956825 * 0.01, 1e-4);
}

// A model started from cubic.cif is saved as cubic.pcr: a control file of
// that name that the user made is kept as cubic.pcr.bak, and a box says
// so; saving again replaces the document's own file with no copy.
TEST_F(Imports, SavingAnImportedModelKeepsTheUsersControlFile) {
  std::ofstream(root / "cubic.cif") << "data_test\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                                       "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                       "_symmetry_space_group_name_H-M 'P m -3 m'\n"
                                       "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                       "_atom_site_fract_z\nTi1 0 0 0\n";
  const std::string users = "My own cubic control file\n";
  std::ofstream(root / "cubic.pcr") << users;
  ASSERT_TRUE(Import_Cif_Structure(*ed, (root / "cubic.cif").string()));
  ed->Doc.Current_Code = (root / "cubic").string();  // as the file dialog of the import sets it
  Save_Document(*ed);
  EXPECT_EQ(testing::Read_Text(root / "cubic.pcr.bak"), users);
  EXPECT_NE(testing::Read_Text(root / "cubic.pcr"), users);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("the old file is kept as " + (root / "cubic.pcr.bak").string()), std::string::npos)
      << boxes.back();
  std::filesystem::remove(root / "cubic.pcr.bak");
  Save_Document(*ed);
  EXPECT_FALSE(std::filesystem::exists(root / "cubic.pcr.bak"));
  EXPECT_EQ(Boxes().size(), boxes.size());
}

TEST_F(Imports, KeywordFilesAndACellThatCannotBeRead) {
  std::ofstream(root / "bad.txt") << "title keep me\ncell 4 4 4 90 90\natom A B 0 0 0\n";
  M().Title = "COMM the model before";
  EXPECT_FALSE(Import_Keyword_Structure(*ed, (root / "bad.txt").string()));
  EXPECT_EQ(M().Title, "COMM the model before");  // nothing was replaced
  EXPECT_NE(Boxes().back().find("Cannot read Cell parameters!"), std::string::npos);

  std::ofstream(root / "good.txt") << "! a comment\nTitle  spinel\ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\n"
                                      "atom Mg1 Mg 0.125 0.125 0.125\n"
                                      "atom Al1 Al 0.5 0.5 0.5 0.4\n"
                                      "atom O1 O 0.26 0.26 0.26 0.6 0.9\n"
                                      "atom X1 Xx 0.1 0.2\n";
  ASSERT_TRUE(Import_Keyword_Structure(*ed, (root / "good.txt").string()));
  EXPECT_EQ(M().Title, "COMM spinel");
  EXPECT_EQ(M().phase(1).Symbol, "F d -3 m");
  ASSERT_EQ(M().phase(1).Nat, 3);
  EXPECT_FLOAT_EQ(M().atom(1).P_at(4), 1.0f);
  EXPECT_FLOAT_EQ(M().atom(2).P_at(4), 0.4f);
  EXPECT_FLOAT_EQ(M().atom(2).P_at(5), 1.0f);
  EXPECT_FLOAT_EQ(M().atom(3).P_at(5), 0.9f);
}

// A CIF's space group written as a full symbol or as a short one: the
// control file saved from it names the group and gives each atom its site's
// share of the general position.  A symbol that names no group is said in a
// box, and the occupancies stay the file's.
TEST_F(Imports, CifGroupsGivenByFullOrShortSymbolsNameTheGroupAndScaleTheOccupancies) {
  struct Case {
    const char* symbol;
    const char* written;  // the control file's symbol line
    const char* site;     // x y z of the one atom
    double occupancy;     // site multiplicity / general multiplicity
  };
  const Case cases[] = {
      {"P 4/m 2/m 2/m", "P 4/m m m", "0 0 0", 1.0 / 16.0},
      {"P 4/m m m", "P 4/m m m", "0 0 0", 1.0 / 16.0},
      {"P 21/b 21/n 21/m", "P b n m", "0.1 0.2 0.25", 4.0 / 8.0},
      {"P b n m", "P b n m", "0.1 0.2 0.25", 4.0 / 8.0},
      {"F 4/m -3 2/m", "F m -3 m", "0 0 0", 4.0 / 192.0},
      {"F m -3 m", "F m -3 m", "0 0 0", 4.0 / 192.0},
      {"P 63/m 2/m 2/c", "P 63/m m c", "0.333333 0.666667 0.25", 2.0 / 24.0},
      {"P 63/m m c", "P 63/m m c", "0.333333 0.666667 0.25", 2.0 / 24.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string code = (root / ("case" + std::to_string(++n))).string();
    std::ofstream(code + ".cif") << "data_test\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
                                    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                    "_symmetry_space_group_name_H-M '"
                                 << c.symbol
                                 << "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                    "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                                    "_atom_site_B_iso_or_equiv\nM1 Mn "
                                 << c.site << " 1 0.5\n";
    const std::size_t boxes = Boxes().size();
    ASSERT_TRUE(Import_Cif_Structure(*ed, code + ".cif")) << c.symbol;
    ed->Doc.Current_Code = code;
    Save_Document(*ed);
    const std::string pcr = testing::Read_Text(code + ".pcr");
    EXPECT_NE(pcr.find("\n" + std::string(c.written) + std::string(25 - std::strlen(c.written), ' ') +
                       "<--Space group symbol\n"),
              std::string::npos)
        << c.symbol << "\n" << pcr;
    std::istringstream atoms(pcr.substr(pcr.find("\nM1 ") + 1));
    std::string label, type;
    double x = 0, y = 0, z = 0, b = 0, occ = 0;
    atoms >> label >> type >> x >> y >> z >> b >> occ;
    EXPECT_NEAR(occ, c.occupancy, 1e-5) << c.symbol;
    EXPECT_EQ(Boxes().size(), boxes) << c.symbol << ": " << Boxes().back();
  }
  std::ofstream(root / "odd.cif") << "data_odd\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                                     "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                     "_symmetry_space_group_name_H-M 'P 4/m 2/q 2/m'\n"
                                     "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                     "_atom_site_fract_z\n_atom_site_occupancy\nM1 0 0 0 0.8\n";
  ASSERT_TRUE(Import_Cif_Structure(*ed, (root / "odd.cif").string()));
  EXPECT_EQ(M().phase(1).Symbol, "Unknown");
  EXPECT_FLOAT_EQ(M().atom(1).P_at(5), 0.8f);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "The space group of " + (root / "odd.cif").string() +
                                " was not recognised (its space-group symbol 'P 4/m 2/q 2/m'): the phase's group is "
                                "written as \"Unknown\" and the occupancies are the file's, not scaled by the "
                                "multiplicities of the sites.\rGive the group's symbol in the phase dialog and the "
                                "occupancies the control file expects.");
}

// A full symbol whose axes are not its group's (P n m a has 21 along every
// axis, P m m m 2) is refused by the editor as by the engine: a control file
// that names it is not opened, the box naming the symbol and the axis; a CIF
// that names it takes the group of its operators, or without them says
// that its symbol was not recognised.
TEST_F(Imports, AFullSymbolWhoseAxesAreNotItsGroupsIsRefused) {
  std::string pcr = testing::Read_Text(testing::Example("pbso4/pbso4.pcr"));
  const std::size_t at = pcr.find("\nP n m a ");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at + 1, 13, "P 2/n 2/m 2/a");
  std::ofstream(root / "full.pcr") << pcr;
  std::filesystem::copy_file(testing::Example("pbso4/pbso4.dat"), root / "pbso4.dat");
  ed->Doc.Current_Code = "full";
  Open_Current_Code(*ed);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("The full symbol \"P 2/n 2/m 2/a\" does not fit its group P n m a (62): its axis "
                                "along [100] is 21, not 2"),
            std::string::npos)
      << Boxes().back();
  const std::string head = "data_full\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                           "_symmetry_space_group_name_H-M 'P 21/m 21/m 21/m'\n";
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\n_atom_site_occupancy\nM1 0.1 0.2 0.3 1\n";
  std::ofstream(root / "bare.cif") << head << atoms;
  const std::size_t boxes = Boxes().size();
  ASSERT_TRUE(Import_Cif_Structure(*ed, (root / "bare.cif").string()));
  EXPECT_EQ(M().phase(1).Symbol, "Unknown");
  ASSERT_EQ(Boxes().size(), boxes + 1);
  EXPECT_NE(Boxes().back().find("(its space-group symbol 'P 21/m 21/m 21/m')"), std::string::npos) << Boxes().back();
  std::ofstream(root / "ops.cif") << head
                                  << "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,z\n-x,y,-z\nx,-y,-z\n"
                                     "-x,-y,-z\nx,y,-z\nx,-y,z\n-x,y,z\n"
                                  << atoms;
  ASSERT_TRUE(Import_Cif_Structure(*ed, (root / "ops.cif").string()));
  EXPECT_EQ(M().phase(1).Symbol, "P m m m");
  EXPECT_EQ(Boxes().size(), boxes + 1);
}

}  // namespace
}  // namespace editor
