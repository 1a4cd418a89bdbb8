#pragma once
// The simulated monoclinic single-crystal set of the job tests
// (engine/job/testdata/sx_sim.*, P 1 21/c 1, beta 104.2 degrees) with its Fe
// anisotropic (six betas refined, parameters 6 and 10 to 14) and the
// deviations of its intensities divided by 20, so that the chi-square shows
// a change in the last digits of any value; as a control file sx.pcr and an
// intensity file sx.int in a scratch folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console::testing {

struct Sharp_Crystal {
  run::testing::Scratch_Folder dir;
  // The control file refined for `cycles` cycles, with the further changes
  // `edits` (text and its replacement, each found once).
  explicit Sharp_Crystal(int cycles, const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    const std::filesystem::path src = std::filesystem::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
    std::string pcr = run::testing::Read_Text(src / "sx_sim.pcr");
    auto replace = [&](const std::string& from, const std::string& to) { pcr = Replaced(pcr, from, to); };
    replace(" 12  0.01", (cycles < 10 ? "  " : " ") + std::to_string(cycles) + "  0.01");
    replace("       9    !Number of refined parameters", "      14    !Number of refined parameters");
    replace("Fe     FE     0.18000  0.09500  0.33500  0.60000   1.00000   0   0   0    0\n"
            "                 21.00    31.00    41.00    61.00      0.00\n",
            "Fe     FE     0.18000  0.09500  0.33500  0.00000   1.00000   0   0   2    0\n"
            "                 21.00    31.00    41.00     0.00      0.00\n"
            "  0.00500  0.00300  0.00400  0.00000  0.00100  0.00000\n"
            "     61.00   101.00   111.00   121.00   131.00   141.00\n");
    replace("sx_sim.int", "sx.int");
    for (const auto& [from, to] : edits) replace(from, to);
    dir.write("sx.pcr", pcr);
    std::istringstream in(run::testing::Read_Text(src / "sx_sim.int"));
    std::string data;
    int n = 0;
    for (std::string line; std::getline(in, line); ++n) {
      std::istringstream s(line);
      int h = 0, k = 0, l = 0, code = 0;
      double f2 = 0, sigma = 0;
      if (n >= 3 && s >> h >> k >> l >> f2 >> sigma >> code) {
        char row[80];
        std::snprintf(row, sizeof row, "%4d%4d%4d%14.4f%14.4f%4d", h, k, l, f2, sigma / 20.0, code);
        line = row;
      }
      data += line + "\n";
    }
    dir.write("sx.int", data);
  }
  Console_Outcome run() { return Run_Console(dir.folder(), {"sx"}); }
};

}  // namespace engine::console::testing
