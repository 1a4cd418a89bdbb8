// The program on files: the choice of the input file and the names of the
// outputs, the exit status and messages of the failures, and the whole
// report and control-file block of small inputs against golden copies (the
// banner's version and date masked).  QUORVANE_WRITE_GOLDEN=1 rewrites the
// golden copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "orbelin/text/child_process_test.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/program.h"
#include "tools/somneth/run_fixture_test.h"

namespace tools::somneth::testing {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("somneth_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name, const std::string& text = {}) const {
    const fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    if (!text.empty()) std::ofstream(p) << text;
    return p.string();
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

struct Result {
  int status;
  std::string console;
};

Result Run_Program(const std::vector<std::string>& args, const std::string& typed = {}) {
  std::ostringstream console;
  std::istringstream input(typed);
  const int status = Run_Somneth(args, console, input);
  return {status, console.str()};
}

const std::string minimal = "SPGR P -1\nKVEC 0 0 0 GM\nBASIR AXI\nATOM Fe Fe 0.1 0.2 0.3\n";

TEST(Program, InputAndOutputNames) {
  Folder f;
  // A code without extension: XX.qrl before XX.smb.
  f.file("both.qrl", minimal);
  f.file("both.smb", "TITLE not this one\n" + minimal);
  EXPECT_EQ(Run_Program({f.path("both")}).status, 0);
  EXPECT_EQ(Read_Text(f.path("both.bsr")).find("not this one"), std::string::npos);
  // A code with its extension is the file name; a "." inside a folder name is
  // not an extension, and a long path keeps its extension.
  const std::string dotted = "run.v2/" + std::string(60, 'a');
  f.file(dotted + ".inp", minimal);
  f.file("run.v2/plain.smb", minimal);
  const Result r1 = Run_Program({f.path(dotted + ".inp")});
  EXPECT_EQ(r1.status, 0) << r1.console;
  EXPECT_TRUE(fs::exists(f.path(dotted + ".bsr")));
  EXPECT_TRUE(fs::exists(f.path(dotted + ".qv")));
  EXPECT_EQ(Run_Program({f.path("run.v2/plain")}).status, 0);
  EXPECT_TRUE(fs::exists(f.path("run.v2/plain.bsr")));
  // The first "." of the file's own name ends the code: a.b.smb gives a.bsr.
  f.file("run.v2/a.b.smb", minimal);
  EXPECT_EQ(Run_Program({f.path("run.v2/a.b.smb")}).status, 0);
  EXPECT_TRUE(fs::exists(f.path("run.v2/a.bsr")));
  EXPECT_TRUE(fs::exists(f.path("run.v2/a.qv")));
  // The code asked for at the console, with a comment after "!".
  const Result r2 = Run_Program({}, f.path("run.v2/plain") + " ! the comment\n");
  EXPECT_EQ(r2.status, 0);
  EXPECT_NE(r2.console.find(" => Code of the Input file (XX for XX.opr or XX.smb): \n"), std::string::npos);
  EXPECT_NE(r2.console.find(" => Normal End ... Results in file: " + f.path("run.v2/plain.bsr")), std::string::npos);
}

TEST(Program, MissingInputCreatesNothing) {
  Folder f;
  const Result r = Run_Program({f.path("absent")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("  => Error opening the input file of code: " + f.path("absent") + "\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(f.path("absent.bsr")));
  EXPECT_FALSE(fs::exists(f.path("absent.qv")));
  EXPECT_EQ(r.console.find("Normal End"), std::string::npos);
}

struct Failure_Case {
  const char* name;
  std::string input;
  const char* message;  // on the console
};

TEST(Program, FailuresStopWithAMessageAndStatusOne) {
  const Failure_Case cases[] = {
      {"unreadable k", "SPGR P -1\nKVEC 1/2 0 0 X\n", " => Unreadable propagation vector in line 2 of the input file @:"},
      {"k without a group", "KVEC 0 0 0 GM\n",
       " => No information on space group is given, please provide SPGR/GEN before KVEC !"},
      {"invalid group", "SPGR P 7\nKVEC 0 0 0 GM\n", " => Generators of the Space group: P 7 not determined!"},
      {"no k", "SPGR P -1\n! nothing else\n", " => Calculation of IRreps omitted ... no KVEC keyword given! "},
      {"atom before k", "SPGR P -1\nATOM Fe Fe 0 0 0\nKVEC 0 0 0 GM\n",
       " => ATOM line before the KVEC line (the sites need G_k) in line 2 of the input file @:"},
      {"sublattice before k", "SPGR P -1\nSUBL Fe 1\nPOS 0 0 0\nKVEC 0 0 0 GM\n",
       " => SUBL line before the KVEC line (the sites need G_k) in line 2 of the input file @:"},
      {"unreadable block counts", "SPGR P -1\nLITTLE_GROUP two 1 1\nKVEC 0 0 0 GM\n",
       " => Unreadable numbers of operators and irreps in line 2 of the input file @:"},
      {"block after k", "SPGR P -1\nKVEC 0 0 0 GM\nLITTLE_GROUP 1 1 1\nOp(1):   x,y,z\nMat(1):  1\n",
       " => Block of irreps after the KVEC line (G_k has been computed there) in line 3 of the input file @:"},
      {"unreadable matrix", "SPGR P 1\nLITTLE_GROUP 1 1 2\nOp(1):   x,y,z\nMat(1):  1 0 0\nKVEC 0 0 0 GM\n",
       " => Unreadable matrix of an irrep in line 4 of the input file @:"},
      {"too many operators", "SPGR P 1\nLITTLE_GROUP 49 1 1\n", " => Too many operators in the block of irreps! The limit is 48"},
      {"too many atoms in a sublattice", "SPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 49\n",
       " => Too many atoms in a site! The limit is 48"},
      {"unreadable sublattice position", "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nPOS 0 0 0\nPOS x 0 0\n",
       " => Unreadable sublattice position in line 5 of the input file @:"},
      {"sublattice not an orbit", "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nPOS 0.1 0.2 0.3\nPOS 0.1 0.2 0.4\n",
       " => The program has finished with errors!"},
      {"too many irreps", "SPGR P 1\nLITTLE_GROUP 1 25\n", " => Too many irreps in the block of irreps! The limit is 24"},
      {"irrep too large", "SPGR P 1\nLITTLE_GROUP 1 1 -49\n", " => Too many rows in the matrix of a read irrep! The limit is 48"},
      {"atom with two coordinates", "SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2\n",
       " => Unreadable coordinates of the ATOM line in line 3 of the input file @:"},
      {"too many sites", [] {
         std::string t = "SPGR P 1\nKVEC 0 0 0 GM\n";
         for (int i = 0; i < 251; ++i) t += "ATOM A A 0.001 0.002 " + std::to_string(0.003 * i) + "\n";
         return t;
       }(),
       " => Calculation of basis functions omitted ... too many atoms given! "},
      {"second k after the sites", "SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 0\nKVEC 0.5 0 0 X\n",
       " => KVEC line after ATOM or SUBL lines (their sites use the earlier G_k) in line 4 of the input file @:"},
  };
  // Every message names the input file ("@" in the table); one that is not
  // about a line of its own is followed by the line being read.
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.file("in.smb", c.input);
    std::string message = c.message;
    if (const std::size_t at = message.find('@'); at != std::string::npos)
      message.replace(at, 1, f.path("in.smb"));
    const Result r = Run_Program({f.path("in")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(message), std::string::npos) << r.console;
    EXPECT_NE(r.console.find(f.path("in.smb")), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find("Normal End"), std::string::npos);
  }
  Folder f;
  f.file("in.smb", "! a comment\nKVEC 0 0 0 GM\n");
  EXPECT_NE(Run_Program({f.path("in")}).console.find(
                " => No information on space group is given, please provide SPGR/GEN before KVEC !\n"
                " => In line 2 of the input file " + f.path("in.smb") + ": KVEC 0 0 0 GM\n"),
            std::string::npos);
}

// A run stopped by its input leaves the report and the block of an earlier
// run as they were; a run that ends replaces both.
TEST(Program, AStoppedRunKeepsTheEarlierOutputs) {
  Folder f;
  f.file("in.smb", minimal);
  ASSERT_EQ(Run_Program({f.path("in")}).status, 0);
  const std::string report = Read_Text(f.path("in.bsr")), block = Read_Text(f.path("in.qv"));
  ASSERT_FALSE(block.empty());
  f.file("in.smb", "SPGR P -1\nKVEC 1/2 0 0 X\n");
  const Result r = Run_Program({f.path("in")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read_Text(f.path("in.bsr")), report);
  EXPECT_EQ(Read_Text(f.path("in.qv")), block);
  EXPECT_NE(r.console.find(" have not been replaced"), std::string::npos);
}

// A disk that fills while the outputs are written (a file-size limit in a
// child process): the file and the system's reason on the console, status
// 1, and both earlier outputs whole.
TEST(Program, AFullDiskKeepsTheEarlierOutputs) {
  Folder f;
  f.file("in.smb", minimal);
  f.file("in.bsr", "earlier report\n");
  f.file("in.qv", "earlier block\n");
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        const Result r = Run_Program({f.path("in")});
        return orbelin::text::testing::Child_Outcome{r.status, r.console};
      },
      1024);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => Error writing the output file " + f.path("in.bsr") + ": File too large"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text(f.path("in.bsr")), "earlier report\n");
  EXPECT_EQ(Read_Text(f.path("in.qv")), "earlier block\n");
}

// Operators given in the file that do not form a group leave an atom whose
// image is no atom of its site: that site fails, the others are analysed, and
// the run ends with status 1.
TEST(Program, SiteWithoutReturningVectorFailsAlone) {
  Folder f;
  f.file("in.smb",
         "SPGR P 1\nFULL_GROUP_IR 2 1 1\nOp(1):   x,y,z\nMat(1):  1\nOp(2):   y,z,x\nMat(1):  1\n"
         "KVEC 0 0 0 GM\nBASIR AXI\nATOM Fe Fe 0.1 0.2 0.3\nATOM Co Co 0 0 0\n");
  const Result r = Run_Program({f.path("in")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(" => Warning! no returning vector found for atom at: "), std::string::npos);
  EXPECT_NE(r.console.find(" => Analysis of site 1 abandoned"), std::string::npos);
  EXPECT_NE(r.console.find(" => The program has finished with errors! Results in file: "), std::string::npos);
  const std::string report = Read_Text(f.path("in.bsr"));
  EXPECT_NE(report.find("Calculation for SITE number:  2"), std::string::npos);
  EXPECT_EQ(report.find("Calculation for SITE number:  1"), std::string::npos);
}

// The same site analysed first or after another gives the same result: the
// tolerance of each stage does not depend on the sites before it (the two
// images of this position by the mirror lie 0.0014 apart).
TEST(Program, SiteResultDoesNotDependOnItsPlace) {
  Folder f;
  const std::string site = "ATOM Mn Mn 0.1 0.2507 0.3\n";
  const std::string head = "SPGR P n m a\nKVEC 0 0 0 GM\nBASIR AXI\n";
  f.file("first.smb", head + site);
  f.file("second.smb", head + "ATOM Fe Fe 0 0 0\n" + site);
  ASSERT_EQ(Run_Program({f.path("first")}).status, 0);
  ASSERT_EQ(Run_Program({f.path("second")}).status, 0);
  auto gamma = [](const std::string& report, int n) {
    std::size_t p = 0;
    for (int i = 0; i < n; ++i) p = report.find(" -> GAMMA(Magnetic):", p + 1);
    return report.substr(p, report.find('\n', p) - p);
  };
  EXPECT_EQ(gamma(Read_Text(f.path("first.bsr")), 1), gamma(Read_Text(f.path("second.bsr")), 2));
}

// The banner's version and date are not part of the comparison; every
// other character is, signs included (a value that shows as zero is
// written without one).
std::string Masked(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.find("SOMNETH") != std::string::npos || line.rfind("  Version ", 0) == 0) line = "<banner>";
    out += line + "\n";
  }
  return out;
}

TEST(Program, GoldenReportsAndBlocks) {
  const bool write = std::getenv("QUORVANE_WRITE_GOLDEN") != nullptr;
  for (const char* name : {"pnma_gamma_4c", "p63mmc_a_2c", "pnma_incommensurate", "p2m_read_irreps"}) {
    SCOPED_TRACE(name);
    Folder f;
    f.file(std::string(name) + ".smb", Read_Text(Testdata("golden/" + std::string(name) + ".smb")));
    const Result r = Run_Program({f.path(name)});
    ASSERT_EQ(r.status, 0) << r.console;
    // The banner names the suite's release, as every program of the suite.
    EXPECT_NE(Read_Text(f.path(std::string(name) + ".bsr")).find("Program SOMNETH  (Version 1.00 - Dec 2026)"),
              std::string::npos);
    for (const char* ext : {".bsr", ".qv"}) {
      const std::string got = Masked(Read_Text(f.path(std::string(name) + ext)));
      const std::string golden = Testdata("golden/" + std::string(name) + ext);
      if (write) std::ofstream(golden) << got;
      EXPECT_EQ(got, Read_Text(golden)) << ext;
    }
  }
}

// An input file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends) gives the report and blocks of the file itself.
TEST(Program, AnInputInEachFormUsersWriteItGivesItsReports) {
  const auto written = [](const std::string& name, const std::string& text) {
    Folder f;
    f.file(name + ".smb", text);
    const Result r = Run_Program({f.path(name)});
    EXPECT_EQ(r.status, 0) << r.console;
    return Masked(Read_Text(f.path(name + ".bsr"))) + Masked(Read_Text(f.path(name + ".qv")));
  };
  for (const std::string name : {"pnma_gamma_4c", "p2m_read_irreps"}) {
    const std::string text = Read_Text(Testdata("golden/" + name + ".smb"));
    const std::string reference = written(name, text);
    ASSERT_GT(reference.size(), 1000u) << name;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(name + ", " + v.name);
      EXPECT_EQ(written(name, v.text), reference);
    }
  }
}

}  // namespace
}  // namespace tools::somneth::testing
