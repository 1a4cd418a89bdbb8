#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/pbso4_run_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::PbSO4_Run;

std::vector<std::string> slice(const std::vector<std::string>& l, const std::string& from, std::size_t n) {
  const auto at = std::find(l.begin(), l.end(), from);
  if (at == l.end()) return {};
  return {at, at + static_cast<std::ptrdiff_t>(std::min<std::size_t>(n, static_cast<std::size_t>(l.end() - at)))};
}

// The Superflip file is named by the run; the EDMA file, the map and
// EDMA's outputs have the fixed names the two programs' users know.
TEST(ChargeFlippingInputs, PbSO4Files) {
  PbSO4_Run r;
  const auto spf = Superflip_Input_Lines(r.rc, 1);
  EXPECT_EQ(spf[7], "outputfile superflip.xplor");
  EXPECT_EQ(spf[15], "cell     8.4868    5.4013    6.9646   90.0000   90.0000   90.0000");
  EXPECT_EQ(spf[17], "# Space group  P n m a");
  // Eight operators in 48-character fields, commas made two blanks.
  const std::vector<std::string> ops = {"symmetry", "x  y  z" + std::string(41, ' '),
                                        "x+1/2  -y+1/2  -z+1/2" + std::string(27, ' ')};
  EXPECT_EQ(slice(spf, "symmetry", 3), ops);
  EXPECT_EQ(slice(spf, "endsymmetry", 1).size(), 1u);
  EXPECT_EQ(std::count(spf.begin(), spf.end(), "composition   Pb4  S4  O16"), 1);
  EXPECT_EQ(spf.back(), "endf");
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  pbso4.fou");
  const auto edma = EDMA_Input_Lines(r.rc, 1);
  EXPECT_EQ(edma[5], "inputfile superflip.xplor");
  EXPECT_EQ(edma[6], "outputbase superflip");
  EXPECT_EQ(edma[7], "export edma.ins");
  EXPECT_EQ(edma[9], "composition   Pb4  S4  O16");
  EXPECT_EQ(edma.back(), "endsymmetry");
  ASSERT_TRUE(Write_Superflip_Input(r.rc, 1));
  ASSERT_TRUE(Write_EDMA_Input(r.rc, 1));
  EXPECT_TRUE(std::filesystem::exists(r.dir.path / "pbso4.spf"));
  EXPECT_EQ(lines_of(r.dir.read("edma.input")), edma);
}

TEST(ChargeFlippingInputs, CompositionRoundsAndNamesSpecies) {
  PbSO4_Run r;
  // Pb at 0.4875 of its site: 4 x 0.4875 = 3.9 rounds to 4; the symbols
  // become Pb, S and O whatever their case.
  r.rc.Model.atom(1).P(model::Atom_Column::Occ) = 0.4875f;
  r.rc.Model.pattern(1).Species[0].Name = "PB";
  EXPECT_EQ(Composition_Line(r.rc, 1), "composition   Pb4  S4  O16");
  r.rc.Model.atom(1).P(model::Atom_Column::Occ) = 0.05f;  // 0.2: listed with 0
  EXPECT_EQ(Composition_Line(r.rc, 1), "composition   Pb0  S4  O16");
  r.rc.Model.phase(1).Nat = 0;
  EXPECT_EQ(Composition_Line(r.rc, 1), "#composition C62 H46 N14 (cell content !)");
  EXPECT_EQ(Replace_Substring("x,y,z   ", ",", "  "), "x  y  z ");
  // Found at its full length, removed without its trailing blank.
  EXPECT_EQ(Replace_Substring("a, b  , ", ", ", ";"), "a; b  ; ");
}

TEST(FourierTemplate, SynthesisFormAndOccupancies) {
  PbSO4_Run r;
  r.rc.Model.pattern(1).Fou = -3;
  auto l = Fourier_Template_Lines(r.rc, 1);
  EXPECT_EQ(l[2], "Titl  PbSO4 (anglesite), simulated Cu K-alpha1/K-alpha2 X-ray pattern");
  // Atoms on mirror planes at half occupancy: 1 on the first site's scale.
  EXPECT_EQ(l[8], "Atom  Pb       0.19190   0.25000   0.16320   1.00000");
  EXPECT_EQ(l[12], "Atom  O3       0.08520   0.02430   0.80480   1.00000");
  EXPECT_EQ(slice(l, "  ! Type of Fourier synthesis ", 2)[1], "Fourier Diff ");
  EXPECT_EQ(slice(l, "  ! Format of the Fourier-reflection file", 2)[1], "Form    h k l   A  B  fo ");
  EXPECT_EQ(l.back(), "End ");
  // Pb at a quarter of its site: the first site is the scale, so every other
  // occupancy doubles.
  r.rc.Model.atom(1).P(model::Atom_Column::Occ) = 0.25f;
  r.rc.Model.pattern(1).Fou = 5;
  l = Fourier_Template_Lines(r.rc, 1);
  EXPECT_EQ(l[9], "Atom  S        0.06940   0.25000   0.67970   2.00000");
  EXPECT_EQ(slice(l, "  ! Type of Fourier synthesis ", 2)[1], "Fourier Fobs ");
  EXPECT_EQ(slice(l, "  ! Format of the Fourier-reflection file", 2)[1], "  ! List distances");
  // A file of the coefficients A and B: they are summed as they are, and the
  // format names their columns.
  r.rc.Model.pattern(1).Fou = -6;
  l = Fourier_Template_Lines(r.rc, 1);
  EXPECT_EQ(slice(l, "  ! Type of Fourier synthesis ", 2)[1], "Fourier AABB ");
  EXPECT_EQ(slice(l, "  ! Format of the Fourier-reflection file", 2)[1], "Form    h k l   A  B  sigma");
  // A profile-matching phase: the Patterson synthesis (of the moduli of A
  // and B for such a file); no atoms: no block.
  r.rc.Model.phase(1).Jbt = 2;
  l = Fourier_Template_Lines(r.rc, 1);
  EXPECT_EQ(slice(l, "  ! Type of Fourier synthesis ", 2)[1], "Fourier Patt FCSQ");
  r.rc.Model.pattern(1).Fou = 5;
  r.rc.Model.phase(1).Nat = 0;
  l = Fourier_Template_Lines(r.rc, 1);
  EXPECT_EQ(slice(l, "  ! Type of Fourier synthesis ", 2)[1], "Fourier Patt FOSQ");
  EXPECT_TRUE(slice(l, "  ! Atoms in the asymmetric unit ", 1).empty());
  EXPECT_EQ(slice(l, "  ! Peak search ", 2)[1], "Scan   5");
  r.rc.Model.NPATT = 2;
  EXPECT_EQ(Fourier_Reflection_File_Name(r.rc, 2), "pbso4_2.fou");
}

}  // namespace
}  // namespace engine::outputs
