#include "engine/run/work_arrays.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/run/allocation.h"
#include "engine/run/table_schema.h"
#include "engine/run/test_support_test.h"

namespace engine::run {
namespace {

using testing::Captured_Context;

TEST(WorkArrays, DefaultLimitsOnePattern) {
  Captured_Context cc;
  cc.rc.Model.NPATT = 1;
  Allocate_Refinement_Arrays(cc.rc);
  EXPECT_EQ(cc.rc.Memory_Total, 12506813);
  const Work_Arrays& a = cc.rc.Arrays;
  EXPECT_EQ(a.VAR.cols, 2u);  // at least two columns
  EXPECT_EQ(a.TXV.rows, 70001u);  // room for row NPTS + 1
  EXPECT_EQ(a.Y.rows, 70000u);
  EXPECT_EQ(a.RJAC.rows * a.RJAC.cols, 250000u);
  EXPECT_EQ(a.VALX.data.size(), 501u);
  EXPECT_FLOAT_EQ(a.WGHT(1).Values[0], 0.2f);
  EXPECT_FLOAT_EQ(a.WGHT(1).Values[5], 1.0f / 3.0f);
  EXPECT_EQ(a.Code_ph.cols, 80u);
  EXPECT_EQ(cc.text(), "");
}

TEST(WorkArrays, PatternsSimulatedAnnealingAndRelease) {
  Captured_Context cc;
  cc.rc.Dims = {100, 50, 10, 20};
  cc.rc.Model.NPATT = 3;
  Allocate_Refinement_Arrays(cc.rc);
  EXPECT_EQ(cc.rc.Arrays.VAR.cols, 3u);
  const long long before = cc.rc.Memory_Total;
  Allocate_SimAnneal_Arrays(cc.rc);
  EXPECT_EQ(cc.rc.Arrays.Y.rows, 100u);
  EXPECT_EQ(cc.rc.Arrays.Y.cols, 2u);
  EXPECT_EQ(cc.rc.Memory_Total, before - 4 * 100 * 3);
  Deallocate_Refinement_Arrays(cc.rc);
  EXPECT_FALSE(cc.rc.Arrays.RJAC.allocated);
  EXPECT_EQ(cc.rc.Memory_Total, before - 4 * 100 * 3);  // not changed by the release
  // Allocating again after the release works; never-allocated arrays are
  // released without a word.
  Allocate_Refinement_Arrays(cc.rc);
  Run_Context fresh;
  Deallocate_Refinement_Arrays(fresh);
  EXPECT_EQ(cc.text(), "");
}

TEST(WorkArrays, FailureReportsTheArrayAndTheTotalBeforeIt) {
  Captured_Context cc;
  cc.rc.Dims.MaxPARAM = 10000;
  cc.rc.Model.NPATT = 1;
  cc.rc.Memory_Limit = 100'000'000;  // RJAC alone would need 400 MB
  EXPECT_THROW(Allocate_Refinement_Arrays(cc.rc), Program_Stop);
  // Arrays 1 to 14 for MaxPARAM 10000: 20 + 7 * 4 + 1 + 3 * 4 + 2 * 4 bytes per parameter.
  EXPECT_EQ(cc.text(),
            " => Error allocating RJAC\n"
            " =>     Already allocated memory:     690000 bytes\n"
            " =>     Deallocation of memory and stop proceeds\n");
  EXPECT_FALSE(cc.rc.Arrays.NAMPAR.allocated);
}

TEST(WorkArrays, ArraysStillAllocatedFail) {
  Captured_Context cc;
  cc.rc.Dims = {10, 10, 10, 10};
  cc.rc.Model.NPATT = 1;
  Allocate_Refinement_Arrays(cc.rc);
  EXPECT_THROW(Allocate_Refinement_Arrays(cc.rc), Program_Stop);
  EXPECT_EQ(cc.text().substr(0, 27), " => Error allocating NAMPAR");
}

// The packed code of every phase and both wavelengths, at the ends of the
// index range, and the code 0 of an empty slot.
TEST(ReflectionCode, RoundTripOfEveryPhase) {
  for (int phase = 1; phase <= 16; ++phase)
    for (int w : {1, 2})
      for (auto hkl : {std::array<int, 3>{-128, 0, 127}, {5, -7, 3}, {127, 127, -128}}) {
        const int code = Reflection_Code{phase, w, hkl[0], hkl[1], hkl[2]}.Encode();
        EXPECT_EQ(code < 0, phase > 8);
        const auto d = Reflection_Code::Decode(code);
        EXPECT_EQ(d.phase, phase);
        EXPECT_EQ(d.wavelength, w);
        EXPECT_EQ(d.h, hkl[0]);
        EXPECT_EQ(d.k, hkl[1]);
        EXPECT_EQ(d.l, hkl[2]);
      }
  EXPECT_TRUE(Reflection_Code::Indices_Fit(-128, 127, 0));
  EXPECT_FALSE(Reflection_Code::Indices_Fit(128, 0, 0));
  EXPECT_FALSE(Reflection_Code::Indices_Fit(0, -129, 0));
  EXPECT_EQ(Reflection_Code::Decode(0).phase, 0);
}


// Grown to higher limits, every work array keeps what it holds at the same
// indices (a pattern column of the point and reflection arrays, a column of
// the parameter matrix), the new places empty, and the memory count follows
// the counted bytes; refused by the memory limit, nothing changes.
TEST(WorkArrays, GrownToHigherLimitsKeepWhatTheyHold) {
  Captured_Context cc;
  cc.rc.Dims = {40, 30, 5, 7};
  cc.rc.Model.NPATT = 2;
  Allocate_Refinement_Arrays(cc.rc);
  Work_Arrays& a = cc.rc.Arrays;
  for (std::size_t n = 1; n <= 2; ++n) {
    for (std::size_t i = 1; i <= 40; ++i) a.TXV(i, n) = static_cast<float>(100 * n + i);
    for (std::size_t r = 1; r <= 30; ++r) {
      a.FF(r, n) = static_cast<float>(1000 * n + r);
      for (std::size_t c = 1; c <= 6; ++c) a.REFS_at(r, c, n) = static_cast<float>(10000 * n + 100 * c + r);
    }
  }
  for (std::size_t j = 1; j <= 5; ++j)
    for (std::size_t i = 1; i <= 5; ++i) a.RJAC(i, j) = static_cast<float>(10 * i + j);
  a.Mhv(3, 30) = {1.0f, 2.0f};
  a.VALX(5) = 7.0f;
  const model::Engine_Dimensions to{55, 44, 9, 11};
  Captured_Context refused;
  refused.rc.Dims = cc.rc.Dims;
  refused.rc.Model.NPATT = 2;
  Allocate_Refinement_Arrays(refused.rc);
  refused.rc.Memory_Limit = refused.rc.Memory_Total + 1;
  EXPECT_FALSE(Grow_Work_Arrays(refused.rc, to));
  EXPECT_EQ(refused.rc.Dims.MaxREFLX, 30);
  EXPECT_EQ(refused.rc.Arrays.FF.rows, 30u);
  const long long before = cc.rc.Memory_Total, counted = Work_Array_Bytes(cc.rc);
  ASSERT_TRUE(Grow_Work_Arrays(cc.rc, to));
  EXPECT_EQ(cc.rc.Dims.MaxPOINT, 55);
  EXPECT_EQ(cc.rc.Memory_Total - before, Work_Array_Bytes(cc.rc) - counted);
  EXPECT_EQ(a.TXV.rows, 56u);
  EXPECT_EQ(a.VAR.cols, 2u);
  EXPECT_EQ(a.refs_rows, 44u);
  for (std::size_t n = 1; n <= 2; ++n) {
    EXPECT_FLOAT_EQ(a.TXV(40, n), static_cast<float>(100 * n + 40));
    EXPECT_FLOAT_EQ(a.TXV(41, n), 0.0f);
    EXPECT_FLOAT_EQ(a.FF(30, n), static_cast<float>(1000 * n + 30));
    EXPECT_FLOAT_EQ(a.FF(31, n), 0.0f);
    for (std::size_t c = 1; c <= 6; ++c) {
      EXPECT_FLOAT_EQ(a.REFS_at(1, c, n), static_cast<float>(10000 * n + 100 * c + 1));
      EXPECT_FLOAT_EQ(a.REFS_at(30, c, n), static_cast<float>(10000 * n + 100 * c + 30));
      EXPECT_FLOAT_EQ(a.REFS_at(44, c, n), 0.0f);
    }
  }
  EXPECT_EQ(a.RJAC.rows, 9u);
  EXPECT_FLOAT_EQ(a.RJAC(5, 4), 54.0f);
  EXPECT_FLOAT_EQ(a.RJAC(9, 4), 0.0f);
  EXPECT_EQ(a.DERSTO.rows * a.DERSTO.cols, 99u);
  EXPECT_EQ(a.Mhv.cols, 44u);
  EXPECT_FLOAT_EQ(a.Mhv(3, 30).imag(), 2.0f);
  EXPECT_EQ(a.VALX.data.size(), 10u);
  EXPECT_FLOAT_EQ(a.VALX(5), 7.0f);
  EXPECT_EQ(a.Code_ph.cols, 80u);
}

}  // namespace
}  // namespace engine::run
