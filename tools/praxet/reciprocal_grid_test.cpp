// The reciprocal-space grid: the binning, means and filling against numpy
// (tools/gen/praxet_fixtures.py) for pixels mapped by a linear formula, the
// file of a 10 x 10 x 10 grid, and the console dialogue.
#include "tools/praxet/reciprocal_grid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/text/binary_records.h"
#include "tools/praxet/fixtures_test.h"

namespace tools::praxet {
namespace {

namespace instrument = orbelin::instrument;
using testing::Scratch_Folder;

// Numor m of three frames of 32 x 32 pixels with the count
// ((7 ph + 3 pv + 5 f + 2 m) mod 23) + 0.9 of pixel (pv, ph) of frame f.
instrument::SXtal_Numor_Type grid_numor(int m) {
  instrument::SXtal_Numor_Type r;
  r.numor = 7001 + m;
  r.n_frames = 3;
  r.n_pixels = 1024;
  r.counts.resize(1024, 3);
  // Frames count from 1 but columns from 0. Pixel pv = 1, ph = 2 of frame 1 with m = 0 gives 14 +
  // 3 + 5 = 22, so 22.9 is stored in row 65, column 0. The 0.9 exposes a missing truncation, which
  // would raise the means by that much.
  for (int f = 1; f <= 3; ++f)
    for (int ph = 0; ph < 32; ++ph)
      for (int pv = 0; pv < 32; ++pv)
        r.counts(ph * 32 + pv, f - 1) = static_cast<float>((7 * ph + 3 * pv + 5 * f + 2 * m) % 23) + 0.9f;
  return r;
}

// Recovers m from the numor number, so it fits only records made by grid_numor. Pixel (0, 0) of
// frame 1 with m = 0 maps to (0.05, -0.02, 0.09), below the box of the binning test, so the
// rejection of outside pixels is exercised too.
orbelin::Vec3F linear_hkl(int pv, int ph, int f, const instrument::SXtal_Numor_Type& r) {
  const int m = r.numor - 7001;
  return {static_cast<float>(0.031 * ph + 0.007 * pv + 0.05 * f + 0.013 * m),
          static_cast<float>(0.004 * ph + 0.029 * pv - 0.02 * f),
          static_cast<float>(0.011 * ph - 0.006 * pv + 0.09 * f + 0.2 * m)};
}

TEST(ReciprocalGrid, BinningAgainstNumpyAndTheFile) {
  const std::vector<instrument::SXtal_Numor_Type> numors{grid_numor(0), grid_numor(1)};
  Hkl_Grid g;
  g.lo = {0.2f, 0.1f, 0.2f};
  g.hi = {1.1f, 0.9f, 0.7f};
  g.divisions = {10, 10, 10};
  // Bin_Numors reads step and never derives it from hi, so a direct caller has to set it.
  for (std::size_t i = 0; i < 3; ++i) g.step[i] = (g.hi[i] - g.lo[i]) / 10.0f;
  Bin_Numors(numors, 32, 32, linear_hkl, g);
  const auto expected = testing::lines_of(testing::read_file(testing::testdata("grid/expected.tsv")));
  ASSERT_EQ(g.values.size(), expected.size());
  int filled = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const double e = std::stod(expected[k]);
    // The relative part suits the filled cells; the absolute part leaves some room where the
    // expected value is 0.
    EXPECT_NEAR(g.values[k], e, 1e-5 * std::fabs(e) + 1e-6) << "cell " << k;
    filled += e > 0;
  }
  // Guards against a pass in which nearly every compared cell is empty.
  EXPECT_GT(filled, 100);
  Scratch_Folder dir;
  ASSERT_TRUE(Write_Hkl_Grid(dir / "g.bin", {0.1f, 0.2f, 0.3f, 90, 100, 110}, g));
  const std::string bytes = testing::read_file(dir / "g.bin");
  // 80 bytes of text, five reals and three integers make 112; the 1000 cells add 4000.
  ASSERT_EQ(bytes.size(), 4112u);
  EXPECT_EQ(bytes.substr(0, 80), std::string("Z_HKL Binary File") + std::string(63, ' '));
  std::istringstream in(bytes.substr(80));
  float a = 0, alpha = 0, beta = 0, gamma_skip = 0, v = 0;
  int n1 = 0, n2 = 0, n3 = 0;
  ASSERT_TRUE(orbelin::text::binary::Get_Real32(in, a));
  EXPECT_FLOAT_EQ(a, 10.0f);
  // The second and third lengths are read just to move the stream on to the angles.
  ASSERT_TRUE(orbelin::text::binary::Get_Real32(in, gamma_skip) && orbelin::text::binary::Get_Real32(in, gamma_skip));
  ASSERT_TRUE(orbelin::text::binary::Get_Real32(in, alpha) && orbelin::text::binary::Get_Real32(in, beta));
  EXPECT_FLOAT_EQ(alpha, 90.0f);
  EXPECT_FLOAT_EQ(beta, 100.0f);
  ASSERT_TRUE(orbelin::text::binary::Get_Int32(in, n1) && orbelin::text::binary::Get_Int32(in, n2) &&
              orbelin::text::binary::Get_Int32(in, n3));
  EXPECT_EQ(n1 * n2 * n3, 1000);
  ASSERT_TRUE(orbelin::text::binary::Get_Real32(in, v));
  EXPECT_FLOAT_EQ(v, g.values[0]);
}

// Sets the shared instrument state anew for every instance, so a test does not depend on what an
// earlier one left there. The console text gathers in out over the runs of one instance.
struct Dialogue {
  Scratch_Folder dir;
  std::vector<instrument::SXtal_Numor_Type> numors;
  std::ostringstream out;
  Dialogue() {
    // A diagonal of 0.1 describes a cubic cell of edge 10 with right angles, which the dialogue
    // test looks for in the printed cell parameters.
    instrument::Set_Current_Instrm_UB(1.0f, {{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}});
    instrument::Set_Diffractometer_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
    for (int m = 0; m < 2; ++m) {
      auto r = grid_numor(m);
      r.scan_type = "omega";
      r.angles = {0, 0, 10, 30, 0};
      r.frame_values.resize(4, 3);
      // The second numor carries on where the first stops: 10, 10.5, 11 and then 11.5, 12, 12.5.
      for (int f = 0; f < 3; ++f) r.frame_values(3, f) = 10.0f + 0.5f * static_cast<float>(f + 3 * m);
      // These wide limits start the range search, so the printed range is exactly -100 to 100 as
      // long as no detector corner falls outside it.
      r.hkl_min = {-100, -100, -100};
      r.hkl_max = {100, 100, 100};
      numors.push_back(r);
    }
  }
  bool run(const std::string& answers) {
    std::istringstream in(answers);
    int status = 0;
    return Reciprocal_Grid_Of_Numors(numors, 2, status, in, out, dir.path());
  }
};

TEST(ReciprocalGrid, DialogueWarningsAndTheFile) {
  Dialogue d;
  // The first box starts at -101, below the range. The second has h from 0 to 0, so its limits are
  // not in order. The third is accepted, but 1000 x 1000 x 1000 cells need 4000000000 bytes and
  // the divisions are asked again; 10 x 10 x 10 then ends the dialogue.
  ASSERT_TRUE(d.run("-101 0 0\n1 1 1\n0 0 0\n0 1 1\n-100 -100 -100\n100 100 100\n"
                    "1000 1000 1000\n10 10 10\n"));
  const std::string out = d.out.str();
  EXPECT_NE(out.find(" => HKL range, hmin=(-100.000-100.000-100.000)   hmax=( 100.000 100.000 100.000)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" => Warning! given hmin,hmax out of range!"), std::string::npos);
  EXPECT_NE(out.find(" => Warning! All hmin components have to be lower than hmax components!"),
            std::string::npos);
  EXPECT_NE(out.find(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ..."),
            std::string::npos);
  EXPECT_NE(out.find(" => Cell parameters:    10.0000   10.0000   10.0000   90.00   90.00   90.00"),
            std::string::npos);
  EXPECT_EQ(d.dir.files(), std::set<std::string>{"Z_hkl_007001_007002.bin"});
  EXPECT_EQ(testing::read_file(d.dir / "Z_hkl_007001_007002.bin").size(), 4112u);
}

TEST(ReciprocalGrid, TheEndOfInputEndsTheDialogue) {
  // The input stops at the first question, then at the range asked again after a refused box, then
  // at the divisions. The last case leaves through a different return but prints the same text.
  for (const char* answers : {"", "-101 0 0\n1 1 1\n", "-100 -100 -100\n100 100 100\n"}) {
    Dialogue d;
    EXPECT_FALSE(d.run(answers));
    EXPECT_NE(d.out.str().find(" => End of input: no grid written"), std::string::npos);
    EXPECT_TRUE(d.dir.files().empty());
  }
}

// Through the program: a UB file of three rows and no wavelength gives the
// file's matrix and the first numor's wavelength.
TEST(ReciprocalGrid, TheProgramTakesTheUbMatrixOfTheFile) {
  Scratch_Folder data, out;
  std::filesystem::copy_file(std::string(QUORVANE_TESTDATA) + "/../../../orbelin/instrument/testdata/numors/nx07",
                             data / "007001");
  testing::write_file(out / "ub.raf", "0.1 0 0\n0 0.1 0\n0 0 0.1\n");
  // The input ends at the first question: no grid, a failed run.
  testing::Program_Run p(out, "");
  EXPECT_EQ(p.command("-ins nx07 -num 7001 -dir " + data.path() + " -mat " + (out / "ub.raf")), 1);
  EXPECT_NE(p.console().find(" => Now we have to construct I(qh,qk,ql)"), std::string::npos);
  EXPECT_NE(p.console().find(" => End of input: no grid written"), std::string::npos);
  // The matrix is still readable here because the command runs inside the test process and sets
  // the same shared state.
  EXPECT_FLOAT_EQ(instrument::Current_UB.ub[1][1], 0.1f);
  EXPECT_NEAR(instrument::Current_UB.wave, 0.958413959f, 1e-6);
  // Just the matrix file put there by the test remains, so the failed run left no partial grid
  // behind.
  EXPECT_EQ(out.files(), std::set<std::string>{"ub.raf"});
}

}  // namespace
}  // namespace tools::praxet
