#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/pbso4_run_test.h"
#include "engine/outputs/test_support_test.h"
#include "orbelin/symmetry/construction.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

using Op = orbelin::symmetry::Sym_Operator;
const Op Identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}};
const Op Twofold{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}};

void phase(Output_Run& r, int jdi, int cen, std::vector<Op> ops, std::vector<orbelin::Vec3F> centring,
           const std::vector<std::pair<std::string, orbelin::Vec3F>>& atoms) {
  model::PCR_Model& m = r.rc.Model;
  model::Phase_Record& ph = m.phase(1);
  ph.Jdi = jdi;
  ph.Cen = cen;
  ph.Symbol = "P -1";
  ph.Spg.Num_Ops = static_cast<int>(ops.size());
  ph.Spg.Sym_Op = ops;
  ph.Spg.Centring_Vectors = centring;
  ph.Cell_Transform = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  ph.Nat = static_cast<int>(atoms.size());
  m.Atoms.resize(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    model::Atom_Record& a = m.atom(static_cast<int>(i) + 1);
    a.Label = atoms[i].first;
    for (int c = 0; c < 3; ++c) a.P(static_cast<model::Atom_Column>(c + 1)) = atoms[i].second[static_cast<std::size_t>(c)];
  }
  m.phase_pattern(1, 1).Phase_Cell = {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f};
}

std::vector<std::string> written(Output_Run& r) {
  std::ostringstream out;
  Write_Atom_Coordinates_File(r.rc, out, 1, 0);
  return lines_of(out.str());
}

TEST(AtomCoordinatesFile, GeneralPositionOfPMinusOne) {
  Output_Run r;
  phase(r, 1, 2, {Identity}, {}, {{"Fe1", {0.1f, -0.2f, 1.3f}}});
  const std::vector<std::string> want = {"TITLE  Atom coordinates of phase no:  1",
                                         "CELL    5.000000   6.000000   7.000000  90.000000 100.000000  90.000000",
                                         "SPGR P -1                ", "Fe1_1     0.10000 0.80000 0.30000"};
  EXPECT_EQ(written(r), want);
  // Jdi 2 adds the inversion image; Jdi -2 with the identity is the same.
  r.rc.Model.phase(1).Jdi = 2;
  auto two = written(r);
  ASSERT_EQ(two.size(), 5u);
  EXPECT_EQ(two[4], "Fe1_2     0.90000 0.20000 0.70000");
  r.rc.Model.phase(1).Jdi = -2;
  EXPECT_EQ(written(r), two);
}

TEST(AtomCoordinatesFile, ImagesOnOnePlaceCentringAndSetting) {
  Output_Run r;
  // On the twofold axis the second image is the first: one line, no gap in
  // the numbers; C centring adds (1/2, 1/2, 0) images with Jdi 2.
  phase(r, 2, 1, {Identity, Twofold}, {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        {{"O1", {0.0f, 0.0f, 0.25f}}, {"Abcdef", {0.1f, 0.2f, 0.3f}}});
  const auto l = written(r);
  ASSERT_EQ(l.size(), 3u + 2u + 4u);
  EXPECT_EQ(l[3], "O1_1      0.00000 0.00000 0.25000");
  EXPECT_EQ(l[4], "O1_2      0.50000 0.50000 0.25000");
  EXPECT_EQ(l[6], "Abcdef_2  0.90000 0.80000 0.30000");
  EXPECT_EQ(l[8], "Abcdef_4  0.40000 0.30000 0.30000");
  // A name longer than its field keeps its number whole.
  EXPECT_EQ(Atom_Position_Name("Abcdef", 12), "Abcdef_12");
  EXPECT_EQ(Atom_Position_Name("Abcdef", 1), "Abcdef_1");
  // A doubled cell: M = 2 along a puts x at x / 2; the operators stay.
  r.rc.Model.phase(1).Jdi = 1;
  r.rc.Model.phase(1).Cell_Transform[0][0] = 2.0f;
  const auto t = written(r);
  EXPECT_EQ(t[4], "Abcdef_1  0.05000 0.20000 0.30000");
  EXPECT_EQ(t[5], "Abcdef_2  0.95000 0.80000 0.30000");  // -0.1 / 2, into the cell
  EXPECT_EQ(r.rc.Model.phase(1).Spg.Sym_Op.size(), 2u);
  // Fin below In: nothing for that atom.
  r.rc.Model.atom(1).In = 3;
  r.rc.Model.atom(1).Fin = 2;
  EXPECT_EQ(written(r).size(), 3u + 2u);
}

// P n n n:1, its centre at (1/4, 1/4, 1/4): the general position has its
// eight sites, the products of the four reduced operators with the centre
// among them.
TEST(AtomCoordinatesFile, EverySiteOfAGroupWithItsCentreOffTheOrigin) {
  Output_Run r;
  phase(r, 2, 1, {Identity}, {}, {{"Fe1", {0.1f, 0.2f, 0.3f}}});
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Symbol = "P n n n:1";
  orbelin::symmetry::Set_SpaceGroup(ph.Symbol, ph.Spg);
  ASSERT_EQ(ph.Spg.Centre_Code, 0);
  const auto l = written(r);
  ASSERT_EQ(l.size(), 3u + 8u);
  EXPECT_EQ(l[7], "Fe1_5     0.40000 0.30000 0.20000");
}

TEST(AtomCoordinatesFile, FileOfThePhase) {
  Output_Run r;
  phase(r, 1, 1, {Identity}, {}, {{"Fe1", {0.1f, 0.2f, 0.3f}}});
  Write_Atom_Coordinates_File(r.rc, 1, 0);
  EXPECT_EQ(lines_of(r.dir.read("run1.atm")).back(), "Fe1_1     0.10000 0.20000 0.30000");
}

// A magnetic or supercell phase of one atom Fe at (0.1, 0.2, 0.3) in a cell
// 5 x 6 x 7: operators by reference-rotation code, translation and magnetic
// (or displacive) matrix code, one propagation vector.
struct Magnetic_Op {
  int rot;
  orbelin::Vec3F t;
  int code;
};
void magnetic_phase(Output_Run& r, int jbt, int jdi, int cen, const std::vector<Magnetic_Op>& ops, orbelin::Vec3F k) {
  model::PCR_Model& m = r.rc.Model;
  phase(r, jdi, cen, {Identity}, {}, {{"Fe", {0.1f, 0.2f, 0.3f}}});
  model::Phase_Record& ph = m.phase(1);
  ph.Jbt = jbt;
  ph.Symbol = "P 1 1 21";
  ph.Nvk = 1;
  ph.Vectors.assign(1, model::Propagation_Vector{k, {}, {}});
  ph.Vek_Used.assign(2, 0);
  ph.Dvek_Used.assign(2, 0);
  ph.Operators.clear();
  for (const Magnetic_Op& o : ops) {
    model::Phase_Operator op;
    op.Rot_Code = o.rot;
    op.Tr = o.t;
    op.Mag_Codes = {o.code};
    op.Mag_Phases = {0.0f};
    op.Dep_Codes = {o.code};
    op.Dep_Phases = {0.0f};
    ph.Operators.push_back(op);
  }
  model::Atom_Record& a = m.atom(1);
  a.Typ = "Fe";
  a.Mag = 1;
  a.Vek = 1;
  a.P(model::Atom_Column::Biso) = 0.5f;
}

// A magnetic phase: each position with the moment its operator gives (a
// time-reversed twofold axis turns and reverses it) and the phase k.n of the
// cell it was brought back from; a centrosymmetric phase adds the inverted
// operators with the same matrices; Jdi -1 writes ATOM and MK_P records.
TEST(AtomCoordinatesFile, MagneticPhaseMoments) {
  Output_Run r;
  magnetic_phase(r, 1, 1, 1, {{1, {0.0f, 0.0f, 0.0f}, 1}, {2, {0.0f, 0.0f, 0.5f}, -2}}, {0.5f, 0.0f, 0.0f});
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Vek_Used[1] = 1;
  model::Atom_Record& a = r.rc.Model.atom(1);
  a.P_at(6) = 1.0f;
  a.P_at(7) = 2.0f;
  a.P_at(8) = 3.0f;
  a.C_at(6) = 21.0f;
  const std::vector<std::string> want = {
      "TITLE  Atom coordinates of phase no:  1",
      "CELL    5.000000   6.000000   7.000000  90.000000 100.000000  90.000000",
      "SPGR P 1 1 21            ",
      "JBTV   1",
      "VECK   1",
      "Vk_1   0.50000  0.00000  0.00000     MAG           ",
      "Fe     Fe    1  1  0.10000 0.20000 0.30000 0.50000 1.00000   1.000   2.000   3.000",
      "                    0.00    0.00    0.00    0.00    0.00   21.00    0.00    0.00",
      "   0.000   0.000   0.000   0.000   0.000   0.000 0.00000",
      "    0.00    0.00    0.00    0.00    0.00    0.00    0.00",
      "Fe     Fe    1  1  0.90000 0.80000 0.80000 0.50000 1.00000   1.000   2.000  -3.000",
      "                    0.00    0.00    0.00    0.00    0.00   21.00    0.00    0.00",
      "   0.000   0.000   0.000   0.000   0.000   0.000 0.50000",
      "    0.00    0.00    0.00    0.00    0.00    0.00    0.00"};
  EXPECT_EQ(written(r), want);
  // Centrosymmetric: two more positions, the inverted identity keeping the
  // moment, the operators of the phase unchanged.
  ph.Cen = 2;
  auto centric = written(r);
  ASSERT_EQ(centric.size(), want.size() + 8);
  EXPECT_EQ(centric[14], "Fe     Fe    1  1  0.90000 0.80000 0.70000 0.50000 1.00000   1.000   2.000   3.000");
  EXPECT_EQ(centric[16], "   0.000   0.000   0.000   0.000   0.000   0.000 0.50000");
  EXPECT_EQ(ph.Operators.size(), 2u);
  // Jdi -1: the ATOM and MK_P records.
  ph.Cen = 1;
  ph.Jdi = -1;
  const auto records = written(r);
  ASSERT_EQ(records.size(), 6u + 4u);
  EXPECT_EQ(records[6], "ATOM Fe       0.10000  0.20000  0.30000  0.50000  1.00000     Fe  ");
  EXPECT_EQ(records[7], "MK_P   1     1.000    2.000    3.000    0.000    0.000    0.000  0.00000");
  EXPECT_EQ(records[9], "MK_P   1     1.000    2.000   -3.000    0.000    0.000    0.000  0.50000");
}

// A displacive supercell phase (|Jbt| 15, Jdi 2): k = (1/2, 0, 0) doubles a;
// each cell of the supercell gets the atom moved by its wave, 0.05 A along a
// with the sign of cos(2 pi k.l), in the setting of the supercell matrix.
TEST(AtomCoordinatesFile, DisplaciveSupercell) {
  Output_Run r;
  magnetic_phase(r, 15, 2, 1, {{1, {0.0f, 0.0f, 0.0f}, 1}}, {0.5f, 0.0f, 0.0f});
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Dvek_Used[1] = 1;
  ph.Cell_Transform = {{{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  model::Atom_Record& a = r.rc.Model.atom(1);
  a.Mag = 0;
  a.Nki = 1;
  a.Dep[0] = 1;
  a.Dvek[0] = 1;
  a.P_at(19) = 0.05f;  // cosine amplitude along a
  const std::vector<std::string> want = {
      "JBTV   1",
      "VECK   1",
      "Vk_1   0.50000  0.00000  0.00000     DEP           ",
      "M_CEL   2   1   1",
      "CELL_T   2.0   0.0   0.0   0.000",
      "CELL_T   0.0   1.0   0.0   0.000",
      "CELL_T   0.0   0.0   1.0   0.000",
      "Fe     Fe    0  1  0.05500 0.20000 0.30000 0.50000 1.00000    0    0      0.10000   0.20000   0.30000 0.0 0.0 0.0",
      "                    0.00    0.00    0.00    0.00    0.00                0.01000   0.00000   0.00000",
      "Fe     Fe    0  1  0.54500 0.20000 0.30000 0.50000 1.00000    0    0      0.10000   0.20000   0.30000 1.0 0.0 0.0",
      "                    0.00    0.00    0.00    0.00    0.00               -0.01000   0.00000   0.00000"};
  const auto lines = written(r);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), want);
}

// A helix with Irf 0 lists the null vector before its own.
TEST(AtomCoordinatesFile, HelixVectors) {
  Output_Run r;
  magnetic_phase(r, 5, 1, 1, {{1, {0.0f, 0.0f, 0.0f}, 1}}, {0.0f, 0.0f, 0.25f});
  const auto lines = written(r);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[4], "VECK   2");
  EXPECT_EQ(lines[5], "Vk_1   0.00000  0.00000  0.00000");
  EXPECT_EQ(lines[6], "Vk_2   0.00000  0.00000  0.25000");
}

// Every site of the PbSO4 example in P1, as cctbx expands the structure
// (tools/gen/atom_coordinates_p1.py), and no other.
TEST(AtomCoordinatesFile, PbSO4SitesEqualTheExpansionToP1) {
  testing::PbSO4_Run r;
  r.rc.Model.phase(1).Jdi = 2;
  std::ostringstream out;
  Write_Atom_Coordinates_File(r.rc, out, 1, 0);
  struct Site {
    std::string label;
    float x, y, z;
  };
  auto sites = [](const std::string& text, bool numbered) {
    std::vector<Site> v;
    for (const std::string& l : lines_of(text)) {
      std::istringstream w(l);
      Site s;
      if (!(w >> s.label >> s.x >> s.y >> s.z)) continue;
      if (numbered) s.label = s.label.substr(0, s.label.rfind('_'));
      v.push_back(s);
    }
    return v;
  };
  const auto lines = lines_of(out.str());
  std::string body;
  for (std::size_t i = 3; i < lines.size(); ++i) body += lines[i] + "\n";
  const std::vector<Site> got = sites(body, true), want = sites(testing::golden("pbso4_p1_sites.txt"), false);
  ASSERT_EQ(got.size(), want.size());
  for (const Site& w : want) {
    int found = 0;
    for (const Site& g : got)
      if (g.label == w.label && std::abs(g.x - w.x) < 2e-5f && std::abs(g.y - w.y) < 2e-5f && std::abs(g.z - w.z) < 2e-5f) ++found;
    EXPECT_EQ(found, 1) << w.label << " " << w.x << " " << w.y << " " << w.z;
  }
}

}  // namespace
}  // namespace engine::outputs
