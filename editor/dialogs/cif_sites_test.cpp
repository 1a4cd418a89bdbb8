// The sites of a CIF's atoms written to four decimals (0.3333, 0.6667): the
// editor's "CIF -> PCR" conversion gives each atom the share of the general
// position that the engine finds for the same coordinates, so the console
// run of the saved control file counts the cell's content of the CIF; an
// occupancy that puts more atoms on a site than it holds is said by the
// engine on the screen and in the listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/cif_road_test.h"
#include "engine/console/console_run_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::Read_Text;

// The occupancy of the atom `label` in the control file `pcr` (-1 when the
// atom is not there).
double occupancy_of(const std::string& pcr, const std::string& label) {
  const std::size_t at = pcr.find("\n" + label + " ");
  if (at == std::string::npos) return -1.0;
  std::istringstream words(pcr.substr(at + 1, pcr.find('\n', at + 1) - at - 1));
  std::string name, type;
  double x = 0, y = 0, z = 0, b = 0, occ = -1;
  words >> name >> type >> x >> y >> z >> b >> occ;
  return occ;
}

// A CIF of one phase: the cell, the group's symbol and atom lines of label,
// type symbol, x, y, z and U.
std::string cif_of(const std::string& cell, const std::string& symbol, const std::string& atoms) {
  std::istringstream c(cell);
  std::string a, b, cc, al, be, ga;
  c >> a >> b >> cc >> al >> be >> ga;
  return "data_test\n_cell_length_a " + a + "\n_cell_length_b " + b + "\n_cell_length_c " + cc +
         "\n_cell_angle_alpha " + al + "\n_cell_angle_beta " + be + "\n_cell_angle_gamma " + ga +
         "\n_symmetry_space_group_name_H-M '" + symbol +
         "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n" +
         atoms;
}

class Cif_Sites : public testing::Cif_Road {
 protected:
  // The console engine on the control file `code`.pcr of the scratch
  // folder: its screen (the exit status checked).
  std::string run_engine(const std::string& code) {
    const engine::console::testing::Console_Outcome o =
        engine::console::testing::Run_Console(root.string() + "/", {code});
    EXPECT_EQ(o.status, 0) << o.screen;
    return o.screen;
  }
};

constexpr const char* kOverfull = "Warning: the occupancy";

// The real CIF of MgI2 (P -3 m 1, I at 0.3333 0.6667 z) from the shared
// reference folder, read in place (skipped without it): I stands on the
// 3-fold axis, 2 of the 12 positions, and the engine's cell content is one
// formula unit (Z = 1) at the density of the CIF's cell.  The same file
// with the occupancy of I the mirror's site would give (6/12) is said to
// put three times the atoms on the site.
TEST_F(Cif_Sites, TheRealMgI2CifGivesTheEnginesSitesAndAnOverfullSiteIsSaid) {
  const std::string cif = orbelin::math::testing::Shared_Ref_File("cif/2013551.cif");
  if (cif.empty()) GTEST_SKIP() << "shared/ref/cif/2013551.cif is not there";
  fs::copy_file(cif, root / "mgi2.cif");
  std::string pcr = Convert(root / "mgi2.cif");
  EXPECT_NEAR(occupancy_of(pcr, "Mg"), 1.0 / 12.0, 1e-5) << pcr;
  EXPECT_NEAR(occupancy_of(pcr, "I"), 2.0 / 12.0, 1e-5) << pcr;
  const std::string screen = run_engine("mgi2");
  EXPECT_EQ(screen.find(kOverfull), std::string::npos) << screen;
  const std::string out = Read_Text(root / "mgi2.out");
  EXPECT_NE(out.find("1.0000 Mg   +   2.0000 I"), std::string::npos) << out;
  // 278.11 g/mol in 102.53 A^3.
  EXPECT_NE(out.find("The density (volumic mass) of the compound is:    4.50"), std::string::npos) << out;

  const std::size_t at = pcr.find("\nI ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t occ = pcr.find("0.16666667", at);
  ASSERT_NE(occ, std::string::npos) << pcr;
  pcr.replace(occ, 10, "0.50000000");
  std::ofstream(root / "mgi2.pcr") << pcr;
  const std::string said = run_engine("mgi2");
  const std::string warning =
      " => Warning: the occupancy 0.50000 of atom I of phase 1 exceeds 0.16667, the full occupation of its site "
      "(multiplicity 2 of 12): more atoms on the site than it holds (3.0000 times); the content of the cell and "
      "the density count them all";
  EXPECT_NE(said.find(warning), std::string::npos) << said;
  EXPECT_NE(Read_Text(root / "mgi2.out").find(warning), std::string::npos);
}

// Hexagonal structures written to four decimals on 3-fold axes (ZnO and
// graphite, on the 6_3 axes too) and in a group of 6-fold axes (MgB2), and
// a rhombohedral one written to three (0.667 0.333, the sites of 0 0 z and
// of the origin by the centring): each atom's occupancy is its site's share
// of the general position, and the console run of the saved file says no
// site is over-full.
TEST_F(Cif_Sites, SitesOnThreeAndSixFoldAxesWrittenToFewDecimals) {
  struct Atom {
    const char* label;
    double occupancy;  // site multiplicity / general multiplicity
  };
  struct Case {
    const char *name, *cell, *symbol, *atoms;
    std::vector<Atom> expected;
  };
  const Case cases[] = {
      {"zno", "3.2498 3.2498 5.2066 90 90 120", "P 63 m c",
       "Zn Zn 0.3333 0.6667 0.0000 0.005\nO O 0.3333 0.6667 0.3819 0.006\n",
       {{"Zn", 2.0 / 12.0}, {"O", 2.0 / 12.0}}},
      {"graphite", "2.4640 2.4640 6.7110 90 90 120", "P 63/m m c",
       "C1 C 0.0000 0.0000 0.2500 0.005\nC2 C 0.3333 0.6667 0.2500 0.005\n",
       {{"C1", 2.0 / 24.0}, {"C2", 2.0 / 24.0}}},
      {"mgb2", "3.0860 3.0860 3.5220 90 90 120", "P 6/m m m",
       "Mg Mg 0.0000 0.0000 0.0000 0.006\nB B 0.3333 0.6667 0.5000 0.004\n",
       {{"Mg", 1.0 / 24.0}, {"B", 2.0 / 24.0}}},
      {"rhombo", "4.3860 4.3860 30.4970 90 90 120", "R -3 m",
       "Bi Bi 0.667 0.333 0.067 0.006\nTe1 Te 0.667 0.333 0.333 0.005\nTe2 Te 0.000 0.000 0.209 0.005\n",
       {{"Bi", 6.0 / 36.0}, {"Te1", 3.0 / 36.0}, {"Te2", 6.0 / 36.0}}},
  };
  for (const Case& c : cases) {
    std::ofstream(root / (std::string(c.name) + ".cif")) << cif_of(c.cell, c.symbol, c.atoms);
    const std::string pcr = Convert(root / (std::string(c.name) + ".cif"));
    for (const Atom& a : c.expected) EXPECT_NEAR(occupancy_of(pcr, a.label), a.occupancy, 1e-5) << c.name << "\n" << pcr;
    const std::string screen = run_engine(c.name);
    EXPECT_EQ(screen.find(kOverfull), std::string::npos) << c.name << "\n" << screen;
  }
}

// The multiplicity the engine lists for atom `label` (the last field of
// its line in the listing's initial parameters), -1 when not listed.
int listed_multiplicity(const std::string& out, const std::string& label) {
  const std::size_t table = out.find(" => Initial parameters ==>");
  if (table == std::string::npos) return -1;
  std::istringstream in(out.substr(table));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string name, last, word;
    if (!(w >> name) || name != label) continue;
    while (w >> word) last = word;
    return std::atoi(last.c_str());
  }
  return -1;
}

// Atoms up to 0.0014 off a special position, and others on one written to
// four decimals: the conversion gives each the share of its site that the
// engine's listing counts, the site that the position is within the
// precision of the file of (0.0005 off the 2b site of P 6_3/m m c, the
// oxygen of corundum on 18e), or none when the images near it form no
// stabiliser (Al of corundum at 0.001 off the 3-fold axis takes the general
// position and Occ 1, as before the shared tolerance).  (Images grouped one
// by one gave Al a count of 24, which no site of R -3 c has, and Occ
// 0.66667.)
TEST_F(Cif_Sites, APositionNearASpecialOneTakesTheCountOfASiteOrOfTheGeneralPosition) {
  struct Atom {
    const char* label;
    int multiplicity;
  };
  struct Case {
    const char *name, *cell, *symbol, *atoms;
    int general;
    std::vector<Atom> expected;
  };
  const Case cases[] = {
      {"corundum", "4.7590 4.7590 12.9910 90 90 120", "R -3 c",
       "Al Al 0.0010 0.0000 0.3523 0.005\nAl2 Al 0.3100 0.0010 0.2500 0.005\nO O 0.3064 0.0000 0.2500 0.006\n", 36,
       {{"Al", 36}, {"Al2", 36}, {"O", 18}}},
      {"trigonal", "3.9000 3.9000 6.5000 90 90 120", "P -3 m 1",
       "Cd Cd 0.0012 0.0012 0.3000 0.005\nI I 0.3333 0.6667 0.2500 0.005\n", 12, {{"Cd", 12}, {"I", 2}}},
      {"hexagonal", "3.2000 3.2000 5.2000 90 90 120", "P 63/m m c", "Mg Mg 0.0010 0.0000 0.2500 0.005\n", 24,
       {{"Mg", 12}}},
      {"hexagonal_near", "3.2000 3.2000 5.2000 90 90 120", "P 63/m m c", "Mg Mg 0.0005 0.0000 0.2500 0.005\n", 24,
       {{"Mg", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(root / (std::string(c.name) + ".cif")) << cif_of(c.cell, c.symbol, c.atoms);
    const std::string pcr = Convert(root / (std::string(c.name) + ".cif"));
    run_engine(c.name);
    const std::string out = Read_Text(root / (std::string(c.name) + ".out"));
    for (const Atom& a : c.expected) {
      EXPECT_NEAR(occupancy_of(pcr, a.label), static_cast<double>(a.multiplicity) / c.general, 1e-5)
          << a.label << "\n" << pcr;
      EXPECT_EQ(listed_multiplicity(out, a.label), a.multiplicity) << a.label << "\n" << pcr;
    }
  }
}

// The coordinates of the atom `label` in the control file `pcr` (empty when
// the atom is not there).
std::vector<double> coordinates_of(const std::string& pcr, const std::string& label) {
  const std::size_t at = pcr.find("\n" + label + " ");
  if (at == std::string::npos) return {};
  std::istringstream words(pcr.substr(at + 1, pcr.find('\n', at + 1) - at - 1));
  std::string name, type;
  std::vector<double> x(3);
  words >> name >> type >> x[0] >> x[1] >> x[2];
  return x;
}

// Two atoms of one type a little apart, each near the 2b site of
// P 6_3/m m c: each keeps its own coordinates in the saved control file,
// whatever site the conversion finds for it.
TEST_F(Cif_Sites, AtomsOfOneTypeCloseTogetherKeepTheirCoordinates) {
  std::ofstream(root / "pair.cif") << cif_of("3.2000 3.2000 5.2000 90 90 120", "P 63/m m c",
                                             "Mg Mg 0.0010 0.0000 0.2500 0.005\nMg2 Mg 0.0004 0.0000 0.2500 0.005\n");
  const std::string pcr = Convert(root / "pair.cif");
  const std::vector<double> mg = coordinates_of(pcr, "Mg"), mg2 = coordinates_of(pcr, "Mg2");
  ASSERT_EQ(mg.size(), 3u) << pcr;
  ASSERT_EQ(mg2.size(), 3u) << pcr;
  EXPECT_NEAR(mg[0], 0.0010, 1e-7) << pcr;
  EXPECT_NEAR(mg2[0], 0.0004, 1e-7) << pcr;
  for (const auto* x : {&mg, &mg2}) {
    EXPECT_NEAR((*x)[1], 0.0, 1e-7) << pcr;
    EXPECT_NEAR((*x)[2], 0.25, 1e-7) << pcr;
  }
}

}  // namespace
}  // namespace editor
