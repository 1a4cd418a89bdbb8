/*
 * Runs the phase writer on a PbSO4 example and checks the files that it leaves in the run's
 * folder. The first test sets the phase up for bond valence, reads the QRL file back through the
 * structure reader and compares it with the model, then looks at fixed columns of the text and at
 * the report. The second covers the branches that leave something out: no restraints, no bond
 * valence, and an unknown space group.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/outputs/outputs.h"
#include "engine/outputs/pbso4_run_test.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::PbSO4_Run;

// PbSO4 as a bond-valence phase: Pb2+ and S6+ cations, O2- anions.
void bond_valence(PbSO4_Run& r, int jdi) {
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Jdi = jdi;
  ph.BV_Keyword = "BVS";
  ph.BV_Max_Dist = 3.2f;
  ph.BV_Max_Angle = 1.8f;
  ph.BV_Tolerance = 20.0f;
  ph.N_cations = 2;
  ph.N_anions = 1;
  ph.Cations = {"PB+2", "S+6"};
  ph.Anions = {"O-2"};
  // Atoms 1 and 2 take the cations PB+2 and S+6. The others take 3, which is N_cations + 1 and so
  // the first anion, O-2.
  for (int i = 1; i <= ph.Nat; ++i) r.rc.Model.atom(i).Spc = i <= 2 ? i : 3;
}

TEST(QRLPhaseFile, ReadsBackAsTheSamePhase) {
  PbSO4_Run r;
  bond_valence(r, 3);
  Write_QRL_Phase_File(r.rc, 1);
  const std::string stem = r.dir.folder() + "pbso4_1";
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  orbelin::formats::Read_Structure_File(stem + ".qrl", cell, spg, atoms, "QRL");
  ASSERT_FALSE(orbelin::formats::Format_Error.flag) << orbelin::formats::Format_Error.message;
  const model::PCR_Model& m = r.rc.Model;
  // 62 is the number of P n m a, so the symbol written to the file was understood and not merely
  // copied.
  EXPECT_EQ(spg.Number, 62);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(cell.Lengths[i], m.phase_pattern(1, 1).Phase_Cell[i], 1e-4);
  ASSERT_EQ(atoms.Count, m.phase(1).Nat);
  for (int i = 1; i <= atoms.Count; ++i) {
    const auto& a = atoms.Atoms[static_cast<std::size_t>(i - 1)];
    for (int c = 0; c < 3; ++c)
      // The file states each position to its uncertainty.
      EXPECT_NEAR(a.X[static_cast<std::size_t>(c)], m.atom(i).P(static_cast<model::Atom_Column>(c + 1)), 5e-4);
  }
  // The indices follow the writer's order: "!" at 0, 2, 4 and 6, the title at 1, cell at 3, group
  // at 5, the atom heading at 7 and the first atom at 8. A line added to the writer shifts them.
  const auto qrl = lines_of(r.dir.read("pbso4_1.qrl"));
  EXPECT_EQ(qrl[1].rfind("Title  QRL-file generated from Quorvane for phase: ", 0), 0u);
  EXPECT_EQ(qrl[3].rfind("Cell    8.4868(3)  5.40132(8)", 0), 0u) << qrl[3];
  EXPECT_EQ(qrl[5], "SpGR  P n m a");
  // Five characters of "Atom ", the label padded to six, a blank and a four-character species make
  // 16.
  EXPECT_EQ(qrl[8].substr(0, 16), "Atom Pb     PB+2");
  EXPECT_EQ(qrl[8].substr(16, 12), "   0.1919(14"); // x from column 19
  // The report: banner, the file's lines, the reports, the distances and
  // the bond-valence sums; the restraints file named by the phase.
  const std::string dis = r.dir.read("pbso4_1.dis");
  EXPECT_NE(dis.find("====== PROGRAM BRAVIK ======"), std::string::npos);
  EXPECT_NE(dis.find("         SpGR  P n m a"), std::string::npos);
  EXPECT_NE(dis.find(" => PARVAL (Numfile/Temperature): "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(r.dir.path / "ORBL_Restraints_1.tpcr"));
  EXPECT_TRUE(std::filesystem::exists(r.dir.path / "pbso4_1_sum.bvs"));
  EXPECT_TRUE(std::filesystem::exists(r.dir.path / "pbso4_1_dis.cif"));  // Rpa -1
  // The sums of cctbx distances and the published parameters
  // (tools/gen/check_bond_valence_report.py): Pb 2.001, S 5.787.
  std::vector<std::string> sums;
  // The ten characters after "Sums:" take in the value and its opening bracket, so the uncertainty
  // is not compared.
  for (const std::string& l : lines_of(dis))
    if (l.find("Sums:") != std::string::npos) sums.push_back(l.substr(l.find("Sums:") + 5, 10));
  ASSERT_GE(sums.size(), 2u);
  EXPECT_EQ(sums[0], "    2.001(");
  EXPECT_EQ(sums[1], "    5.787(");
}

TEST(QRLPhaseFile, DistancesOnlyAndUnknownGroup) {
  PbSO4_Run r;
  bond_valence(r, 4);
  // Blanks replace the "BVS" set by the helper, so the ion lists remain filled but must not be
  // used.
  r.rc.Model.phase(1).BV_Keyword = "   ";
  Write_QRL_Phase_File(r.rc, 1);
  const std::string qrl = r.dir.read("pbso4_1.qrl");
  EXPECT_EQ(qrl.find("DISTANCE"), std::string::npos);
  EXPECT_NE(qrl.find("Atom Pb     Pb  "), std::string::npos);  // Typ without BVS
  const std::string dis = r.dir.read("pbso4_1.dis");
  EXPECT_NE(dis.find(" => PARVAL (Numfile/Temperature): "), std::string::npos);
  EXPECT_EQ(dis.find("Bond-valence and coordination"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(r.dir.path / "ORBL_Restraints_1.tpcr"));
  // An unknown group: the two lines, no report.
  PbSO4_Run u;
  // Jdi 3 would normally ask for distances and restraints, so the absent report is due to the
  // group alone.
  u.rc.Model.phase(1).Jdi = 3;
  u.rc.Model.phase(1).Spg.HM_Symbol = "unknown";
  Write_QRL_Phase_File(u.rc, 1);
  EXPECT_NE(u.dir.read("pbso4_1.qrl").find(" Space group unknown! Calculation impossible!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(u.dir.path / "pbso4_1.dis"));
  EXPECT_EQ(QRL_Phase_Stem(u.rc, 11), "pbso4_11");
  EXPECT_EQ(Restraints_File_Name(u.rc, 11), "ORBL_Restraints_11.tpcr");
}

}  // namespace
}  // namespace engine::outputs
