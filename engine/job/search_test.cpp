// Whole jobs of the simulated-annealing search (Cry 3): the cctbx
// intensities of the three-atom P 1 21/c 1 crystal of
// tools/gen/single_crystal_fixture.py solved from a random start.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/job/pbso4_search_test.h"
#include "engine/job/run_driver.h"
#include "engine/search/solutions.h"
#include "engine/refine/test_support_test.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace engine::job {
namespace {

namespace fs = std::filesystem;
using model::Atom_Column;

using run::testing::Read_Text;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

void replace_once(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The refinement control file of the crystal made into a search of the nine
// coordinates from a random start, the scale and extinction at their
// simulated values.
std::string search_control(int seed, bool at_truth = false) {
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "sx_sim.pcr");
  replace_once(pcr, "   1   0   0   0   0   0   0\n", "   1   0   0   9   3   0   0\n");
  replace_once(pcr, "       9    !Number", "       9    !Number");
  replace_once(pcr, "                 21.00    31.00    41.00    61.00      0.00\n",
               "                 11.00    21.00    31.00     0.00      0.00\n");
  replace_once(pcr, "                 51.00     0.00     0.00    71.00      0.00\n",
               "                 41.00    51.00    61.00     0.00      0.00\n");
  replace_once(pcr, "                  0.00     0.00     0.00    81.00      0.00\n",
               "                 71.00    81.00    91.00     0.00      0.00\n");
  replace_once(pcr, "Fe     FE     0.18000  0.09500  0.33500  0.60000",
               "Fe     FE     0.18320  0.09210  0.33770  0.45000");
  replace_once(pcr, "O1     O      0.42500  0.36000  0.12500  0.50000",
               "O1     O      0.42150  0.36040  0.12480  0.70000");
  replace_once(pcr, "O2     O      0.76300  0.15870  0.47020  1.00000",
               "O2     O      0.76300  0.15870  0.47020  0.85000");
  replace_once(pcr, "    2.000       0.000", "    3.200       0.000");
  replace_once(pcr, "    11.00        0.00", "     0.00        0.00");
  replace_once(pcr, "  2.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n     91.00",
               "  4.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n      0.00");
  std::string tail = "! Limits for selected parameters (+ steps & BoundCond for SA):\n";
  const char* names[] = {"X_Fe", "Y_Fe", "Z_Fe", "X_O1", "Y_O1", "Z_O1", "X_O2", "Y_O2", "Z_O2"};
  for (int j = 1; j <= 9; ++j) {
    char line[96];
    std::snprintf(line, sizeof line, "%4d      0.0000      1.0000      0.1000   1  %s\n", j, names[j - 1]);
    tail += line;
  }
  tail += "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf Seed_Random\n";
  tail += std::string("   8.000   0.900   0.100 ") + (at_truth ? "       0        2        1 " : "      80        2        0 ") +
          std::to_string(seed) + "\n";
  tail += "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n";
  tail += "      20       3       0       0       0\n";
  tail += "! ISwap     Var-Real/Imag\n       0       0\n";
  return pcr + tail;
}

using Site = std::array<double, 3>;
using Operation = Site (*)(const Site&);

// The largest distance (in A) of a found atom from the nearest true site of
// its element (atoms of one element may trade places), at the best of the
// eight origins on the inversion centres, each atom taken at its nearest
// equivalent position; cell a, b, c and the monoclinic beta.
double worst_distance(const model::PCR_Model& m, const std::vector<Site>& truth, const std::vector<Operation>& ops,
                      double a, double b, double c, double beta_deg) {
  auto element = [&](int at) { return m.atom(at).Typ; };
  const double beta = beta_deg * 3.14159265358979 / 180.0;
  auto length = [&](double dx, double dy, double dz) {
    const double X = a * dx + c * std::cos(beta) * dz, Z = c * std::sin(beta) * dz;
    return std::sqrt(X * X + b * dy * b * dy + Z * Z);
  };
  double best = 1e9;
  for (int o = 0; o < 8; ++o) {
    const Site shift{0.5 * (o & 1), 0.5 * ((o >> 1) & 1), 0.5 * ((o >> 2) & 1)};
    double worst = 0.0;
    for (std::size_t j = 0; j < truth.size(); ++j) {
      const int at = static_cast<int>(j) + 1;
      const Site x{m.atom(at).P(Atom_Column::X), m.atom(at).P(Atom_Column::Y), m.atom(at).P(Atom_Column::Z)};
      double nearest = 1e9;
      for (std::size_t t = 0; t < truth.size(); ++t) {
        if (element(static_cast<int>(t) + 1) != element(at)) continue;
        for (Operation op : ops) {
          const Site y = op(x);
          double d[3];
          for (std::size_t i = 0; i < 3; ++i) {
            d[i] = y[i] + shift[i] - truth[t][i];
            d[i] -= std::round(d[i]);
          }
          nearest = std::min(nearest, length(d[0], d[1], d[2]));
        }
      }
      worst = std::max(worst, nearest);
    }
    best = std::min(best, worst);
  }
  return best;
}

double worst_distance(const model::PCR_Model& m) {
  const std::vector<Operation> ops = {
      [](const Site& x) { return x; },
      [](const Site& x) { return Site{-x[0], x[1] + 0.5, -x[2] + 0.5}; },
      [](const Site& x) { return Site{-x[0], -x[1], -x[2]}; },
      [](const Site& x) { return Site{x[0], -x[1] + 0.5, x[2] + 0.5}; },
  };
  return worst_distance(m, {{0.1832, 0.0921, 0.3377}, {0.4215, 0.3604, 0.1248}, {0.7630, 0.1587, 0.4702}}, ops,
                        5.43, 7.12, 6.31, 104.2);
}

const std::array<float, model::NSOL>& rc_solutions(run::Run_Context& rc) { return search::Solutions(rc).Best_RF2_List; }

struct Search_Job {
  refine::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  bool stopped = false;
  Search_Job() {
    rc.Console_Out = &out;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.folder();
    rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
    rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  }
  explicit Search_Job(const std::string& pcr, bool expect_stop = false, const char* code = "sx_sa",
                      const char* data = "sx_sim.int")
      : Search_Job() {
    dir.write(std::string(code) + ".pcr", pcr);
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / data, dir.path / data);
    run(code, expect_stop);
  }
  // One job of the control file code.pcr in the folder.
  void run(const char* code, bool expect_stop = false) {
    rc.Code = code;
    out.str("");
    stopped = false;
    try {
      Run_PCR_Job(rc, 0, std::nullopt);
    } catch (const run::Program_Stop&) {
      stopped = true;
      if (!expect_stop) ADD_FAILURE() << out.str();
    }
  }
  float R() const { return rc.Model.phase_pattern(1, 1).Current_RBragg; }
};

// A seeded search from a random start ends within 0.1 A of every true site
// (at one of the group's origins) and within 5 % of the cost at the true
// structure, which a start at the truth without temperature steps gives.
// (Of the seeds 7919 k, k = 1 .. 60, 21 reach the structure; this is one.)
TEST(AnnealingJob, SolvesTheSimulatedCrystalFromARandomStart) {
  Search_Job truth(search_control(1, true));
  EXPECT_LT(worst_distance(truth.rc.Model), 1.0e-3);
  ASSERT_GT(truth.R(), 0.0f);
  Search_Job job(search_control(118785));
  EXPECT_LT(worst_distance(job.rc.Model), 0.1) << job.out.str();
  EXPECT_LT(job.R(), 1.05f * truth.R()) << job.out.str();
  EXPECT_EQ(job.rc.Job_Status, 0);
  // The settings as the listing reports them.
  EXPECT_NE(job.dir.read("sx_sa.out").find(
                "  => SIMULATED ANNELING PARAMETERS    \n\n"
                "  => The Initial temperature for SA is    :   8.000\n"
                "  => The annealing parameter        is    :   0.900\n"
                "  => The minimun accepted conf.(%)  is    :   0.100\n"
                "  => The maximum number of temperatures is:      80\n"
                "  => The initial configuration is selected at random\n"
                "  => A number of      20 cycles/temperature will be performed on    0 observations\n"
                "  => A number of       2 thermalization cycles will be performed before taking averages\n"
                "     The best   3 solutions will be printed\n"
                "     The scale factor is fixed (or in the parameter set)\n"
                "     The Corana Algorithm is selected (variable steps)\n"),
            std::string::npos)
      << job.dir.read("sx_sa.out");
}

// A log of the search that cannot be opened (a folder of its name, the
// frames' .snl asked for by Ls2 6) is said, and the job ends with a
// non-zero status.
TEST(AnnealingJob, ALogThatCannotBeOpenedIsSaid) {
  std::string pcr = search_control(1, true);
  replace_once(pcr, "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
               "   0   0   0   0   6   0   0   0   0   0   0  !-> Patt#: 1");
  for (const char* log : {"sx_sa.anl", "sx_sa.cfg", "sx_sa.snl"}) {
    SCOPED_TRACE(log);
    Search_Job job;
    job.dir.write("sx_sa.pcr", pcr);
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "sx_sim.int", job.dir.path / "sx_sim.int");
    fs::create_directory(job.dir.path / log);
    job.run("sx_sa");
    EXPECT_NE(job.out.str().find(std::string(" => Error opening file: ") + log), std::string::npos) << job.out.str();
    EXPECT_NE(job.rc.Job_Status, 0);
  }
}

// The solution files: the worst kept solution written first, so the model
// ends at solution 1; each file holds the phase sections as the control-file
// writer writes them, which read back (pasted into the control file) into
// the phase at that solution's coordinates.
TEST(AnnealingJob, SolutionFilesReadBackIntoThePhase) {
  Search_Job job(search_control(99));
  run::Run_Context& rc = job.rc;
  const auto& A = rc.Arrays;
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(fs::exists(job.dir.path / ("sx_sa.so" + std::to_string(k)))) << k;
  EXPECT_FALSE(fs::exists(job.dir.path / "sx_sa.so4"));
  for (int n = 1; n <= 9; ++n) {
    const int a = (n - 1) / 3 + 1, c = (n - 1) % 3 + 1;
    EXPECT_FLOAT_EQ(rc.Model.atom(a).P_at(c), A.SOLUC(static_cast<std::size_t>(n), 1)) << n;
  }
  std::string pcr = control::Write_PCR_Text(rc);
  const std::string blocks = control::Write_Phase_Blocks_Text(rc);
  const std::size_t at = pcr.find(blocks);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, blocks.size(), job.dir.read("sx_sa.so2"));
  run::Run_Context back;
  std::ostringstream out;
  back.Console_Out = &out;
  back.Stop = [](int status) { throw run::Program_Stop{status}; };
  back.Work_Folder = job.dir.folder();
  back.Code = "sx_sa";
  control::Read_PCR_Text(back, pcr);
  ASSERT_EQ(back.Model.Atoms.size(), 3u) << out.str();
  for (int n = 1; n <= 9; ++n) {
    const int a = (n - 1) / 3 + 1, c = (n - 1) % 3 + 1;
    EXPECT_NEAR(back.Model.atom(a).P_at(c), A.SOLUC(static_cast<std::size_t>(n), 2), 1.0e-5) << n;
    EXPECT_EQ(back.Model.atom(a).C_at(c), 10.0f * static_cast<float>(n) + 1.0f) << n;
  }
  EXPECT_EQ(back.Model.atom(1).Label, "Fe");
}

// The PbSO4 example's distance to the true structure: the worst atom at the
// best of P n m a's origins, O1, O2 and O3 free to trade places.
double pbso4_distance(const model::PCR_Model& m) {
  const std::vector<Operation> ops = {
      [](const Site& x) { return x; },
      [](const Site& x) { return Site{-x[0] + 0.5, -x[1], x[2] + 0.5}; },
      [](const Site& x) { return Site{-x[0], x[1] + 0.5, -x[2]}; },
      [](const Site& x) { return Site{x[0] + 0.5, -x[1] + 0.5, -x[2] + 0.5}; },
      [](const Site& x) { return Site{-x[0], -x[1], -x[2]}; },
      [](const Site& x) { return Site{x[0] + 0.5, x[1], -x[2] + 0.5}; },
      [](const Site& x) { return Site{x[0], -x[1] + 0.5, x[2]}; },
      [](const Site& x) { return Site{-x[0] + 0.5, x[1] + 0.5, x[2] + 0.5}; },
  };
  const std::vector<Site> truth = {{0.1879, 0.25, 0.1672}, {0.0654, 0.25, 0.6837}, {0.9080, 0.25, 0.5955},
                                   {0.1935, 0.25, 0.5433}, {0.0812, 0.0273, 0.8088}};
  return worst_distance(m, truth, ops, 8.4868, 5.4013, 6.9646, 90.0);
}

using pbso4_search::PbSO4_At_Truth;
using pbso4_search::PbSO4_Matching_Control;

// PbSO4 from the cctbx intensities of tools/gen/pbso4_intensities_fixture.py:
// the eleven free coordinates in P n m a from a random start (seed 1), scale
// renormalised, to the true structure (at one of the group's origins) and
// a cost within 5 % of the true structure's (O1, O2 and O3 may trade
// places).
TEST(AnnealingJob, SolvesPbSO4FromSimulatedIntensities) {
  const std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_sa.pcr");
  Search_Job job(pcr, false, "pbso4_sa", "pbso4_sim.int");
  EXPECT_LT(pbso4_distance(job.rc.Model), 0.1) << job.out.str();
  Search_Job truth_job(PbSO4_At_Truth(pcr), false, "pbso4_sa", "pbso4_sim.int");
  ASSERT_GT(truth_job.R(), 0.0f);
  EXPECT_LT(job.R(), 1.05f * truth_job.R()) << job.out.str();
}

// The PbSO4 example's powder pattern: the profile-matching fit writes the
// points file and the regrouped intensities of the phase; the search reads
// both, the points file for its cost.
TEST(AnnealingJob, SolvesPbSO4FromTheProfilePointsOfAMatchingFit) {
  const fs::path example = fs::path(QUORVANE_TESTDATA) / ".." / ".." / ".." / "examples" / "pbso4";
  Search_Job matching;
  fs::copy_file(example / "pbso4.dat", matching.dir.path / "pbso4.dat");
  matching.dir.write("pbso4.pcr", PbSO4_Matching_Control(example));
  matching.run("pbso4");
  ASSERT_FALSE(matching.stopped);
  const std::string sa = Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_points_sa.pcr");
  auto search = [&](const std::string& pcr) {
    auto job = std::make_unique<Search_Job>();
    for (const char* f : {"pbso4.spr", "pbso41_cltr.int"}) fs::copy_file(matching.dir.path / f, job->dir.path / f);
    job->dir.write("pbso4_sa.pcr", pcr);
    job->run("pbso4_sa");
    return job;
  };
  const auto job = search(sa);
  ASSERT_FALSE(job->stopped);
  EXPECT_NE(job->out.str().find("<Rp-Factor(y)>"), std::string::npos);
  EXPECT_LT(pbso4_distance(job->rc.Model), 0.1) << job->out.str();
  const auto truth = search(PbSO4_At_Truth(sa));
  ASSERT_GT(truth->R(), 0.0f);
  EXPECT_LT(job->R(), 1.05f * truth->R()) << job->out.str() << truth->out.str();
  // The same search on the regrouped intensities alone (Ipr 0): the cost is
  // the integrated R of the groups of overlapped reflections.
  std::string integrated = sa;
  replace_once(integrated,
               "  -2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
               "!  File name of the *.spr file containing profile points information\npbso4.spr\n",
               "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n");
  // A faster schedule: 25 temperatures of 20 cycles cooling by 0.8, from
  // the random start of seed 5 (a search this short reaches the structure
  // from some starts only).
  replace_once(integrated, "   5.000   0.900   0.100       50        2        0     1\n",
               "   5.000   0.800   0.100       25        2        0     5\n");
  replace_once(integrated, "      30       3       0       1       1\n", "      20       3       0       1       1\n");
  const auto by_intensities = search(integrated);
  ASSERT_FALSE(by_intensities->stopped);
  EXPECT_NE(by_intensities->out.str().find("<R-factor(F2)>"), std::string::npos);
  EXPECT_LT(pbso4_distance(by_intensities->rc.Model), 0.1) << by_intensities->out.str();
  const auto integrated_truth = search(PbSO4_At_Truth(integrated));
  ASSERT_GT(integrated_truth->R(), 0.0f);
  EXPECT_LT(by_intensities->R(), 1.05f * integrated_truth->R()) << by_intensities->out.str();
}

// The logs of a search of three temperature steps: one .anl line per step
// and one .cfg line per Monte Carlo cycle, each the step (or cycle) number
// and its values in columns of 10; with Ls2 6 the .snl file holds its
// header and one frame of the four positions of each atom per cycle, the
// first frame naming the atoms.
TEST(AnnealingJob, WritesItsLogs) {
  std::string pcr = search_control(7);
  replace_once(pcr, "      80        2        0 ", "       3        2        0 ");
  replace_once(pcr, "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
               "   0   0   0   0   6   0   0   0   0   0   0  !-> Patt#: 1");
  Search_Job job(pcr);
  const auto anl = lines_of(job.dir.read("sx_sa.anl"));
  const auto cfg = lines_of(job.dir.read("sx_sa.cfg"));
  const auto snl = lines_of(job.dir.read("sx_sa.snl"));
  // The names as the parameter list holds them, eight characters each.
  const std::string names = "      X_Fe      Y_Fe      Z_Fe      X_O1      Y_O1      Z_O1      X_O2      Y_O2      Z_O2";
  ASSERT_EQ(anl.size(), 6u);
  EXPECT_EQ(anl[0], "! Simulated Anneling Run from Quorvane");
  EXPECT_EQ(anl[1], "! Simulated monoclinic phase");
  EXPECT_EQ(anl[2], "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names);
  for (std::size_t k = 3; k < 6; ++k) {
    EXPECT_EQ(anl[k].size(), 4u + 14u * 10u) << anl[k];
    EXPECT_EQ(anl[k].substr(0, 4), "   " + std::to_string(k - 2));
  }
  ASSERT_EQ(cfg.size(), 2u + 3u * 20u);
  EXPECT_EQ(cfg[1], "! NT    Temp   R-optimum" + names);
  EXPECT_EQ(cfg[2].size(), 4u + 11u * 10u);
  EXPECT_EQ(cfg.back().substr(0, 4), "   3");
  ASSERT_EQ(snl.size(), 5u + 60u * 13u);
  EXPECT_EQ(snl[0], "   Quorvane Simulated Annealing for: Refinement of simulated neutron single-crystal intensities");
  EXPECT_EQ(snl[1], "NFRAMES   60");
  EXPECT_EQ(snl[2].substr(0, 5 + 12 - 5), "CELL    5.42");  // 5.43 in single precision
  EXPECT_EQ(snl[3], "LATT P");
  EXPECT_EQ(snl[4], "Crystal Structure ");
  EXPECT_EQ(snl[5], "   ");
  EXPECT_EQ(snl[6].size(), 3u * 14u + 10u + 16u);
  EXPECT_EQ(snl[6].substr(52), "FE    Fe        ") << snl[6];
  EXPECT_EQ(snl[5 + 13 + 1].substr(52), std::string(16, ' '));
  // Ls2 5: the viewer file of the current configuration instead.
  std::string viewer = search_control(7);
  replace_once(viewer, "      80        2        0 ", "       1        2        0 ");
  replace_once(viewer, "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
               "   0   0   0   0   5   0   0   0   0   0   0  !-> Patt#: 1");
  Search_Job current(viewer);
  EXPECT_NE(current.dir.read("simann.jqz").find("SPACEG "), std::string::npos);
  EXPECT_FALSE(fs::exists(current.dir.path / "sx_sa.snl"));
}

// The Monte Carlo search (Cry 2) of the same crystal: the kept solutions
// ascending, the model at solution 1, scored over all reflections, the
// solution files written; Cry -2 titles the run a grid search.
TEST(MonteCarloJob, KeepsTheBestTrialsInOrder) {
  for (int cry : {2, -2}) {
    std::string pcr = search_control(1);
    replace_once(pcr, "   1   0   0   9   3   0   0\n", "   1   0   0   9   " + std::to_string(cry) + "   0   0\n");
    const std::size_t tail = pcr.find("! T_ini");
    ASSERT_NE(tail, std::string::npos);
    pcr = pcr.substr(0, tail) + "! Nconfg  Nsolu Num_Ref Nscalef\n    300       4       0       1\n";
    Search_Job job(pcr);
    const auto& list = rc_solutions(job.rc);
    for (int k = 1; k < 4; ++k) EXPECT_LE(list[static_cast<std::size_t>(k - 1)], list[static_cast<std::size_t>(k)]) << k;
    EXPECT_LT(list[3], 1.0e30f);
    for (int n = 1; n <= 9; ++n) {
      const int a = (n - 1) / 3 + 1, c = (n - 1) % 3 + 1;
      EXPECT_FLOAT_EQ(job.rc.Model.atom(a).P_at(c), job.rc.Arrays.SOLUC(static_cast<std::size_t>(n), 1)) << n;
    }
    EXPECT_GT(job.R(), 0.0f);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(fs::exists(job.dir.path / ("sx_sa.so" + std::to_string(k)))) << k;
    const std::string title = cry > 0 ? " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"
                                      : " **** GRID SEARCH FOR STARTING CONFIGURATION ****";
    EXPECT_NE(job.out.str().find(title), std::string::npos) << job.out.str();
    // The settings report follows the signed Cry: none for the grid search.
    const bool reported =
        job.dir.read("sx_sa.out").find("  => A number of     300 random configurations will be tested on    0 observations\n"
                                       "     The best   4 solutions will be printed\n"
                                       "     The scale factor will be calculated automatically\n") != std::string::npos;
    EXPECT_EQ(reported, cry > 0) << cry;
  }
}

// A ferromagnet of two iron atoms in P 1 (nuclear and magnetic scatterers,
// Jbt 10), Fe1 with the moment m (Bohr magnetons along a, b, c of the
// orthorhombic cell 4 x 5 x 6), Fe2 without one, seen in two domains (the
// second turned by MAGDOM v,u,w) with populations pop and 1 - pop, or in one
// when pop is 1.  The intensities are the closed form
//   F^2 = |F_N|^2 + sum_d pop_d (0.2696 f)^2 (|m_d|^2 - (q.m_d)^2 / q^2),
// f the <j0> form factor of Fe3+.  The search moves the searched items of
// `lines` ("Rx", "Ry", "Rz" of Fe1 and "Pop" of domain 1) from a random
// start (or, at_truth, starts at the truth without temperature steps).
struct Magnetic_Search {
  std::array<double, 3> m{};
  double pop = 1.0;
  std::vector<std::string> items;
  bool fraction = false;  // the population drawn as a fraction (negative step)
  // The moment given in spherical form (Jbt -10): "Rx", "Ry", "Rz" then
  // name its modulus and its angles phi and theta (degrees).
  bool spherical = false;
  std::array<double, 3> moment_fields() const {
    if (!spherical) return m;
    const double r = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    return {r, std::atan2(m[1], m[0]) * 180.0 / M_PI, std::acos(m[2] / r) * 180.0 / M_PI};
  }
};

std::string magnetic_data(const Magnetic_Search& c) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  const auto& el = orbelin::tables::Element_Table[static_cast<std::size_t>(orbelin::tables::Element_Row_Of("FE") - 1)];
  const double b = el.Fermi_Length;
  const auto& j0 =
      orbelin::tables::J0_Form_Table[static_cast<std::size_t>(orbelin::tables::Magnetic_FF_Row_Of("MFE3") - 1)];
  std::string data = "Intensities of two iron atoms\n(3i4,2f10.5,i4)\n   0.8400   0   0\n";
  for (int h = 0; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -1; l <= 2; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const double q[3] = {h / 4.0, k / 5.0, l / 6.0};
        const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2], s2 = 0.25 * q2;
        const double f = j0.A * std::exp(-j0.a * s2) + j0.B * std::exp(-j0.b * s2) + j0.C * std::exp(-j0.c * s2) + j0.D;
        const std::complex<double> FN = b * (1.0 + std::polar(1.0, 2.0 * M_PI * (0.3 * h + 0.2 * k + 0.1 * l)));
        auto perp2 = [&](const std::array<double, 3>& v) {
          const double qm = q[0] * v[0] + q[1] * v[1] + q[2] * v[2];
          return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - qm * qm / q2;
        };
        const double p2 = 0.2696 * f * 0.2696 * f;
        const double F2 = std::norm(FN) + p2 * (c.pop * perp2(c.m) + (1.0 - c.pop) * perp2({c.m[1], c.m[0], c.m[2]}));
        char line[120];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.5f%10.5f%4d\n", h, k, l, F2, 0.005 * F2 + 0.001, 1);
        data += line;
      }
  return data;
}

std::string magnetic_control(const Magnetic_Search& c, int seed, bool at_truth = false) {
  auto number = [&](const char* item) {
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (c.items[i] == item) return 10.0 * static_cast<double>(i + 1) + 1.0;
    return 0.0;
  };
  auto start = [&](const char* item, double truth, double random) { return number(item) != 0.0 && !at_truth ? random : truth; };
  char mag[200], codes[200], domains[200];
  const std::array<double, 3> fields = c.moment_fields();
  std::snprintf(mag, sizeof mag, "  %9.5f %9.5f %9.5f   0.00000   0.00000   0.00000   0.00000 <-MagPar\n",
                start("Rx", fields[0], 0.1), start("Ry", fields[1], 0.1), start("Rz", fields[2], 0.1));
  std::snprintf(codes, sizeof codes, "   %8.2f  %8.2f  %8.2f      0.00      0.00      0.00      0.00\n", number("Rx"),
                number("Ry"), number("Rz"));
  std::snprintf(domains, sizeof domains, "COMMANDS\nMAGDOM u,v,w : %.4f %.1f\nMAGDOM v,u,w : %.4f 0.0\nEND COMMANDS\n",
                start("Pop", c.pop, 0.5), number("Pop"), 1.0 - start("Pop", c.pop, 0.5));
  const int n = static_cast<int>(c.items.size());
  std::string pcr =
      "Magnetic search of a ferromagnet\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   " + std::to_string(n) + "   3   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n!\nmag.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   0   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.01  1.00  1.00  1.00  1.00\n!\n!\n"
      "       " + std::to_string(n) + "    !Number of refined parameters\n"
      "!-------------------------------------------------------------------------------\n"
      "Two iron atoms\n" + (c.pop < 1.0 ? std::string(domains) : std::string()) +
      "!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   2   0   0 " + (c.spherical ? "-10" : " 10") + "   0   0   0           0.0000   0   0\n"
      "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
      "P 1                  Magnetic symmetry below\n! Time Reversal Operations on Crystal Space Group\n  1\n"
      "Fe1  MFE3    1  0   0.00000   0.00000   0.00000   0.00000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n" + mag + codes +
      "Fe2  MFE3    1  0   0.30000   0.20000   0.10000   0.00000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "!  Scale Factors\n    1.000       0.000       0.000       0.000       0.000       0.000\n"
      "     0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Extinction Parameters\n"
      "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   4.000000   5.000000   6.000000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "! x-Lambda/2  +          Not yet used parameters\n"
      "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
      "        0.00        0.00        0.00        0.00        0.00\n"
      "! Limits for selected parameters (+ steps & BoundCond for SA):\n";
  for (int j = 1; j <= n; ++j) {
    const bool p = c.items[static_cast<std::size_t>(j - 1)] == "Pop";
    char line[96];
    std::snprintf(line, sizeof line, "%4d %11.4f %11.4f %11.4f   0  %s\n", j, p ? 0.0 : -3.0, p ? 1.0 : 3.0,
                  p ? (c.fraction ? -0.1 : 0.1) : 0.5,
                  c.items[static_cast<std::size_t>(j - 1)].c_str());
    pcr += line;
  }
  pcr += "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf Seed_Random\n";
  pcr += std::string("   2.000   0.850   0.100 ") + (at_truth ? "       0        2        1 " : "      30        2        0 ") +
         std::to_string(seed) + "\n";
  pcr += "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      10       2       0       0       0\n";
  pcr += "! ISwap     Var-Real/Imag\n       0       0\n";
  return pcr;
}

std::unique_ptr<Search_Job> magnetic_job(const Magnetic_Search& c, int seed, bool at_truth = false) {
  auto job = std::make_unique<Search_Job>();
  job->dir.write("mag.int", magnetic_data(c));
  job->dir.write("mag.pcr", magnetic_control(c, seed, at_truth));
  job->run("mag");
  return job;
}

// Seeded searches of magnetic configurations from random starts: a
// moment of general direction (found up to its sign, which unpolarised
// intensities cannot tell), and a moment along a with the population of
// its first domain, drawn from its box or as a fraction.  Each ends at the
// truth, at the cost of the truth, the populations summing to 1.
TEST(AnnealingJob, FindsAKnownMagneticConfiguration) {
  const Magnetic_Search cases[] = {
      {{1.2, -0.8, 1.5}, 1.0, {"Rx", "Ry", "Rz"}},
      {{2.0, 0.0, 0.0}, 0.7, {"Rx", "Pop"}},
      {{2.0, 0.0, 0.0}, 0.3, {"Rx", "Pop"}, true},
  };
  for (const Magnetic_Search& c : cases) {
    const auto truth = magnetic_job(c, 1, true);
    ASSERT_FALSE(truth->stopped) << truth->out.str();
    const auto job = magnetic_job(c, 4711);
    ASSERT_FALSE(job->stopped) << job->out.str();
    const model::Atom_Record& fe = job->rc.Model.atom(1);
    const double sign = fe.P(Atom_Column::Rx) * c.m[0] + fe.P(Atom_Column::Ry) * c.m[1] + fe.P(Atom_Column::Rz) * c.m[2] < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(fe.P(Atom_Column::Rx), sign * c.m[0], 0.05) << job->out.str();
    EXPECT_NEAR(fe.P(Atom_Column::Ry), sign * c.m[1], 0.05);
    EXPECT_NEAR(fe.P(Atom_Column::Rz), sign * c.m[2], 0.05);
    if (c.pop < 1.0) {
      const model::Domain_Set& ds = job->rc.Model.Domain_Sets.at(0);
      EXPECT_NEAR(ds.Domains[0].Population[0], c.pop, 0.02);
      EXPECT_NEAR(ds.Domains[0].Population[0] + ds.Domains[1].Population[0], 1.0, 1.0e-4);
    }
    EXPECT_LT(truth->R(), 0.5f);
    EXPECT_LT(job->R(), 1.05f * truth->R() + 0.05f) << job->out.str();
  }
}

// The moment of the first case in spherical form (Jbt -10): the search
// moves its modulus, the angles fixed at the truth's, and ends at the
// truth's modulus (up to its sign); the listing then gives the moment as
// the axis components a phase with Jbt 10 reads.
TEST(AnnealingJob, SearchesASphericalMoment) {
  Magnetic_Search c{{1.2, -0.8, 1.5}, 1.0, {"Rx"}};
  c.spherical = true;
  const auto job = magnetic_job(c, 4711);
  ASSERT_FALSE(job->stopped) << job->out.str();
  const float r = job->rc.Model.atom(1).P(Atom_Column::Rx);
  EXPECT_NEAR(std::abs(r), c.moment_fields()[0], 0.02) << job->out.str();
  const std::string listing = job->dir.read("mag.out");
  const std::size_t at = listing.find("\n     Fe1   ", listing.find(" => Crystallographic components of Fourier Coefficients"));
  ASSERT_NE(at, std::string::npos) << listing;
  std::istringstream row(listing.substr(at + 10, 70));
  std::array<double, 6> v{};
  for (double& x : v) row >> x;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[i], (r < 0.0f ? -1.0 : 1.0) * c.m[i], 0.02) << listing.substr(at, 90);
    EXPECT_NEAR(v[i + 3], 0.0, 1.0e-4);
  }
}

// A rigid SO4 tetrahedron (S-O 1.48 A, internal coordinates r, theta, phi
// in radians, KIND 0) beside a fixed free Pb atom in P -1, the triclinic
// cell of the rigid-body kernel's fixture.  The search moves the group's
// origin (x, y, z of the group) and its three orientation angles.
std::string rigid_control(const std::array<float, 6>& start, bool search, int seed) {
  char group[400];
  std::snprintf(group, sizeof group,
                "Q1     S      0.00000  0.00000  0.00000  0.80000  1.00000  1.01000 %8.5f %8.5f   0\n"
                "                  0.00     0.00     0.00     0.00     0.00     0.00    51.00    61.00\n"
                "    0.00000  0.00000  0.00000 %8.5f %8.5f %8.5f %8.5f  0.00000     0     0\n"
                "                  0.00     0.00     0.00    11.00    21.00    31.00    41.00\n",
                start[3], start[4], start[0], start[1], start[2], start[5]);
  std::string atoms;
  const char* internal[] = {"1.48000  0.00000  0.00000", "1.48000  1.91063  0.00000", "1.48000  1.91063  2.09440",
                            "1.48000  1.91063  4.18879"};
  for (int j = 0; j < 4; ++j)
    atoms += "Q" + std::to_string(j + 2) + "     O      0.00000  0.00000  0.00000  1.00000  1.00000        0       0       0      0\n"
             "                  0.00     0.00     0.00     0.00     0.00\n    " + internal[j] +
             "\n       0.00     0.00     0.00\n";
  std::string pcr =
      "Rigid-body search of a sulphate\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   6   3   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n!\nrb.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   0   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.01  1.00  1.00  1.00  1.00\n!\n!\n"
      "       6    !Number of refined parameters\n"
      "!-------------------------------------------------------------------------------\n"
      "Lead sulphate groups\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   6   0   0   4   0   0   0           0.0000   0   0\n"
      "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
      "P -1                 <--Space group symbol\n"
      "Pb     PB     0.11000  0.23000  0.37000  1.10000  1.00000  1.00000  0.00000  0.00000   0\n"
      "                  0.00     0.00     0.00     0.00     0.00\n" +
      std::string(group) + atoms +
      "!  Scale Factors\n    1.000       0.000       0.000       0.000       0.000       0.000\n"
      "     0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Extinction Parameters\n"
      "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   7.100000   8.300000   9.200000  85.000000 100.000000  95.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "! x-Lambda/2  +          Not yet used parameters\n"
      "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
      "        0.00        0.00        0.00        0.00        0.00\n"
      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
      "   1      0.0000      1.0000      0.1000   1  X0_Q1\n"
      "   2      0.0000      1.0000      0.1000   1  Y0_Q1\n"
      "   3      0.0000      1.0000      0.1000   1  Z0_Q1\n"
      "   4      0.0000      6.2832      0.5000   1  Chi_Q1\n"
      "   5      0.0000      3.1416      0.5000   1  Theta_Q1\n"
      "   6      0.0000      6.2832      0.5000   1  Phi_Q1\n"
      "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf Seed_Random\n";
  pcr += std::string("  20.000   0.920   0.100 ") + (search ? "      60        2        0 " : "       0        2        1 ") +
         std::to_string(seed) + "\n";
  pcr += "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      15       2       0       0       0\n";
  pcr += "! ISwap     Var-Real/Imag\n       0       0\n";
  return pcr;
}

// The intensities of the phase as the truth's evaluation left them in FF.
std::string intensities_of(const run::Run_Context& rc) {
  std::string data = "Calculated intensities\n(3i4,2f10.5,i4)\n   0.8400   0   0\n";
  const int top = rc.Dims.MaxREFLX, count = rc.Model.phase_pattern(1, 1).Nrefl_Int;
  for (int r = top; r > top - count; --r) {
    const auto R = static_cast<std::size_t>(r);
    const run::Reflection_Code c = run::Reflection_Code::Decode(rc.Arrays.IREFS(R, 1));
    const float F2 = rc.Arrays.FF(R, 1);
    char line[96];
    std::snprintf(line, sizeof line, "%4d%4d%4d%10.4f%10.4f%4d\n", c.h, c.k, c.l, F2, 0.01 * F2 + 0.01, 1);
    data += line;
  }
  return data;
}

// A seeded search places the rigid group from a random origin and
// orientation: every placed atom within 0.1 A of a true site of its element
// (at the truth's origin, fixed by the free Pb atom; the group may sit at
// its inversion image), at a cost near the truth's (0 for these exact
// intensities; the false minima lie above 40 %).
TEST(AnnealingJob, PlacesARigidGroup) {
  const std::array<float, 6> truth_values{0.45f, 0.52f, 0.61f, 0.7f, 1.1f, -0.4f + 6.2832f};
  std::string hkl = "Reflections\n(3i4,2f10.5,i4)\n   0.8400   0   0\n";
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = 0; l <= 3; ++l) {
        if (l == 0 && (k < 0 || (k == 0 && h <= 0))) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.4f%10.4f%4d\n", h, k, l, 1.0, 0.1, 1);
        hkl += line;
      }
  auto job_of = [](const std::string& pcr, const std::string& data) {
    auto job = std::make_unique<Search_Job>();
    job->dir.write("rb.int", data);
    job->dir.write("rb.pcr", pcr);
    job->run("rb");
    return job;
  };
  const auto calc = job_of(rigid_control(truth_values, false, 1), hkl);
  ASSERT_FALSE(calc->stopped);
  const std::string data = intensities_of(calc->rc);
  const auto truth = job_of(rigid_control(truth_values, false, 1), data);
  const auto job = job_of(rigid_control({0.1f, 0.1f, 0.1f, 0.5f, 0.5f, 0.5f}, true, 4711), data);
  ASSERT_FALSE(job->stopped);
  // Metric of the cell, for distances of fractional differences.
  const double a = 7.1, b = 8.3, c = 9.2, d2r = M_PI / 180.0;
  const double ca = std::cos(85.0 * d2r), cb = std::cos(100.0 * d2r), cg = std::cos(95.0 * d2r);
  const double G[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  double worst = 0.0;
  for (int at = 2; at <= 6; ++at) {
    const model::Atom_Record& x = job->rc.Model.atom(at);
    double nearest = 1e9;
    for (int t = 2; t <= 6; ++t) {
      const model::Atom_Record& y = truth->rc.Model.atom(t);
      if (x.Typ != y.Typ) continue;
      for (double sign : {1.0, -1.0}) {
        double d[3];
        for (std::size_t i = 0; i < 3; ++i) {
          d[i] = sign * x.P_at(static_cast<int>(i) + 1) - y.P_at(static_cast<int>(i) + 1);
          d[i] -= std::round(d[i]);
        }
        double q = 0.0;
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) q += d[i] * G[i][j] * d[j];
        nearest = std::min(nearest, std::sqrt(q));
      }
    }
    worst = std::max(worst, nearest);
  }
  EXPECT_LT(truth->R(), 0.1f);
  EXPECT_LT(worst, 0.1) << job->out.str();
  EXPECT_LT(job->R(), 1.0f) << job->out.str();
}

// A moment given by the coefficients C1, C2 of two basis functions (along a
// and b) of the identity in P 1 (Jbt 1, Isy -2, no propagation vector): an
// imaginary C2 puts the b component out of phase with the a component.
// The search moves C1 and C2 and switches C2 between real and imaginary.
std::string switch_control(float c1, float c2, int imaginary, bool search, int seed) {
  char atom[512];
  std::snprintf(atom, sizeof atom,
                "Fe1    MFE3   1   0  0.00000  0.00000  0.00000  0.50000  1.00000 %8.4f %8.4f  0.00000\n"
                "                0.00     0.00     0.00     0.00     0.00    11.00    21.00     0.00\n"
                "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
                c1, c2);
  std::string pcr =
      "Real and imaginary coefficients\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   2   3   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n!\nsw.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   2   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   0   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.01  1.00  1.00  1.00  1.00\n!\n!\n"
      "       2    !Number of refined parameters\n"
      "!-------------------------------------------------------------------------------\n"
      "Basis functions\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   1   0   0   1  -2   0   0           0.0000   0   0\n"
      "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
      "P 1                  <--Space group symbol\n"
      "! Nsym   Cen  Laue Ireps N_Bas\n     1     1     1     1     2\n"
      "! Real(0)-Imaginary(1) indicator for Ci\n  0 " + std::to_string(imaginary) + "\n"
      "SYMM x,y,z\nBASR  1 0 0  0 1 0\n" +
      std::string(atom) +
      "!  Scale Factors\n    1.000       0.000       0.000       0.000       0.000       0.000\n"
      "     0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Extinction Parameters\n"
      "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   4.000000   5.000000   6.000000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "! x-Lambda/2  +          Not yet used parameters\n"
      "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
      "        0.00        0.00        0.00        0.00        0.00\n"
      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
      "   1      0.0000      4.0000      0.5000   0  C1_Fe1\n"
      "   2      0.0000      4.0000      0.5000   0  C2_Fe1\n"
      "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf Seed_Random\n";
  pcr += std::string("   5.000   0.850   0.100 ") + (search ? "      40        2        1 " : "       0        2        1 ") +
         std::to_string(seed) + "\n";
  pcr += "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      10       2       0       0       0\n";
  pcr += "! ISwap     Var-Real/Imag\n       0       1\n! Coefficients for Real/Imag switch\n   2\n";
  return pcr;
}

// The switches: intensities of a real C2 searched from an imaginary one
// end with C2 real and both coefficients at the truth; the indicator is
// kept with the solutions, so the solution file holds it too.
TEST(AnnealingJob, SwitchesCoefficientsBetweenRealAndImaginary) {
  std::string hkl = "Reflections\n(3i4,2f10.5,i4)\n   0.8400   0   0\n";
  for (int h = 0; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -1; l <= 2; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.4f%10.4f%4d\n", h, k, l, 1.0, 0.1, 1);
        hkl += line;
      }
  auto job_of = [](const std::string& pcr, const std::string& data) {
    auto job = std::make_unique<Search_Job>();
    job->dir.write("sw.int", data);
    job->dir.write("sw.pcr", pcr);
    job->run("sw");
    return job;
  };
  const auto calc = job_of(switch_control(2.0f, 1.2f, 0, false, 1), hkl);
  ASSERT_FALSE(calc->stopped) << calc->out.str();
  const std::string data = intensities_of(calc->rc);
  const auto job = job_of(switch_control(0.5f, 0.5f, 1, true, 4711), data);
  ASSERT_FALSE(job->stopped);
  EXPECT_EQ(job->rc.Model.phase(1).Basis_Imag_Flags, (std::vector<int>{0, 0})) << job->out.str();
  EXPECT_NEAR(job->rc.Model.atom(1).P_at(6), 2.0f, 0.02f);
  EXPECT_NEAR(job->rc.Model.atom(1).P_at(7), 1.2f, 0.02f);
  EXPECT_LT(job->R(), 0.5f);
  EXPECT_NE(job->dir.read("sw.so1").find("! Real(0)-Imaginary(1) indicator for Ci\n  0  0\n"), std::string::npos)
      << job->dir.read("sw.so1");
  // Without the switch the imaginary C2 stays and no coefficients fit.
  std::string fixed = switch_control(0.5f, 0.5f, 1, true, 4711);
  replace_once(fixed, "       0       1\n! Coefficients for Real/Imag switch\n   2\n", "       0       0\n");
  // With Ls2 6: the magnetic frames, the header once, one frame per cycle.
  replace_once(fixed, "   0   0   0   0   0   0   0   0   0   0   0\n!\n!NCY", "   0   0   0   0   6   0   0   0   0   0   0\n!\n!NCY");
  const auto kept = job_of(fixed, data);
  EXPECT_EQ(kept->rc.Model.phase(1).Basis_Imag_Flags, (std::vector<int>{0, 1}));
  EXPECT_GT(kept->R(), 10.0f);
  const std::string snl = kept->dir.read("sw.snl");
  EXPECT_NE(snl.find("LATT P\nMagnetic Structure \nVECK   0\nMULT   1  1\nSYMM "), std::string::npos) << snl.substr(0, 400);
  std::size_t frames = 0, atoms = 0;
  for (const std::string& l : lines_of(snl)) {
    frames += l == "     1";
    atoms += l.rfind("ATOM Fe1 ", 0) == 0;
  }
  EXPECT_GE(frames, 10u);
  EXPECT_EQ(atoms, frames);
}

// An annealing control file made into a Monte Carlo search (Cry 2) of
// trials random configurations, scored over all reflections with the scale
// fixed.
std::string monte_carlo_control(std::string pcr, int trials) {
  const std::string head = "!Nph Dum Ias Nre Cry Opt Aut\n";
  const std::size_t at = pcr.find(head);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return pcr;
  // The fifth field of the line (Cry), right-aligned in four columns.
  pcr.replace(at + head.size() + 16, 4, "   2");
  const std::size_t tail = pcr.find("! T_ini");
  EXPECT_NE(tail, std::string::npos);
  char line[64];
  std::snprintf(line, sizeof line, "%7d       3       0       0\n", trials);
  return pcr.substr(0, tail) + "! Nconfg  Nsolu Num_Ref Nscalef\n" + line;
}

// Monte Carlo searches of the magnetic and rigid-body phases end at their
// best trial: the model holds solution 1 and its cost over all
// reflections, evaluated again after the trials, is the kept value (a
// moment conversion or group placement left from the last trial would give
// the last trial's cost instead); the populations, which the search does
// not draw, keep their start.
TEST(MonteCarloJob, EndsAtTheBestTrialOfMagneticAndRigidPhases) {
  std::string hkl = "Reflections\n(3i4,2f10.5,i4)\n   0.8400   0   0\n";
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = 0; l <= 3; ++l) {
        if (l == 0 && (k < 0 || (k == 0 && h <= 0))) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%10.4f%10.4f%4d\n", h, k, l, 1.0, 0.1, 1);
        hkl += line;
      }
  const std::array<float, 6> truth_values{0.45f, 0.52f, 0.61f, 0.7f, 1.1f, -0.4f + 6.2832f};
  auto rigid_job = [](const std::string& pcr, const std::string& data) {
    auto job = std::make_unique<Search_Job>();
    job->dir.write("rb.int", data);
    job->dir.write("rb.pcr", pcr);
    job->run("rb");
    return job;
  };
  const auto calc = rigid_job(rigid_control(truth_values, false, 1), hkl);
  ASSERT_FALSE(calc->stopped);
  const std::string rigid_data = intensities_of(calc->rc);

  const Magnetic_Search moment{{1.2, -0.8, 1.5}, 1.0, {"Rx", "Ry", "Rz"}};
  const Magnetic_Search domains{{2.0, 0.0, 0.0}, 0.7, {"Rx", "Pop"}};
  for (int which = 0; which < 3; ++which) {
    std::unique_ptr<Search_Job> job;
    if (which < 2) {
      const Magnetic_Search& c = which == 0 ? moment : domains;
      job = std::make_unique<Search_Job>();
      job->dir.write("mag.int", magnetic_data(c));
      job->dir.write("mag.pcr", monte_carlo_control(magnetic_control(c, 7), 200));
      job->run("mag");
    } else {
      job = rigid_job(monte_carlo_control(rigid_control({0.1f, 0.1f, 0.1f, 0.5f, 0.5f, 0.5f}, true, 7), 200),
                      rigid_data);
    }
    ASSERT_FALSE(job->stopped) << which;
    const auto& list = rc_solutions(job->rc);
    EXPECT_LE(list[0], list[1]) << which;
    EXPECT_LE(list[1], list[2]) << which;
    EXPECT_LT(list[2], 1.0e30f) << which;
    EXPECT_NEAR(job->R(), list[0], 1.0e-3f * list[0]) << which << job->out.str();
    if (which == 0) {
      for (int n = 1; n <= 3; ++n)
        EXPECT_FLOAT_EQ(job->rc.Model.atom(1).P_at(5 + n), job->rc.Arrays.SOLUC(static_cast<std::size_t>(n), 1)) << n;
    }
    if (which == 1) {
      const model::Domain_Set& ds = job->rc.Model.Domain_Sets.at(0);
      EXPECT_FLOAT_EQ(ds.Domains[0].Population[0], 0.5f);
      EXPECT_FLOAT_EQ(ds.Domains[1].Population[0], 0.5f);
    }
  }
}

// Limit lines the search cannot use are refused before the search, naming
// the control file, the line and the parameter.
TEST(AnnealingJob, RefusesLimitLinesItCannotUse) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"   9      0.0000      1.0000      0.1000   1  Z_O2", "  12      0.0000      1.0000      0.1000   1  Z_O2",
       "sx_sa.pcr: limits line 9 (parameter 12 Z_O2) names no parameter of the model"},
      {"   4      0.0000      1.0000      0.1000   1  X_O1", "   4      0.5000      0.5000      0.1000   1  X_O1",
       "sx_sa.pcr: limits line 4 (parameter 4 X_O1): the box 0.500000 .. 0.500000 has no width"},
      {"   5      0.0000      1.0000      0.1000   1  Y_O1", "   5      0.0000      1.0000     -0.1000   1  Y_O1",
       "sx_sa.pcr: limits line 5 (parameter 5 Y_O1): a value drawn as a fraction (negative step) must be a "
       "magnetic-domain population of a searched phase"},
  };
  for (const Case& c : cases) {
    std::string pcr = search_control(1);
    replace_once(pcr, c.from, c.to);
    Search_Job job(pcr, true);
    EXPECT_TRUE(job.stopped) << c.message;
    EXPECT_NE(job.out.str().find(c.message), std::string::npos) << job.out.str();
  }
}

}  // namespace
}  // namespace engine::job
