// The magnetic-structure frames of the annealing's multi-frame file.
#include "engine/search/magnetic_frames.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/intensities/test_support_test.h"

namespace engine::search {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// A moment phase with the identity and the two-fold axis along c (magnetic
// matrices u,v,w and -u,-v,w, the second with phase 0.25), vectors
// k1 = (0, 0, 1/2) and k2 = (1/2, 1/2, 0): Fe1 on the axis at z = -0.25
// (vector 1, MagPh 0.1), Fe2 at a general site on vector 2, O without a
// magnetic set.
struct Frame_Job {
  intensities::testing::Job job{1, 10, 12};
  model::PCR_Model& m = job.m;
  explicit Frame_Job(int cen) {
    m.Atoms.resize(3);
    model::Phase_Record& ph = m.phase(1);
    ph.Jbt = 1;
    ph.Nat = 3;
    ph.Nsym = 2;
    ph.Cen = cen;
    ph.Nvk = 2;
    ph.Vectors = {{{0.0f, 0.0f, 0.5f}}, {{0.5f, 0.5f, 0.0f}}};
    ph.Operators.resize(2);
    ph.Operators[0].Rot_Code = 1;
    ph.Operators[0].Mag_Codes = {1};
    ph.Operators[0].Mag_Phases = {0.0f};
    ph.Operators[1].Rot_Code = 2;
    ph.Operators[1].Mag_Codes = {2};
    ph.Operators[1].Mag_Phases = {0.25f};
    ph.Spg.Sym_Op_Text = {"x,y,z", "-x,-y,z"};
    atom(1, "Fe1", 1, 1, {0.0f, 0.0f, -0.25f}, {1.0f, 0.0f, 2.0f}, 0.1f);
    atom(2, "Fe2", 1, 2, {0.3f, 0.2f, 0.1f}, {0.5f, 1.5f, -1.0f}, 0.0f);
    atom(3, "O1", 0, 0, {0.1f, 0.1f, 0.1f}, {0.0f, 0.0f, 0.0f}, 0.0f);
  }
  void atom(int a, const char* label, int mag, int vek, std::array<float, 3> x, std::array<float, 3> R, float ph) {
    model::Atom_Record& at = m.atom(a);
    at.Label = label;
    at.Typ = "MFE3";
    at.Mag = mag;
    at.Vek = vek;
    for (int i = 0; i < 3; ++i) {
      at.P_at(1 + i) = x[static_cast<std::size_t>(i)];
      at.P_at(6 + i) = R[static_cast<std::size_t>(i)];
    }
    at.P_at(12) = ph;
  }
};

// The header once, then per frame the copy count; Fe1's two copies fall on
// one site (one ATOM line), written at z = 0.75 with its phase raised by
// k1 . (0, 0, 1) = 0.5 while the model keeps z and MagPh; Fe2 (vector 2)
// gets Sk_j lines only, its second copy turned by the two-fold axis and
// phased by k2 . n = 1 and the matrix's 0.25; O1 has no moment.
TEST(MagneticFrames, CopiesSitesAndPhases) {
  Frame_Job j(1);
  std::ostringstream out;
  Write_Magnetic_Structure(j.job.rc, 1, 0, out);
  Write_Magnetic_Structure(j.job.rc, 1, 0, out);
  const auto l = lines_of(out.str());
  const std::string frame[] = {
      "     2",
      "ATOM Fe1         0.00000     0.00000     0.75000     MFE3",
      "Sk_j           1.00000     0.00000     2.00000     0.00000     0.00000     0.00000  0.60000",
      "Sk_j           0.50000     1.50000    -1.00000     0.00000     0.00000     0.00000  0.00000",
      "Sk_j          -0.50000    -1.50000    -1.00000     0.00000     0.00000     0.00000  1.25000",
  };
  ASSERT_EQ(l.size(), 3u + 2u * 5u) << out.str();
  EXPECT_EQ(l[0], "MULT   2  2");
  EXPECT_EQ(l[1], "SYMM x,y,z" + std::string(45, ' '));
  EXPECT_EQ(l[2], "SYMM -x,-y,z" + std::string(43, ' '));
  for (std::size_t f = 0; f < 2; ++f)
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(l[3 + 5 * f + i], frame[i]) << f << " " << i;
  EXPECT_FLOAT_EQ(j.m.atom(1).P_at(3), -0.25f);
  EXPECT_FLOAT_EQ(j.m.atom(1).P_at(12), 0.1f);
}

// A centric phase announces twice its operators; the inverted copies of
// Fe2 use the magnetic matrices of their operators.
TEST(MagneticFrames, CentricPhaseDoublesTheCopies) {
  Frame_Job j(2);
  std::ostringstream out;
  Write_Magnetic_Structure(j.job.rc, 1, 0, out);
  const auto l = lines_of(out.str());
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "MULT   4  2");
  EXPECT_EQ(l[3], "     4");
  // Fe1: (0, 0, 0.75) and its inversion (0, 0, 0.25); Fe2: four sites.
  std::size_t atoms = 0, sk = 0;
  for (const std::string& s : l) {
    atoms += s.rfind("ATOM ", 0) == 0;
    sk += s.rfind("Sk_j ", 0) == 0;
  }
  EXPECT_EQ(atoms, 2u);
  EXPECT_EQ(sk, 6u);
}

// The numbers of a line after its keyword.
std::vector<double> numbers_of(const std::string& line) {
  std::istringstream s(line.substr(5));
  std::vector<double> v;
  for (double x; s >> x;) v.push_back(x);
  return v;
}

// A moment on a cone (Jbt 5): one copy whatever the operators, the atom at
// its own place; the cone axis (Phi 30, Theta 45, slots 9 and 10 of the
// first atom) and the moment M = 2 give R = M(Phi + 180, 90 - Theta) and
// I = M(Phi - 90, 90) along the axes of the orthogonal cell, the phase
// slot 8 + MagPh - k.r; with Irf 0 first the axial component
// cos(60) M (Phi, Theta), with zeros.
TEST(MagneticFrames, ConeWritesOneCopyWithItsAxialPart) {
  for (int irf : {0, 4}) {
    Frame_Job j(1);
    model::Phase_Record& ph = j.m.phase(1);
    ph.Jbt = 5;
    ph.Nvk = 1;
    ph.Vectors = {{{0.0f, 0.0f, 0.25f}}};
    ph.Cell.Angles = {90.0f, 90.0f, 90.0f};
    j.m.phase_pattern(1, 1).Irf = irf;
    j.atom(1, "Fe1", 1, 1, {0.1f, 0.2f, 0.3f}, {2.0f, 60.0f, 0.15f}, 0.05f);
    j.m.atom(1).P_at(9) = 30.0f;
    j.m.atom(1).P_at(10) = 45.0f;
    j.m.atom(2).Mag = 0;
    std::ostringstream out;
    Write_Magnetic_Structure(j.job.rc, 1, 0, out);
    const auto l = lines_of(out.str());
    ASSERT_EQ(l.size(), irf == 0 ? 7u : 6u) << out.str();
    EXPECT_EQ(l[0], "MULT   1  2");
    EXPECT_EQ(l[3], "     1");
    EXPECT_EQ(l[4], "ATOM Fe1         0.10000     0.20000     0.30000     MFE3");
    std::vector<std::vector<double>> expected;
    if (irf == 0) expected.push_back({0.61237, 0.35355, 0.70711, 0.0, 0.0, 0.0, 0.0});
    expected.push_back({-1.22474, -0.70711, 1.41421, 1.0, -1.73205, 0.0, 0.125});
    for (std::size_t e = 0; e < expected.size(); ++e) {
      const std::string& line = l[5 + e];
      ASSERT_EQ(line.rfind("Sk_j ", 0), 0u) << line;
      const std::vector<double> v = numbers_of(line);
      ASSERT_EQ(v.size(), 7u) << line;
      for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(v[i], expected[e][i], 2.0e-5) << irf << " " << line;
    }
  }
}

}  // namespace
}  // namespace engine::search
