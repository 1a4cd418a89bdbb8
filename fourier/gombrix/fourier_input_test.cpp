/*
 * Checks the writer against an exact text, the reader against written jobs and hand-made records,
 * and the save command through scripted dialogs. The tests share a fixture that works on one
 * session, writes its job to a string and reads strings into it. Reading resets the job's fields
 * first, which is why several texts can be read in a row within a test.
 */
#include "fourier/gombrix/fourier_input.h"

#include <sstream>

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"

namespace fourier::gombrix {
namespace {

class Fourier_Input : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
  }
  void Read_Text(const std::string& text) {
    std::istringstream in(text);
    Read_Fourier_Input(g, in);
  }
  // Goes through the stream writer, so no dialog is involved.
  std::string Written() const {
    std::ostringstream out;
    Write_Fourier_Lines(g.map, out);
    return out.str();
  }
  // An atom of the job, as the Atoms page gives it.
  void Add_Atom(const char* label, float x, float occ) {
    // The writer uses job_atoms and loops up to Count, so the count must grow with the vector and
    // the list must be copied as a whole.
    auto& list = g.map.atoms;
    list.Atoms.emplace_back();
    list.Atoms.back().Label = label;
    list.Atoms.back().X = {x, 0.25f, 0.5f};
    list.Atoms.back().Occ = occ;
    ++list.Count;
    g.map.job_atoms = list;
  }
};

// Compares the whole text, so a change in a width, a blank or the order of sections shows here.
// The title takes 80 characters, hence 75 blanks after the five of "PbSO4".
TEST_F(Fourier_Input, AJobIsWrittenInItsFixedSections) {
  Fourier_Map& m = g.map;
  m.title = "PbSO4";
  m.cell_values = {8.48f, 5.4f, 6.96f, 90, 90, 90};
  m.spg_symbol = "P n m a";
  Add_Atom("Pb1", 0.1875f, 0.5f);
  // Zero occupancy: the expected line for S ends after its three coordinates.
  Add_Atom("S", 0.0654f, 0.0f);
  m.synthesis = 3;
  m.grid = {64, 32, 48};
  m.f000_value = 10;
  m.scale = 1;
  // Both limits lie below the writer's threshold of 0.0001, so no Srange line is expected, whereas
  // the sigma limit of 3 is written.
  m.stl_min = 0.00005f;
  m.stl_max = 0.00005f;
  m.sigma_cut = 3;
  m.reflections_file = " pbso4.fou ";
  // Here fo and fc share column 4 and both are listed, and ph in column 7 follows directly as the
  // sixth word.
  m.columns = {1, 2, 3, 4, 4, 0, 7, 0, 0};
  m.list_option = 3;
  m.list_dist = {1, 3, 3.5f};
  m.n_peaks = 25;
  EXPECT_EQ(Written(),
            " !---- Title ----!\n"
            " Title  PbSO4" + std::string(75, ' ') + "\n \n"
            " !---- Cell Parameters ----!\n"
            " Cell   8.4800  5.4000  6.9600   90.00   90.00   90.00\n \n"
            " !---- Space Group ----!\n"
            " Spgr P n m a             \n \n"
            " !---- Atoms list ----!\n"
            " Atom  Pb1   0.1875  0.2500  0.5000   0.500\n"
            " Atom  S     0.0654  0.2500  0.5000\n \n"
            " !---- Fourier Calculations ----!\n"
            " Fourier difference\n"
            " Grid   64  32  48\n"
            " F000    10.0000    1.0000\n"
            " Reflec Sigma     3.0000\n \n"
            " !---- Files Information ----!\n"
            " File fou pbso4.fou\n"
            " File bin \n"
            " Form h k l fo fc ph\n \n"
            " !---- Additional List ----!\n"
            " List atom\n"
            " List dist   1.000  3.000  3.500\n \n"
            " !---- Search Peaks ----!\n"
            " Scan     25\n \n"
            " !---- End of Directives ----!\n"
            " End \n");
  // An atoms file takes the place of the list; no columns give the default list.
  m.atoms_file = "pbso4.xyz";
  m.columns = {};
  const std::string text = Written();
  EXPECT_NE(text.find(" !---- Atoms file ----!\n File atom pbso4.xyz"), std::string::npos);
  EXPECT_EQ(text.find("Atoms list"), std::string::npos);
  EXPECT_NE(text.find(" Form h k l fo fc phase\n"), std::string::npos);
}

// Takes a job through the writer and the reader. What is expected differs from what was set where
// the reader changes it: labels come back in lower case, the symbol in upper case and the range in
// ascending order.
TEST_F(Fourier_Input, WrittenJobsReadBack) {
  Fourier_Map& m = g.map;
  m.title = "PbSO4 Map";
  m.cell_values = {8.48f, 5.4f, 6.96f, 90, 100, 90};
  m.spg_symbol = "P 21/c";
  Add_Atom("Pb1", 0.1875f, 0.5f);
  Add_Atom("O2", 0.0654f, 0.0f);
  m.synthesis = 5;
  m.grid = {16, 8, 12};
  m.f000_value = 5;
  m.scale = 2;
  // Set the wrong way round on purpose: the line is written as 0.5 and 0.1, and the reader sorts
  // the pair.
  m.stl_min = 0.5f, m.stl_max = 0.1f;
  m.reflections_file = "pbso4.fou";
  m.n_peaks = 7;
  const std::string text = Written();
  // The map state is set up afresh, so that the checks rest on the text and not on the values
  // assigned above.
  Init_Map_State(g);
  Read_Text(text);
  ASSERT_FALSE(g.input.error_flag);
  EXPECT_EQ(m.title.substr(0, 9), "PbSO4 Map");  // the title keeps its case, the rest is read in lower case
  EXPECT_EQ(m.cell_values, (std::array<float, 6>{8.48f, 5.4f, 6.96f, 90, 100, 90}));
  EXPECT_EQ(m.spg_symbol, "P 21/C");
  ASSERT_EQ(m.atoms.Count, 2);
  EXPECT_EQ(m.atoms.Atoms[0].Label, "pb1");
  EXPECT_EQ(m.atoms.Atoms[0].Chem_Symbol, "Pb");
  EXPECT_FLOAT_EQ(m.atoms.Atoms[0].Occ, 0.5f);
  EXPECT_EQ(m.atoms.Atoms[1].Occ, 0.0f);  // written with three numbers
  EXPECT_EQ(m.synthesis, 5);
  EXPECT_EQ(m.grid, (std::array<int, 3>{16, 8, 12}));
  EXPECT_EQ(m.f000_value, 5.0f);
  EXPECT_EQ(m.scale, 2.0f);
  EXPECT_FLOAT_EQ(m.stl_min, 0.1f);  // the smaller of the two
  EXPECT_FLOAT_EQ(m.stl_max, 0.5f);
  EXPECT_EQ(m.reflections_file, "pbso4.fou");
  // Set by the writer's "File bin" line, although that line has no name.
  EXPECT_TRUE(m.binary_box);
  // The list has six words, so fc is the fifth and the phase the sixth; sigma, a and b do not
  // occur and stay 0.
  EXPECT_EQ(m.columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));  // "phase" is ph
  EXPECT_EQ(m.n_peaks, 7);
  EXPECT_TRUE(m.scan_box);
}

// Begins with short and unusual forms of the directives, then gives one malformed record for each
// message, and ends with the limit on atoms.
TEST_F(Fourier_Input, DirectivesOfTheEditor) {
  Read_Text(
      "titl\n"
      "four user\n"
      "tran matr 1 0 0\n 0 1 0\n0 0 1\n"
      "list dist 2.5 1.0\nlist atom\n"
      "file bin pbmap\n"
      "refl smax 0.4\n"
      "grid 8 8\n"
      "scan 5\n");
  EXPECT_TRUE(g.input.error_flag);  // the two-number grid ends the reading
  const Fourier_Map& m = g.map;
  // A title directive with nothing after it gives the default title.
  EXPECT_EQ(m.title, " !****  Fourier Maps Calculations Program ****!");
  // "user" is another word for the synthesis written as "aabb".
  EXPECT_EQ(m.synthesis, 6);
  EXPECT_EQ(m.transformation[2][2], 1.0f);
  EXPECT_EQ(m.transformation[0][1], 0.0f);
  // The distances came first and set 2, then the atoms raised it to 3.
  EXPECT_EQ(m.list_option, 3);
  EXPECT_EQ(m.list_dist, (std::array<float, 3>{1.0f, 2.5f, 2.5f}));
  EXPECT_EQ(m.binary_file, "pbmap.bin");
  EXPECT_FLOAT_EQ(m.stl_max, 0.4f);
  EXPECT_EQ(m.n_peaks, 0);  // after the failing line

  // A malformed record ends the reading with a box naming the file, the
  // line and the directive as written.
  g.map.input_file = "job.inp";
  struct Case {
    const char* text;
    const char* message;  // empty: read without error
  } cases[] = {
      {"Atom 12 0 0 0\n", "line 1, field Atom: the atom needs a name"},
      {"titl x\n! note\nATOM pb1 0 0\n", "line 3, field ATOM: the atom needs three coordinates"},
      {"refl sran 0.1\n", "line 1, field refl: the range needs two numbers"},
      {"Reflec Smax\n", "line 1, field Reflec: the limit needs one number"},
      {"Form\n", "line 1, field Form: the columns of the reflection file are missing"},
      {"Tran matr 1 0 0\n0 1\n", "line 2, field Tran: each row of the matrix needs three numbers"},
      {"Scan many\n", "line 1, field Scan: the number of peaks is needed"},
      {"cell 1 2 3\nfoo\nend\ngrid 1\n", ""},  // reading stops at end
  };
  for (const auto& c : cases) {
    // The session is shared by the cases, so earlier calls are dropped to leave just this case's
    // message box.
    script_->calls.clear();
    Read_Text(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(g.input.error_flag, c.message[0] != 0);
    EXPECT_EQ(Boxes(), c.message[0] ? std::vector<std::string>{std::string("Error reading the input file job.inp, ") +
                                                                c.message}
                                    : std::vector<std::string>{});
  }
  // Atoms past 800 are accepted and dropped.
  std::string many;
  // One atom more than Max_Job_Atoms, so exactly one is dropped.
  for (int i = 0; i < 801; ++i) many += "atom c 0.1 0.2 0.3\n";
  Read_Text(many);
  EXPECT_FALSE(g.input.error_flag);
  EXPECT_EQ(g.map.atoms.Count, 800);
}

// The queued names answer the dialogs in order, first the input file and then the reflection file,
// and both get their extension added.
TEST_F(Fourier_Input, SavingAsksForTheNamesAndACancelKeepsTheFile) {
  g.map.title = "t";
  script_->File("job");
  script_->File("refl");
  Write_Fourier_Input(g);
  EXPECT_FALSE(g.input.cancelled);
  EXPECT_EQ(g.map.input_file, "job.inp");
  EXPECT_EQ(g.map.reflections_file, "refl.fou");
  EXPECT_NE(Read("job.inp").find(" File fou refl.fou\n"), std::string::npos);
  // Set so that the check below shows the cancelled save clearing the mark.
  g.input.modified = true;
  script_->files.push_back(guikit::File_Choice{});
  Write_Fourier_Input(g);
  EXPECT_TRUE(g.input.cancelled);
  EXPECT_FALSE(g.input.modified);
  EXPECT_EQ(g.map.input_file, "job.inp");
}

}  // namespace
}  // namespace fourier::gombrix
