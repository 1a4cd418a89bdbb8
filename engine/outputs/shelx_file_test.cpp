#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/pbso4_run_test.h"
#include "engine/outputs/test_support_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/shelx_reader.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/math/shared_ref_test.h"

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
  const model::Phase_Record& ph = r.rc.Model.phase(1);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(cell.Lengths[static_cast<std::size_t>(j)], ph.Cell.Lengths[static_cast<std::size_t>(j)], 1e-4);
    EXPECT_NEAR(cell.Angles[static_cast<std::size_t>(j)], ph.Cell.Angles[static_cast<std::size_t>(j)], 1e-4);
  }
  EXPECT_EQ(spg.Multiplicity, ph.Spg.Multiplicity);
  EXPECT_EQ(spg.Number, 62);
  ASSERT_EQ(static_cast<int>(atoms.Atoms.size()), ph.Nat);
  const int first = r.rc.Model.atoms_before(1) + 1;
  for (int i = 0; i < ph.Nat; ++i) {
    const model::Atom_Record& a = r.rc.Model.atom(first + i);
    const auto& b = atoms.Atoms[static_cast<std::size_t>(i)];
    SCOPED_TRACE(a.Label);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.X[static_cast<std::size_t>(j)], a.P(model::Atom_Column::X + j), 1e-5);
    EXPECT_NEAR(b.Biso, a.P(model::Atom_Column::Biso), 1e-3);
    // The sof less its fixed 10: the control file's occupancy (atom 1 is
    // fully occupied, so the scale is 1), every site full.
    EXPECT_NEAR(b.Occ, a.P(model::Atom_Column::Occ), 1e-5);
    EXPECT_NEAR(b.Occ * static_cast<float>(ph.Spg.Multiplicity) / static_cast<float>(b.Mult), 1.0f, 1e-4);
  }
}

TEST(SHELXFile, LatticeOperatorsContentAndNames) {
  PbSO4_Run r;
  model::Phase_Record& ph = r.rc.Model.phase(1);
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
  model::PCR_Model& m = r.rc.Model;
  model::Phase_Record& ph = m.phase(1);
  const int first = m.atoms_before(1) + 1;
  // Pb: 0.5 per reduced operator of a centric cell gives 4; 0.4995 gives 3.996.
  m.atom(first).P(model::Atom_Column::Occ) = 0.4995f;
  auto lines = lines_of(ins(r));
  const auto unit = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("UNIT", 0) == 0; });
  ASSERT_NE(unit, lines.end());
  EXPECT_EQ(unit->substr(0, 9), "UNIT    4");
  // An anisotropic atom takes two lines, U33 U23 U13 U12 on the second.
  m.atom(first).N_t = 2;
  m.atom(first).P(model::Atom_Column::Beta11) = 0.002f;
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

// A published structure (COD 2242624, FeN4 in P -1, Fe on a centre) as a
// phase of the run: the file reads back in the project's reader as the CIF
// gave it.  With QUORVANE_GOLDEN_OUT set the file is stored there as
// 2242624.ins for tools/gen/check_shelx_file.py, which reads it in cctbx.
TEST(SHELXFile, PublishedStructureReadsBack) {
  const std::string path = orbelin::math::testing::Shared_Ref_File("cif/2242624.cif");
  if (path.empty()) GTEST_SKIP() << "shared/ref/cif/2242624.cif is not at hand";
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  orbelin::formats::Read_Structure_File(path, cell, spg, atoms, "CIF");
  ASSERT_FALSE(orbelin::formats::Format_Error.flag) << orbelin::formats::Format_Error.message;
  const int n = static_cast<int>(atoms.Atoms.size());
  testing::Output_Run r(1, 1, 10, 10);
  model::PCR_Model& m = r.rc.Model;
  r.rc.Code = "cod";
  m.Title = "COD 2242624";
  m.pattern(1).Lambda1 = 0.71073f;
  model::Phase_Record& ph = m.phase(1);
  ph.Cell = cell;
  ph.Spg = spg;
  ph.Nsym = spg.Num_Ops;
  ph.Cen = spg.Centre_Code == 2 ? 2 : 1;
  ph.Nat = n;
  m.Atoms.resize(static_cast<std::size_t>(n));
  m.pattern(1).Atom_Species.assign(static_cast<std::size_t>(n), {0, 0});
  std::vector<std::string> species;
  for (int i = 0; i < n; ++i) {
    const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
    model::Atom_Record& b = m.atom(i + 1);
    b.Label = a.Label;
    b.Typ = a.Chem_Symbol;
    for (int j = 0; j < 3; ++j) b.P(model::Atom_Column::X + j) = a.X[static_cast<std::size_t>(j)];
    b.P(model::Atom_Column::Biso) = a.Biso;
    // The reader gives, as the model holds it, the site's share of the
    // general position.
    b.P(model::Atom_Column::Occ) = a.Occ;
    b.Site_Mult = a.Mult;
    auto at = std::find(species.begin(), species.end(), a.Chem_Symbol);
    if (at == species.end()) at = species.insert(species.end(), a.Chem_Symbol);
    const int h = static_cast<int>(at - species.begin()) + 1;
    m.pattern(1).Atom_Species[static_cast<std::size_t>(i)][0] = h;
    m.pattern(1).Species[static_cast<std::size_t>(h - 1)].Name = a.Chem_Symbol;
  }
  std::ostringstream out;
  Write_SHELX_Ins(r.rc, out, 1);
  if (const char* dir = std::getenv("QUORVANE_GOLDEN_OUT")) std::ofstream(std::string(dir) + "/2242624.ins") << out.str();
  const auto lines = lines_of(out.str());
  EXPECT_EQ(count(lines, "LATT   1"), 1);  // P -1
  orbelin::crystal::Cell_Type c2;
  orbelin::symmetry::Spg_Record g2;
  orbelin::crystal::Atom_List a2;
  orbelin::formats::Read_Shx_Structure(lines, c2, g2, a2);
  EXPECT_EQ(g2.Number, 2);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(c2.Lengths[j], cell.Lengths[j], 1e-4);
    EXPECT_NEAR(c2.Angles[j], cell.Angles[j], 1e-3);
  }
  ASSERT_EQ(static_cast<int>(a2.Atoms.size()), n);
  for (int i = 0; i < n; ++i) {
    const auto& want = atoms.Atoms[static_cast<std::size_t>(i)];
    const auto& got = a2.Atoms[static_cast<std::size_t>(i)];
    SCOPED_TRACE(want.Label);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(got.X[j], want.X[j], 1e-5);
    EXPECT_NEAR(got.Biso, want.Biso, 2e-3);
    // sof - 10 is the share of the general position: Fe on the centre 1/2.
    EXPECT_NEAR(got.Occ, m.atom(i + 1).P(model::Atom_Column::Occ), 1e-5);
  }
  EXPECT_NEAR(a2.Atoms[0].Occ, 0.5f, 1e-5);
}

TEST(SHELXFile, UnwritableFileIsReported) {
  PbSO4_Run r;
  r.rc.Code = "missing/pbso4";
  EXPECT_FALSE(Write_SHELX_Ins(r.rc, 1));
  EXPECT_NE(r.console.str().find("Error opening file: missing/pbso4.ins"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
