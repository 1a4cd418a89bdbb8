#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "orbelin/text/child_process_test.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/trovik/run.h"
#include "tools/trovik/satellites.h"
#include "tools/trovik/search.h"

namespace tools::trovik {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> File_Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Ranked {
  Vec3f k;
  float r;
};

// Satellites placed from a known k (primitive, I-centred, with a harmonic,
// incommensurate in time of flight, a loose tolerance with many accepted
// vectors): the search returns the known k first, with R <= Rexp, and its
// ranked list is the set that a numpy brute force over the same grid and
// parents keeps (R to 1e-3).
TEST(TrovikSearch, FindsKnownVectorsAndRanksAsBruteForce) {
  for (const char* name : {"primitive", "icentred", "harmonic", "incommensurate", "ranking"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(QUORVANE_TESTDATA) + "/" + name;
    Search_Setup setup;
    Satellite_List list;
    std::string message;
    ASSERT_TRUE(Read_Satellite_Lines(File_Lines(base + ".sat"), setup, list, message)) << message;
    std::ostringstream console, results;
    Search_Result res;
    Search_Propagation_Vector(setup, list, console, results, res);

    std::vector<Ranked> expected;
    for (const std::string& line : File_Lines(base + ".rank")) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      Ranked r{};
      in >> r.k[0] >> r.k[1] >> r.k[2] >> r.r;
      expected.push_back(r);
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(res.slots.empty());
    EXPECT_LE(res.slots[0].r, setup.r_expected);
    EXPECT_NEAR(res.slots[0].r, expected[0].r, 1e-3);

    std::vector<Solution> got;
    for (const Solution& s : res.slots)
      if (s.r < 29.0f) got.push_back(s);
    ASSERT_EQ(got.size(), expected.size());
    std::vector<bool> used(got.size(), false);
    for (const Ranked& e : expected) {
      bool found = false;
      for (std::size_t i = 0; i < got.size() && !found; ++i) {
        if (used[i]) continue;
        if (std::fabs(got[i].k[0] - e.k[0]) < 1e-4f && std::fabs(got[i].k[1] - e.k[1]) < 1e-4f &&
            std::fabs(got[i].k[2] - e.k[2]) < 1e-4f && std::fabs(got[i].r - e.r) < 1e-3f)
          used[i] = found = true;
      }
      EXPECT_TRUE(found) << "k = " << e.k[0] << " " << e.k[1] << " " << e.k[2] << " R " << e.r;
    }
    const std::string text = results.str();
    EXPECT_NE(text.find(" => List of the best "), std::string::npos);
    EXPECT_NE(text.find(" =>  Best R-factor:"), std::string::npos);
  }
}

TEST(TrovikNames, ArgumentsGiveInputAndResults) {
  struct Case {
    std::string arg, input, results;
  };
  for (const Case& c : std::vector<Case>{{"data", "data.sat", "data.kup"},
                                          {"run.2.sat", "run.2.sat", "run.2.kup"},
                                          {"peaks.txt", "peaks.txt", "peaks.kup"},
                                          {"dir.x/data", "dir.x/data.sat", "dir.x/data.kup"},
                                          {"dir.x\\data", "dir.x\\data.sat", "dir.x\\data.kup"}}) {
    const File_Names n = Names_From_Argument(c.arg);
    EXPECT_EQ(n.input, c.input) << c.arg;
    EXPECT_EQ(n.results, c.results) << c.arg;
  }
}

const char* Base_Input =
    "Title  a test\n"
    "cell 5 5 5 90 90 90\n"
    "2THETA_LIST 3\n"
    "30.0\n"
    "10.0\n"
    "20.0\n";

TEST(TrovikInput, KeywordsAndListConversions) {
  Search_Setup s;
  Satellite_List list;
  std::string message;
  std::vector<std::string> notices;
  ASSERT_TRUE(Read_Satellite_Lines(
      Lines_Of(std::string(Base_Input) + "SPGR I m -3 m\nSPGR X\nNSOL seven\nCWTOL 2.5\n"), s,
      list, message, &notices))
      << message;
  EXPECT_EQ(s.title, " A TEST");  // upper case, further leading blanks kept
  EXPECT_EQ(s.lattice, 4);
  EXPECT_EQ(s.nsol, 10);
  EXPECT_FLOAT_EQ(s.lambda, 2.5f);
  EXPECT_FLOAT_EQ(s.tolerance, 0.3f);
  // 30, 10, 20: first greater than last, reversed and not sorted further;
  // converted with the wavelength in force at the list (1.0).
  ASSERT_EQ(list.count(), 3);
  EXPECT_FLOAT_EQ(list.position[0], 20.0f);
  EXPECT_FLOAT_EQ(list.position[1], 10.0f);
  EXPECT_FLOAT_EQ(list.position[2], 30.0f);
  EXPECT_NEAR(list.sobs[0], 2 * std::sin(10.0 * M_PI / 180), 1e-6);
  EXPECT_NEAR(list.error[2], 0.3 * M_PI / 180 * std::cos(15.0 * M_PI / 180), 1e-6);
  float rexp = 0;
  for (int i = 0; i < 3; ++i) rexp += list.error[static_cast<std::size_t>(i)] / list.sobs[static_cast<std::size_t>(i)];
  EXPECT_NEAR(s.r_expected, 100 * rexp, 1e-4);

  // A D list in increasing d is reversed; TOFTOL with one number: tolerance 20.
  ASSERT_TRUE(Read_Satellite_Lines(
      Lines_Of("CELL 5 5 5 90 90 90\nTOFTOL 5000\nD_LIST 2\n2.0 55 3\n4.0\nNSOL 7000\n"), s,
      list, message, &notices));
  EXPECT_TRUE(s.tof);
  EXPECT_FLOAT_EQ(s.tolerance, 20.0f);
  EXPECT_FLOAT_EQ(list.sobs[0], 0.25f);
  EXPECT_FLOAT_EQ(list.position[0], 20000.0f);
  EXPECT_NEAR(list.error[0], 20.0 * 0.0625 / 5000, 1e-9);
  EXPECT_EQ(s.nsol, Max_Solutions);
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices.back().find("6000"), std::string::npos);
}

TEST(TrovikInput, FaultsStopTheReadingWithTheirMessage) {
  struct Case {
    std::string text, message;
  };
  const std::string cell = "CELL 5 5 5 90 90 90\n";
  const std::vector<Case> cases = {
      {"2THETA_LIST 1\n20\n", " => No unit cell parameters have been provided!"},
      {cell, " => No list of satellite peak positions has been provided!"},
      {"CELL 5 5 5 90 90\n2THETA_LIST 1\n20\n", " => Error reading the cell parameters"},
      {cell + "HARMONIC two\n", " => Error reading the HARMONIC value"},
      {cell + "D*_LIST many\n", " => Error reading the number of observation in D*_LIST"},
      {cell + "K_RANGE 0 1 0 1 0\n", " => Error reading the k-vectors range values"},
      {cell + "K_DIV 10 10\n", " => Error reading number of divisions of k-vector ranges"},
      {cell + "K_DIV 10 0 10\n", " => The number of divisions of k-vector ranges must be at least 1"},
      {cell + "Q_LIST 81\n", " => The number of observations in Q_LIST must lie between 1 and 80"},
      {cell + "Q_LIST 0\n", " => The number of observations in Q_LIST must lie between 1 and 80"},
      {cell + "Q_LIST -2\n", " => The number of observations in Q_LIST must lie between 1 and 80"},
      {cell + "TOF_LIST 3\n1000\n2000\n", " => The file ends before the 3 observations of TOF_LIST"},
      {cell + "2THETA_LIST 2\n20\nstrong\n", " => Error reading observation 2 of 2THETA_LIST"},
      {cell + "CWTOL lambda\n", " => Error reading the wavelength in CWTOL"},
      // Values that would give no number, or a search without end.
      {cell + "CWTOL 0 0.1\n", " => The wavelength of CWTOL (line 2) must be a number above 0: 0"},
      {cell + "TOFTOL 5000 -1\n", " => The tolerance of TOFTOL (line 2) must be a number of at least 0: -1"},
      {"CELL 5 5 1e38 90 90 90\n", " => The cell parameters of CELL (line 1) must be lengths above 0 and at most 1000 angstrom"},
      {"CELL 5 5 0 90 90 90\n", " => The cell parameters of CELL (line 1) must be lengths above 0"},
      {"CELL 5 5 -4.2 90 90 90\n", " => The cell parameters of CELL (line 1) must be lengths above 0"},
      {"CELL 5 5 5 -1 90 90\n", " => The cell parameters of CELL (line 1) must be lengths above 0"},
      {"CELL 5 5 5 120 120 120\n", " => The cell parameters of CELL (line 1) must be lengths above 0"},
      {cell + "D_LIST 2\n2.0\n0\n", " => Observation 2 of D_LIST (line 4) must be a d-spacing of at least lambda/2 (lambda 1): 0"},
      {cell + "D_LIST 2\n-1\n2.0\n", " => Observation 1 of D_LIST (line 3) must be a d-spacing of at least lambda/2 (lambda 1): -1"},
      {cell + "D_LIST 1\n1e-320\n", " => Observation 1 of D_LIST (line 3) must be a d-spacing"},
      {cell + "CWTOL 2.4\nD*_LIST 1\n0.9\n", " => Observation 1 of D*_LIST (line 4) must be a d* above 0 and at most 2/lambda (lambda 2.4): 0.9"},
      {cell + "2THETA_LIST 1\n181\n", " => Observation 1 of 2THETA_LIST (line 3) must be a 2theta above 0 and at most 180 degrees: 181"},
      {cell + "TOF_LIST 1\n1000\n", " => Observation 1 of TOF_LIST (line 3) must be a time of flight above 0, with a TOFTOL dtt1 above 0"},
      {cell + "K_DIV 2147483647 8 8\nD*_LIST 1\n0.2\n",
       " => The k-vector grid of K_DIV (line 2) has 173946175488 points: at most 100000000 are searched"},
      {cell + "K_DIV 1000 1000 100\nK_RANGE 0 1 0 1 0 1\nD*_LIST 1\n0.2\n",
       " => The k-vector grid of K_DIV (line 2) has 101202101 points: at most 100000000 are searched"},
  };
  for (const Case& c : cases) {
    Search_Setup s;
    Satellite_List list;
    std::string message;
    EXPECT_FALSE(Read_Satellite_Lines(Lines_Of(c.text), s, list, message)) << c.text;
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.text;
  }
}

// The satellite shown for an observation is its candidate of the highest
// index (the last parent here), not the closest one (which the R-factor
// uses).
TEST(TrovikListing, ShowsTheCandidateOfTheHighestIndex) {
  Search_Setup s;
  Satellite_List list;
  std::string message;
  ASSERT_TRUE(Read_Satellite_Lines(Lines_Of("CELL 5 3 2 90 90 90\nTOFTOL 10000 15000\n"
                                            "D*_LIST 2\n0.05\n0.205\nK_COMMENSURATE\n"),
                                   s, list, message))
      << message;
  std::ostringstream console, results;
  Search_Result res;
  Search_Propagation_Vector(s, list, console, results, res);
  ASSERT_TRUE(res.best_set);
  // Best k (1/8, 1/8, 0): the second observation has the satellites of
  // (-1,0,0) at 0.2288 and of (1,0,0) at 0.1799; the first is closer.
  EXPECT_FLOAT_EQ(res.slots[0].k[0], 0.125f);
  EXPECT_FLOAT_EQ(res.slots[0].k[1], 0.125f);
  const std::string text = results.str();
  EXPECT_NE(text.find("     1  0  0   1      0.1799      0.2050"), std::string::npos) << text;
  EXPECT_EQ(text.find("    -1  0  0   1"), std::string::npos) << text;

}

// Accepted vectors whose R is 30 % or more never enter the ranked list: the
// listing says so instead of printing empty rows.
TEST(TrovikListing, AcceptedButNoneKept) {
  Search_Setup s;
  Satellite_List list;
  std::string message;
  ASSERT_TRUE(Read_Satellite_Lines(Lines_Of("CELL 1 1 1 90 90 90\nCWTOL 1.0 40\nD*_LIST 2\n0.01\n0.99\n"
                                            "K_COMMENSURATE\n"),
                                   s, list, message))
      << message;
  std::ostringstream console, results;
  Search_Result res;
  Search_Propagation_Vector(s, list, console, results, res);
  EXPECT_GT(res.accepted, 0);
  EXPECT_FALSE(res.best_set);
  EXPECT_NE(results.str().find(" => No solution kept"), std::string::npos);
  EXPECT_EQ(results.str().find("List of the best"), std::string::npos);
  EXPECT_EQ(results.str().find("List of satellites"), std::string::npos);
}

class TrovikRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("trovik_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  fs::path dir_, old_;
};

TEST_F(TrovikRun, SafetyOfTheResultsFile) {
  // Results named as the input: refused, the input is kept.
  Write("peaks.kup", Base_Input);
  std::istringstream in1("");
  std::ostringstream out1;
  EXPECT_EQ(Trovik_Main({"peaks.kup"}, in1, out1), 1);
  EXPECT_EQ(Read_Text("peaks.kup"), Base_Input);
  EXPECT_NE(out1.str().find("would replace the input file"), std::string::npos);

  // A faulty input leaves an earlier results file as it was.
  Write("bad.sat", "CELL 5 5 5\n2THETA_LIST 1\n20\n");
  Write("bad.kup", "earlier results\n");
  std::istringstream in2("\n");
  std::ostringstream out2;
  EXPECT_EQ(Trovik_Main({"bad"}, in2, out2), 1);
  EXPECT_EQ(Read_Text("bad.kup"), "earlier results\n");
  EXPECT_NE(out2.str().find(" => Error reading the cell parameters\n => Some error has been found "),
            std::string::npos);

  // A missing input.
  std::istringstream in3("");
  std::ostringstream out3;
  EXPECT_EQ(Trovik_Main({"none"}, in3, out3), 1);
  EXPECT_NE(out3.str().find(" => Warning! ... File: none.sat, not found! "), std::string::npos);
}

TEST_F(TrovikRun, PromptsWithEmptyAnswersAndEndOfInput) {
  Write("trovik.sat", std::string(Base_Input) + "K_COMMENSURATE\n");
  std::istringstream in("\n\n");  // both answers empty, then end of input at the end prompt
  std::ostringstream out;
  EXPECT_EQ(Trovik_Main({}, in, out), 0);
  EXPECT_TRUE(fs::exists("trovik.kup"));
  const std::string text = out.str();
  EXPECT_NE(text.find(" => Name of the  input file: "), std::string::npos);
  EXPECT_NE(text.find("CPU-seconds"), std::string::npos);
  EXPECT_NE(text.find(" => Press <enter> to finish "), std::string::npos);
  EXPECT_NE(text.find("(XJQ - QXV, " + orbelin::text::Release_Text() + ")"), std::string::npos);
  EXPECT_NE(Read_Text("trovik.kup").find(" => Title:  A TEST"), std::string::npos);
}

// Inputs of the testdata folder that would give NaN in the results or a
// search without end are refused with the line and the limit, exit 1, and
// leave the earlier results file as it was.
TEST_F(TrovikRun, RefusedInputsKeepTheEarlierResults) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"huge_grid", " => The k-vector grid of K_DIV (line 4) has 8100000081 points: at most 100000000 are searched"},
      {"zero_spacing", " => Observation 3 of D_LIST (line 8) must be a d-spacing of at least lambda/2 (lambda 2.4): 0"},
  };
  for (const Case& c : cases) {
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / (std::string(c.code) + ".sat"),
                  std::string(c.code) + ".sat");
    Write(std::string(c.code) + ".kup", "earlier results\n");
    std::istringstream in("\n");
    std::ostringstream out;
    EXPECT_EQ(Trovik_Main({c.code}, in, out), 1) << c.code;
    EXPECT_NE(out.str().find(std::string(c.message) + "\n => Some error has been found "),
              std::string::npos)
        << out.str();
    EXPECT_EQ(Read_Text(std::string(c.code) + ".kup"), "earlier results\n") << c.code;
  }
}

// A disk that fills while the results are written (a file-size limit in a
// child process): the run says so with the system's reason, exits 1 and
// leaves the earlier results whole.
// A satellite file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends) gives the results of the file itself; with tabs, its CELL line was
// not read ("No unit cell parameters have been provided!").
TEST_F(TrovikRun, SatelliteFilesInEachFormUsersWriteThemGiveTheirResults) {
  // The results without the lines of the processor time.
  const auto results = [&](const std::string& text) {
    Write("peaks.sat", text);
    std::istringstream in("\n");
    std::ostringstream out;
    const int status = Trovik_Main({"peaks"}, in, out);
    EXPECT_EQ(status, 0) << out.str();
    std::string kept;
    for (const std::string& l : File_Lines("peaks.kup"))
      if (l.find("CPU") == std::string::npos) kept += l + "\n";
    fs::remove("peaks.kup");
    return kept;
  };
  for (const char* code : {"primitive", "harmonic"}) {
    const std::string text = Read_Text(fs::path(QUORVANE_TESTDATA) / (std::string(code) + ".sat"));
    const std::string reference = results(text);
    ASSERT_NE(reference.find("List of the best"), std::string::npos) << code;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(std::string(code) + ", " + v.name);
      EXPECT_EQ(results(v.text), reference);
    }
  }
}

TEST_F(TrovikRun, AFullDiskKeepsTheEarlierResults) {
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "primitive.sat", "primitive.sat");
  Write("primitive.kup", "earlier results\n");
  const auto o = orbelin::text::testing::Run_Program_In_Child(Trovik_Main, {"primitive"}, 2048);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => Error writing the results file: primitive.kup: File too large"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text("primitive.kup"), "earlier results\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 2u);  // no temporary file left
}

}  // namespace
}  // namespace tools::trovik
