// The symmetry-mode example (examples/modes/): the same distorted
// perovskite refined by the amplitude of its oxygen rotation mode (Jbt 6)
// and by the free x of the oxygen (Jbt 0), both back to the values the
// pattern was made with, at the same chi-square.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/console/engine_services.h"
#include "engine/job/run_driver.h"
#include "engine/refine/agreement.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

fs::path modes_folder() {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" / "modes";
}

std::map<int, double> truth(const fs::path& file) {
  std::map<int, double> values;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = 0;
    std::string name;
    double v = 0;
    if (s >> n >> name >> v) values[n] = v;
  }
  return values;
}

struct Refined {
  float chi2 = 0.0f;
  double x = 0.0, sx = 0.0;  // the oxygen's x and its sigma
};

Refined refine(const std::string& code, const std::string& truth_file, int oxygen_parameter, bool amplitude) {
  SCOPED_TRACE(code);
  Scratch_Folder dir;
  for (const auto& e : fs::directory_iterator(modes_folder())) fs::copy_file(e.path(), dir.path / e.path().filename());
  Captured_Context c;
  run::Run_Context& rc = c.rc;
  rc.Work_Folder = dir.folder();
  rc.Code = code;
  Install_Engine_Services(rc);
  rc.Stop = [&c](int status) {
    ADD_FAILURE() << "the run stopped:\n" << c.text();
    throw run::Program_Stop{status};
  };
  job::Run_PCR_Job(rc, 0);
  const std::map<int, double> t = truth(modes_folder() / truth_file);
  EXPECT_EQ(rc.Model.NPARAM, static_cast<int>(t.size()));
  for (const auto& [k, value] : t) {
    const auto K = static_cast<std::size_t>(k);
    const double refined = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
    EXPECT_LE(std::fabs(refined - value), 4.0 * sigma)
        << rc.Arrays.NAMPAR(K) << ": refined " << refined << " +- " << sigma << ", true " << value;
  }
  Refined r;
  r.chi2 = rc.State<refine::Agreement_State>().of(1).all.Chi2;
  EXPECT_GE(r.chi2, 0.9f);
  EXPECT_LE(r.chi2, 1.1f);
  const auto K = static_cast<std::size_t>(oxygen_parameter);
  const double v = rc.Arrays.VALX(K), s = rc.Arrays.SVALX(K);
  r.x = amplitude ? 0.25 + 0.01 * v : v;
  r.sx = amplitude ? 0.01 * s : s;
  return r;
}

TEST(ModeExample, BothDescriptionsRefineBack) {
  const Refined modes = refine("modes", "true_values.txt", 12, true);
  const Refined atoms = refine("modes_x", "true_values_x.txt", 12, false);
  EXPECT_NEAR(modes.chi2, atoms.chi2, 1.0e-4);
  EXPECT_NEAR(modes.x, atoms.x, 1.0e-5);
  EXPECT_NEAR(modes.sx, atoms.sx, 1.0e-2 * atoms.sx);
}

}  // namespace
}  // namespace engine::console
