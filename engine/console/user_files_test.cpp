// The whole program on a copy of the corundum example that writes its
// structure files (CIF, SHELX input) and its reflection file beside files of
// the same names that the user made: the user's files are kept as NAME.bak
// and the screen and the listing say so; the files of an earlier run are
// replaced with no copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path examples() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples"; }

fs::path example(const std::string& file) { return examples() / "corundum" / file; }

// Corundum, three cycles, with the structure CIF (Rpa -1), the reflection
// file (Hkl 1) and the SHELX input (Fou 2) asked for.
struct Corundum_With_Outputs {
  Scratch_Folder dir;
  Corundum_With_Outputs() {
    std::string pcr = Read_Text(example("corundum.pcr"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"Sym Sho\n   0   1   0   0   0   0", "Sym Sho\n   0   1   0  -1   0   0"},
             {"   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  10   1   2   0"},
             {"  20  0.10", "   3  0.10"}}) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    dir.write("corundum.pcr", pcr);
    fs::copy_file(example("corundum.dat"), dir.path / "corundum.dat");
  }
  testing::Console_Outcome run() const { return testing::Run_Console(dir.folder(), {"corundum"}); }
};

const char* const User_Files[][2] = {
    {"corundum.cif", "data_corundum\n_cell_length_a 4.759\n# made by hand\n"},
    {"corundum.ins", "TITL my own corundum\nCELL 1.5 4.759 4.759 12.99 90 90 120\nEND\n"},
    {"corundum.hkl", "my reflections\n 1 0 4 12.5 0.3\n"},
};

TEST(UserFiles, AUsersStructureAndReflectionFilesAreKeptAsBak) {
  Corundum_With_Outputs c;
  for (const auto& [name, text] : User_Files) c.dir.write(name, text);
  const testing::Console_Outcome o = c.run();
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string listing = c.dir.read("corundum.out");
  for (const auto& [name, text] : User_Files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(c.dir.read(std::string(name) + ".bak"), text);
    EXPECT_NE(c.dir.read(name), text);
    const std::string said = std::string(name) + " is replaced: the old file is kept as " +
                             name + ".bak";
    EXPECT_NE(o.screen.find(said), std::string::npos) << o.screen;
    EXPECT_NE(listing.find(said), std::string::npos);
  }
  // A second run replaces the files of the first with no copy and no word.
  for (const auto& [name, text] : User_Files) fs::remove(c.dir.path / (std::string(name) + ".bak"));
  const testing::Console_Outcome again = c.run();
  ASSERT_EQ(again.status, 0) << again.screen;
  EXPECT_EQ(again.screen.find("the old file is kept as"), std::string::npos) << again.screen;
  for (const auto& [name, text] : User_Files) EXPECT_FALSE(c.dir.exists(std::string(name) + ".bak")) << name;
}

// A reflection list of the user's whose first line holds words of the
// engine's own headings (a ">", "Phase No:") but is no heading of a list the
// engine writes is kept as NAME.bak; the engine's own list of the first run
// is told by its whole heading line and replaced with no copy.
TEST(UserFiles, AUsersListWithWordsOfTheHeadingsIsKept) {
  struct Case {
    const char* example;  // the example's folder and code
    const char* from;     // the edit that asks for the list
    const char* to;
    const char* list;
    const char* users;
  };
  const Case cases[] = {
      {"corundum", "   0   0   1   0   0   0   1  10   0   0   0", "   0   0   1   0   0   0   1  10   1   0   0",
       "corundum.hkl", "# my list: h k l -> F2 (keep!)\n   1   0   4  12.5   0.3\n"},
      {"mnf2", "", "", "mnf22.hkl", "! Phase No: 2 of my own magnetic reflections\n   1   0   0   3.1\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.list);
    Scratch_Folder dir;
    const fs::path from = examples() / k.example;
    std::string pcr = Read_Text(from / (std::string(k.example) + ".pcr"));
    if (*k.from != '\0') {
      const std::size_t at = pcr.find(k.from);
      ASSERT_NE(at, std::string::npos) << k.from;
      pcr.replace(at, std::string_view(k.from).size(), k.to);
    }
    dir.write(std::string(k.example) + ".pcr", pcr);
    fs::copy_file(from / (std::string(k.example) + ".dat"), dir.path / (std::string(k.example) + ".dat"));
    dir.write(k.list, k.users);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {k.example});
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(dir.read(std::string(k.list) + ".bak"), k.users);
    EXPECT_NE(o.screen.find(std::string(k.list) + " is replaced: the old file is kept as " + k.list + ".bak"),
              std::string::npos)
        << o.screen;
    fs::remove(dir.path / (std::string(k.list) + ".bak"));
    const testing::Console_Outcome again = testing::Run_Console(dir.folder(), {k.example});
    ASSERT_EQ(again.status, 0) << again.screen;
    EXPECT_FALSE(dir.exists(std::string(k.list) + ".bak")) << again.screen;
  }
}

// A copy that cannot be made (its name is a folder) leaves the user's CIF as
// it was, the screen says that the new one is not written, and the run ends
// with a non-zero status; so does a CIF that a full disk cuts, and one whose
// name cannot be opened (a folder).
TEST(UserFiles, AnOutputNotWrittenEndsWithANonZeroStatus) {
  {
    Corundum_With_Outputs c;
    c.dir.write("corundum.cif", User_Files[0][1]);
    fs::create_directory(c.dir.path / "corundum.cif.bak");
    const testing::Console_Outcome o = c.run();
    EXPECT_EQ(c.dir.read("corundum.cif"), User_Files[0][1]);
    EXPECT_NE(o.screen.find("corundum.cif could not be kept as corundum.cif.bak"), std::string::npos)
        << o.screen;
    EXPECT_NE(o.status, 0) << o.screen;
  }
  if (fs::is_character_file("/dev/full")) {
    Corundum_With_Outputs c;
    fs::create_symlink("/dev/full", c.dir.path / "corundum.cif");
    const testing::Console_Outcome o = c.run();
    EXPECT_NE(o.screen.find("Error writing file: corundum.cif"), std::string::npos) << o.screen;
    EXPECT_NE(o.status, 0) << o.screen;
  }
  Corundum_With_Outputs c;
  fs::create_directory(c.dir.path / "corundum.cif");
  const testing::Console_Outcome o = c.run();
  EXPECT_NE(o.screen.find(" => Error opening file: corundum.cif"), std::string::npos) << o.screen;
  EXPECT_NE(o.status, 0) << o.screen;
}

// Every other output of the run whose name cannot be opened (a folder
// stands there) is said on the screen and ends the run with a non-zero
// status; the run itself goes on.
TEST(UserFiles, EveryOutputThatCannotBeOpenedEndsWithANonZeroStatus) {
  const std::string flags = "   0   0   1   0   0   0   1  10   0   0   0";
  const std::string io = "Sym Sho\n   0   1   0   0   0   0";
  struct Case {
    std::string from, to, output, said;
  };
  const std::vector<Case> cases = {
      {flags, "   0   0   1   0   0   0   4  10   0   0   0", "corundum.pl1", " => Error opening file: corundum.pl1"},
      {flags, "   0   0   1   0   0   0   7  10   0   0   0", "corundum.agr", " => Error opening file: corundum.agr"},
      {flags, "   0   0   1   0   0   0   1  10   0   3   0", "corundum.inp", " => Error opening file: corundum.inp"},
      {flags, "   0   0   1   0   0   0   1  10   0   7   0", "corundum.spf", " => Error opening file: corundum.spf"},
      {flags, "   0   0   1   0   0   0   1  10   0   7   0", "edma.input", " => Error opening file: edma.input"},
      {flags, "   0   2   1   0   0   0   1  10   0   0   0", "corundum.bac", "corundum.bac"},
      {io, "Sym Sho\n   0   1   0  -3   0   0", "corundum.seq", " => Error opening file: corundum.seq"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.output);
    Scratch_Folder dir;
    std::string pcr = Read_Text(example("corundum.pcr"));
    for (const auto& [from, to] : {std::pair{k.from, k.to}, std::pair<std::string, std::string>{"  20  0.10", "   3  0.10"}}) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    dir.write("corundum.pcr", pcr);
    fs::copy_file(example("corundum.dat"), dir.path / "corundum.dat");
    fs::create_directory(dir.path / k.output);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"corundum"});
    EXPECT_NE(o.screen.find(k.said), std::string::npos) << o.screen;
    EXPECT_NE(o.status, 0) << o.screen;
  }
}

// The outputs that the rigid-body, symmetry-mode, magnetic and
// variance-correction writers make beside the run's listings, each with a
// folder in its place: the screen says it and the run ends with a non-zero
// status, its other files written.
TEST(UserFiles, AnOutputOfAnyWriterThatCannotBeOpenedIsSaid) {
  // Corundum with SHELX-like weights (Iwg 3) and a weight file of its own.
  std::string weights = "weights of my own\n0 1.0\n";
  for (int x = 5; x < 160; x += 5) weights += std::to_string(x) + ".0 0.001\n";
  struct Case {
    const char* example;  // the example's folder
    const char* code;
    const char* output;
    std::string said;
    const char* from;  // an edit of the control file ("": none)
    const char* to;
    const char* extra;  // a file added to the folder ("": none)
    std::string extra_text;
  };
  const Case cases[] = {
      {"pbso4", "pbso4_rigid", "pbso4_rigid1.ort", " => Error opening file: pbso4_rigid1.ort", "", "", "", ""},
      {"modes", "modes", "modes_1.qrl", " => Error opening file: modes_1.qrl", "", "", "", ""},
      {"modes", "modes", "modes_1_mode_1.jqz", " => Error opening file: modes_1_mode_1.jqz", "", "", "", ""},
      {"mnf2", "mnf2", "mnf22.mcif", " => Error opening file: mnf22.mcif", "", "", "", ""},
      {"corundum", "corundum", "test_var.xy",
       " => WARNING: the check files of the variance correction could not be written",
       "   1   7   0   0   0   0   0   0   0", "   1   7   0   0   0   0   3   0   0", "corundum.wgt", weights},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.output);
    Scratch_Folder dir;
    for (const auto& e : fs::directory_iterator(examples() / k.example))
      fs::copy_file(e.path(), dir.path / e.path().filename());
    if (*k.from != '\0') {
      const std::string pcr_name = std::string(k.code) + ".pcr";
      std::string pcr = Read_Text(dir.path / pcr_name);
      const std::size_t at = pcr.find(k.from);
      ASSERT_NE(at, std::string::npos) << k.from;
      pcr.replace(at, std::string_view(k.from).size(), k.to);
      fs::remove(dir.path / pcr_name);
      dir.write(pcr_name, pcr);
    }
    if (*k.extra != '\0') dir.write(k.extra, k.extra_text);
    fs::create_directory(dir.path / k.output);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {k.code});
    EXPECT_NE(o.screen.find(k.said), std::string::npos) << o.screen;
    EXPECT_NE(o.status, 0) << o.screen;
    EXPECT_TRUE(dir.exists(std::string(k.code) + ".prf"));
  }
}

// A SHELX file of the user's whose TITL line begins with the job's title
// (the user typed the same title) is no output of an earlier run: it is
// kept too.
TEST(UserFiles, AUsersInsWithTheJobsTitleIsKept) {
  Corundum_With_Outputs c;
  const std::string pcr = Read_Text(example("corundum.pcr"));
  const std::string title = pcr.substr(0, pcr.find('\n'));
  const std::string users = "TITL " + title + ", my own model\nCELL 1.5 4.759 4.759 12.99 90 90 120\nL.S. 10\nEND\n";
  c.dir.write("corundum.ins", users);
  const testing::Console_Outcome o = c.run();
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_EQ(c.dir.read("corundum.ins.bak"), users);
  EXPECT_NE(o.screen.find("corundum.ins is replaced: the old file is kept as corundum.ins.bak"), std::string::npos)
      << o.screen;
  // The engine's own .ins is replaced with no copy on the next run.
  fs::remove(c.dir.path / "corundum.ins.bak");
  ASSERT_EQ(c.run().status, 0);
  EXPECT_FALSE(c.dir.exists("corundum.ins.bak"));
}

// The calculation mode's code_calc.int of the user's whose title line
// begins with the job's title is kept; the file of an earlier run (its
// format line and its heading of calculated intensities) is replaced with
// no copy.
TEST(UserFiles, AUsersCalcIntWithTheJobsTitleIsKept) {
  Scratch_Folder dir;
  const fs::path control = fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "control" / "testdata";
  fs::copy_file(control / "sx_calc.pcr", dir.path / "calc.pcr");
  fs::copy_file(control / "phase.dat", dir.path / "phase.dat");
  const std::string pcr = Read_Text(dir.path / "calc.pcr");
  const std::string users = pcr.substr(0, pcr.find('\n')) + ", measured by me\n(3i4,2f13.4,i3,4f8.4)\n   1   0   0  10.0  1.0  1\n";
  dir.write("calc_calc.int", users);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"calc"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_EQ(dir.read("calc_calc.int.bak"), users);
  EXPECT_NE(o.screen.find("calc_calc.int is replaced: the old file is kept as calc_calc.int.bak"), std::string::npos)
      << o.screen;
  fs::remove(dir.path / "calc_calc.int.bak");
  ASSERT_EQ(testing::Run_Console(dir.folder(), {"calc"}).status, 0);
  EXPECT_FALSE(dir.exists("calc_calc.int.bak"));
}

// The CIF's name is a link to a file of the user's in another folder: the
// CIF is written through the link, the file it leads to is kept beside
// itself, and the screen names that file and the link.
TEST(UserFiles, AnOutputThroughALinkNamesTheFileReplaced) {
  Corundum_With_Outputs c;
  fs::create_directories(c.dir.path / "mine");
  c.dir.write("mine/structure.cif", User_Files[0][1]);
  fs::create_symlink("mine/structure.cif", c.dir.path / "corundum.cif");
  const testing::Console_Outcome o = c.run();
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_TRUE(fs::is_symlink(c.dir.path / "corundum.cif"));
  EXPECT_EQ(c.dir.read("mine/structure.cif.bak"), User_Files[0][1]);
  EXPECT_NE(c.dir.read("mine/structure.cif").find("Quorvane-generated CIF output file"), std::string::npos);
  EXPECT_FALSE(c.dir.exists("corundum.cif.bak"));
  EXPECT_NE(o.screen.find(" => mine/structure.cif (reached through the link corundum.cif) is replaced: "
                          "the old file is kept as mine/structure.cif.bak"),
            std::string::npos)
      << o.screen;
}

// A run killed by a file-size limit while it copies the user's CIF leaves
// the copy's temporary file; the next run removes it and makes the copy.
TEST(UserFiles, ACopyCutByAFileSizeLimitLeavesNoTemporary) {
  Corundum_With_Outputs c;
  std::string big = User_Files[0][1];
  while (big.size() < (4u << 20)) big += "# a long comment line of the user's own structure file, kept whole\n";
  c.dir.write("corundum.cif", big);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit r{2u << 20, 2u << 20};  // SIGXFSZ left to kill the run, as a shell's limit does
    ::setrlimit(RLIMIT_FSIZE, &r);
    c.run();
    ::_exit(0);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGXFSZ) << wstatus;
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(c.dir.path))
      n += e.path().filename().string().rfind(".corundum.cif.bak.", 0) == 0 ? 1 : 0;
    return n;
  };
  ASSERT_EQ(temporaries(), 1);
  EXPECT_EQ(c.dir.read("corundum.cif"), big);
  ASSERT_EQ(c.run().status, 0);
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(c.dir.read("corundum.cif.bak"), big);
}

}  // namespace
}  // namespace engine::console
