/*
 * Checks which file name, channel and error text Open_Run_File yields for its numbered kinds,
 * working in a scratch folder. The fixture fills a Run_Context with the code "lab", two data files
 * and two patterns, and its open helper folds success and failure into one string, so a test can
 * compare either with one EXPECT_EQ. Extensions, fallback flags and files left by one call feed
 * the next on the same context, so the order of the lines inside a test matters.
 */
#include "engine/run/run_files.h"

#include <gtest/gtest.h>

#include "engine/run/test_support_test.h"

namespace engine::run {
namespace {

using testing::Captured_Context;
using testing::Scratch_Folder;

struct Run_Files : ::testing::Test {
  Scratch_Folder dir;
  Captured_Context cc;
  // Bound to the context inside cc, so cc is declared before it; dir comes first of all and is
  // therefore destroyed last, after the context.
  Run_Context& rc = cc.rc;
  void SetUp() override {
    rc.Work_Folder = dir.folder();
    rc.Code = "lab";
    rc.Data_File[0] = "scan";
    rc.Data_File[1] = "scan2";
    rc.Model.Patterns.resize(2);
  }
  // Opens the kind and returns the name built, or "!" and the failure text.
  std::string open(int nopf, int n, int k) {
    // The flag read after the call must belong to this call, not to a failure that an earlier line
    // of the test provoked on purpose.
    rc.Engine_Error.clear();
    Open_Run_File(rc, nopf, n, k);
    // The message follows the "!" unchanged, so a text starting with a blank reads "! => ..."
    // while that of kind 13 reads "!Error ...".
    if (rc.Engine_Error.flag) return "!" + rc.Engine_Error.message;
    return rc.Run_File_Name;
  }
};

TEST_F(Run_Files, NamesOfTheOutputKinds) {
  struct Case {
    bool naming;
    int nopf, n, k;
    std::string name;
    int channel;
  };
  // Kind 8 with n 2 gives lab.hkl, or lab_2.hkl once the naming switch is on, while kind 3 gives
  // lab.sym either way. Kind 11 shows a negative k: -3 gives lab3.prf and -1 plain lab.prf, but a
  // positive 5 does not appear in the name.
  const Case cases[] = {
      {false, 8, 2, 1, "lab.hkl", Hkl_Out_Channel},         {true, 8, 2, 1, "lab_2.hkl", Hkl_Out_Channel},
      {false, 3, 2, 1, "lab.sym", Symmetry_Channel},          {true, 3, 2, 1, "lab.sym", Symmetry_Channel},
      {true, 22, 1, 3, "lab3_cltr.int", Cluster_Channel},   {true, 22, 2, 3, "lab3_2_cltr.int", Cluster_Channel},
      {false, 11, 1, -3, "lab3.prf", Profile_Channel},      {false, 11, 1, -1, "lab.prf", Profile_Channel},
      {true, 11, 2, 5, "lab_2.prf", Profile_Channel},       {false, 17, 0, 1, "lab.ins", Ins_Channel},
      {false, 17, 1, 1, "lab.inp", Ins_Channel},        {true, 19, 3, 12, "lab12_3.sub", Sub_Channel},
      {false, 7, 1, 1, "lab.fou", Fourier_Channel},          {false, 14, 1, 1, "lab.sim", Simulation_Channel},
      {false, 15, 1, 2, "lab2.sch", Polyhedra_Channel},       {false, 18, 1, 2, "lab2.atm", Atom_Channel},
      {true, 24, 1, 2, "lab2_1.mic", Mic_Channel},      {false, 25, 1, 1, "lab.spf", Spf_Channel},
      {false, 26, 1, 1, "edma.input", Edma_Channel},     {true, 10, 0, 1, "lab1_.hkl", Phase_Hkl_Channel},
  };
  for (const Case& c : cases) {
    rc.Multi_Pattern_Naming = c.naming;
    EXPECT_EQ(open(c.nopf, c.n, c.k), c.name) << c.nopf << " " << c.n << " " << c.k;
    EXPECT_NE(Channel_Stream(rc, c.channel), nullptr);
    EXPECT_TRUE(dir.exists(c.name));
    // Rows share channels, as the two of kind 8 do, so the channel is freed before the next row
    // opens it.
    Close_Channel(rc, c.channel);
  }
}

TEST_F(Run_Files, ListingAndSummaryAndTheControlFile) {
  EXPECT_EQ(open(1, 0, 1), "! => Error opening file: lab.pcr Unit: 1");
  EXPECT_FALSE(dir.exists("lab.pcr"));  // kind 1 never creates the file
  EXPECT_EQ(open(-1, 0, 1), "! => Error opening file: lab.new Unit: 1");
  dir.write("lab.pcr", "title\n");
  EXPECT_EQ(open(1, 0, 1), "lab.pcr");
  EXPECT_NE(Channel_Stream(rc, Control_Channel), nullptr);
  EXPECT_EQ(open(2, 0, 1), "lab.sum");
  EXPECT_NE(Channel_Stream(rc, Listing_Channel), nullptr);
  EXPECT_NE(Channel_Stream(rc, Summary_Channel), nullptr);
  EXPECT_TRUE(dir.exists("lab.out"));
}

TEST_F(Run_Files, AppendedKindsKeepWhatTheFileHolds) {
  dir.write("lab.rpa", "old\n");
  // ASSERT, not EXPECT, because the next line writes through the channel's stream, which must
  // exist.
  ASSERT_EQ(open(4, 1, 1), "lab.rpa");
  *Channel_Stream(rc, Rpa_Channel) << "new\n";
  Close_Channel(rc, Rpa_Channel);
  EXPECT_EQ(dir.read("lab.rpa"), "old\nnew\n");
  ASSERT_EQ(open(9, 1, 1), "lab.sav");
  Close_Channel(rc, Save_Channel);
  EXPECT_TRUE(dir.exists("lab.sav"));
}

TEST_F(Run_Files, DataFileExtensions) {
  EXPECT_EQ(open(5, 1, 1),
            "! ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=scan "
            "Unit: 4");
  EXPECT_EQ(rc.Data_Ext[0], ".xrdml");
  // The failed search left .xrdml in Data_Ext; it is blanked so that the next search starts
  // without a given extension.
  rc.Data_Ext[0] = "";
  dir.write("scan.csv", "1 2\n");
  EXPECT_EQ(open(5, 1, 1), "scan.csv");
  EXPECT_EQ(rc.Data_Ext[0], ".csv");
  // A given extension that fails goes on with the list, not with ".dat".
  dir.write("scan2.dat", "1 2\n");
  dir.write("scan2.udf", "1 2\n");
  rc.Data_Ext[1] = ".xy";
  EXPECT_EQ(open(5, 2, 1), "scan2.udf");
  EXPECT_EQ(open(5, 81, 1), "! => Illegal pattern number:  81 for file kind   5");
}

TEST_F(Run_Files, ReflectionFileFallbacks) {
  EXPECT_EQ(open(6, 1, 1),
            "! => Error opening a (hkl)-file: lab1.hkl,hkl1.hkl,scan.int Unit:15");
  dir.write("hkl1.hkl", "x\n");
  EXPECT_EQ(open(6, 1, 1), "hkl1.hkl");
  EXPECT_EQ(rc.Hkl_Fallback, 1);
  // The output follows the input's fallback: after hkl1.hkl was read, kind 10 takes hkl_out1.hkl,
  // and once lab1.hkl has been read it takes lab1.hkl.
  EXPECT_EQ(open(10, 1, 1), "hkl_out1.hkl");
  dir.write("lab1.hkl", "x\n");
  EXPECT_EQ(open(6, 1, 1), "lab1.hkl");
  EXPECT_EQ(rc.Hkl_Fallback, 0);
  EXPECT_EQ(open(10, 1, 1), "lab1.hkl");
  // A pattern with integrated intensities reads its own data file first.
  rc.Model.pattern(1).Int = true;
  rc.Data_Ext[0] = ".int";
  dir.write("scan.int", "x\n");
  EXPECT_EQ(open(6, 1, 1), "scan.int");
  EXPECT_EQ(open(6, 1, 17), "! => Illegal phase number:  17 for file kind   6");
}

TEST_F(Run_Files, BackgroundShapeCorrectionAndResolutionFiles) {
  EXPECT_EQ(open(12, 1, 1), "! => Error opening a BAC-file: lab.bac   - or - scan.bac");
  dir.write("scan.bac", "x\n");
  EXPECT_EQ(open(12, 1, 1), "scan.bac");
  // The negative kind creates lab.bac, so it succeeds although the search above has just passed
  // over that missing file.
  EXPECT_EQ(open(-12, 1, 1), "lab.bac");
  EXPECT_TRUE(dir.exists("lab.bac"));
  EXPECT_EQ(open(20, 1, 1), "! => Error opening file: global.shp Unit:24");
  dir.write("global.shp", "x\n");
  EXPECT_EQ(open(20, 1, 1), "global.shp");
  rc.Multi_Pattern_Naming = true;
  dir.write("cor_1.cor", "x\n");
  EXPECT_EQ(open(21, 1, 1), "cor_1.cor");
  rc.Model.pattern(1).Resolution_File = "inst.irf";
  EXPECT_EQ(open(13, 1, 1), "!Error opening Instrumental Resolution File: inst.irf");
  dir.write("inst.irf", "x\n");
  EXPECT_EQ(open(13, 1, 1), "inst.irf");
}

TEST_F(Run_Files, NamingSwitchAndIllegalKinds) {
  EXPECT_EQ(open(23, 1, 1), "! => Illegal option nopf:  23");
  // Kind 1000 turns on the switch that the names below depend on; with it off, kind 8 would give
  // lab.hkl for both.
  Open_Run_File(rc, 1000, 0, 1);
  EXPECT_TRUE(rc.Multi_Pattern_Naming);
  EXPECT_EQ(open(8, 0, 1), "lab_.hkl");
  EXPECT_EQ(open(8, 12, 1), "lab_12.hkl");
}

}  // namespace
}  // namespace engine::run
