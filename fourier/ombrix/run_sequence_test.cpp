#include "fourier/ombrix/run_sequence.h"

#include <gtest/gtest.h>

#include "fourier/ombrix/run_support_test.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

const std::string salt = "cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\ngrid 16 16 16\nfour fobs\n";

std::string Salt_Input() { return salt + "file fou fm3m.fou\nend\n"; }

// A good run writes its exports and ends with status 0; a run that fails
// ends with status 1 and leaves the exports of the earlier run as they were.
TEST(RunSequence, ExportsOnlyAfterAMapAndTheExitStatus) {
  Scratch_Folder dir;
  dir.Copy("maps/fm3m.fou");
  dir.Write("salt.inp", Salt_Input());
  {
    Test_Run t;
    EXPECT_EQ(t.Main_In(dir, {"salt.inp"}), 0);
  }
  for (const char* ext : {".vts", ".pdb", ".pgrid", ".fout"}) EXPECT_TRUE(dir.Has(std::string("salt") + ext)) << ext;
  // Neither peaks nor binary map were asked for.
  EXPECT_FALSE(dir.Has("salt.pks"));
  EXPECT_FALSE(dir.Has("salt.bin"));
  const std::string vts = dir.Read("salt.vts"), pdb = dir.Read("salt.pdb"), grid = dir.Read("salt.pgrid");
  EXPECT_GT(vts.size(), 16u * 16 * 16 * 4);

  // A typo in the input: the run fails before the map.
  dir.Write("salt.inp", "spgr F m -3 m\ncel 5.64 5.64 5.64 90 90 90\nend\n");
  {
    Test_Run t;
    EXPECT_EQ(t.Main_In(dir, {"salt.inp"}), 1);
  }
  EXPECT_EQ(dir.Read("salt.vts"), vts);
  EXPECT_EQ(dir.Read("salt.pdb"), pdb);
  EXPECT_EQ(dir.Read("salt.pgrid"), grid);
  const std::vector<std::string> lines = dir.Lines("salt.fout");
  ASSERT_GT(lines.size(), 7u);
  EXPECT_EQ(lines[6], " => Message Error: Unknown command name: cel");
  EXPECT_EQ(lines[lines.size() - 7], "       Fourier Program finished in Error");

  // A failure after the map (no peak asked for): status 1, the map exported.
  dir.Write("zero.inp", salt + "file fou fm3m.fou\nscan 0\nend\n");
  {
    Test_Run t;
    EXPECT_EQ(t.Main_In(dir, {"zero.inp"}), 1);
  }
  EXPECT_TRUE(dir.Has("zero.vts"));
  EXPECT_NE(dir.Read("zero.fout").find(" => Message Error: Number of peaks to found is zero"), std::string::npos);
  // No listing body after a failed step.
  EXPECT_EQ(dir.Read("zero.fout").find("FFT Information"), std::string::npos);
}

TEST(RunSequence, MissingInputFile) {
  Scratch_Folder dir;
  Test_Run t;
  EXPECT_EQ(t.Main({dir / "nothing"}), 1);
  EXPECT_EQ(t.screen.str(), " => Message Error: Input Control File does not exist\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// An input named ".inp" in the current folder has a blank stem: no export
// is written under an empty name.
TEST(RunSequence, BlankStemWritesNoExport) {
  Scratch_Folder dir;
  dir.Copy("maps/fm3m.fou");
  dir.Write(".inp", Salt_Input());
  Test_Run t;
  EXPECT_EQ(t.Main_In(dir, {".inp"}), 0);
  EXPECT_TRUE(dir.Has(".fout"));
  for (const char* name : {".vts", ".pdb", ".pgrid"}) EXPECT_FALSE(dir.Has(name)) << name;
}

}  // namespace
}  // namespace fourier::ombrix
