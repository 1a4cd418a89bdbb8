/*
 * Exercises the intensity-file reader and the list generation on small jobs, then reads back the
 * reflection arrays, the phase statistics and the printed text. The reader tests write a file into
 * a scratch folder through Int_Job, call Read_Intensity_File and look up the c-th reflection with
 * row(c), counted down from the top row. Faulty input goes through stop_text, which returns the
 * text to be searched for the message and the place. The generation tests need no file: they set
 * cell, wavelength and angles on a plain Data_Job. Expected values are worked out by hand from the
 * input or recomputed from stored columns.
 */
#include "engine/data/intensity_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/data/data_fixture_test.h"
#include "engine/data/pattern_data.h"
#include "engine/data/reflection_setup.h"
#include "orbelin/reflections/reflection_records.h"

namespace engine::data {
namespace {

// A job with one pattern of 200 reflection rows, whose phase 1 is monoclinic P 1 21/c 1. Its
// systematic absences matter to the tests: 0 k 0 with odd k is forbidden.
struct Int_Job : testing::Data_Job {
  run::testing::Scratch_Folder dir;
  explicit Int_Job(int nph = 1) : Data_Job(1, nph, 3000, 200) {
    rc.Work_Folder = dir.folder();
    rc.Code = "job";
    rc.Data_File[0] = "dat";
    phase_cell(1, 5.1f, 7.3f, 6.2f, 90, 102.5f, 90, "P 1 21/c 1");
    m.phase_pattern(1, 1).Rmub = 1.0f;
    // The listing goes to a real file in the scratch folder, so that listed() can read it back.
    rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(dir.folder() + "out.lst", std::ios::out);
  }
  void file(int phase, const std::string& text) {
    dir.write("job" + std::to_string(phase) + ".int", text);
  }
  std::string listed() {
    // The stream is buffered; without the flush the end of the listing could be absent from the
    // file.
    rc.Channels[run::Listing_Channel]->flush();
    return dir.read("out.lst");
  }
  auto& A() { return rc.Arrays; }
  // Reflection 1 sits in row 200, reflection 2 in row 199, and so on.
  int row(int c) const { return rc.Dims.MaxREFLX - c + 1; }
};

// The format covers 12 + 26 + 3 + 32 = 73 columns, so the extra text of the first reflection
// begins at column 74 with its blank. Lines starting with an exclamation mark are passed over, and
// 2 2 2 stands after the closing 0 0 0 to show that reading has ended there.
const char* f2_file =
    "F2 data of a monoclinic crystal\n"
    "(3i4,2f13.4,i3,4f8.4)\n"
    "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat\n"
    "   0.7107   0   0   0.0   0.0   0\n"
    "   1   0   0     120.0000       4.0000  1  0.1000  0.2000  0.3000  0.4000 extra text\n"
    "   0   1   0      55.0000       2.0000  1\n"
    "! a comment among the data\n"
    "   0   2   0      30.0000       0.0000  1\n"
    "   1   1   1       1.0000       3.0000  1\n"
    "   0   0   0\n"
    "   2   2   2      99.0000       1.0000  1\n";

// Four reflections are stored, but only 1 0 0 and 0 2 0 enter the statistics: 0 1 0 is forbidden
// and 1 1 1 is weaker than its sigma.
TEST(IntensityFile, SquaredStructureFactorsFromTheTop) {
  Int_Job job;
  job.file(1, f2_file);
  Read_Intensity_File(job.rc, 1, 1);
  auto& pp = job.m.phase_pattern(1, 1);
  EXPECT_EQ(pp.Nrefl_Int, 4);  // the list ends at 0 0 0
  auto& A = job.A();
  const auto code = [&](int c) {
    return run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(job.row(c)), 1));
  };
  EXPECT_EQ(code(1).h, 1);
  EXPECT_EQ(code(3).k, 2);
  EXPECT_FLOAT_EQ(A.FOBS(static_cast<std::size_t>(job.row(1)), 1), 120.0f);
  EXPECT_FLOAT_EQ(A.REFS_at(static_cast<std::size_t>(job.row(1)), 3, 1), 0.3f);
  EXPECT_EQ(A.extraSXinfo(static_cast<std::size_t>(job.row(1)), 1), " extra text");
  // (0 1 0) is absent in P 21/c: kept with code 0 and listed.
  EXPECT_EQ(A.ICOD(static_cast<std::size_t>(job.row(2)), 1), 0);
  EXPECT_NE(job.listed().find("is forbidden (excluded)"), std::string::npos);
  // A zero sigma becomes 2.
  EXPECT_FLOAT_EQ(A.SIGM(static_cast<std::size_t>(job.row(3)), 1), 2.0f);
  // Observed: 120 (>= 4) and 30 (>= 2); not 1 (< 3).
  const auto& st = pp.Int_Stats;
  EXPECT_EQ(st.Nobserv, 2);
  EXPECT_FLOAT_EQ(st.SumF2, 150.0f);
  EXPECT_FLOAT_EQ(st.SumF, std::sqrt(120.0f) + std::sqrt(30.0f));
  EXPECT_FLOAT_EQ(st.MeanVariance, (16.0f + 4.0f) / 2);
  // Each term is F^4 over the variance: 14400/16 + 900/4 = 900 + 225 = 1125.
  EXPECT_FLOAT_EQ(st.SumF2w, 120.0f * 120 / 16 + 30.0f * 30 / 4);
  EXPECT_FLOAT_EQ(pp.Int_Lambda, 0.7107f);
}

// F = 10 with sigma 1 becomes F^2 = 100 with sigma 2*F*sigma = 20. For F = 0 the same rule would
// give a sigma of 0 and an infinite weight, which is why the sum is tested for being finite.
TEST(IntensityFile, StructureFactorsAreConvertedAndZeroFKeptOutOfTheSums) {
  Int_Job job;
  job.m.pattern(1).Iwg = 1;
  job.file(1,
           "F data\n(3i4,2f10.3,i4)\n 1.54 1 0 0 0 0\n"
           "   1   0   0    10.000     1.000   1\n"
           "   0   0   2     0.000     1.000   1\n"
           "   1   1   0    -3.000     1.000   1\n");
  Read_Intensity_File(job.rc, 1, 1);
  auto& A = job.A();
  EXPECT_FLOAT_EQ(A.FOBS(static_cast<std::size_t>(job.row(1)), 1), 100.0f);
  EXPECT_FLOAT_EQ(A.SIGM(static_cast<std::size_t>(job.row(1)), 1), 20.0f);
  EXPECT_FLOAT_EQ(A.FOBS(static_cast<std::size_t>(job.row(2)), 1), 0.0f);
  EXPECT_FLOAT_EQ(A.FOBS(static_cast<std::size_t>(job.row(3)), 1), -3.0f);  // F and sigma(F) kept
  EXPECT_FLOAT_EQ(A.SIGM(static_cast<std::size_t>(job.row(3)), 1), 1.0f);
  const auto& st = job.m.phase_pattern(1, 1).Int_Stats;
  EXPECT_TRUE(std::isfinite(st.SumF2w));
  EXPECT_FLOAT_EQ(st.SumF2, 100.0f);
  // The variance is that of the converted value, 20^2 = 400, so the weighted sum below is
  // 10000/400 = 25.
  EXPECT_FLOAT_EQ(st.MeanVariance, 400.0f);  // over the one observed as read
  // Unit weights: SumF2w is F^4 over the mean variance.
  EXPECT_FLOAT_EQ(st.SumF2w, 10000.0f / st.MeanVariance);
  EXPECT_FLOAT_EQ(st.SumF, 10.0f);
}

// The format as written ends at column 41 and has no fields for the three numbers that follow.
// They are read through the added 3f8.0, and they also remain in the extra text, which is cut
// where the written format ends.
TEST(IntensityFile, ShortFormatIsExtendedAndTheExtraTextStartsAfterIt) {
  Int_Job job;
  job.file(1,
           "t\n(3i4,2f13.4,i3)\n0.8 0 0 0 0 0\n   1   0   0      12.0000       1.0000  1     2.0   "
           "  3.0     4.0\n");
  Read_Intensity_File(job.rc, 1, 1);
  const std::string out = job.cc.text();
  EXPECT_NE(out.find("The format has been changed accordingly to: (3i4,2f13.4,i3,3f8.0)"),
            std::string::npos)
      << out;
  auto& A = job.A();
  // Column 2 takes the second of the three added values.
  EXPECT_FLOAT_EQ(A.REFS_at(static_cast<std::size_t>(job.row(1)), 2, 1), 3.0f);
  EXPECT_EQ(A.extraSXinfo(static_cast<std::size_t>(job.row(1)), 1).substr(0, 8), "     2.0");
}

// Phase 1 fills rows 200 to 197, its forbidden reflection included, and phase 2 goes on at row
// 196. Reflections 4 and 5 are therefore the two sides of the border between the phases.
TEST(IntensityFile, TwoPhasesShareTheTopRows) {
  Int_Job job(2);
  job.phase_cell(2, 4.0f, 4.0f, 4.0f, 90, 90, 90, "P m -3 m");
  job.m.phase_pattern(2, 1).Rmub = 1.0f;
  job.file(1, f2_file);
  job.file(2,
           "t\n(3i4,2f13.4,i3)\n1.0 0 0 0 0 0\n   1   0   0       5.0000       1.0000  1  0 0 0\n"
           "   1   1   0       6.0000       1.0000  1  0 0 0\n");
  Read_Intensity_File(job.rc, 1, 1);
  Read_Intensity_File(job.rc, 1, 2);
  EXPECT_EQ(job.m.phase_pattern(1, 1).Nrefl_Int, 4);
  EXPECT_EQ(job.m.phase_pattern(2, 1).Nrefl_Int, 2);
  auto& A = job.A();
  const auto second = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(job.row(5)), 1));
  EXPECT_EQ(second.phase, 2);
  EXPECT_EQ(second.h, 1);
  EXPECT_EQ(run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(job.row(4)), 1)).phase, 1);
}

TEST(IntensityFile, ClustersFlippingRatiosAndExtinctionCoefficients) {
  // Powder clusters (iPow 2): the multiplicity of the group and the factor.
  Int_Job job;
  job.m.phase_pattern(1, 1).Jtyp = 1;
  job.file(1, "c\n(3i4,2f10.2,i4)\n1.5 0 2 0.3 0 0\n   1   0   0    100.00      5.00   0\n");
  Read_Intensity_File(job.rc, 1, 1);
  auto& A = job.A();
  const auto r = static_cast<std::size_t>(job.row(1));
  EXPECT_EQ(A.ICOD(r, 1), 1);
  EXPECT_EQ(A.MLT(r, 1), orbelin::reflections::Hkl_Mult({1, 0, 0}, job.m.phase(1).Spg, true));
  // The spacing column holds s = sin(theta)/lambda; with lambda = 1.5, t = s^2 * 2.25 is
  // sin^2(theta).
  const float s = A.REFS(r, model::Refs_Column::Spacing, 1), t = s * s * 2.25f;
  // The width column carries the multiplicity times the cluster factor, with the 0.3 of the header
  // as muR.
  EXPECT_FLOAT_EQ(A.REFS(r, model::Refs_Column::Width, 1),
                  A.MLT(r, 1) * Cluster_Intensity_Factor(1, 0, 0, 0.3f, t, std::sqrt(1 - t)));
  // Extinction coefficients with the signed cosine of 2theta.
  EXPECT_FLOAT_EQ(Extinction_Coef_B_Lor(-0.5f), 0.225f);
  // The two signs follow different formulas: here 0.15 - 0.0125 = 0.1375, while a negative cosine
  // c gives -0.45 * c, as in the line above.
  EXPECT_FLOAT_EQ(Extinction_Coef_B_Lor(0.5f), 0.15f - 0.2f * 0.0625f);
  Int_Job ext;
  ext.file(1, "e\n(3i4,2f10.2,i4)\n2.0 0 0 0 0 0 2\n   3   3   3    100.00      5.00   1\n");
  Read_Intensity_File(ext.rc, 1, 1);  // 2theta above 90 degrees: cos 2theta < 0
  auto& B = ext.A();
  const auto rr = static_cast<std::size_t>(ext.row(1));
  // The wavelength is 2, so sin(theta) = 2 * s. For 3 3 3 in this cell sin^2(theta) is about 0.907
  // and cos 2theta about -0.81.
  const float sth = B.REFS(rr, model::Refs_Column::Spacing, 1) * 2.0f;
  const float c2t = 1 - 2 * sth * sth;
  // Checked first because the value expected below holds only for a negative cosine.
  ASSERT_LT(c2t, 0.0f);
  EXPECT_FLOAT_EQ(B.REFS(rr, model::Refs_Column::Factor, 1), -0.45f * c2t);
  // Flipping ratios: polarisations of 0 become 1, codes above 6 stop.
  Int_Job flip;
  flip.file(1,
            "f\n(3i4,2f10.4,i4,5f8.3)\n0.84 2 0 0 0 0\n   1   0   0    1.2000    0.0500   2   "
            "0.500   0.100   0.200   0.300   0.400\n");
  Read_Intensity_File(flip.rc, 1, 1);
  EXPECT_FLOAT_EQ(flip.m.Polarp, 1.0f);
  // GAM takes the first of the five numbers that follow the field code.
  EXPECT_FLOAT_EQ(flip.A().GAM(static_cast<std::size_t>(flip.row(1)), 1), 0.5f);
  EXPECT_EQ(flip.m.phase_pattern(1, 1).Int_Stats.Nobserv, 1);
  Int_Job bad;
  bad.file(1,
           "f\n(3i4,2f10.4,i4,5f8.3)\n0.84 2 0 0 0 0\n   1   0   0    1.2000    0.0500   7   0.500 "
           "  0.100   0.200   0.300   0.400\n");
  const std::string out = bad.stop_text([&] { Read_Intensity_File(bad.rc, 1, 1); });
  EXPECT_NE(out.find("field code: \"7\""), std::string::npos) << out;
}

TEST(IntensityFile, FaultsStopNamingTheLine) {
  struct Case {
    const char* text;
    const char* box;
    const char* place;
  };
  const Case cases[] = {
      {"t\nno format\n", "Error reading the format item", "field format"},
      {"t\n(3i4,2f10.2,i4)\n1.5 x 0 0 0 0\n", "header of the integrated", "line 3"},
      {"t\n(3i4,2f10.2,i4)\n1.5 0 0 0 0 0\n   1   0   0    1x0.00      5.00   1\n",
       "Error reading the reflections", "line 4"},
      {"t\n(3i4,2f10.2,i4)\n1.5 0 0 0 0 0\n   0   0   0\n", "Zero reflections", "job1.int"},
      {"t\n(3i4,2f10.2,i4)\n1.5 0 0 0 0 0\n 200   0   0    100.00      5.00   1\n",
       "Indices out of range", "line 4"},
  };
  // A fresh job for each case keeps the rows and messages of one fault out of the next.
  for (const Case& k : cases) {
    Int_Job job;
    job.file(1, k.text);
    const std::string out = job.stop_text([&] { Read_Intensity_File(job.rc, 1, 1); });
    EXPECT_NE(out.find(k.box), std::string::npos) << k.text << out;
    EXPECT_NE(out.find(k.place), std::string::npos) << k.text << out;
  }
  // More reflections than the 200 rows of the pattern: those that fit are
  // kept, the others counted, not kept, for the set-up's stop, with the
  // rows of the half-wavelength companions of all of them (each companion
  // takes a row of its own: 120 reflections with companions keep 100).
  struct Rows_Case {
    float half;
    int lines, kept;
    long long not_kept, companions;
  };
  for (const Rows_Case& c : {Rows_Case{0.0f, 201, 200, 1, 0}, Rows_Case{0.1f, 120, 100, 20, 120}}) {
    SCOPED_TRACE(c.lines);
    Int_Job job;
    job.m.phase_pattern(1, 1).slot(model::Phase_Slot::Asy2).value = c.half;
    std::string text = "t\n(3i4,2f10.2,i4)\n0.5 0 0 0 0 0\n";
    // i % 9 + 1 keeps h between 1 and 9, so every line fits the 3i4 fields. The indices repeat
    // after nine lines, and repeated reflections still take rows of their own.
    for (int i = 1; i <= c.lines; ++i) text += "   " + std::to_string(i % 9 + 1) + "   1   1    100.00      5.00   1\n";
    job.file(1, text);
    Read_Intensity_File(job.rc, 1, 1);
    EXPECT_EQ(job.m.phase_pattern(1, 1).Nrefl_Int, c.kept);
    const Data_Input_State& st = Data_State(job.rc);
    EXPECT_EQ(st.Reflections_Beyond_Limit.at({1, 1}), c.not_kept);
    // An absent entry is taken as 0, since at() would throw for a missing key.
    EXPECT_EQ(st.Companion_Rows.count({1, 1}) != 0 ? st.Companion_Rows.at({1, 1}) : 0, c.companions);
  }
  // A twinned phase: a reflection of a domain it does not have.
  Int_Job twin;
  twin.m.phase(1).N_Domains = 2;
  twin.file(1, "t\n(3i4,2f10.2,i4)\n1.5 0 0 0 0 0\n   1   0   0    100.00      5.00   2\n   2   0   0    100.00      5.00   3\n");
  const std::string out_twin = twin.stop_text([&] { Read_Intensity_File(twin.rc, 1, 1); });
  EXPECT_NE(out_twin.find("number of twin domains"), std::string::npos) << out_twin;
  EXPECT_NE(out_twin.find("line 5"), std::string::npos) << out_twin;
}

// Both values of 1 lie below their sigmas of 3 and 4, so nothing is observed. The mean variance
// then falls back on all the reflections, (9 + 16)/2 = 12.5.
TEST(IntensityFile, NoObservedReflectionGivesTheMeanVarianceOfAll) {
  Int_Job job;
  job.file(1,
           "t\n(3i4,2f10.2,i4)\n1.5 0 0 0 0 0\n   1   0   0      1.00      3.00   1\n"
           "   0   0   2      1.00      4.00   1\n");
  Read_Intensity_File(job.rc, 1, 1);
  const auto& st = job.m.phase_pattern(1, 1).Int_Stats;
  EXPECT_EQ(st.Nobserv, 0);
  EXPECT_FLOAT_EQ(st.MeanVariance, 12.5f);
  EXPECT_NE(job.cc.text().find("no observed reflection"), std::string::npos);
}

// With a = 4, s = sqrt(N)/8 for N = h^2 + k^2 + l^2, and smax = 0.3697 admits N up to 8: seven
// reflections, from 1 0 0 to 2 2 0. Phase 1 takes rows 400 to 394 and phase 16 rows 393 to 387, as
// the phases between were not generated and add no rows.
TEST(IntensityGeneration, CodesOfEveryPhaseAndTheTopRows) {
  testing::Data_Job job(1, 16, 3000, 400);
  job.m.SX_Lambda = 0.7f;
  job.m.pattern(1).Thmin = 2;
  job.m.pattern(1).Thmax = 30;
  for (int k = 1; k <= 16; ++k) job.phase_cell(k, 4.0f, 4.0f, 4.0f, 90, 90, 90, "P m -3 m");
  Generate_Reflections_Int(job.rc, 400, 1);
  const int n1 = job.m.phase_pattern(1, 1).Nrefl_Int;
  ASSERT_GT(n1, 5);
  Generate_Reflections_Int(job.rc, 400, 16);
  const int n16 = job.m.phase_pattern(16, 1).Nrefl_Int;
  EXPECT_EQ(n16, n1);
  auto& A = job.rc.Arrays;
  // Phase 1 at the top, sorted; phase 16 below it, with negative codes.
  float last = 0;
  for (int u = 0; u < n1; ++u) {
    const auto r = static_cast<std::size_t>(400 - u);
    const auto c = run::Reflection_Code::Decode(A.IREFS(r, 1));
    EXPECT_EQ(c.phase, 1);
    // Not strictly greater, as different reflections may share one angle.
    EXPECT_GE(A.REFS(r, model::Refs_Column::Position, 1), last);
    last = A.REFS(r, model::Refs_Column::Position, 1);
    EXPECT_GT(A.MLT(r, 1), 0);
    EXPECT_EQ(A.ICOD(r, 1), 1);
    EXPECT_FLOAT_EQ(A.SIGM(r, 1), 0.1f);
    const auto r16 = static_cast<std::size_t>(400 - n1 - u);
    // The packed code of phase 16 comes out below zero, and Decode still has to give the phase
    // back.
    EXPECT_LT(A.IREFS(r16, 1), 0);
    EXPECT_EQ(run::Reflection_Code::Decode(A.IREFS(r16, 1)).phase, 16);
    // Both phases have the same cell and group, so equal multiplicities row by row show that each
    // MLT moved together with its reflection.
    EXPECT_EQ(A.MLT(r16, 1), A.MLT(r, 1));
  }
}

// With primaries left out, every stored row must belong to vector 1.
TEST(IntensityGeneration, SatellitesOnly) {
  testing::Data_Job job(1, 1, 3000, 400);
  job.m.SX_Lambda = 1.0f;
  job.m.pattern(1).Thmin = 2;
  job.m.pattern(1).Thmax = 40;
  job.phase_cell(1, 4.0f, 4.0f, 5.0f, 90, 90, 90, "P 4/m m m");
  auto& ph = job.m.phase(1);
  ph.Nvk = 1;
  // With Minus_K other than 'Y' the satellite of the origin gets multiplicity 2, which is tested
  // below.
  ph.Minus_K = 'N';
  ph.Vectors.resize(1);
  ph.Vectors[0].K = {0.0f, 0.0f, 0.5f};
  job.m.phase_pattern(1, 1).Irf = -1;
  Generate_Reflections_Int(job.rc, 400, 1);
  auto& A = job.rc.Arrays;
  const int n = job.m.phase_pattern(1, 1).Nrefl_Int;
  ASSERT_GT(n, 3);
  int origin = 0;
  for (int u = 0; u < n; ++u) {
    const auto r = static_cast<std::size_t>(400 - u);
    EXPECT_EQ(A.IHKL(r, 1), 1);
    const auto c = run::Reflection_Code::Decode(A.IREFS(r, 1));
    // The row code keeps the indices of the parent reflection, not h + k, so 0 0 0 marks the
    // satellite of the origin. Its s is 0.5/(2 * 5) = 0.05, and it must appear once.
    if (c.h == 0 && c.k == 0 && c.l == 0) {
      ++origin;
      EXPECT_EQ(A.MLT(r, 1), 2);
    }
  }
  EXPECT_EQ(origin, 1);
}

}  // namespace
}  // namespace engine::data
