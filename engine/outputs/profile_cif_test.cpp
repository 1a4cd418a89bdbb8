#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "engine/refine/agreement.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// Two phases on a short 2theta pattern: an excluded region, a reflection
// inside it, one beyond the measured range, a satellite of phase 2's
// propagation vector, an observation without uncertainty.
void two_phase_pattern(Output_Run& r) {
  model::PCR_Model& m = r.rc.Model;
  r.rc.Data_File[0] = "../data/pbso4.run1";
  m.phase(2).Nvk = 1;
  m.phase(2).Vectors.resize(1);
  m.phase(2).Vectors[0].K = {0.5f, 0.0f, 0.25f};
  model::Pattern_Record& p = r.pattern();
  p.Job = 0;
  p.Lambda1 = 1.5406f;
  p.slot(model::Pattern_Slot::Zero).value = 0.012f;
  p.Excluded = {{25.0f, 25.5f}};
  p.Nex = 1;
  r.points(
      1, 12, 20.0f, 0.5f, [](float x) { return 100.0f + 800.0f * std::exp(-(x - 21.0f) * (x - 21.0f)); },
      [](float x) { return 195.0f + 820.0f * std::exp(-(x - 21.02f) * (x - 21.02f)); },
      [](float x) { return 95.0f - 0.5f * (x - 20.0f); });
  r.rc.Arrays.VAR(2, 1) = 0.0f;  // no uncertainty: the value alone
  r.reflection(1, 1, 1, 1, 1, 1, 1, 21.0f, 4.2280f);
  r.reflection(1, 2, 1, 1, 2, 0, 0, 25.2f, 3.5316f);   // inside the excluded region
  r.reflection(1, 3, 2, 1, 1, 0, -1, 24.5f, 3.6300f, 1);
  r.reflection(1, 4, 2, 1, 3, 0, 0, 31.0f, 2.8800f);   // beyond Thmax - Zero
  for (int j = 1; j <= 4; ++j) {
    const auto J = static_cast<std::size_t>(j);
    r.rc.Arrays.MLT(J, 1) = 2 * j;
    r.rc.Arrays.FOBS(J, 1) = 100.0f * static_cast<float>(j) + 0.25f;
    r.rc.Arrays.FF(J, 1) = 98.0f * static_cast<float>(j);
    r.rc.Arrays.FHASEN(J, 1) = j == 3 ? 3.14159265f : 0.0f;
  }
  refine::Pattern_Agreement& a = r.rc.State<refine::Agreement_State>().of(1);
  a.all.Rp = 9.87f;
  a.all.Rwp = 12.5f;
  a.all.Rexp = 11.9f;
  a.all.cRp = 14.1f;
  a.all.cRwp = 15.2f;
  a.all.cRexp = 13.3f;
  a.all.Chi2 = 1.0321f;
  a.bragg.Chi2 = 1.0456f;
}

std::string cif(Output_Run& r, int p = 1) {
  std::ostringstream out;
  Write_Profile_CIF(r.rc, out, p);
  return out.str();
}

long count(const std::vector<std::string>& lines, const std::string& l) {
  return std::count(lines.begin(), lines.end(), l);
}

// The layout, checked once in gemmi and PyCifRW (tools/gen/check_profile_cif.py).
TEST(ProfileCIF, TwoPhasePatternMatchesTheCheckedFile) {
  Output_Run r(2);
  two_phase_pattern(r);
  testing::expect_golden(cif(r), "two_phase_prof.cif");
}

TEST(ProfileCIF, PointsAndReflectionsOfExcludedRegionsAreLeftOut) {
  Output_Run r(2);
  two_phase_pattern(r);
  const auto lines = lines_of(cif(r));
  // Points 11 and 12 (25.0 and 25.5) lie in the region, limits included.
  EXPECT_EQ(count(lines, "_pd_proc_number_of_points     10"), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("    11", 0) == 0; }), 0);
  // The reflection in the region and the one beyond the range are gone; the
  // satellite has its vector added.
  EXPECT_EQ(count(lines, "   1   1   1  2  1  o        100.2500       98.0000    0.00   4.22800"), 1);
  EXPECT_EQ(count(lines, "   1.50   0.00  -0.75  6  2  o        300.2500      294.0000  180.00   3.63000"), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("3.53160") != std::string::npos || l.find("2.88000") != std::string::npos; }), 0);

  // Without excluded regions every point and every reflection is written.
  r.pattern().Nex = 0;
  r.pattern().Excluded.clear();
  const auto all = lines_of(cif(r));
  EXPECT_EQ(count(all, "_pd_proc_number_of_points     12"), 1);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.find("2.88000") != std::string::npos; }), 1);

  // Every point excluded: the loop header with no rows and a count of 0.
  r.pattern().Nex = 1;
  r.pattern().Excluded = {{0.0f, 90.0f}};
  EXPECT_EQ(count(lines_of(cif(r)), "_pd_proc_number_of_points      0"), 1);
}

TEST(ProfileCIF, RadiationAndXColumnFollowJobAndUnits) {
  struct Case {
    int job, uni;
    const char* probe;  // nullptr: no probe line
    const char* x_item;
    const char* first_point;  // the start of point 1's line
  };
  const Case cases[] = {
      {0, 0, "x-rays", "_pd_proc_2theta_corrected   ", "     1    19.9880   "},
      {3, 0, "neutrons", "_pd_proc_2theta_corrected   ", "     1    19.9880   "},
      {-4, 0, "electrons", "_pd_proc_2theta_corrected   ", "     1    19.9880   "},
      {-1, 0, nullptr, "_pd_proc_2theta_corrected   ", "     1    19.9880   "},
      // d = (TOF - Zero - Zero_i) / Dtt1
      {1, 1, "neutrons", "_pd_proc_d_spacing ", "     1     1.9988   "},
      // energy (keV - Zero) in eV
      {0, 2, "x-rays", "_pd_proc_energy_incident  ", "     1  19988.0000  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.job) + " " + std::to_string(c.uni));
    Output_Run r(2);
    two_phase_pattern(r);
    r.pattern().Job = c.job;
    r.pattern().Uni = c.uni;
    r.pattern().Eff_Dtt1 = 10.0f;
    const std::string text = cif(r);
    const auto lines = lines_of(text);
    const long probes = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("_diffrn_radiation_probe", 0) == 0; });
    if (c.probe) {
      EXPECT_EQ(count(lines, std::string("_diffrn_radiation_probe                ") + c.probe + " "), 1);
    } else {
      EXPECT_EQ(probes, 0);
    }
    const bool angle = c.uni == 0;
    EXPECT_EQ(count(lines, "_diffrn_radiation_wavelength            1.5406"), angle ? 1 : 0);
    EXPECT_EQ(count(lines, "_pd_proc_2theta_range_min      19.988001"), angle ? 1 : 0);
    EXPECT_EQ(count(lines, c.x_item), 1);
    EXPECT_NE(text.find(std::string("\n") + c.first_point + " 394(20)           484.7166"), std::string::npos);
  }
}

TEST(ProfileCIF, BlockCodeComesFromTheStemAndIsBlankFree) {
  Output_Run r(2);
  two_phase_pattern(r);
  auto lines = lines_of(cif(r));
  EXPECT_EQ(count(lines, "data_pbso4.run1"), 1);
  EXPECT_EQ(count(lines, "_pd_block_id    pbso4.run1"), 1);
  // The fixed template item has its value apart from its name.
  EXPECT_EQ(count(lines, std::string("_diffrn_measurement_device_type ?").append(59, ' ')), 1);
  r.rc.Data_File[0] = "my scan";
  EXPECT_EQ(count(lines_of(cif(r)), "data_my_scan"), 1);
  r.rc.Data_File[0] = "  ";
  lines = lines_of(cif(r));
  EXPECT_EQ(count(lines, "data_profile"), 1);
  EXPECT_EQ(count(lines, "_pd_block_id      ?"), 1);
}

TEST(ProfileCIF, FileNamesAreUniquePerPatternInTheWorkingFolder) {
  struct Case {
    int npatt, p;
    const char* data;
    const char* name;
  };
  const Case cases[] = {
      {1, 1, "pbso4", "pbso4_prof.cif"},
      {1, 1, "../x", "x_prof.cif"},  // never beside the data, never "_prof.cif"
      {1, 1, "/data/run.2024.scan", "run.2024.scan_prof.cif"},
      {1, 1, "C:\\data\\a.b", "a.b_prof.cif"},
      {1, 1, "", "run_prof.cif"},  // no data-file name: the code
      {12, 3, "bank", "bank_3_prof.cif"},
      {12, 12, "bank", "bank_12_prof.cif"},
  };
  for (const Case& c : cases) {
    Output_Run r(1, c.npatt);
    r.rc.Data_File[static_cast<std::size_t>(c.p - 1)] = c.data;
    EXPECT_EQ(Profile_CIF_Name(r.rc, c.p), c.name) << c.data;
  }
}

TEST(ProfileCIF, WritesTheFileAndReportsOneItCannotOpen) {
  Output_Run r(2);
  two_phase_pattern(r);
  ASSERT_TRUE(Write_Profile_CIF(r.rc, std::string("a_prof.cif"), 1));
  EXPECT_EQ(r.dir.read("a_prof.cif"), cif(r));
  EXPECT_FALSE(Write_Profile_CIF(r.rc, std::string("missing/a_prof.cif"), 1));
  EXPECT_NE(r.console.str().find("Error opening file: missing/a_prof.cif"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
