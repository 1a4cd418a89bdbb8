#pragma once
// The MnF2 magnetic CIF of the fixtures (testdata/mnf2.mcif, the structure
// the bundled magnetic example was simulated with) turned into a template
// control file by dalmeno with the instrument settings of
// testdata/mnf2_inst_pcr.inf, and the edits of the guide's section 14 that
// make the template a refinement of the bundled pattern examples/mnf2.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/console/template_edits_test.h"
#include "engine/run/test_support_test.h"
#include "tools/dalmeno/dalmeno.h"

namespace engine::console::testing {

// dalmeno run in `dir` on a copy of the CIF as mnf2.mcif, with the settings
// as inst_pcr.inf; its screen on `said`; the template's text (empty when
// dalmeno refused).
inline std::string Mnf2_Template(const run::testing::Scratch_Folder& dir, std::ostream& said) {
  const std::filesystem::path data(QUORVANE_TESTDATA);
  std::filesystem::copy_file(data / "mnf2.mcif", dir.path / "mnf2.mcif");
  std::filesystem::copy_file(data / "mnf2_inst_pcr.inf", dir.path / "inst_pcr.inf");
  if (tools::dalmeno::Run_Dalmeno(std::vector<std::string>{"mnf2.mcif"}, said, dir.path) != 0) return {};
  return dir.read("mnf2.pcr");
}

// The guide's edits of the template: a refinement (Job 1) of the x-y-sigma
// pattern, the six background heights (parameters 3 to 8) with the last
// point and the excluded region above it moved to the pattern's end at 140
// degrees, the zero (9), one scale for both phases (1) and the moment along
// c (2).
inline const std::vector<Template_Edit>& Magnetic_Template_Edits() {
  static const std::vector<Template_Edit> edits = {
      {"refine (Job 1: neutrons, constant wavelength) instead of calculating (3)",
       "   3   7   2   6   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1",
       "   1   7   2   6   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1"},
      {"the data file's format (Ins 10: x, y, sigma)", "   3   0   1   0   1   0   0   0   0  -3   0   0",
       "   3   0   1   0   1   0   0   0   0  -3  10   0"},
      {"cycles", "  1  0.02  1.00", " 20  0.02  1.00"},
      {"background heights near the data's, refined (parameters 3 to 8)",
       "     10.00             100.00         0.00", "     10.00             300.00        31.00"},
      {"", "     20.00             100.00         0.00", "     20.00             300.00        41.00"},
      {"", "     40.00             100.00         0.00", "     40.00             300.00        51.00"},
      {"", "     80.00             100.00         0.00", "     80.00             300.00        61.00"},
      {"", "    100.00             100.00         0.00", "    100.00             300.00        71.00"},
      {"", "    125.00             100.00         0.00", "    135.00             300.00        81.00"},
      {"the pattern goes to 140 degrees: the excluded region that every template starts at 130 degrees (as dalmeno "
       "says) moved to its end, and the last background point above with it, inside the fitted range (a point on "
       "a region's limit would be fixed)",
       "       130.00       180.00", "       140.00       180.00"},
      {"the number of refined parameters", "       0      !Number of refined parameters",
       "       9      !Number of refined parameters"},
      {"the zero refined (parameter 9)",
       "   0.00    0.00     0.00    0.00    0.00    0.00  0.00000    0.00   0",
       "   0.00   91.00     0.00    0.00    0.00    0.00  0.00000    0.00   0"},
      {"one scale for the two phases of one sample (parameter 1), nuclear phase",
       "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n     0.00000",
       "  40.000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n    11.00000"},
      {"and magnetic phase", "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n     0.00000",
       "  40.000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n    11.00000"},
      {"the moment along c refined (parameter 2, the code under Rz)",
       "Mn1    MMN2  1  0  0.00000 0.00000 0.00000 0.00000  0.12500   0.000   0.000   4.000      #\n"
       "                      0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00",
       "Mn1    MMN2  1  0  0.00000 0.00000 0.00000 0.00000  0.12500   0.000   0.000   4.000      #\n"
       "                      0.00    0.00    0.00    0.00     0.00    0.00    0.00   21.00"},
  };
  return edits;
}

}  // namespace engine::console::testing
