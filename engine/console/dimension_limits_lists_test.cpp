// The limits of the dimension file (quorvane.dim) on the roads whose
// reflection lists are kept from the top rows of the reflection arrays:
// single-crystal intensities, Laue data, the single-crystal calculation
// with satellites, the global searches on integrated intensities and on a
// profile-intensity file, and a powder pattern refined with single-crystal
// data.  The console program stops once at the end of the set-up, before
// any search starts, naming every limit the input needs with the figure
// that covers it; the run with those figures goes through to the results
// of a run with the default limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/dimension_limits_test.h"
#include "engine/console/examples_test.h"
#include "engine/job/laue_job_test.h"
#include "engine/job/pbso4_search_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using Job = testing::Limits_Job;
using run::testing::Read_Text;

fs::path job_testdata() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata"; }
fs::path control_testdata() {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "control" / "testdata";
}

void write_text(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// The control file `from` written as `to` in `dir` with each
// pair of `edits` made once (a missing text throws: the file has changed).
void edited_copy(const fs::path& from, const fs::path& dir, const std::string& to,
                 const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string pcr = Read_Text(from);
  for (const auto& [a, b] : edits) job::pbso4_search::Replace_Once(pcr, a, b);
  write_text(dir / to, pcr);
}

// The simulated monoclinic crystal's 179 intensities (job tests' sx_sim),
// with a half-wavelength contamination refined from 0.01 when `half`: each
// allowed reflection then has a companion row below the list.
Job single_crystal(bool half) {
  const fs::path t = job_testdata();
  if (!half) return {"sx_sim", {t / "sx_sim.pcr", t / "sx_sim.int"}, {}, {}, {}, {}, {}};
  return {"sx_half", {t / "sx_sim.int"}, {}, {}, [t](const fs::path& dir) {
            edited_copy(t / "sx_sim.pcr", dir, "sx_half.pcr",
                        {{"! x-Lambda/2  +          Not yet used parameters\n     0.00000",
                          "! x-Lambda/2  +          Not yet used parameters\n     0.01000"}});
          }, {}, {}};
}

// The same crystal as a Laue pattern (laue_job_test.h).
Job laue() {
  return {"laue_sim", {}, {}, {}, [](const fs::path& dir) { job::laue_job::Write_Laue_Job(dir, job_testdata()); },
          {}, {}};
}

// The single-crystal calculation of the control tests' sx_calc.pcr (1226
// reflections) with a propagation vector (0 0 1/2): every reflection and its
// two satellites, written to the calculated-intensity file.
Job calculation_with_satellites() {
  const fs::path c = control_testdata();
  return {"sx_satellites", {c / "phase.dat"}, {}, {}, [c](const fs::path& dir) {
            edited_copy(c / "sx_calc.pcr", dir, "sx_satellites.pcr",
                        {{"   1   0   0   0   0   0   0           0.0000   0   0",
                          "   1   0   0   0   0   0   0           0.0000   1   0"},
                         {"        0.00        0.00        0.00        0.00        0.00\n! Parameters for Single X-tal",
                          "        0.00        0.00        0.00        0.00        0.00\n! Propagation vectors:\n"
                          "   0.0000000   0.0000000   0.5000000          Propagation Vector  1\n"
                          "    0.000000    0.000000    0.000000\n! Parameters for Single X-tal"}});
          }, {"sx_satellites_calc.int"}, {}};
}

// The simulated-annealing search of PbSO4 on its 115 simulated intensities
// (job tests' pbso4_sa: 5 atoms, 11 parameters), or, with `monte_carlo`,
// a Monte Carlo search of 300 configurations on them, from a random start
// (its solutions its own: a rerun must read the same intensities).
Job pbso4_search(bool monte_carlo) {
  const fs::path t = job_testdata();
  if (!monte_carlo) return {"pbso4_sa", {t / "pbso4_sa.pcr", t / "pbso4_sim.int"}, {}, {}, {}, {}, {}};
  return {"pbso4_mc", {t / "pbso4_sim.int"}, {}, {}, [t](const fs::path& dir) {
            std::string pcr = Read_Text(t / "pbso4_sa.pcr");
            job::pbso4_search::Replace_Once(pcr, "   1   0   0  11   3   0   0\n", "   1   0   0  11   2   0   0\n");
            pcr = pcr.substr(0, pcr.find("! T_ini")) + "! Nconfg  Nsolu Num_Ref Nscalef\n    300       3       0       1\n";
            write_text(dir / "pbso4_mc.pcr", pcr);
          }, {}, {"Nobserv", "SumF", "Reflections read"}};
}

// The search of PbSO4 on the profile points of a profile-matching fit of
// the example pattern (pbso4_search_test.h): the fit writes the points file
// pbso4.spr (258 points, 524 reflections) and the intensities of the
// clusters it regroups, the search reads both.  With `num_ref` the search
// line takes that many reflections of the points file.
Job pbso4_points_search(int num_ref = 0) {
  const std::string code = num_ref > 0 ? "pbso4_points_" + std::to_string(num_ref) : "pbso4_points_sa";
  return {code, {}, {}, {}, [num_ref, code](const fs::path& dir) {
            const fs::path example = testing::Examples_Folder() / "pbso4";
            run::testing::Scratch_Folder fit;
            fs::copy_file(example / "pbso4.dat", fit.path / "pbso4.dat");
            fit.write("pbso4.pcr", job::pbso4_search::PbSO4_Matching_Control(example));
            ASSERT_EQ(testing::Run_Console(fit.folder(), {"pbso4"}).status, 0);
            for (const char* f : {"pbso4.spr", "pbso41_cltr.int"}) fs::copy_file(fit.path / f, dir / f);
            std::string pcr = Read_Text(job_testdata() / "pbso4_points_sa.pcr");
            if (num_ref > 0)
              job::pbso4_search::Replace_Once(pcr, "      30       3       0       1       1\n",
                                              "      30       3     " + std::to_string(num_ref) + "       1       1\n");
            write_text(dir / (code + ".pcr"), pcr);
          }, {}, {}};
}

// The PbSO4 example's X-ray pattern refined with the neutron single-crystal
// intensities of the same phase (examples_test.h).
Job powder_and_single_crystal() {
  const fs::path e = testing::Examples_Folder() / "pbso4";
  return {"pbso4_two", {e / "pbso4.dat", fs::path(QUORVANE_TESTDATA) / "pbso4_sx.int"}, {}, {}, [e](const fs::path& dir) {
            write_text(dir / "pbso4_two.pcr",
                                                testing::With_Single_Crystal_Pattern(Read_Text(e / "pbso4.pcr")));
          }, {}, {}};
}

// Two, three and four limits too small at once on each road: the list past
// MaxREFLX is counted, not kept, with the rows of its half-wavelength
// companions (one more than their number); a global search's factors of
// every atom at every reflection (NATM x NREF) and the profile-intensity
// file's points and reflection numbers are counted before the search
// starts.  The first stop names every limit, the control file stays as it
// was, and the dimension file given those figures runs as the default
// limits do.
TEST(DimensionLimits, ListsFromTheTopRowsNameEveryLimitInOneStop) {
  struct Case {
    const char* name;
    Job job;
    std::map<std::string, int> limits;
  };
  const std::vector<Case> cases = {
      {"single crystal, reflections and parameters", single_crystal(false), {{"MaxREFLX", 100}, {"MaxPARAM", 5}}},
      {"single crystal, points, reflections and parameters", single_crystal(false),
       {{"MaxPOINT", 50}, {"MaxREFLX", 100}, {"MaxPARAM", 5}}},
      {"half-wavelength companions, reflections and points", single_crystal(true), {{"MaxREFLX", 200}, {"MaxPOINT", 100}}},
      {"half-wavelength companions, the list fits but not its companions", single_crystal(true),
       {{"MaxREFLX", 358}, {"MaxPARAM", 5}}},
      {"Laue data, reflections and parameters", laue(), {{"MaxREFLX", 100}, {"MaxPARAM", 4}}},
      {"Laue data, points, reflections and parameters", laue(), {{"MaxPOINT", 50}, {"MaxREFLX", 100}, {"MaxPARAM", 4}}},
      {"single-crystal calculation with satellites", calculation_with_satellites(), {{"MaxREFLX", 100}, {"MaxPARAM", 1}}},
      {"satellites of the origin alone", calculation_with_satellites(), {{"MaxREFLX", 1}, {"MaxPARAM", 1}}},
      {"annealing, reflections and points", pbso4_search(false), {{"MaxREFLX", 50}, {"MaxPOINT", 100}}},
      {"annealing, reflections, points and parameters", pbso4_search(false),
       {{"MaxREFLX", 50}, {"MaxPOINT", 100}, {"MaxPARAM", 5}}},
      {"Monte Carlo, reflections, points and parameters", pbso4_search(true),
       {{"MaxREFLX", 50}, {"MaxPOINT", 100}, {"MaxPARAM", 5}}},
      {"annealing on profile points, reflections and points", pbso4_points_search(),
       {{"MaxREFLX", 100}, {"MaxPOINT", 100}}},
      {"annealing on profile points, reflections, points and parameters", pbso4_points_search(),
       {{"MaxREFLX", 100}, {"MaxPOINT", 100}, {"MaxPARAM", 5}}},
      {"annealing on the first 300 reflections of the profile points", pbso4_points_search(300),
       {{"MaxREFLX", 100}, {"MaxPOINT", 100}}},
      {"powder and single crystal, all four", powder_and_single_crystal(),
       {{"MaxPOINT", 2000}, {"MaxREFLX", 100}, {"MaxPARAM", 20}, {"MaxOVERL", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Expect_One_Stop_Then_Rerun(c.job, c.limits);
  }
  // The search on the first 300 reflections of the points file asks for
  // those 300, not for the reflections of the first point past them, which
  // it does not read.
  testing::Limits_Run first_300(pbso4_points_search(300));
  const testing::Console_Outcome stop = first_300.run("MaxREFLX = 100 !\n");
  EXPECT_EQ(testing::Named_Figures(stop.screen).at("MaxREFLX"), 300) << stop.screen;
}

}  // namespace
}  // namespace engine::console
