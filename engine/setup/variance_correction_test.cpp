// The variances of a pattern corrected from a weight file, against
// numpy.interp (tools/gen/variance_correction_check.py), and the ends of the
// correction: too few pairs, the file looked for, a variance not above 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/refine/test_support_test.h"
#include "engine/setup/setup_internal.h"

namespace engine::setup {
namespace {

struct Weighted {
  refine::testing::Scratch_Folder dir;
  refine::testing::Test_Context t;
  run::Run_Context& rc = t.rc;
  model::Pattern_Record& p = t.rc.Model.pattern(1);

  explicit Weighted(int npatt = 1) : t(npatt, 1, 40, 100, 10) {
    rc.Code = "job";
    rc.Work_Folder = dir.folder();
    for (int n = 0; n < npatt; ++n) {
      rc.Data_File[static_cast<std::size_t>(n)] = "pattern";
      rc.Model.pattern(n + 1).Iwg = 3;
    }
    t.open_listing(dir.folder() + "job.out");
  }
  // n points x0 + step (i - 1) of variance var (or var0 + X) in pattern q.
  void points(int n, float x0, float step, float var, bool plus_x, int q = 1) {
    rc.Model.pattern(q).NPTS = n;
    for (int i = 1; i <= n; ++i) {
      const float X = x0 + step * static_cast<float>(i - 1);
      rc.Arrays.TXV(static_cast<std::size_t>(i), static_cast<std::size_t>(q)) = X;
      rc.Arrays.VAR(static_cast<std::size_t>(i), static_cast<std::size_t>(q)) = plus_x ? var + X : var;
    }
  }
  // A weight file of the pairs (x0 + dx k, a + b x), k = 0..count-1.
  void weights(const std::string& name, const std::string& code_line, int count, double x0, double dx,
               double a, double b) {
    std::string text = "header of the weights\n" + code_line + "\n";
    char buf[64];
    for (int k = 0; k < count; ++k) {
      const double x = x0 + dx * k;
      std::snprintf(buf, sizeof buf, "%.6f %.6f\n", x, a + b * x);
      text += buf;
    }
    dir.write(name, text);
  }
  float var(int i) const { return rc.Arrays.VAR(static_cast<std::size_t>(i), 1); }
};

// Increasing (two-theta, the file in two-theta) and decreasing (time of
// flight, the file in s = 1/d) abscissae of the table's variable.
TEST(VarianceCorrection, EqualsNumpyInterpolationOfTheSquares) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/variance_correction.txt");
  std::string l;
  std::getline(in, l);
  struct Row {
    std::string name;
    int i;
    double X, var, V;
  };
  std::vector<Row> rows;
  for (Row r; in >> r.name >> r.i >> r.X >> r.var >> r.V;) rows.push_back(r);
  ASSERT_EQ(rows.size(), 42u);
  for (const std::string name : {"two-theta", "tof-s"}) {
    SCOPED_TRACE(name);
    Weighted w;
    if (name == "two-theta") {
      w.points(21, 10.0f, 0.5f, 100.0f, true);
      w.weights("pattern.wgt", "0 2.0", 8, 8.0, 2.0, 0.5, 0.1);
    } else {
      w.p.Uni = 1;
      w.p.slot(model::Pattern_Slot::Dtt1).value = 7000.0f;
      w.points(21, 5000.0f, 750.0f, 1000.0f, false);
      w.weights("pattern.wgt", "2, 0.5", 7, 0.3, 0.2, 1.0, 1.0);
    }
    detail::Apply_Variance_Correction(w.rc, 1);
    for (const Row& r : rows) {
      if (r.name != name) continue;
      EXPECT_NEAR(w.var(r.i), r.V, 2e-6 * r.V) << "point " << r.i;
    }
    const std::string out = w.t.listing();
    EXPECT_NE(out.find(" => File for modifying variances => pattern.wgt\n"
                       " => Variances are modified according to Var= Var(statistics) - fact * corr \n"),
              std::string::npos)
        << out;
    // The check files of the first pattern corrected: one line per point,
    // and one per corrected point.
    int lines = 0;
    std::istringstream t1(w.dir.read("test_var.xy"));
    for (std::string s; std::getline(t1, s);) ++lines;
    EXPECT_EQ(lines, 21);
    EXPECT_TRUE(w.dir.exists("test_var2.xy"));
  }
}

// Two patterns corrected in one run keep a pair of check files each: the
// first pattern's plain names, the later one's with its number (one fixed
// name for every pattern would leave the last pattern's only).
TEST(VarianceCorrection, EveryPatternKeepsItsCheckFiles) {
  Weighted w(2);
  w.points(21, 10.0f, 0.5f, 100.0f, true, 1);
  w.points(13, 10.0f, 0.5f, 100.0f, true, 2);
  w.weights("pattern.wgt", "0 2.0", 8, 8.0, 2.0, 0.5, 0.1);
  detail::Apply_Variance_Correction(w.rc, 1);
  detail::Apply_Variance_Correction(w.rc, 2);
  for (const auto& [file, lines] : {std::pair<std::string, int>{"test_var.xy", 21}, {"test_var_2.xy", 13}}) {
    ASSERT_TRUE(w.dir.exists(file)) << file;
    std::istringstream t(w.dir.read(file));
    int n = 0;
    for (std::string s; std::getline(t, s);) ++n;
    EXPECT_EQ(n, lines) << file;
  }
  EXPECT_TRUE(w.dir.exists("test_var2.xy"));
  EXPECT_TRUE(w.dir.exists("test_var2_2.xy"));
}

TEST(VarianceCorrection, EndsWithoutChangeOrStops) {
  {
    SCOPED_TRACE("five pairs are too few");
    Weighted w;
    w.points(10, 10.0f, 1.0f, 50.0f, false);
    w.weights("pattern.wgt", "0 1.0", 5, 8.0, 2.0, 1.0, 0.0);
    detail::Apply_Variance_Correction(w.rc, 1);
    EXPECT_EQ(w.var(3), 50.0f);
    EXPECT_NE(w.t.listing().find(" => WARNING: too small number of points in file => pattern.wgt\n"
                                 " => WARNING: corrected variances are not used!\n"),
              std::string::npos);
  }
  {
    SCOPED_TRACE("the pattern's own file is used, corr_var.wgt not looked at");
    Weighted w;
    w.points(10, 10.0f, 1.0f, 50.0f, false);
    w.weights("pattern.wgt", "0 1.0", 8, 8.0, 2.0, 1.0, 0.0);
    w.weights("corr_var.wgt", "0 1.0", 8, 8.0, 2.0, 3.0, 0.0);
    detail::Apply_Variance_Correction(w.rc, 1);
    EXPECT_FLOAT_EQ(w.var(3), 49.0f);
  }
  {
    SCOPED_TRACE("no file: the warning, nothing changed");
    Weighted w;
    w.points(10, 10.0f, 1.0f, 50.0f, false);
    detail::Apply_Variance_Correction(w.rc, 1);
    EXPECT_EQ(w.var(3), 50.0f);
    EXPECT_NE(w.t.listing().find(" => WARNING: File corr_var.wgt, for correcting variances, not found!"),
              std::string::npos);
  }
  {
    SCOPED_TRACE("a bad pair line ends the table, named by its line");
    Weighted w;
    w.points(10, 10.0f, 1.0f, 50.0f, false);
    w.weights("pattern.wgt", "0 1.0", 8, 8.0, 2.0, 1.0, 0.0);
    std::string text = w.dir.read("pattern.wgt");
    w.dir.write("pattern.wgt", text.substr(0, text.find("14.0")) + "14.0 abc\n");
    detail::Apply_Variance_Correction(w.rc, 1);
    EXPECT_NE(w.t.listing().find("the table of pattern.wgt ends at line 6"), std::string::npos)
        << w.t.listing();
    EXPECT_EQ(w.var(3), 50.0f);  // three pairs left: too few
  }
  {
    SCOPED_TRACE("a variance not above 0 stops the run before any is replaced");
    Weighted w;
    w.points(10, 10.0f, 1.0f, 50.0f, false);
    w.weights("pattern.wgt", "0 1.0", 8, 8.0, 2.0, 1.0, 1.0);  // value 1 + x: (1 + 15)^2 > 50
    EXPECT_THROW(detail::Apply_Variance_Correction(w.rc, 1), run::Program_Stop);
    EXPECT_NE(w.t.text().find("with the correction of pattern.wgt (lines"), std::string::npos) << w.t.text();
    EXPECT_EQ(w.var(1), 50.0f);
  }
}

}  // namespace
}  // namespace engine::setup
