#pragma once
// A control file read and set up as a run would, in a folder of its own, and
// its calculated pattern from the cycle's pass over the points, with the
// derivative rows of the refined parameters: the tests that check derivative
// columns against differences of the calculated pattern through the
// control-file reader, and those that make data from the pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/engine_services.h"
#include "engine/control/read_pcr.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/profile_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "engine/setup/setup.h"
#include "orbelin/text/free_format.h"

namespace engine::console::testing {

struct Read_Pattern {
  run::testing::Scratch_Folder dir;
  run::testing::Captured_Context c;
  run::Run_Context& rc = c.rc;
  // `files` are written into the folder first (name, content); the control
  // file is `code`.pcr.
  Read_Pattern(const std::string& code, const std::string& pcr,
               const std::vector<std::pair<std::string, std::string>>& files = {}) {
    for (const auto& [name, content] : files) dir.write(name, content);
    dir.write(code + ".pcr", pcr);
    rc.Work_Folder = dir.folder();
    rc.Code = code;
    Install_Engine_Services(rc);
    run::Open_Run_File(rc, 1, 0, 0);
    run::Open_Run_File(rc, 2, 0, 0);
    control::Read_PCR_File(rc, std::nullopt);
    EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
    refine::Set_Phase_Symmetry_Constraints(rc);
    setup::Setup_Run_Conditions(rc);
    profile::Order_Reflections(rc, 1, rc.Model.pattern(1).NPTS);
  }
  ~Read_Pattern() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  // The calculated pattern 1 (the Bragg intensities, without the
  // background; 0 at an excluded point) at the pattern's points, as the
  // cycle's pass over the points calculates it, and with `deriv` the
  // derivatives of every point by the refined parameters
  // (deriv[point][parameter - 1]).
  std::vector<double> pattern(std::vector<std::vector<double>>* deriv) {
    const int n = deriv != nullptr ? rc.Model.NPARAM : 0;
    auto& w = rc.Arrays;
    const int npts = rc.Model.pattern(1).NPTS;
    refine::Normal_Equations(rc).Reset(n);
    bool g = false, l = false;
    profile::Pattern_Pass(rc, 1, g, l);
    std::vector<double> y;
    for (int i = 1; i <= npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      y.push_back(w.KR(I, 1).Excluded ? 0.0 : w.YC(I, 1));
    }
    if (deriv != nullptr) derivative_rows(*deriv, y);
    return y;
  }

 private:
  // The pass hands the points' derivative rows to the normal equations
  // only: they are taken here from its calculators, called point by point
  // in the pass's order, which give the pass's values `y` again.
  void derivative_rows(std::vector<std::vector<double>>& deriv, const std::vector<double>& y) {
    const int n = rc.Model.NPARAM;
    refine::Normal_Equations(rc).Reset(n);
    profile::Prepare_Profile_State(rc, n);
    const profile::CW_Calculators pair = profile::CW_Calculators_For(rc.Model.pattern(1).Calc_Mode);
    auto& w = rc.Arrays;
    bool g = false, l = false;
    int next = 1;
    for (std::size_t i = 1; i <= y.size(); ++i) {
      const run::Point_Reflections kr = w.KR(i, 1);
      std::vector<double> row(static_cast<std::size_t>(n), 0.0);
      if (!kr.Excluded && kr.First != 0 && kr.Last != 0) {
        for (; next <= kr.Last; ++next) pair.calc(rc, next, 1, g, l);
        pair.sum(rc, static_cast<int>(i), 1, w.TXV(i, 1), kr.First, kr.Last);
        EXPECT_EQ(w.YC(i, 1), y[i - 1]) << "point " << i;
        const std::vector<double>& d = profile::Profile(rc).point_deriv;
        for (std::size_t j = 0; j < row.size() && j < d.size(); ++j) row[j] = d[j];
      }
      deriv.push_back(row);
    }
  }
};

}  // namespace engine::console::testing
