// The limits of the dimension file (quorvane.dim) that a run's input
// passes: the console program on copies of the bundled examples and of a real
// time-of-flight pattern stops once, naming every limit the input needs with
// the figure that covers it, and the run with those figures goes through to
// the results of a run with the default limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// The files of one job, copied into a scratch folder: the control file
// `code`.pcr and what it reads.
struct Job {
  std::string code;
  std::vector<fs::path> files;
  // A control file whose data file is named in place (a shared reference
  // file): the name it gives and the path it is given.
  std::string data_name, data_path;
};

fs::path console_testdata() { return fs::path(QUORVANE_TESTDATA); }

Job corundum() {
  const fs::path e = testing::Examples_Folder() / "corundum";
  return {"corundum", {e / "corundum.pcr", e / "corundum.dat"}, {}, {}};
}
Job time_of_flight() {
  const fs::path e = testing::Examples_Folder() / "tof";
  return {"tof", {e / "tof.pcr", e / "tof.dat"}, {}, {}};
}
// The X-ray and the time-of-flight examples refined together.
Job joint() {
  const fs::path e = testing::Examples_Folder();
  return {"joint", {console_testdata() / "joint.pcr", e / "pbso4" / "pbso4.dat", e / "tof" / "tof.dat"}, {}, {}};
}
// The real POWGEN pattern of the shared reference folder (empty code when
// it is absent): 6825 points on a logarithmic time grid, two phases.
Job powgen() {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (data.empty()) return {};
  return {"powgen_nac",
          {console_testdata() / "powgen_nac.pcr", console_testdata() / "powgen_nac.irf"},
          "PG3_22048.gsa",
          data};
}

// The job in a scratch folder, run with the dimension file `dim` (none when
// empty).
struct Job_Run {
  Scratch_Folder dir;
  std::string code, pcr;
  explicit Job_Run(const Job& job) : code(job.code) {
    for (const fs::path& f : job.files) fs::copy_file(f, dir.path / f.filename());
    pcr = Read_Text(dir.path / (code + ".pcr"));
    if (!job.data_name.empty()) {
      pcr.replace(pcr.find("\n" + job.data_name + "\n"), job.data_name.size() + 2, "\n" + job.data_path + "\n");
      dir.write(code + ".pcr", pcr);
    }
  }
  testing::Console_Outcome run(const std::string& dim) {
    if (!dim.empty()) dir.write("quorvane.dim", dim);
    return testing::Run_Console(dir.folder(), {code});
  }
  std::string control_file() const { return Read_Text(dir.path / (code + ".pcr")); }
};

// The lines of the screen that hold the agreement factors of the cycles.
std::string factor_lines(const std::string& screen) {
  std::istringstream in(screen);
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (l.find("Chi2") != std::string::npos || l.find("R-Factors") != std::string::npos) out += l + "\n";
  return out;
}

// The figures a stop on the limits names: the one of its line " To overcome
// this problem increase <limit> to at least <n> in quorvane.dim" and each of
// its line " => This input also needs <limit> <n> (now <m>), ...".  A need
// given as "at least" on the second line is kept as -1.
std::map<std::string, long long> named_figures(const std::string& screen) {
  std::map<std::string, long long> figures;
  const std::string raise = " To overcome this problem increase ", also = " => This input also needs ";
  if (const std::size_t at = screen.find(raise); at != std::string::npos) {
    std::istringstream line(screen.substr(at + raise.size(), screen.find('\n', at) - at - raise.size()));
    std::string key, to, at_word, least;
    long long n = 0;
    if (line >> key >> to >> at_word >> least >> n) figures[key] = n;
  }
  if (const std::size_t at = screen.find(also); at != std::string::npos) {
    std::string list = screen.substr(at + also.size(), screen.find('\n', at) - at - also.size());
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
      std::istringstream w(item);
      std::string key, value;
      w >> key >> value;
      figures[key] = value == "at" ? -1 : std::atoll(value.c_str());
    }
  }
  return figures;
}

// The results of a run of the job with the default limits, made once.
const std::string& default_results(const Job& job) {
  static std::map<std::string, std::string> made;
  auto [at, fresh] = made.try_emplace(job.code);
  if (fresh) {
    Job_Run r(job);
    const testing::Console_Outcome o = r.run("");
    EXPECT_EQ(o.status, 0) << o.screen;
    at->second = factor_lines(o.screen) + r.control_file();
  }
  return at->second;
}

// The time-of-flight example's 880 reflections, more than MaxREFLX: the run
// stops naming the figure that covers them (880 and the two rows to spare),
// also when the figure of an earlier stop covered only the X-ray pattern of
// the joint refinement (564); a list cut at the limit would refine a part
// of the reflections, as if it were the whole.
TEST(DimensionLimits, ATimeOfFlightListPastMaxREFLXStopsNamingWhatCoversIt) {
  struct Case {
    const char* name;
    Job job;
    const char* dim;
  };
  const Case cases[] = {{"time of flight, 500", time_of_flight(), "MaxREFLX = 500 !\n"},
                        {"time of flight, 100", time_of_flight(), "MaxREFLX = 100 !\n"},
                        {"joint, the X-ray pattern's figure", joint(), "MaxREFLX = 564 !\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job_Run r(c.job);
    const testing::Console_Outcome first = r.run(c.dim);
    EXPECT_NE(first.status, 0) << factor_lines(first.screen);
    EXPECT_NE(first.screen.find(" To overcome this problem increase MaxREFLX to at least 882 in quorvane.dim\n"),
              std::string::npos)
        << first.screen;
    EXPECT_EQ(r.control_file(), r.pcr);
    const testing::Console_Outcome next = r.run("MaxREFLX = 882 !\n");
    EXPECT_EQ(next.status, 0) << next.screen;
    EXPECT_EQ(factor_lines(next.screen) + r.control_file(), default_results(c.job));
  }
}

// Two, three and four limits too small at once, on a constant-wavelength
// pattern, a time-of-flight one, the two refined together and a real
// time-of-flight pattern of variable step with two phases: the first stop
// names each limit with its
// whole need, the control file stays as it was, and the dimension file
// given those figures runs as the default limits do.
TEST(DimensionLimits, OneStopNamesEveryLimitTheInputNeeds) {
  struct Case {
    const char* name;
    Job job;
    std::map<std::string, int> limits;
  };
  std::vector<Case> cases = {
      {"corundum, parameters and reflections", corundum(), {{"MaxPARAM", 10}, {"MaxREFLX", 3}}},
      {"corundum, points, reflections and overlap", corundum(), {{"MaxPOINT", 2000}, {"MaxREFLX", 3}, {"MaxOVERL", 3}}},
      {"corundum, all four", corundum(), {{"MaxPOINT", 2000}, {"MaxREFLX", 3}, {"MaxPARAM", 10}, {"MaxOVERL", 3}}},
      {"time of flight, reflections and overlap", time_of_flight(), {{"MaxREFLX", 500}, {"MaxOVERL", 5}}},
      {"time of flight, points, parameters and overlap", time_of_flight(),
       {{"MaxPOINT", 1000}, {"MaxPARAM", 5}, {"MaxOVERL", 5}}},
      {"time of flight, all four", time_of_flight(),
       {{"MaxPOINT", 1000}, {"MaxREFLX", 500}, {"MaxPARAM", 5}, {"MaxOVERL", 5}}},
      {"joint X-ray and time of flight, all four", joint(),
       {{"MaxPOINT", 3000}, {"MaxREFLX", 300}, {"MaxPARAM", 20}, {"MaxOVERL", 10}}},
  };
  if (const Job real = powgen(); !real.code.empty()) {
    cases.push_back({"POWGEN, points and overlap", real, {{"MaxPOINT", 3000}, {"MaxOVERL", 10}}});
    cases.push_back({"POWGEN, all four", real, {{"MaxPOINT", 3000}, {"MaxREFLX", 100}, {"MaxPARAM", 10}, {"MaxOVERL", 10}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job_Run r(c.job);
    std::string dim;
    for (const auto& [key, value] : c.limits) dim += key + " = " + std::to_string(value) + " !\n";
    const testing::Console_Outcome first = r.run(dim);
    EXPECT_NE(first.status, 0);
    EXPECT_EQ(r.control_file(), r.pcr);
    const std::map<std::string, long long> figures = named_figures(first.screen);
    ASSERT_EQ(figures.size(), c.limits.size()) << first.screen;
    std::string raised;
    for (const auto& [key, value] : c.limits) {
      ASSERT_EQ(figures.count(key), 1u) << key << "\n" << first.screen;
      EXPECT_GT(figures.at(key), value) << key << "\n" << first.screen;
      raised += key + " = " + std::to_string(figures.at(key)) + " !\n";
    }
    const testing::Console_Outcome next = r.run(raised);
    EXPECT_EQ(next.status, 0) << raised << next.screen;
    EXPECT_EQ(next.screen.find("To overcome this problem"), std::string::npos) << next.screen;
    EXPECT_EQ(factor_lines(next.screen) + r.control_file(), default_results(c.job)) << raised;
  }
}

}  // namespace
}  // namespace engine::console
