#include "fourier/ombrix/run_sequence.h"

#include <gtest/gtest.h>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/text/child_process_test.h"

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
  EXPECT_EQ(lines[6], " => Message Error: Unknown command name: cel (salt.inp, line 2, cel)");
  EXPECT_EQ(lines[lines.size() - 7], "       Fourier Program finished in Error");

  // A failure after the map (no peak asked for): status 1, the exports of
  // the earlier run kept.
  dir.Write("zero.inp", salt + "file fou fm3m.fou\nscan 0\nend\n");
  dir.Write("zero.vts", "earlier map\n");
  {
    Test_Run t;
    EXPECT_EQ(t.Main_In(dir, {"zero.inp"}), 1);
  }
  EXPECT_EQ(dir.Read("zero.vts"), "earlier map\n");
  EXPECT_FALSE(dir.Has("zero.pdb"));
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

// Inputs of the testdata folder that the program refuses: the message on
// the screen with the file and the line, status 1, the earlier map and its
// exports kept.
TEST(RunSequence, RefusedReflectionFilesKeepTheEarlierMap) {
  const std::pair<const char*, const char*> cases[] = {
      {"huge_index",
       " => Message Error: Miller index h beyond 524287, the most a grid of 1048576 points along "
       "an axis takes (huge_index.fou, line 2)\n"},
      {"no_reflections",
       " => Message Error: No reflection read from the Reflections File: no_reflections.fou\n"},
  };
  for (const auto& [code, message] : cases) {
    Scratch_Folder dir;
    dir.Copy(std::string("faults/") + code + ".inp");
    dir.Copy(std::string("faults/") + code + ".fou");
    for (const char* ext : {".vts", ".pdb", ".pgrid"}) dir.Write(std::string(code) + ext, "earlier\n");
    Test_Run t;
    EXPECT_EQ(t.Main_In(dir, {std::string(code) + ".inp"}), 1) << code;
    EXPECT_EQ(t.screen.str(), message);
    for (const char* ext : {".vts", ".pdb", ".pgrid"})
      EXPECT_EQ(dir.Read(std::string(code) + ext), "earlier\n") << code << ext;
  }
}

// A disk that fills while the results are put in place (a file-size limit
// in a child process): the file and the system's reason on the screen,
// status 1, and every earlier result whole; when the listing cannot be
// written either, the screen says so too.
TEST(RunSequence, AFullDiskKeepsTheEarlierResults) {
  Scratch_Folder dir;
  dir.Copy("maps/fm3m.fou");
  dir.Write("salt.inp", salt + "file fou fm3m.fou\nscan 3\nend\n");
  const std::vector<std::string> results = {"salt.vts", "salt.pdb", "salt.pgrid", "salt.pks"};
  for (const rlim_t limit : {20000, 1000}) {
    SCOPED_TRACE(limit);
    for (const std::string& n : results) dir.Write(n, "earlier " + n + "\n");
    dir.Write("salt.fout", "earlier listing\n");
    const auto o = orbelin::text::testing::Run_In_Child(
        [&] {
          Test_Run t;
          const int status = t.Main_In(dir, {"salt.inp"});
          return orbelin::text::testing::Child_Outcome{status, t.screen.str()};
        },
        limit);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.console.find(" => Message Error: Writing the file: "), std::string::npos) << o.console;
    EXPECT_NE(o.console.find(": File too large\n"), std::string::npos) << o.console;
    for (const std::string& n : results) EXPECT_EQ(dir.Read(n), "earlier " + n + "\n");
    // No temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              7);
    if (limit == 1000) {
      EXPECT_NE(o.console.find(" => Message Error: Writing the Output File: salt.fout: File too large"),
                std::string::npos)
          << o.console;
      EXPECT_EQ(dir.Read("salt.fout"), "earlier listing\n");
    } else {
      // The listing of the run that was refused its results says why.
      EXPECT_NE(dir.Read("salt.fout").find(" => Message Error: Writing the file: "), std::string::npos);
      EXPECT_NE(dir.Read("salt.fout").find("Fourier Program finished in Error"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace fourier::ombrix
