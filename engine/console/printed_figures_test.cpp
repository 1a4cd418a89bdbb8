// The figures a run prints for the points it fits, over every control file
// of the bundled examples and of the test fixtures whose run writes a
// profile file: each pattern's Rp, Rwp and chi-square on the screen, and
// its Rexp in the summary, equal those recomputed from its profile file (the
// points of its excluded regions and those without a measurement left out)
// with the variances of the points the run read.  A fixture that names a
// pattern of an example reads a copy of it, one that names a real pattern of
// the shared reference files reads it where it is, one whose test makes its
// data has them made as its test does; one whose data are not there does
// not run and is passed over, and so is a calculation without cycles (no
// figures printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/console/fixture_patterns_test.h"
#include "engine/console/prf_figures_test.h"
#include "engine/console/sequential.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// The control files of the examples and of the fixture folders of the
// source tree.
std::vector<fs::path> control_files() {
  const fs::path root = testing::Examples_Folder().parent_path();
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(root / "examples"))
    if (e.is_directory()) folders.push_back(e.path());
  for (const char* group : {"engine", "editor", "tools"})
    for (const auto& e : fs::directory_iterator(root / group))
      if (fs::is_directory(e.path() / "testdata")) folders.push_back(e.path() / "testdata");
  folders.push_back(root / "orbelin" / "formats" / "testdata" / "pcr");
  std::vector<fs::path> files;
  for (const fs::path& folder : folders)
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ".pcr") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The control file for the folder: a line that names a data file the
// folder does not hold but an example does has that file copied beside it,
// and one that the shared reference patterns hold is given its path.
std::string with_data_files(const std::string& pcr, const fs::path& folder) {
  std::istringstream in(pcr);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.find_first_of(" !\t") == std::string::npos && !fs::exists(folder / line)) {
      for (const auto& e : fs::directory_iterator(testing::Examples_Folder()))
        if (fs::is_regular_file(e.path() / line)) {
          fs::copy_file(e.path() / line, folder / line);
          break;
        }
      if (!fs::exists(folder / line))
        for (const char* sub : {"patterns/", "patterns/tof/"})
          if (const std::string file = orbelin::math::testing::Shared_Ref_File(sub + line); !file.empty()) {
            line = file;
            break;
          }
    }
    out += line + "\n";
  }
  return out;
}

// Fixtures that the table must compare, with the profile files of their
// runs: the time-of-flight banks with their own excluded regions, and those
// whose tests make their data files.
const char* const Fixtures_Compared[] = {
    "two_banks_regions/two_banks_regions_1.prf", "two_banks_regions/two_banks_regions_2.prf",
    "pbso4_twice/pbso4_twice_1.prf",             "pbso4_twice/pbso4_twice_2.prf",
    "pbso4_fourier/pbso4_fourier.prf",           "pbso4_fourier_start/pbso4_fourier_start.prf",
    "pbso4_broad/pbso4_broad.prf",               "many_reflections/many_reflections.prf",
    "broad_minor_phase/broad_minor_phase.prf"};

// The data files that the test of the fixture `code` makes, written into
// `folder` (beside the fixture's copy, `pcr`).
void make_fixture_data(const std::string& code, const std::string& pcr, const fs::path& folder) {
  const auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
  if (code == "pbso4_twice") {
    // The bundled pattern given a second time under another name.
    fs::copy_file(testing::Examples_Folder() / "pbso4" / "pbso4.dat", folder / "pbso4_again.dat");
  } else if (code == "pbso4_fourier" || code == "pbso4_fourier_start") {
    write(code + ".bac", testing::Flat_PbSO4_Background());
  } else if (code == "pbso4_broad") {
    write("pbso4_fine.dat", testing::Fine_PbSO4_Pattern());
  } else if (code == "many_reflections") {
    write("many_reflections.dat", testing::Smooth_Pattern());
    write("quorvane.dim", testing::Many_Reflections_Dimensions);
  } else if (code == "broad_minor_phase") {
    testing::Write_Broad_Minor_Phase_Pattern(folder, pcr);
  }
}

// The Rexp of all the points the run fits of pattern n, as the summary
// gives it (the R-factors not corrected for background of the block of all
// non-excluded points); empty when the summary has none.
std::string summary_rexp(const std::string& summary, int n) {
  char block[96];
  std::snprintf(block, sizeof block, "RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:%3d", n);
  const std::size_t at = summary.rfind(block);
  const std::size_t r = at == std::string::npos ? at : summary.find(" Rexp:", at);
  if (r == std::string::npos) return {};
  std::istringstream in(summary.substr(r + 6, 20));
  std::string text;
  in >> text;
  return text;
}

// A run of the console program, with what its job read: the number of
// parameters per pattern and each pattern's intensities and variances.
struct Kept_Run {
  run::testing::Captured_Context c;
  int status = -1, npatt = 0, parameters = 0;
  std::vector<std::vector<float>> y, variance;
};

void run_keeping(Kept_Run& k, const std::string& folder, const std::string& code) {
  k.c.rc.Work_Folder = folder;
  Job_Hooks hooks = Engine_Job_Hooks();
  const auto run = hooks.Run;
  hooks.Run = [&k, run](run::Run_Context& job) {
    run(job);
    k.npatt = job.Model.NPATT;
    k.parameters = k.npatt > 0 ? job.Model.NPARAM / k.npatt : 0;
    for (int n = 1; n <= k.npatt; ++n) {
      k.y.emplace_back();
      k.variance.emplace_back();
      for (int i = 1; i <= job.Model.pattern(n).NPTS; ++i) {
        k.y.back().push_back(job.Arrays.Y(static_cast<std::size_t>(i), static_cast<std::size_t>(n)));
        k.variance.back().push_back(job.Arrays.VAR(static_cast<std::size_t>(i), static_cast<std::size_t>(n)));
      }
    }
  };
  try {
    const std::vector<std::string> args = {code};
    k.status = Console_Main(k.c.rc, args, hooks);
  } catch (const run::Program_Stop& s) {
    k.status = s.status;
  }
}

TEST(PrintedFigures, EveryRunThatWritesAProfileFilePrintsTheFiguresOfItsFittedPoints) {
  std::vector<std::string> compared;
  for (const fs::path& pcr : control_files()) {
    const std::string code = pcr.stem().string();
    Scratch_Folder dir;
    for (const auto& e : fs::directory_iterator(pcr.parent_path()))
      if (e.is_regular_file() && e.path().extension() != ".pcr") fs::copy_file(e.path(), dir.path / e.path().filename());
    dir.write(code + ".pcr", with_data_files(Read_Text(pcr), dir.path));
    make_fixture_data(code, Read_Text(pcr), dir.path);
    Kept_Run k;
    run_keeping(k, dir.folder(), code);
    if (k.status != 0) continue;
    const int npatt = k.npatt;
    for (int n = 1; n <= npatt; ++n) {
      const fs::path prf = dir.path / (code + (npatt > 1 ? "_" + std::to_string(n) : "") + ".prf");
      testing::Prf_Pattern p;
      if (!fs::exists(prf) || !testing::Read_Prf(Read_Text(prf), p)) continue;
      const std::string folder = pcr.parent_path().filename().string();
      const std::string what = (folder == "testdata" ? code : folder) + "/" + prf.filename().string();
      SCOPED_TRACE(what);
      const auto N = static_cast<std::size_t>(n - 1);
      ASSERT_EQ(p.x.size(), k.variance[N].size());
      // The points without a measurement hold the intensity 1 and the
      // variance 1e6 that the run gives them.
      std::vector<char> left_out = testing::Region_Points(p);
      std::vector<double> variance;
      for (std::size_t i = 0; i < p.x.size(); ++i) {
        const float v = k.variance[N][i];
        variance.push_back(v > 0.0f ? v : 1.0);
        if (v == 1.0e6f && k.y[N][i] == 1.0f) left_out[i] = 1;
      }
      // A calculation without cycles prints no figures.
      const testing::Figures printed = testing::Printed(k.c.text(), n);
      if (printed.chi2_text.empty()) continue;
      const testing::Figures recomputed = testing::Recomputed(p, variance, left_out, k.parameters);
      testing::Expect_Printed_As_Recomputed(printed, recomputed, what);
      const std::string rexp = summary_rexp(Read_Text(dir.path / (code + ".sum")), n);
      ASSERT_FALSE(rexp.empty()) << what << ": no Rexp in the summary";
      EXPECT_NEAR(std::stod(rexp), recomputed.Rexp, testing::Half_Last_Digit(rexp) + 1.0e-3 * recomputed.Rexp) << what;
      compared.push_back(what);
    }
  }
  // Every example that writes a profile file is among them, and every
  // fixture that the table names.
  std::vector<std::string> expected(std::begin(Fixtures_Compared), std::end(Fixtures_Compared));
  for (const fs::path& pcr : control_files())
    if (pcr.parent_path().parent_path().filename() == "examples")
      expected.push_back(pcr.parent_path().filename().string() + "/" + pcr.stem().string() + ".prf");
  for (const std::string& name : expected)
    EXPECT_NE(std::find(compared.begin(), compared.end(), name), compared.end()) << name;
}

}  // namespace
}  // namespace engine::console
