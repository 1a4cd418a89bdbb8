/*
 * Runs Generate_Reflections on small reflection lists written to a scratch folder and checks what
 * it leaves in the run arrays, the messages and the stop texts. The tests build on Hkl_Job, adjust
 * the model, write the list, and only then make the call, since the reader works from both.
 * Results are read back by slot and pattern, both counted from 1, with the indices decoded from
 * IREFS because slots follow position rather than file order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/data/data_fixture_test.h"
#include "engine/data/lorentz_factor.h"
#include "engine/data/reflection_lists.h"
#include "engine/data/reflection_setup.h"

namespace engine::data {
namespace {

// A cubic cell of 5 Angstroms with every width slot listed below at zero. The tests write their
// lists as job1.hkl, a name that begins with the Code set here.
struct Hkl_Job : testing::Data_Job {
  run::testing::Scratch_Folder dir;
  Hkl_Job() : Data_Job(1, 1, 3000, 300) {
    rc.Work_Folder = dir.folder();
    rc.Code = "job";
    rc.Data_File[0] = "dat";
    auto& p = m.pattern(1);
    p.Lambda1 = 1.5406f;
    // Zero means a single wavelength, so each reflection takes one slot; the propagation vector
    // test sets a second one and gets two.
    p.Lambda2 = 0.0f;
    p.Thmin = 5;
    p.Thmax = 100;
    p.Wdt = 5;
    phase_cell(1, 5.0f, 5.0f, 5.0f, 90, 90, 90, "P m -3 m");
    auto& pp = m.phase_pattern(1, 1);
    pp.Npr = 5;
    for (const model::Phase_Slot s : {model::Phase_Slot::U, model::Phase_Slot::V, model::Phase_Slot::W, model::Phase_Slot::X,
                                   model::Phase_Slot::Y, model::Phase_Slot::GauSiz})
      pp.slot(s).value = 0.0f;
    // The expected FF in the first test divides by this value as a literal 2.0f, so the two must
    // change together.
    pp.slot(model::Phase_Slot::Scale).value = 2.0f;  // scale
  }
};

TEST(ReflectionFile, ProfileMatchingIntensitiesFromTheFile) {
  Hkl_Job job;
  auto& ph = job.m.phase(1);
  ph.Jbt = 2;
  auto& pp = job.m.phase_pattern(1, 1);
  pp.Irf = 2;
  // For (9 9 9) d is 5 / sqrt(243) = 0.32, and 1.5406 / (2 * 0.32) = 2.4 exceeds 1, so it has no
  // Bragg angle at all. The count of 3 also shows that the comment and blank lines are not taken
  // as reflections.
  job.dir.write("job1.hkl",
                "title\n! comment header\nheader ATZ: 123.5\n"
                "  1 0 0  6  100.0\n  1 1 0 12  50.0\n\n  9 9 9 8 1.0\n  1 1 1 8 25.0\n");
  Generate_Reflections(job.rc, 1, 300, 1);
  EXPECT_FLOAT_EQ(ph.ATZ, 123.5f);
  ASSERT_EQ(pp.Reflection_Count, 3);  // (9 9 9) lies beyond the pattern
  auto& A = job.rc.Arrays;
  for (int r = 1; r <= 3; ++r) {
    const auto ur = static_cast<std::size_t>(r);
    const auto c = run::Reflection_Code::Decode(A.IREFS(ur, 1));
    // The index sums 1, 2 and 3 tell the three reflections apart, whatever their slot.
    const float F = c.h + c.k + c.l == 1 ? 100.0f : c.h + c.k + c.l == 2 ? 50.0f : 25.0f;
    const float s2 = A.REFS(ur, model::Refs_Column::Spacing, 1);
    const float R = Lorentz_Absorption_Factor(job.rc, 1, 1, s2, std::sqrt(s2), std::sqrt(1 - s2),
                                              A.REFS(ur, model::Refs_Column::Position, 1), 1);
    // The file's intensity is stored divided by multiplicity, R, scale and CORR: with multiplicity
    // 6, 100 becomes 100 / (6 * 2) = 8.33, over R and CORR. The tolerance is relative to FF.
    EXPECT_NEAR(A.FF(ur, 1), F / (A.MLT(ur, 1) * R * 2.0f * A.CORR(ur, 1)), 1e-4f * A.FF(ur, 1));
    if (r > 1) {
      EXPECT_GT(A.REFS(ur, model::Refs_Column::Position, 1), A.REFS(ur - 1, model::Refs_Column::Position, 1));
    }
  }
}

TEST(ReflectionFile, ShiftCoefficientsFollowTheirReflections) {
  // Irf 1 with Sol 1: the real after the multiplicity is coeff(hkl) of the
  // hkl-dependent shift, kept with its reflection through the sort.
  Hkl_Job job;
  job.m.phase(1).Sol = 1;
  auto& pp = job.m.phase_pattern(1, 1);
  pp.Irf = 1;
  // Deliberately out of order, each coefficient being a tenth of h + k + l. If coefficients stayed
  // in file order, slot 1 would hold 0.3 instead of 0.1.
  job.dir.write("job1.hkl", "t\nh\n  1 1 1  8 0.3\n  1 0 0  6 0.1\n  1 1 0 12 0.2\n");
  Generate_Reflections(job.rc, 1, 300, 1);
  ASSERT_EQ(pp.Reflection_Count, 3);
  auto& A = job.rc.Arrays;
  for (std::size_t r = 1; r <= 3; ++r) {
    const auto c = run::Reflection_Code::Decode(A.IREFS(r, 1));
    EXPECT_EQ(c.h + c.k + c.l, static_cast<int>(r));  // sorted by position
    EXPECT_FLOAT_EQ(A.HKL_COEF(r, 1), 0.1f * static_cast<float>(r));
    EXPECT_EQ(A.FHASEN(r, 1), 0.0f);  // the phase of F is not the coefficient's place
  }
}

TEST(ReflectionFile, PropagationVectorsAndMagneticSkipLines) {
  Hkl_Job job;
  auto& ph = job.m.phase(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  ph.Minus_K = 'N';
  ph.Vectors.resize(1);
  ph.Vectors[0].K = {0.0f, 0.0f, 0.5f};
  auto& pp = job.m.phase_pattern(1, 1);
  pp.Irf = 1;
  pp.Nsp_Ref = 1;
  // Indices and vector number; this matches the first reflection of the file but not (0 1 1).
  pp.Special = {{1, 0, 0, 1}};
  job.m.pattern(1).Lambda2 = 1.5444f;
  // The file's vector differs from the model's 0.5 by only 0.0001, which is enough for the message
  // but does not stop the run.
  job.dir.write("job1.hkl",
                "title\nheader\n Number of propagation vectors:  1\nskipped\n"
                " 1 0.0 0.0 0.5001\nskipped\n"
                " 1 0 0 1 2\n 0 1 1 1 4\n");
  auto& A = job.rc.Arrays;
  for (std::size_t r = 1; r <= 4; ++r) {  // what an earlier list left in the slots
    // Stale marks left in place would make four special slots instead of two, and 99 would fail
    // either ICOD check.
    A.SPEC_REF(r, 1) = -1;
    A.ICOD(r, 1) = 99;
  }
  Generate_Reflections(job.rc, 1, 300, 1);
  EXPECT_EQ(pp.Reflection_Count, 4);  // two reflections, two wavelengths
  EXPECT_NE(job.cc.text().find("difference between read and supplied K-vectors"),
            std::string::npos);
  int special = 0;
  for (int r = 1; r <= 4; ++r) {
    const auto ur = static_cast<std::size_t>(r);
    EXPECT_EQ(A.IHKL(ur, 1), 1);
    const auto c = run::Reflection_Code::Decode(A.IREFS(ur, 1));
    if (A.SPEC_REF(ur, 1) == -1) {
      ++special;
      EXPECT_EQ(c.h, 1);
      EXPECT_EQ(A.ICOD(ur, 1), job.m.phase(1).Further_Slot_End + 1);
    } else {
      EXPECT_EQ(A.ICOD(ur, 1), 0);
    }
  }
  EXPECT_EQ(special, 2);  // one slot per wavelength
}

TEST(ReflectionFile, FaultsStopNamingFileLineAndField) {
  struct Case {
    const char* text;
    int nvk;
    const char* box;
    const char* place;
  };
  const Case cases[] = {
      {"t\nh\n 1 0 0\n", 0, "Error reading the reflection file", "line 3, field multiplicity"},
      {"t\nh\n 1 0 x 6\n", 0, "Error reading the reflection file", "field l: \"x\""},
      {"t\nh\n 200 0 0 6\n", 0, "Indices out of range", "(200 0 0)"},
      {"t\nh\n Number of propagation vectors:  2\n", 1, "Wrong number of k-vectors", "line 3"},
  };
  for (const Case& k : cases) {
    Hkl_Job job;
    job.m.phase(1).Nvk = k.nvk;
    if (k.nvk) job.m.phase(1).Vectors.resize(1);
    job.m.phase_pattern(1, 1).Irf = 1;
    job.m.pattern(1).Thmax = 170;
    // Here (200 0 0) has d = 500 / 200 = 2.5, near 36 degrees in 2theta and inside the pattern, so
    // its indices are the reason for the stop.
    job.phase_cell(1, 500.0f, 500.0f, 500.0f, 90, 90, 90, "P 1");
    job.dir.write("job1.hkl", k.text);
    const std::string out = job.stop_text([&] { Generate_Reflections(job.rc, 1, 300, 1); });
    EXPECT_NE(out.find(k.box), std::string::npos) << k.text << out;
    EXPECT_NE(out.find(k.place), std::string::npos) << k.text << out;
  }
  Hkl_Job job;
  job.m.phase_pattern(1, 1).Irf = 1;
  job.m.phase(1).Reflection_Files[0] = "absent.hkl";
  const std::string out = job.stop_text([&] { Generate_Reflections(job.rc, 1, 300, 1); });
  EXPECT_NE(out.find("Error opening the file absent.hkl"), std::string::npos) << out;
}

TEST(ReflectionFile, UserDLimitAndAnEmptyList) {
  Hkl_Job job;
  job.m.phase_pattern(1, 1).Irf = 1;
  job.m.phase_pattern(1, 1).Dlim = 2.0f;
  // All three lie inside the pattern, (3 0 0) near 55 degrees, so only Dlim can drop one.
  job.dir.write("job1.hkl", "t\nh\n 1 0 0 6\n 2 0 0 6\n 3 0 0 6\n");
  Generate_Reflections(job.rc, 1, 300, 1);
  EXPECT_EQ(job.m.phase_pattern(1, 1).Reflection_Count, 2);  // d = 5, 2.5 (1.67 cut)
  Hkl_Job empty;
  empty.m.phase_pattern(1, 1).Irf = 1;
  // Two header lines and no reflections is valid input: the count becomes 0 without a stop.
  empty.dir.write("job1.hkl", "t\nh\n");
  Generate_Reflections(empty.rc, 1, 300, 1);
  EXPECT_EQ(empty.m.phase_pattern(1, 1).Reflection_Count, 0);
}

}  // namespace
}  // namespace engine::data
