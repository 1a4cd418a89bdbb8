#include "engine/physics/broadening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "engine/physics/test_support_test.h"
#include "orbelin/crystal/cell.h"

namespace engine::physics {
namespace {

using testing::read_rows;
using testing::Test_Context;

constexpr float kF = 1.8203743e-4f;  // the constant-wavelength strain factor

// A phase of the given cell in pattern 1 (2theta, lambda 1.54), with its
// quadratic form.
struct Phase_Setup {
  Test_Context t;
  Mat3F Q{};
  explicit Phase_Setup(const std::array<float, 6>& cell) {
    model::Pattern_Record& p = t.rc.Model.pattern(1);
    p.Uni = 0;
    p.Lambda1 = 1.54f;
    p.Lambda2 = 1.544f;
    model::Phase_Pattern_Record& pp = t.rc.Model.phase_pattern(1, 1);
    pp.Phase_Cell = cell;
    model::Phase_Record& ph = t.rc.Model.phase(1);
    orbelin::crystal::Build_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                         ph.Cell, 'A');
    const auto& g = ph.Cell.GR;
    Q[0][0] = g[0][0];
    Q[1][1] = g[1][1];
    Q[2][2] = g[2][2];
    Q[1][2] = 2 * g[1][2];
    Q[0][2] = 2 * g[0][2];
    Q[0][1] = 2 * g[0][1];
    for (int j = 0; j < 6; ++j) pp.slot(model::Phase_Slot::Cell_A + j).value = std::array<float, 6>{Q[0][0], Q[1][1], Q[2][2], Q[1][2], Q[0][2], Q[0][1]}[static_cast<std::size_t>(j)];
  }
  model::Phase_Record& ph() { return t.rc.Model.phase(1); }
  model::Phase_Pattern_Record& pp() { return t.rc.Model.phase_pattern(1, 1); }
  float sq(const Vec3F& h) const {
    float s = 0;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = i; j < 3; ++j) s += Q[i][j] * h[i] * h[j];
    return s;
  }
  float strain(const Vec3F& h, Broadening_Derivs* d = nullptr) { return STRAIN(t.rc, 1, 1, h, 1, sq(h), Q, d); }
  float size(const Vec3F& h, Broadening_Derivs* d = nullptr) {
    return Size_Broadening(t.rc, 1, 1, 1, h, 1, sq(h), Q, d);
  }
  float shift(const Vec3F& h, Broadening_Derivs* d = nullptr) {
    return Peak_Shift_HKL(t.rc, 1, 1, 1, h, 1, 0.3f, sq(h), Q, d);
  }
};

const std::array<float, 6> kCubic{4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
const std::array<float, 6> kMono{5.1f, 6.3f, 7.2f, 90.0f, 104.0f, 90.0f};

TEST(StrainTest, EdgeCases) {
  Phase_Setup s(kCubic);
  s.ph().Str = 0;
  s.ph().Strain_Model = 0;
  s.pp().slot(model::Phase_Slot::Str1).value = 3.0f;
  EXPECT_EQ(s.strain({1, 2, 3}), 0.0f);
  struct Zero {
    int model;
    Vec3F h;
  };
  for (const Zero& z : {Zero{1, {2, 2, 1}}, Zero{1, {2, -2, 3}}, Zero{2, {0, 1, 1}}, Zero{3, {1, -1, 2}}}) {
    s.ph().Strain_Model = z.model;
    EXPECT_EQ(s.strain(z.h), 0.0f) << z.model;
  }
  s.ph().Strain_Model = 9;
  s.pp().slot(model::Phase_Slot::Str2).value = 0.25f;
  EXPECT_FLOAT_EQ(s.strain({0, 0, 2}), 3.25f);
  // Quartic form of Laue 14 along (h, 0, 0): F p1 a^4 whatever h.
  s.ph().Str = 1;
  s.ph().Strain_Model = 14;
  for (float h : {1.0f, 2.0f, 5.0f}) EXPECT_NEAR(s.strain({h, 0, 0}), kF * 3.0f * 256.0f, 1e-6f);
  // Harmonics of Laue 14 along [100]: K41 = 1, K61 = 0.5625, K81 = 1.
  s.ph().Str = 4;
  for (int j = 0; j < 15; ++j) s.pp().slot(model::Phase_Slot::Strain + j).value = 0.0f;
  s.pp().slot(model::Phase_Slot::Str1).value = 1.0f;
  Broadening_Derivs d{};
  s.strain({2, 0, 0}, &d);
  EXPECT_NEAR(d[1] / (2 * kF), 1.0f, 1e-5f);
  EXPECT_NEAR(d[2] / (2 * kF), 0.5625f, 1e-5f);
  EXPECT_NEAR(d[3] / (2 * kF), 1.0f, 1e-5f);
  s.ph().Strain_Model = 0;
  EXPECT_EQ(s.strain({2, 0, 0}, &d), 0.0f);
  // Spread model with every sigma 0.
  s.ph().Str = 2;
  s.pp().slot(model::Phase_Slot::Str1).value = 0.0f;
  EXPECT_EQ(s.strain({1, 2, 3}, &d), 0.0f);
  for (float v : d) EXPECT_EQ(v, 0.0f);
  // The last slot passes, one more stops the run.
  const int max = s.t.rc.Dims.MaxREFLX;
  EXPECT_NO_THROW(STRAIN(s.t.rc, 1, max, {1, 0, 0}, 1, 1.0f, s.Q));
  EXPECT_THROW(STRAIN(s.t.rc, 1, max + 1, {1, 0, 0}, 1, 1.0f, s.Q), run::Program_Stop);
  EXPECT_NE(s.t.out.str().find("Too many reflections passed to STRAIN!"), std::string::npos);
}

// Every model's derivatives against central differences of its term.
TEST(StrainTest, DerivativesByEveryModel) {
  struct Model {
    int str, model;
  };
  std::vector<Model> models;
  for (int m = 1; m <= 11; ++m) models.push_back({0, m});
  for (int m : {1, 2, -2, 3, 4, 6, 8, 13}) models.push_back({1, m});
  for (int m : {1, 2, -2, 3, 4, 5, 6, 7, 11, 12, 13, 14}) models.push_back({4, m});
  models.push_back({2, 3});  // spread, monoclinic form
  models.push_back({2, 9});  // spread, hexagonal form
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.2f, 1.5f);
  for (const Model& md : models) {
    Phase_Setup s(kMono);
    s.ph().Str = md.str;
    s.ph().Strain_Model = md.model;
    s.ph().Laue = md.model;
    s.ph().Strain_Axis = {1.0f, 0.5f, 0.2f, s.sq({1.0f, 0.5f, 0.2f})};
    for (int j = 0; j < 15; ++j) s.pp().slot(model::Phase_Slot::Strain + j).value = u(gen) * (md.str == 2 && j >= 4 ? 20.0f : 1.0f);
    const Vec3F h{3.0f, 1.0f, 2.0f};
    Broadening_Derivs d{};
    const float t0 = s.strain(h, &d);
    for (int j = 0; j < 15; ++j) {
      float& p = s.pp().slot(model::Phase_Slot::Strain + j).value;
      const float v = p, e = 1e-3f * std::max(1.0f, std::abs(v));
      p = v + e;
      const double tp = s.strain(h);
      p = v - e;
      const double tm = s.strain(h);
      p = v;
      const double num = (tp - tm) / (2 * e);
      EXPECT_NEAR(d[static_cast<std::size_t>(j)], num, 2e-3 * std::abs(t0) + 1e-3 * std::abs(num) + 1e-9)
          << "Str " << md.str << " model " << md.model << " parameter " << j + 1;
    }
  }
}

// Equivalent reflections get the same strain, size and shift terms in every
// Laue class, for the quartic forms, the harmonics and the shift forms;
// equivalents from cctbx.
TEST(BroadeningTest, EquivalentReflectionsBroadenedAlike) {
  // The size harmonics of each class, in the rows' order (0: none whose
  // every term is invariant there).
  const int size_code[15] = {22, 15, 0, 18, 21, 0, 20, 16, 20, 16, 0, 19, 0, 17, 0};
  for (const auto& r : read_rows("laue_equivalents.tsv")) {
    const int laue = static_cast<int>(r[0]);
    Phase_Setup s({static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3]),
                   static_cast<float>(r[4]), static_cast<float>(r[5]), static_cast<float>(r[6])});
    std::mt19937 gen(static_cast<unsigned>(laue + 20));
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int j = 0; j < 15; ++j) s.pp().slot(model::Phase_Slot::Strain + j).value = u(gen);
    for (int j = 1; j <= 9; ++j) s.pp().slot(model::Phase_Slot::Size + (j - 1)).value = u(gen);
    for (int j = 0; j < 47; ++j) s.pp().slot(model::Phase_Slot::Shift1 + j).value = u(gen);  // shifts, sizes, D2, D4
    const int n = static_cast<int>(r[7]);
    std::vector<Vec3F> eq;
    for (int i = 0; i < n; ++i)
      eq.push_back({static_cast<float>(r[8 + 3 * i]), static_cast<float>(r[9 + 3 * i]),
                    static_cast<float>(r[10 + 3 * i])});
    auto check = [&](const char* what, const std::function<float(const Vec3F&)>& f) {
      const float ref = f(eq[0]);
      for (const Vec3F& h : eq)
        EXPECT_NEAR(f(h), ref, 2e-5f * std::abs(ref) + 1e-7f)
            << what << " Laue " << laue << " at " << h[0] << " " << h[1] << " " << h[2];
    };
    s.ph().Str = 1;
    s.ph().Strain_Model = laue;
    check("quartic", [&](const Vec3F& h) { return s.strain(h); });
    s.ph().Str = 4;
    check("harmonics", [&](const Vec3F& h) { return s.strain(h); });
    s.ph().Str = 0;
    const int li = laue < 0 ? 2 : laue - 1 + (laue >= 3 ? 1 : 0);
    if (const int code = size_code[li]; code != 0) {
      s.ph().Size_Model = code;
      check("size harmonics", [&](const Vec3F& h) { return s.size(h); });
    }
    s.ph().ModS = laue == -2 ? -102 : 100 + laue;
    check("shift form", [&](const Vec3F& h) { return s.shift(h); });
  }
}

// Each harmonic is proportional to scipy's real spherical harmonic of its
// degree and order, the same constant in every direction.
TEST(BroadeningTest, HarmonicsAgainstScipy) {
  // (Laue list, position in it) of each (l, m, part) of the fixture, in its order.
  struct Where {
    int laue, index;
  };
  const Where where[] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {-2, 4}, {-2, 5}, {-2, 6},
                         {6, 3}, {6, 4}, {4, 3}, {4, 4}, {4, 5}, {7, 5}, {4, 6}, {4, 7}, {11, 4}, {11, 5}};
  const auto rows = read_rows("real_harmonics.tsv");
  ASSERT_EQ(rows.size(), std::size(where));
  Phase_Setup s({1, 1, 1, 90, 90, 90});
  s.ph().Str = 4;
  for (int j = 0; j < 15; ++j) s.pp().slot(model::Phase_Slot::Strain + j).value = 0.0f;
  s.pp().slot(model::Phase_Slot::Str1).value = 1.0f;  // S = Y00 = 1: slot j of D is 2 F Y_j
  for (std::size_t c = 0; c < rows.size(); ++c) {
    const auto& r = rows[c];
    s.ph().Strain_Model = where[c].laue;
    std::vector<double> mine, ref;
    for (std::size_t k = 0; k < 8; ++k) {
      const Vec3F h{static_cast<float>(r[3 + 4 * k]), static_cast<float>(r[4 + 4 * k]),
                    static_cast<float>(r[5 + 4 * k])};
      Broadening_Derivs d{};
      s.strain(h, &d);
      mine.push_back(d[static_cast<std::size_t>(where[c].index)] / (2.0 * kF));
      ref.push_back(r[6 + 4 * k]);
    }
    std::size_t big = 0;
    for (std::size_t k = 1; k < 8; ++k)
      if (std::abs(ref[k]) > std::abs(ref[big])) big = k;
    const double ratio = mine[big] / ref[big];
    for (std::size_t k = 0; k < 8; ++k)
      EXPECT_NEAR(mine[k], ratio * ref[k], 3e-4 * std::abs(ratio * ref[big]))
          << "l m " << r[0] << " " << r[1] << " direction " << k;
  }
}

TEST(SizeTest, EdgeCasesAndConditions) {
  Phase_Setup s(kCubic);
  s.pp().slot(model::Phase_Slot::LorSiz).value = 2.0f;
  const float N = 0.036475625f * 1.54f;
  // Str 2 takes the quadratic form whatever the size model.
  s.ph().Str = 2;
  s.ph().Size_Model = 17;
  for (int j = 1; j <= 6; ++j) s.pp().slot(model::Phase_Slot::Size + (j - 1)).value = static_cast<float>(j);
  const Vec3F h{1, 2, 3};
  EXPECT_NEAR(s.size(h), N / s.sq(h) * (1 + 2 * 4 + 3 * 9 + 4 * 12 + 5 * 6 + 6 * 4), 1e-5f);
  s.ph().Str = 0;
  s.ph().Size_Model = 0;
  EXPECT_EQ(s.size(h), 0.0f);
  for (int iso : {-12, 40}) {
    s.ph().Size_Model = iso;
    EXPECT_FLOAT_EQ(s.size(h), N * 1.0f) << iso;
  }
  s.ph().Size_Model = 11;  // h = 2.4 and k = 1.6 are both nearest to 2
  EXPECT_EQ(s.size({2.4f, 1.6f, 0.0f}), 0.0f);
  s.ph().Size_Model = -14;
  EXPECT_EQ(s.size({1, 1, 1}), 0.0f);
  EXPECT_EQ(s.size({2, 0, 0}), 0.0f);
  EXPECT_GT(s.size({1, 1, 0}), 0.0f);
  EXPECT_GT(s.size({2, 1, 0}), 0.0f);
  // hkl conditions: n1 = n2 = 1, n3 = 0, n4 = 3, n5 = 1.
  s.ph().Size_Model = -2;
  model::Size_Condition c;
  c.R = {1, 1, 0, 3, 1};
  s.ph().Size_Conditions = {c, c};
  s.ph().General_Size_Count = 0;
  EXPECT_GT(s.size({1, 0, 0}), 0.0f);
  EXPECT_EQ(s.size({1, 1, 0}), 0.0f);
  EXPECT_GT(s.size({-2, 0, 0}), 0.0f);
  // With a first condition of n1 = n2 = n3 = 0 counted in Zs only it is examined.
  model::Size_Condition g;
  g.R = {0, 0, 0, 2, 1};  // S = 0 never matches (0 - 1 not a multiple of 2)
  s.ph().Size_Conditions = {g, c};
  s.ph().General_Size_Count = 1;
  EXPECT_EQ(s.size({1, 0, 0}), 0.0f);
  // The derivative vector is cleared also when the result is 0.
  Broadening_Derivs d;
  d.fill(5.0f);
  s.size({1, 0, 0}, &d);
  for (float v : d) EXPECT_EQ(v, 0.0f);
}

TEST(ShiftTest, ConditionsAndModels) {
  Phase_Setup s(kCubic);
  model::Shift_Condition a, b;
  a.N = {1, 0, 0, 2, 1};  // S odd matches; S = 0 ends the search
  b.N = {0, 1, 0, 1, 1};
  s.ph().ModS = -2;
  s.ph().Shift_Conditions = {a, b};
  s.pp().slot(model::Phase_Slot::Shf).value = 0.5f;
  s.pp().slot(model::Phase_Slot::Shf + 1).value = 0.25f;
  const float bfac = 0.02f * 0.3f / s.sq({1, 1, 0});
  EXPECT_NEAR(s.shift({1, 1, 0}), bfac * 0.5f, 1e-7f);
  EXPECT_EQ(s.shift({0, 1, 0}), 0.0f);  // S = 0 for the first condition: no shift
  EXPECT_EQ(Shift_Derivative_Slots(s.ph()), (std::vector<model::Phase_Slot>{model::Phase_Slot::Shf, model::Phase_Slot::Shf + 1}));
  // ModS 2 at 2theta = 90: tan(theta) = 1 and Shv = Shift1 coeff(hkl).
  s.ph().ModS = 2;
  s.pp().slot(model::Phase_Slot::Shift1).value = 0.7f;
  auto& C = s.t.rc.Arrays.HKL_COEF;
  C.rows = 4;
  C.cols = 1;
  C.data.assign(4, 0.0f);
  C(1, 1) = 3.0f;
  const float sq90 = 2.0f / (1.54f * 1.54f);  // sin^2 theta = 1/2
  EXPECT_NEAR(Peak_Shift_HKL(s.t.rc, 1, 1, 1, {1, 0, 0}, 1, 1.0f, sq90, s.Q), 0.7f * 3.0f, 1e-5f);
  // The set-up refuses n4 = 0, naming the phase and the condition.
  model::Shift_Condition z;
  z.N = {1, 1, 0, 0, 1};
  s.ph().ModS = -2;
  s.ph().Shift_Conditions = {a, z};
  const std::string fault = Broadening_Setup_Fault(s.ph(), 3);
  EXPECT_NE(fault.find("Shift condition 2 of phase 3"), std::string::npos) << fault;
  EXPECT_TRUE(Broadening_Setup_Fault(model::Phase_Record{}, 1).empty());
}

// Size and shift derivatives against central differences of their models.
TEST(BroadeningTest, SizeAndShiftDerivatives) {
  Phase_Setup s(kMono);
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(0.3f, 1.2f);
  for (int j = 0; j < 47; ++j) s.pp().slot(model::Phase_Slot::Shift1 + j).value = u(gen);  // shifts, sizes, D2, D4
  s.ph().Size_Axis = {0.0f, 1.0f, 0.0f, s.sq({0, 1, 0})};
  s.ph().Shift_Axis = {1.0f, 0.0f, 1.0f, s.sq({1, 0, 1})};
  const Vec3F h{3, 1, 2};
  auto check = [&](const char* what, int first, const std::vector<model::Phase_Slot>& slots,
                   const std::function<float(Broadening_Derivs*)>& f) {
    Broadening_Derivs d{};
    f(&d);
    for (std::size_t j = 0; j < slots.size(); ++j) {
      float& p = s.pp().slot(slots[j]).value;
      const float v = p;
      p = v + 1e-2f;
      const double fp = f(nullptr);
      p = v - 1e-2f;
      const double fm = f(nullptr);
      p = v;
      EXPECT_NEAR(d[j], (fp - fm) / 2e-2, 1e-3 * std::abs(d[j]) + 1e-8) << what << " " << first << " slot " << model::Slot_Number(slots[j]);
    }
  };
  for (int code : {1, -1, 15, 16, 17, 18, 19, 20, 21, 22, 30}) {
    s.ph().Size_Model = code;
    std::vector<model::Phase_Slot> slots;
    for (int j = 0; j < 9; ++j) slots.push_back(model::Phase_Slot::Size + j);
    check("size", code, slots, [&](Broadening_Derivs* d) { return s.size(h, d); });
  }
  for (int mods : {1, -1, 101, 102, -102, 103, 105, 107, 110, 114}) {
    s.ph().ModS = mods;
    check("shift", mods, Shift_Derivative_Slots(s.ph()), [&](Broadening_Derivs* d) { return s.shift(h, d); });
  }
}

}  // namespace
}  // namespace engine::physics
