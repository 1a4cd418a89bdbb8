#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/pbso4_run_test.h"
#include "engine/outputs/test_support_test.h"
#include "orbelin/formats/shelx_reader.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::PbSO4_Run;

std::string ins(PbSO4_Run& r) {
  std::ostringstream out;
  Write_SHELX_Ins(r.rc, out, 1);
  return out.str();
}

long count(const std::vector<std::string>& lines, const std::string& l) {
  return std::count(lines.begin(), lines.end(), l);
}

// The example's file, checked once in cctbx (tools/gen/check_shelx_file.py).
TEST(SHELXFile, PbSO4ExampleMatchesTheCheckedFile) {
  PbSO4_Run r;
  testing::expect_golden(ins(r), "pbso4.ins");
}

// What the project's own reader finds in it: cell, group, every site with
// its occupancy (the fixed 10 removed) and displacement.
TEST(SHELXFile, PbSO4ReadsBackAsTheModel) {
  PbSO4_Run r;
  const auto lines = lines_of(ins(r));
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  orbelin::formats::Read_Shx_Structure(lines, cell, spg, atoms);
  const run::Phase_Record& ph = r.rc.Model.phase(1);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(cell.Lengths[static_cast<std::size_t>(j)], ph.Cell.Lengths[static_cast<std::size_t>(j)], 1e-4);
    EXPECT_NEAR(cell.Angles[static_cast<std::size_t>(j)], ph.Cell.Angles[static_cast<std::size_t>(j)], 1e-4);
  }
  EXPECT_EQ(spg.Multiplicity, ph.Spg.Multiplicity);
  EXPECT_EQ(spg.Number, 62);
  ASSERT_EQ(static_cast<int>(atoms.Atoms.size()), ph.Nat);
  const int first = r.rc.Model.atoms_before(1) + 1;
  for (int i = 0; i < ph.Nat; ++i) {
    const run::Atom_Record& a = r.rc.Model.atom(first + i);
    const auto& b = atoms.Atoms[static_cast<std::size_t>(i)];
    SCOPED_TRACE(a.Label);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.X[static_cast<std::size_t>(j)], a.P(run::Atom_Column::X + j), 1e-5);
    EXPECT_NEAR(b.Biso, a.P(run::Atom_Column::Biso), 1e-3);
    // The sof less its fixed 10: the control file's occupancy (atom 1 is
    // fully occupied, so the scale is 1), every site full.
    EXPECT_NEAR(b.Occ, a.P(run::Atom_Column::Occ), 1e-5);
    EXPECT_NEAR(b.Occ * static_cast<float>(ph.Spg.Multiplicity) / static_cast<float>(b.Mult), 1.0f, 1e-4);
  }
}

TEST(SHELXFile, LatticeOperatorsContentAndNames) {
  PbSO4_Run r;
  run::Phase_Record& ph = r.rc.Model.phase(1);
  auto lines = lines_of(ins(r));
  EXPECT_EQ(count(lines, "LATT   1"), 1);  // Pnma: centric, primitive
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SYMM ", 0) == 0; }),
            ph.Nsym - 1);
  ph.Spg.Lattice_Letter = "C";
  ph.Cen = 1;
  EXPECT_EQ(count(lines_of(ins(r)), "LATT  -7"), 1);
  ph.Spg.Lattice_Letter = "F";
  ph.Cen = 2;
  EXPECT_EQ(count(lines_of(ins(r)), "LATT   4"), 1);
  ph.Nsym = 1;
  lines = lines_of(ins(r));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SYMM", 0) == 0; }), 0);

  EXPECT_EQ(SHELX_Atom_Names({"Pb", "Oxy101", "Oxy102", "oxy1", "S", "Pb"}),
            (std::vector<std::string>{"Pb", "Oxy1", "Oxy2", "oxy3", "S", "Pb2"}));
  std::vector<std::string> many(12, "Cation");
  const auto names = SHELX_Atom_Names(many);
  EXPECT_EQ(names[9], "Ca10");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 12u);
}

TEST(SHELXFile, CellContentIsRoundedAndAnisotropyFollowsThePhase) {
  PbSO4_Run r;
  run::PCR_Model& m = r.rc.Model;
  run::Phase_Record& ph = m.phase(1);
  const int first = m.atoms_before(1) + 1;
  // Pb: 0.5 per reduced operator of a centric cell gives 4; 0.4995 gives 3.996.
  m.atom(first).P(run::Atom_Column::Occ) = 0.4995f;
  auto lines = lines_of(ins(r));
  const auto unit = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("UNIT", 0) == 0; });
  ASSERT_NE(unit, lines.end());
  EXPECT_EQ(unit->substr(0, 9), "UNIT    4");
  // An anisotropic atom takes two lines, U33 U23 U13 U12 on the second.
  m.atom(first).N_t = 2;
  m.atom(first).P(run::Atom_Column::Beta11) = 0.002f;
  lines = lines_of(ins(r));
  const auto pb = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Pb", 0) == 0; });
  ASSERT_NE(pb, lines.end());
  EXPECT_EQ(pb->substr(pb->size() - 3), " = ");
  EXPECT_EQ((pb + 1)->substr(0, 10), std::string(10, ' '));
  ph.Jbt = 4;
  lines = lines_of(ins(r));
  const auto iso = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Pb", 0) == 0; });
  EXPECT_EQ(iso->find(" = "), std::string::npos);
}

TEST(SHELXFile, UnwritableFileIsReported) {
  PbSO4_Run r;
  r.rc.Code = "missing/pbso4";
  EXPECT_FALSE(Write_SHELX_Ins(r.rc, 1));
  EXPECT_NE(r.console.str().find("Error opening file: missing/pbso4.ins"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
