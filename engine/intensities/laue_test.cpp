// The incident-spectrum functions and the Laue intensity reader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/intensities/laue.h"
#include "engine/intensities/laue_reader.h"
#include "engine/intensities/spectrum.h"
#include "engine/intensities/test_support_test.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"

namespace engine::intensities {
namespace {

// The Chebyshev models against numpy's chebval
// (tools/gen/spectrum_fixtures.py): the basis, the sum, the exponential
// and its derivatives -S d_i; 1 and no derivative at Lambda_norm.
TEST(Incident_Spectrum, ChebyshevModelsAgainstNumpy) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/spectrum_chebyshev.txt");
  ASSERT_TRUE(in.good());
  std::string key;
  model::Pattern_Record p;
  in >> key >> p.Lambda_min >> p.Lambda_max >> p.Lambda_norm >> key;
  std::vector<float> a(6);
  for (float& x : a) in >> x;
  float lambda = 0;
  double P = 0, S = 0;
  int rows = 0;
  while (in >> lambda >> P >> S) {
    std::vector<double> d(6);
    for (double& x : d) in >> x;
    std::vector<float> dP(6), dS(6);
    EXPECT_NEAR(Spectrum_Chebyshev_Sum(p, lambda, a, dP), P, 2e-6) << lambda;
    EXPECT_NEAR(Spectrum_Chebyshev_Exp(p, lambda, a, dS), S, 2e-6 * S) << lambda;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(dP[i], d[i], 2e-6) << lambda << " " << i;
      EXPECT_NEAR(dS[i], -S * d[i], 1e-5 * S) << lambda << " " << i;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(Spectrum_Chebyshev_Exp(p, 1.3f, {}), 1.0f);
  EXPECT_EQ(Spectrum_Chebyshev_Sum(p, 1.3f, {}), 0.0f);
}

// The table: inside linear with the weights 1 - f and f on refined points,
// on a point its value with the whole weight (the last point included),
// outside 1 and not ok.
TEST(Incident_Spectrum, TableInterpolation) {
  const std::vector<float> x{1.0f, 2.0f, 4.0f}, y{10.0f, 20.0f, 40.0f};
  const std::vector<int> code{3, 0, 5};
  const struct {
    float lambda, value;
    bool ok;
    int c0, c1;
    float w0, w1;
  } cases[] = {{1.5f, 15.0f, true, 3, 0, 0.5f, 0.0f}, {3.0f, 30.0f, true, 0, 5, 0.0f, 0.5f},
               {1.0f, 10.0f, true, 3, 0, 1.0f, 0.0f}, {4.0f, 40.0f, true, 0, 5, 0.0f, 1.0f},
               {0.5f, 1.0f, false, 0, 0, 0.0f, 0.0f}, {4.5f, 1.0f, false, 0, 0, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    const Spectrum_Point r = Incident_Spectrum_Interpolate(x, y, code, c.lambda);
    EXPECT_FLOAT_EQ(r.value, c.value) << c.lambda;
    EXPECT_EQ(r.ok, c.ok) << c.lambda;
    EXPECT_EQ(r.code[0], c.c0) << c.lambda;
    EXPECT_EQ(r.code[1], c.c1) << c.lambda;
    EXPECT_FLOAT_EQ(r.weight[0], c.w0) << c.lambda;
    EXPECT_FLOAT_EQ(r.weight[1], c.w1) << c.lambda;
  }
}

struct Laue_Job : testing::Job {
  run::testing::Scratch_Folder dir;
  explicit Laue_Job(int nph = 1, int npatt = 1) : Job(nph, 40, 4, npatt) {
    rc.Work_Folder = dir.folder();
    for (int n = 1; n <= npatt; ++n) {
      auto& p = m.pattern(n);
      p.Uni = 10;
      p.Lambda_min = 0.8f;
      p.Lambda_max = 3.0f;
      p.Delta_SinT_Lamb = 0.002f;
      p.Intensity_Files = {n == 1 ? "a.int" : "b.int"};
      for (int k = 1; k <= nph; ++k) m.phase_pattern(k, n).Irf = 4;
    }
    for (int k = 1; k <= nph; ++k) {
      m.phase(k).Jbt = 0;
      orbelin::symmetry::Set_SpaceGroup("P 21 21 21", m.phase(k).Spg);
      pp(k).Irf = 4;
      pp(k).Rmub = 1.0f;
      pp(k).Dlim = 0.8f;
    }
  }
};

// Storage from the phase's top row, sigma 0 replaced by 2, d below dmin
// skipped (d = dmin kept), the absence (0 0 1) and a wavelength outside the
// spectrum excluded, the end mark 0 0 0 and the statistics of the
// observed ones; a second phase of the pattern reads nothing.
TEST(Laue_Reader, StoresFlagsAndCounts) {
  Laue_Job job(2);
  job.dir.write("a.int",
                "title\n"
                "! comment\n"
                " 1 2 3  100.0  5.0  0 1.0  0 10.0 1.2 0 0\n"
                " 2 0 0   16.0  0.0  0 0.8  0 10.0 1.5 0 0\n"
                " 3 0 0   50.0  1.0  0 0.7  0 10.0 1.5 0 0\n"
                " 0 0 1   40.0  1.0  0 2.0  0 10.0 1.5 0 0\n"
                " 1 1 1   90.0  3.0  0 1.1  0 10.0 3.5 0 0\n"
                " 0 0 0    0.0  0.0  0 1.0  0  0.0 1.0 0 0\n"
                " 4 4 4   90.0  3.0  0 1.1  0 10.0 1.5 0 0\n");
  Read_Laue_Data(job.rc, 1, 1);
  auto& A = job.rc.Arrays;
  auto& st = job.pp(1).Int_Stats;
  ASSERT_EQ(job.pp(1).Nrefl_Int, 4);
  const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(40, 1));
  EXPECT_EQ(c.h * 100 + c.k * 10 + c.l, 123);
  EXPECT_FLOAT_EQ(A.SIGM(39, 1), 2.0f);
  EXPECT_FLOAT_EQ(A.REFS(40, model::Refs_Column::Spacing, 1), 0.5f);
  EXPECT_FLOAT_EQ(A.REFS(40, model::Refs_Column::Alpha, 1), 1.2f);
  EXPECT_EQ(A.ICOD(40, 1), 1);
  EXPECT_EQ(A.ICOD(38, 1), 0);  // 0 0 1 absent in P 21 21 21
  EXPECT_EQ(A.ICOD(37, 1), 0);  // lambda 3.5
  EXPECT_EQ(A.IWW(37, 1), 1);
  EXPECT_EQ(st.Nobserv, 2);
  EXPECT_FLOAT_EQ(st.SumF2, 116.0f);
  EXPECT_FLOAT_EQ(st.SumF, 14.0f);
  EXPECT_FLOAT_EQ(st.MeanVariance, (25.0f + 4.0f) / 2.0f);
  Read_Laue_Data(job.rc, 1, 2);
  EXPECT_EQ(job.pp(2).Nrefl_Int, 0);
}

// A twinned phase takes the domain of each observation from the position of
// its file in the pattern's list; a file beyond the phase's domains stops
// the run naming the file and the line.
TEST(Laue_Reader, TwinDomainsByFile) {
  const std::string line = " 1 2 3  100.0  5.0  0 1.0  0 10.0 1.2 0 0\n";
  {
    Laue_Job job;
    job.m.phase(1).N_Domains = 2;
    job.m.pattern(1).Intensity_Files = {"a.int", "b.int"};
    job.dir.write("a.int", "t\n" + line);
    job.dir.write("b.int", "t\n" + line + line);
    Read_Laue_Data(job.rc, 1, 1);
    EXPECT_EQ(job.rc.Arrays.ICOD(40, 1), 1);
    EXPECT_EQ(job.rc.Arrays.ICOD(39, 1), 2);
    EXPECT_EQ(job.rc.Arrays.ICOD(38, 1), 2);
  }
  Laue_Job job;
  job.m.phase(1).N_Domains = 1;
  job.m.pattern(1).Intensity_Files = {"a.int", "b.int"};
  job.dir.write("a.int", "t\n" + line);
  job.dir.write("b.int", "t\n! c\n" + line);
  EXPECT_THROW(Read_Laue_Data(job.rc, 1, 1), run::Program_Stop);
  EXPECT_NE(job.cc.text().find("b.int, line 3: the file is domain 2 of a phase with 1 twin domains"),
            std::string::npos)
      << job.cc.text();
}

// A malformed line and indices outside -128..127 stop the run naming the
// file, the line and the item; an empty file stops with no reflection.
TEST(Laue_Reader, BadLinesStopTheRun) {
  const struct {
    std::string file, error;
  } cases[] = {{"t\n 1 2 3 100.0 5.0 0 1.0 0 10.0 x 0 0\n", "a.int, line 2: no lambda"},
               {"t\n 1 2 3 100.0 5.0 0 1.0\n", "a.int, line 2: no second auxiliary value"},
               {"t\n! c\n 1 200 3 100.0 5.0 0 1.0 0 10.0 1.2 0 0\n", "a.int, line 3: k = 200 is outside -128..127"},
               {"t\n", "No reflection read"}};
  for (const auto& c : cases) {
    Laue_Job job;
    job.dir.write("a.int", c.file);
    EXPECT_THROW(Read_Laue_Data(job.rc, 1, 1), run::Program_Stop) << c.error;
    EXPECT_NE(job.cc.text().find(c.error), std::string::npos) << job.cc.text();
  }
}

// The Laue tables follow the patterns and the job: the reflections are
// generated over the widest range of all Laue patterns, so that a second
// pattern reaching further than the first has every observation matched,
// and each pattern's tables hold its own rows; a later job with a larger
// pattern gets tables of its own size.
TEST(Laue_Tables, SizedForEveryPatternAndEveryJob) {
  Laue_Job job(1, 2);
  auto& m = job.m;
  orbelin::crystal::Build_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, m.phase(1).Cell);
  m.phase_pattern(1, 2).Rmub = 1.0f;
  m.phase_pattern(1, 2).Dlim = 0.8f;
  m.phase_pattern(1, 1).Contribution = m.phase_pattern(1, 2).Contribution = 1;
  // Observations h, k, l in 1..top (no absence in P 21 21 21) at 1 A.
  const auto write = [&](const char* name, int top) {
    std::string text = "title\n";
    int rows = 0;
    for (int h = 1; h <= top; ++h)
      for (int k = 1; k <= top; ++k)
        for (int l = 1; l <= top; ++l) {
          const double d = 1.0 / std::sqrt(h * h / 25.0 + k * k / 36.0 + l * l / 49.0);
          std::ostringstream line;
          line << h << ' ' << k << ' ' << l << " 100.0 5.0 0 " << d << " 0 10.0 1.0 0 0\n";
          text += line.str();
          ++rows;
        }
    job.dir.write(name, text);
    return rows;
  };
  const auto run_job = [&] {
    job.rc.State<Laue_Read_State>() = Laue_Read_State{};
    Read_Laue_Data(job.rc, 1, 1);
    Read_Laue_Data(job.rc, 2, 1);
    Setup_Laue_Spectrum(job.rc);
  };
  const auto expect_all_matched = [&](int n, int rows) {
    const Laue_Tables& T = job.rc.State<Laue_Tables>();
    ASSERT_EQ(job.m.phase_pattern(1, n).Nrefl_Int, rows) << "pattern " << n;
    ASSERT_EQ(T.listing[static_cast<std::size_t>(n - 1)].size(), static_cast<std::size_t>(rows)) << "pattern " << n;
    const std::vector<int>& match = T.match[static_cast<std::size_t>(n - 1)];
    for (int r = job.rc.Dims.MaxREFLX - rows + 1; r <= job.rc.Dims.MaxREFLX; ++r)
      EXPECT_NE(match[static_cast<std::size_t>(r)], 0) << "pattern " << n << " row " << r;
  };
  // Pattern 1 to sin(theta)/lambda 0.2 (h, k, l = 1), pattern 2 to 0.5.
  m.pattern(1).Thmin = 0.05f;
  m.pattern(1).Thmax = 0.2f;
  m.pattern(2).Thmin = 0.05f;
  m.pattern(2).Thmax = 0.5f;
  const int small = write("a.int", 1), large = write("b.int", 3);
  run_job();
  expect_all_matched(1, small);
  expect_all_matched(2, large);
  // The next job: pattern 1 now the larger one.
  m.pattern(1).Thmax = 0.5f;
  m.pattern(2).Thmax = 0.2f;
  write("a.int", 3);
  write("b.int", 1);
  run_job();
  expect_all_matched(1, large);
  expect_all_matched(2, small);
}

}  // namespace
}  // namespace engine::intensities
