// The current-structure file of the annealing.
#include "engine/search/current_structure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/intensities/test_support_test.h"

namespace engine::search {
namespace {

using model::Atom_Column;

// A job with one phase of n_at atoms in an orthorhombic cell. The member m refers into job, so job
// has to be declared before it.
struct Structure_Job {
  intensities::testing::Job job{1, 10, 12};
  model::PCR_Model& m = job.m;
  explicit Structure_Job(int n_at) {
    m.Atoms.resize(static_cast<std::size_t>(n_at));
    m.phase(1).Nat = n_at;
    m.phase(1).Symbol = "P n m a";
    job.pp().Phase_Cell = {8.48f, 5.397f, 6.959f, 90.0f, 90.0f, 90.0f};
  }
  void atom(int a, const char* label, const char* typ, float x, float y, float z, const char* comment) {
    model::Atom_Record& at = m.atom(a);
    at.Label = label;
    at.Typ = typ;
    at.P(Atom_Column::X) = x;
    at.P(Atom_Column::Y) = y;
    at.P(Atom_Column::Z) = z;
    at.Comment = comment;
  }
  // Frames the phase as pattern 1, phase 1 with no atoms before it, so atom numbers in the tests
  // are also model numbers.
  std::string write() {
    std::ostringstream out;
    Write_Current_Structure(job.rc, Phase_Frame{1, 1, 0, m.phase(1).Nat}, out);
    return out.str();
  }
};

// A colour name becomes its components (DEEPPINK before PINK, DARKGREEN
// before GREEN), the display part stops at BOND, whose text follows the
// atom lines; a vector mode displaces its atom by Coeff V A.
TEST(CurrentStructure, AtomLinesColoursBondsAndModes) {
  Structure_Job j(3);
  // Seven blanks stand between RED and BOND; the colour search needs at least six, because the
  // display part is cut at BOND before it is searched.
  j.atom(1, "Pb", "PB", 0.1879f, 0.25f, 0.1672f, "# COLOR RED       BOND Pb O1 0.0 3.0");
  // The mixed case shows that keywords are matched without regard to case while the text written
  // keeps its own spelling.
  j.atom(2, "S", "S", 0.0654f, 0.25f, 0.6837f, "#  Color DEEPPINK  radius 0.4");
  j.atom(3, "O1", "O", 0.9f, 0.25f, 0.5f, "# COLOR DARKGREEN");
  model::Phase_Record& ph = j.m.phase(1);
  ph.Mode_Vectors.push_back({1, "O1", "", 0.5f, {0.1f, 0.0f, 0.02f}});
  ph.Amplitudes.resize(1);
  // With the coefficient 0.5 and the vector (0.1, 0, 0.02) this amplitude moves O1 by 0.01 in x
  // and 0.002 in z.
  ph.Amplitudes[0].Amplitude.value = 0.2f;
  const std::string text = j.write();
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Four heading lines, three atoms and one BOND text.
  ASSERT_EQ(lines.size(), 8u) << text;
  EXPECT_EQ(lines[0], "!Title: Current Structure output by Simulated Annealing");
  // The symbol is padded to 20 characters and the line is not trimmed, hence the 13 blanks at its
  // end.
  EXPECT_EQ(lines[1], "SPACEG P n m a             ");
  EXPECT_EQ(lines[2], "CELL      8.48000     5.39700     6.95900      90.000      90.000      90.000");
  EXPECT_EQ(lines[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  EXPECT_EQ(lines[4].substr(0, 16), "Atom Pb     PB  ");
  // Two of the three blanks separate the position from the comment; the third is the one after
  // "#".
  EXPECT_NE(lines[4].find("   COLOR  1.00 0.00 0.00 1.00"), std::string::npos) << lines[4];
  EXPECT_EQ(lines[4].find("BOND"), std::string::npos);
  EXPECT_NE(lines[5].find("Color  1.00 0.08 0.57 1.00"), std::string::npos) << lines[5];
  EXPECT_NE(lines[6].find("COLOR  0.00 0.39 0.00 1.00"), std::string::npos) << lines[6];
  // O1 at x + 0.5 * 0.1 * 0.2 = 0.91, z + 0.5 * 0.02 * 0.2 = 0.502.
  EXPECT_EQ(lines[6].substr(16, 8), " 0.91000") << lines[6];
  // The third coordinate starts at column 16 + 2 * 12 = 40.
  EXPECT_EQ(lines[6].substr(40, 8), " 0.50200") << lines[6];
  EXPECT_EQ(lines[7], "BOND Pb O1 0.0 3.0");
}

TEST(CurrentStructure, PhaseWithoutAtomsWritesNothing) {
  Structure_Job j(0);
  EXPECT_EQ(j.write(), "");
}

// Each replacement leaves exactly its own text, also after a longer one (no
// tail of the old text); one that cannot be opened fails without effect on
// the next.
TEST(CurrentStructure, RewrittenFileHoldsTheLastTextOnly) {
  namespace fs = std::filesystem;
  // The process number keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("quorvane_rewritten_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "simann.jqz";
  // At 60 bytes this is longer than the first replacement (46). Replace knows no earlier length at
  // that point and would not cut the tail, so the test passes only if opening empties the file.
  std::ofstream(file) << "an older file that the run empties at its first replacement\n";
  auto read = [&] {
    std::ifstream in(file);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  };
  run::Run_Context rc;
  rc.Work_Folder = dir.string() + "/";
  Rewritten_File f(rc, "simann.jqz", run::Output_Form{});
  // The lengths go down, to zero and up again, so that both the cut and the plain overwrite are
  // passed through.
  for (const char* text : {"Atom Pb PB 0.1 0.25 0.2\nAtom S S 0.3 0.25 0.4\n", "Atom Pb PB 0.1\n", "",
                           "Atom O1 O 0.91 0.25 0.502 with a longer line\n"}) {
    EXPECT_TRUE(f.Replace(text));
    // Reads while f still holds the file open, which works because Replace flushes each text.
    EXPECT_EQ(read(), text);
  }
  Rewritten_File missing(rc, "no_such_folder/simann.jqz", run::Output_Form{}.flagged());
  EXPECT_FALSE(missing.Replace("text"));
  fs::create_directories(dir / "no_such_folder");
  // Succeeds only if the failed opening did not put the object into its refused state.
  EXPECT_TRUE(missing.Replace("text"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::search
