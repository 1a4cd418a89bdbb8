// The symmetry-mode kernel: F^2 equals the nuclear kernel's on the
// displaced positions, its amplitude derivatives match central
// differences, and the cases of the modes (zero amplitude refined, a
// coordinate with its own code, a label that matches no atom, new
// amplitudes after a shift).
#include "engine/structure_factors/mode_kernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/structure_factors/kernels.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::structure_factors {
namespace {

using model::Atom_Column;
using testing::Fixture_Structure;
using testing::Read_Structures;
using testing::Structure_Context;

const Fixture_Structure& p212121() {
  static const std::vector<Fixture_Structure> all = Read_Structures();
  for (const auto& s : all)
    if (s.name == "p212121") return s;
  ADD_FAILURE() << "no structure p212121";
  return all.front();
}

struct Vector_Line {
  int mode;
  std::string label;
  float c;
  orbelin::Vec3F e;
};

// The p212121 structure as a mode phase: three modes (amplitudes a) and
// the given polarisation vectors; mode m's parameter number is number[m].
void make_mode_phase(model::PCR_Model& m, const std::vector<float>& a, const std::vector<int>& number,
                     const std::vector<Vector_Line>& lines) {
  model::Phase_Record& ph = m.phase(1);
  ph.Jbt = 6;
  ph.NA = static_cast<int>(a.size());
  ph.Amplitudes.clear();
  ph.Mode_Vectors.clear();
  for (std::size_t j = 0; j < a.size(); ++j) {
    ph.Amplitudes.push_back({"A" + std::to_string(j + 1), model::Param_Slot{a[j], 0.0f, 0}});
    model::Param_Slot& s = m.phase_pattern(1, 1).slot(model::Phase_Slot::Further + static_cast<int>(j));
    s.value = a[j];
    s.number = number[j];
    s.code = number[j] != 0 ? (j == 1 ? -1.0f : 1.0f) : 0.0f;
  }
  for (const Vector_Line& l : lines) ph.Mode_Vectors.push_back({l.mode, l.label, "GM1+", l.c, l.e});
  ph.NV = static_cast<int>(lines.size());
  m.NPARAM = 0;
  for (int n : number) m.NPARAM = std::max(m.NPARAM, n);
}

const std::vector<Vector_Line> lines = {
    {1, "Br1", 1.0f, {0.02f, 0.0f, -0.01f}}, {1, "Ni1", 0.5f, {0.0f, 0.03f, 0.0f}},
    {2, "N1", 2.0f, {0.01f, 0.01f, 0.01f}},  {2, "Br1", 1.0f, {0.0f, 0.0f, 0.02f}},
    {3, "Ni1", 1.0f, {0.015f, 0.0f, 0.0f}},  {3, "Xx9", 1.0f, {0.3f, 0.3f, 0.3f}},  // matches no atom
};

float f2_modes(Structure_Context& s, const testing::Fixture_Reflection& r) {
  const model::Phase_Record& ph = s.m().phase(1);
  return StrFac_Jbt6_Double(s.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                            {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)},
                            static_cast<float>(r.s2));
}
float f2_atoms(Structure_Context& s, const testing::Fixture_Reflection& r) {
  const model::Phase_Record& ph = s.m().phase(1);
  return StrFac_Jbt0_Double(s.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                            {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)},
                            static_cast<float>(r.s2));
}

// The mode phase gives the nuclear kernel's |F|^2 of the structure with the
// positions displaced by hand, through the kernel table too; new
// amplitudes (a cycle's shift) move the atoms again.
TEST(ModeKernel, EqualsTheNuclearKernelOnTheDisplacedPositions) {
  const Fixture_Structure& f = p212121();
  for (const std::vector<float>& a : {std::vector<float>{0.8f, -1.2f, 0.5f}, std::vector<float>{1.5f, 0.3f, -2.0f}}) {
    Structure_Context modes(f), moved(f);
    make_mode_phase(modes.m(), {0.1f, 0.1f, 0.1f}, {0, 0, 0}, lines);
    const testing::Fixture_Reflection& r0 = f.refl[3];
    f2_modes(modes, r0);  // positions formed with the first amplitudes
    make_mode_phase(modes.m(), a, {0, 0, 0}, lines);
    // By hand: Br1 moves by a1 (0.02, 0, -0.01) + a2 (0, 0, 0.02), Ni1 by
    // a1 0.5 (0, 0.03, 0) + a3 (0.015, 0, 0), N1 by a2 2 (0.01, 0.01, 0.01).
    model::PCR_Model& m = moved.m();
    auto move = [&](int atom, double dx, double dy, double dz) {
      m.atom(atom).P(Atom_Column::X) += static_cast<float>(dx);
      m.atom(atom).P(Atom_Column::Y) += static_cast<float>(dy);
      m.atom(atom).P(Atom_Column::Z) += static_cast<float>(dz);
    };
    move(1, a[0] * 0.02, 0.0, -a[0] * 0.01 + a[1] * 0.02);
    move(2, a[2] * 0.015, a[0] * 0.5 * 0.03, 0.0);
    move(3, a[1] * 0.02, a[1] * 0.02, a[1] * 0.02);
    double differ = 0;
    for (const auto& r : f.refl) {
      const double want = f2_atoms(moved, r);
      EXPECT_NEAR(f2_modes(modes, r), want, 1.0e-5 * want + 1.0e-3) << r.h << r.k << r.l;
      differ = std::max(differ, std::abs(want - r.friedel) / r.friedel);
      const float table = Kernel_For(6)(modes.rc(), 1, 1, 1, {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)},
                                        {r.h, r.k, r.l, 0}, static_cast<float>(r.s2), false);
      EXPECT_NEAR(table, want, 1.0e-4 * want + 1.0e-2);
    }
    EXPECT_GT(differ, 0.01);  // the displacements are seen
  }
}

// Derivatives by the amplitudes against central differences (mode 2 with
// multiplier -1), in the Friedel and exact cases; a mode of amplitude 0
// still gets its derivative; a coordinate with its own code takes its
// derivative and passes nothing to the modes through it.
TEST(ModeKernel, AmplitudeDerivatives) {
  const Fixture_Structure& f = p212121();
  for (const bool exact : {false, true}) {
    for (const bool own_code : {false, true}) {
      Structure_Context s(f);
      model::PCR_Model& m = s.m();
      if (exact) m.phase_pattern(1, 1).Irf = 4;
      make_mode_phase(m, {0.7f, 0.0f, -1.1f}, {1, 2, 3}, lines);
      if (own_code) {
        // Br1's z has its own parameter 4.
        m.atom(1).slot(Atom_Column::Z).number = 4;
        m.atom(1).slot(Atom_Column::Z).code = 1.0f;
        m.NPARAM = 4;
      }
      for (std::size_t r = 0; r < f.refl.size(); r += 4) {
        const auto& refl = f.refl[r];
        for (int k = 1; k <= m.NPARAM; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
        f2_modes(s, refl);
        std::vector<double> d;
        for (int k = 1; k <= m.NPARAM; ++k) d.push_back(s.rc().Arrays.DERIV(k));
        const int saved = m.NPARAM;
        m.NPARAM = 0;
        for (int j = 0; j < 3; ++j) {
          model::Param_Slot& slot = m.phase_pattern(1, 1).slot(model::Phase_Slot::Further + j);
          const float v0 = slot.value, step = 1.0e-2f;
          // With Br1's z coded on its own, the modes move Br1's z no more:
          // the reference z is moved back by the mode's share.
          const float br1_cez = own_code ? (j == 0 ? -0.01f : j == 1 ? 0.02f : 0.0f) : 0.0f;
          float& z = m.atom(1).P(Atom_Column::Z);
          const float z0 = z;
          slot.value = v0 + step;
          z = z0 - step * br1_cez;
          double numeric = f2_modes(s, refl);
          slot.value = v0 - step;
          z = z0 + step * br1_cez;
          numeric -= f2_modes(s, refl);
          slot.value = v0;
          z = z0;
          numeric *= slot.code / (2.0 * step);
          EXPECT_NEAR(d[static_cast<std::size_t>(j)], numeric, 3.0e-3 * std::abs(numeric) + 5.0e-2 + 1.0e-5 * refl.friedel)
              << (exact ? "exact" : "friedel") << (own_code ? " own code" : "") << " mode " << j + 1 << " hkl "
              << refl.h << refl.k << refl.l;
        }
        if (own_code) {
          float& z = m.atom(1).P(Atom_Column::Z);
          const float z0 = z;
          z = z0 + 1.0e-4f;
          const double up = f2_modes(s, refl);
          z = z0 - 1.0e-4f;
          const double down = f2_modes(s, refl);
          z = z0;
          EXPECT_NEAR(d[3], (up - down) / 2.0e-4, 3.0e-3 * std::abs(d[3]) + 1.0e-1 + 1.0e-4 * refl.friedel);
        }
        m.NPARAM = saved;
      }
    }
  }
}

// The pairs kept for the derivatives: only the refined modes that a
// polarisation vector ties to an atom; a line whose label matches no atom
// leaves everything as it was.
TEST(ModeKernel, PairsOfNamedAtomsAndRefinedModes) {
  const Fixture_Structure& f = p212121();
  Structure_Context s(f);
  make_mode_phase(s.m(), {0.7f, 0.0f, -1.1f}, {1, 0, 3}, lines);
  const Mode_Displacement& d = Mode_Positions(s.rc(), 1);
  ASSERT_EQ(d.X.size(), 3u);
  EXPECT_EQ(d.Pairs(0).size(), 1u);  // Br1: mode 1 (mode 2 is fixed)
  EXPECT_EQ(d.Pairs(1).size(), 2u);  // Ni1: modes 1 and 3
  EXPECT_EQ(d.Pairs(2).size(), 0u);  // N1: mode 2 only, fixed
  EXPECT_NEAR(d.Pairs(1)[0].Ce[1], 0.015, 1.0e-7);
  EXPECT_NEAR(d.X[1][0], 0.422 - 1.1 * 0.015, 1.0e-6);
  Structure_Context without(f);
  std::vector<Vector_Line> fewer(lines.begin(), lines.end() - 1);
  make_mode_phase(without.m(), {0.7f, 0.0f, -1.1f}, {1, 0, 3}, fewer);
  const Mode_Displacement& e = Mode_Positions(without.rc(), 1);
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(d.X[j][k], e.X[j][k]);
}

// What is kept between calls is formed again when it changes: a shifted
// amplitude or reference position moves the atoms (the pairs stay), a
// mode no longer refined drops its pairs, a changed multiplier is taken,
// and two vectors of one mode on one atom make one pair of summed c e.
TEST(ModeKernel, KeptPositionsAndPairsFollowTheirInputs) {
  const Fixture_Structure& f = p212121();
  Structure_Context s(f);
  std::vector<Vector_Line> twice = lines;
  twice.push_back({3, "Ni1", 2.0f, {0.0f, 0.0f, 0.01f}});
  make_mode_phase(s.m(), {0.7f, 0.0f, -1.1f}, {1, 0, 3}, twice);
  model::PCR_Model& m = s.m();
  const Mode_Displacement& d = Mode_Positions(s.rc(), 1);
  ASSERT_EQ(d.Pairs(1).size(), 2u);  // Ni1: modes 1 and 3, mode 3 from two vectors
  EXPECT_EQ(d.Pairs(1)[1].Number, 3);
  EXPECT_NEAR(d.Pairs(1)[1].Ce[0], 0.015, 1.0e-7);
  EXPECT_NEAR(d.Pairs(1)[1].Ce[2], 0.02, 1.0e-7);
  const double ni_z = m.atom(2).P(Atom_Column::Z);
  EXPECT_NEAR(d.X[1][2], ni_z - 1.1 * 0.02, 1.0e-6);

  // A shift of mode 3 and of the reference x of Br1.
  m.phase_pattern(1, 1).slot(model::Phase_Slot::Further + 2).value = 0.5f;
  m.atom(1).P(Atom_Column::X) += 0.01f;
  const double br_x = m.atom(1).P(Atom_Column::X);
  const Mode_Displacement& e = Mode_Positions(s.rc(), 1);
  EXPECT_NEAR(e.X[1][2], ni_z + 0.5 * 0.02, 1.0e-6);
  EXPECT_NEAR(e.X[0][0], br_x + 0.7 * 0.02, 1.0e-6);
  EXPECT_EQ(e.Pairs(1).size(), 2u);

  // Mode 1 fixed, mode 3's multiplier doubled.
  m.phase_pattern(1, 1).slot(model::Phase_Slot::Further).number = 0;
  m.phase_pattern(1, 1).slot(model::Phase_Slot::Further + 2).code = 2.0f;
  const Mode_Displacement& g = Mode_Positions(s.rc(), 1);
  EXPECT_EQ(g.Pairs(0).size(), 0u);  // Br1: mode 1 only refined before
  ASSERT_EQ(g.Pairs(1).size(), 1u);
  EXPECT_EQ(g.Pairs(1)[0].Mult, 2.0f);
}

}  // namespace
}  // namespace engine::structure_factors
