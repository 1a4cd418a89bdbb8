// A phase whose atoms are of different kinds, refined by the console
// program: the anisotropic Pb of the PbSO4 example beside an object atom
// (an ellipsoid of occupancy 0, which adds nothing to the structure
// factors).  Each atom's parameters are shifted by its own kind: the betas
// of Pb refine as they do in the phase without the object.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

struct Refined {
  std::string listing;
  std::array<double, 6> betas{};  // of Pb, as the rewritten control file gives them
};

// The example with Pb anisotropic (its Biso code given to beta11), and with
// the object atom when `object`.
Refined refine_pbso4(bool object) {
  Scratch_Folder dir;
  const fs::path src = testing::Examples_Folder() / "pbso4";
  for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir.path / e.path().filename());
  std::string pcr = dir.read("pbso4.pcr");
  replace(pcr, "      29    !Number", "      32    !Number");
  replace(pcr,
          "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
          "                 141.00     0.00   151.00   161.00      0.00\n",
          "Pb     Pb     0.19190  0.25000  0.16320  0.00000   0.50000   0   0   2    0\n"
          "                 141.00     0.00   151.00     0.00      0.00\n"
          "   0.00600  0.01500  0.01000  0.00000  0.00000  0.00000\n"
          "    161.00   301.00   311.00     0.00   321.00     0.00\n");
  if (object) {
    replace(pcr, "   5   0   0   0   0   0   0           0.0000   0   0",
            "   6   0   0   0   0   0   0           0.0000   0   0");
    const std::string last = "                 261.00   271.00   281.00   291.00      0.00\n";
    replace(pcr, last,
            last +
                "Ob     ELLI   0.50000  0.50000  0.50000  0.50000   0.00000   0   0   4    0\n"
                "                   0.00     0.00     0.00     0.00      0.00\n"
                "! Form-factor refinable parameters\n"
                "    1.0000    0.7000    0.0000    1.5000    0.0000    0.0000    0.0000\n"
                "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                "    0.4000    0.0000   -0.7000    0.6000    0.0000    0.0000    0.0000\n"
                "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n");
  }
  dir.write("pbso4.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  EXPECT_EQ(o.status, 0) << o.screen;
  Refined r;
  r.listing = dir.read("pbso4.out");
  const std::string written = dir.read("pbso4.pcr");
  const std::size_t pb = written.find("\nPb ");
  EXPECT_NE(pb, std::string::npos) << written;
  if (pb == std::string::npos) return r;
  std::istringstream lines(written.substr(pb + 1));
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(lines, line);
  std::istringstream values(line);
  for (double& b : r.betas) values >> b;
  return r;
}

TEST(AtomKinds, AnisotropicAtomsBesideObjectsRefineTheirBetas) {
  const Refined plain = refine_pbso4(false), mixed = refine_pbso4(true);
  const std::string header = "\n Atom         B11      DB11      SB11       B22      DB22      SB22";
  EXPECT_NE(plain.listing.find(header), std::string::npos);
  EXPECT_NE(mixed.listing.find(header), std::string::npos);
  // The betas left their start, to the same values with or without the
  // object.
  EXPECT_GT(std::abs(plain.betas[0] - 0.006), 1e-4);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(mixed.betas[i], plain.betas[i], 1e-5) << i;
}

// An atom that carries both a Biso and anisotropic betas is damped by both
// (files written so rely on it): the run says which atoms do, on the screen
// and in the listing, and says nothing of atoms with one of them.
TEST(AtomKinds, AtomsWithBothABisoAndBetasAreNamed) {
  const std::string pb = "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
                         "                 141.00     0.00   151.00   161.00      0.00\n";
  const std::string o3 = "O3     O      0.08520  0.02430  0.80480  1.71000   1.00000   0   0   0    0\n"
                         "                 261.00   271.00   281.00   291.00      0.00\n";
  // The atom anisotropic, its betas fixed.
  auto anisotropic = [](std::string atom) {
    replace(atom, "   0   0   0    0\n", "   0   0   2    0\n");
    return atom + "   0.00600  0.01500  0.01000  0.00000  0.00000  0.00000\n"
                  "      0.00     0.00     0.00     0.00     0.00     0.00\n";
  };
  struct Case {
    const char* what;
    std::string pb, o3;
    const char* said;  // null: nothing said
  };
  const Case cases[] = {
      {"Pb with its Biso and betas", anisotropic(pb), o3,
       " => Atom Pb of phase 1 carries both a Biso and anisotropic betas: both are applied, exp(-Biso s^2) on top of"
       " the betas' factor; a Biso of 0 leaves the betas alone\n"},
      {"Pb and O3 with theirs", anisotropic(pb), anisotropic(o3),
       " => Atoms Pb, O3 of phase 1 carry both a Biso and anisotropic betas"},
      // Its Biso's codeword given to beta11.
      {"Pb with its betas alone",
       "Pb     Pb     0.19190  0.25000  0.16320  0.00000   0.50000   0   0   2    0\n"
       "                 141.00     0.00   151.00     0.00      0.00\n"
       "   0.00600  0.01500  0.01000  0.00000  0.00000  0.00000\n"
       "    161.00     0.00     0.00     0.00     0.00     0.00\n",
       o3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    for (const auto& e : fs::directory_iterator(testing::Examples_Folder() / "pbso4"))
      fs::copy_file(e.path(), dir.path / e.path().filename());
    std::string pcr = dir.read("pbso4.pcr");
    replace(pcr, "  20  0.10", "   1  0.10");
    replace(pcr, pb, c.pb);
    replace(pcr, o3, c.o3);
    dir.write("pbso4.pcr", pcr);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
    EXPECT_EQ(o.status, 0) << o.screen;
    const std::string listing = dir.read("pbso4.out");
    if (c.said == nullptr) {
      EXPECT_EQ(o.screen.find("carries both"), std::string::npos) << o.screen;
      EXPECT_EQ(listing.find("carries both"), std::string::npos);
    } else {
      EXPECT_NE(o.screen.find(c.said), std::string::npos) << o.screen;
      EXPECT_NE(listing.find(c.said), std::string::npos);
    }
    // Section 15 of the guide shows the first line.
    if (&c == &cases[0]) {
      const std::size_t at = o.screen.find(" => Atom Pb of phase 1");
      ASSERT_NE(at, std::string::npos);
      testing::Expect_Guide_Block("biso-betas", testing::Fenced(o.screen.substr(at, o.screen.find('\n', at) - at)));
    }
  }
}

}  // namespace
}  // namespace engine::console
