// The user's guide (docs/user-guide.md, section 16), anisotropic
// displacements from a CIF: the editor's "CIF -> PCR" conversion of a CIF
// whose atom Pb has an _atom_site_aniso_ loop writes that atom with N_t 2
// and its betas, beta_ij = 2 pi^2 a*_i a*_j U_ij, the other atoms with
// their Biso.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/cif_road_test.h"
#include "engine/console/user_guide_test.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using engine::console::testing::Expect_Guide_Block;
using engine::console::testing::Fenced;
using engine::console::testing::Lines_Of;

// The guide's anglesite with Pb given by its U_ij.
std::string anisotropic_cif() {
  std::string cif = testing::Read_Text(fs::path(QUORVANE_TESTDATA) / "anglesite.cif");
  cif +=
      "loop_\n"
      "_atom_site_aniso_label\n"
      "_atom_site_aniso_U_11\n"
      "_atom_site_aniso_U_22\n"
      "_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n"
      "_atom_site_aniso_U_13\n"
      "_atom_site_aniso_U_23\n"
      "Pb 0.0211 0.0245 0.0240 0.0000 0.0012 0.0000\n";
  return cif;
}

class Guide_Cif_Aniso : public testing::Cif_Road {};

TEST_F(Guide_Cif_Aniso, AnAtomWithItsUijComesWithItsBetas) {
  const std::string cif = anisotropic_cif();
  std::ofstream(root / "anglesite.cif") << cif;
  const std::vector<std::string> loop =
      Lines_Of(cif.substr(cif.find("loop_\n_atom_site_aniso_label")));
  std::string shown;
  for (const std::string& l : loop) shown += l + "\n";
  Expect_Guide_Block("cif-aniso-loop", Fenced(shown));
  const std::string pcr = Convert(root / "anglesite.cif");
  ASSERT_FALSE(pcr.empty());
  const std::vector<std::string> ls = Lines_Of(pcr);
  std::size_t at = 0;
  while (at < ls.size() && ls[at].rfind("Pb ", 0) != 0) ++at;
  ASSERT_LT(at + 3, ls.size());
  std::istringstream atom(ls[at]);
  std::string label, type;
  double x, y, z, biso, occ;
  int in, fin, nt;
  atom >> label >> type >> x >> y >> z >> biso >> occ >> in >> fin >> nt;
  EXPECT_EQ(nt, 2);
  EXPECT_EQ(biso, 0.0);
  // beta_ii = 2 pi^2 U_ii / d_i^2 in the orthorhombic cell (a*_i = 1/a_i),
  // beta_13 = 2 pi^2 U_13 a* c*.
  std::istringstream betas(ls[at + 2]);
  double b[6] = {};
  for (double& v : b) betas >> v;
  const double two_pi2 = 2.0 * M_PI * M_PI, a = 8.480, bb = 5.398, c = 6.958;
  EXPECT_NEAR(b[0], two_pi2 * 0.0211 / (a * a), 1e-5);
  EXPECT_NEAR(b[1], two_pi2 * 0.0245 / (bb * bb), 1e-5);
  EXPECT_NEAR(b[2], two_pi2 * 0.0240 / (c * c), 1e-5);
  EXPECT_NEAR(b[4], two_pi2 * 0.0012 / (a * c), 1e-5);
  EXPECT_EQ(b[3], 0.0);
  EXPECT_EQ(b[5], 0.0);
  Expect_Guide_Block("cif-aniso-atom", Fenced(ls[at] + "\n" + ls[at + 1] + "\n" + ls[at + 2] +
                                              "\n" + ls[at + 3] + "\n" + ls[at + 4]));
}

}  // namespace
}  // namespace editor
