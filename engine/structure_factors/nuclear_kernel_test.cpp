// The nuclear kernel against cctbx's direct summation, its derivatives
// against central differences, and the cases of its contract.
#include "engine/structure_factors/nuclear_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/control/read_pcr.h"
#include "engine/structure_factors/kernels.h"
#include "engine/structure_factors/species.h"
#include "engine/structure_factors/test_support_test.h"
#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::structure_factors {
namespace {

using testing::Fixture_Structure;
using testing::Read_Structures;
using testing::Structure_Context;

const Fixture_Structure& structure(const std::string& name) {
  static const std::vector<Fixture_Structure> all = Read_Structures();
  for (const auto& s : all)
    if (s.name == name) return s;
  ADD_FAILURE() << "no structure " << name;
  return all.front();
}

// F^2 of the reflection for phase 1 of pattern 1 of the context.
float fc2_of(run::Run_Context& rc, const testing::Fixture_Reflection& r) {
  const model::Phase_Record& ph = rc.Model.phase(1);
  const orbelin::Vec3F h{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
  return StrFac_Jbt0(rc, 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(r.s2));
}

float fc2(Structure_Context& s, const testing::Fixture_Reflection& r, bool dbl, int slot = 1) {
  const model::Phase_Record& ph = s.m().phase(1);
  const orbelin::Vec3F h{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
  const auto f = dbl ? StrFac_Jbt0_Double : StrFac_Jbt0;
  return f(s.rc(), 1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(r.s2));
}

// Every structure and reflection (two of them in groups whose centre lies off
// the origin): the Friedel average in both precisions, and |F(h)|^2 for the
// single-reflection case of the acentric structure.
TEST(NuclearKernel, AgreesWithCctbxDirectSummation) {
  for (const std::string name : {"pbso4", "corundum", "c2c", "p1bar", "p212121", "spinel1", "pbo1"}) {
    const Fixture_Structure& f = structure(name);
    Structure_Context s(f);
    double largest = 0;
    for (const auto& r : f.refl) largest = std::max(largest, r.friedel);
    for (const auto& r : f.refl) {
      const double tol = 2.0e-5 * largest + 2.0e-5 * r.friedel;
      EXPECT_NEAR(fc2(s, r, false), r.friedel, 10.0 * tol) << name << " " << r.h << r.k << r.l;
      EXPECT_NEAR(fc2(s, r, true), r.friedel, tol) << name << " " << r.h << r.k << r.l;
    }
  }
  const Fixture_Structure& f = structure("p212121");
  Structure_Context s(f);
  s.m().phase_pattern(1, 1).Irf = 4;
  double differ = 0;
  for (const auto& r : f.refl) {
    EXPECT_NEAR(fc2(s, r, true), r.exact, 1.0e-5 * r.exact + 1.0e-3) << r.h << r.k << r.l;
    differ = std::max(differ, std::abs(r.exact - r.friedel) / r.friedel);
  }
  EXPECT_GT(differ, 0.05);  // the case tells the two forms apart
  // Integrated intensities of peak clusters (data type 2) keep the Friedel
  // average.
  s.m().phase_pattern(1, 1).Itypdata = 2;
  for (const auto& r : f.refl)
    EXPECT_NEAR(fc2(s, r, true), r.friedel, 1.0e-5 * r.friedel + 1.0e-3) << r.h << r.k << r.l;
}

// Derivatives of F^2 by x, y, z, B, Occ and the betas against central
// differences of the double-precision kernel, with f'' not 0, in the Friedel
// and the exact case; a multiplier -0.5 subtracts the whole derivative.
TEST(NuclearKernel, DerivativesMatchCentralDifferences) {
  for (const std::string name : {"p212121", "p1bar"}) {
    for (const bool exact : {false, true}) {
      const Fixture_Structure& f = structure(name);
      Structure_Context s(f);
      model::PCR_Model& m = s.m();
      if (exact) m.phase_pattern(1, 1).Irf = 4;
      using model::Atom_Column;
      struct Item {
        int atom;
        Atom_Column slot;
        int number;
        float mult;
      };
      std::vector<Item> items;
      int n = 0;
      for (int a = 1; a <= m.phase(1).Nat; ++a) {
        std::vector<Atom_Column> slots;
        for (int k = 0; k < 5; ++k) slots.push_back(Atom_Column::X + k);
        if (m.atom(a).N_t == 2)
          for (int b = 0; b < 6; ++b) slots.push_back(Atom_Column::Beta11 + b);
        for (const Atom_Column sl : slots) {
          const float mult = (a == 1 && sl == Atom_Column::Y) ? -0.5f : 1.0f;
          items.push_back({a, sl, ++n, mult});
          m.atom(a).slot(sl).number = n;
          m.atom(a).slot(sl).code = mult;
        }
      }
      m.NPARAM = n;
      for (std::size_t r = 0; r < f.refl.size(); r += 5) {
        const auto& refl = f.refl[r];
        for (int k = 1; k <= n; ++k) s.rc().Arrays.DERIV(k) = 0.0f;
        fc2(s, refl, true);
        std::vector<float> d(static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k) d[static_cast<std::size_t>(k - 1)] = s.rc().Arrays.DERIV(k);
        const int saved = m.NPARAM;
        m.NPARAM = 0;  // values only
        for (const Item& it : items) {
          float& v = m.atom(it.atom).P(it.slot);
          const float v0 = v;
          const float step = it.slot >= Atom_Column::Beta11 ? 1.0e-4f
                             : it.slot == Atom_Column::Biso ? 1.0e-2f
                             : it.slot == Atom_Column::Occ  ? 1.0e-3f
                                                            : 2.0e-4f;
          v = v0 + step;
          const double up = fc2(s, refl, true);
          v = v0 - step;
          const double down = fc2(s, refl, true);
          v = v0;
          // The derivative by the parameter p of the place x = x0 + m p.
          const double numeric = (up - down) / (2.0 * step) * it.mult;
          const double analytic = d[static_cast<std::size_t>(it.number - 1)];
          EXPECT_NEAR(analytic, numeric, 2.0e-3 * std::abs(numeric) + 1.0e-2 + 1.0e-5 * refl.friedel)
              << name << (exact ? " exact" : " friedel") << " atom " << it.atom << " slot "
              << model::Slot_Number(it.slot) << " hkl " << refl.h << refl.k << refl.l;
        }
        m.NPARAM = saved;
      }
    }
  }
}

// An atom of occupancy 0 still gets the derivative by its occupancy.
TEST(NuclearKernel, OccupancyDerivativeAtZeroOccupancy) {
  const Fixture_Structure& f = structure("p212121");
  Structure_Context s(f);
  model::PCR_Model& m = s.m();
  m.atom(2).P(model::Atom_Column::Occ) = 0.0f;
  m.atom(2).slot(model::Atom_Column::Occ).number = 1;
  m.atom(2).slot(model::Atom_Column::Occ).code = 1.0f;
  m.NPARAM = 1;
  const auto& refl = f.refl[7];
  s.rc().Arrays.DERIV(1) = 0.0f;
  fc2(s, refl, true);
  const double analytic = s.rc().Arrays.DERIV(1);
  m.NPARAM = 0;
  m.atom(2).P(model::Atom_Column::Occ) = 1.0e-3f;
  const double up = fc2(s, refl, true);
  m.atom(2).P(model::Atom_Column::Occ) = -1.0e-3f;
  const double down = fc2(s, refl, true);
  EXPECT_TRUE(std::isfinite(analytic));
  EXPECT_NEAR(analytic, (up - down) / 2.0e-3, 1.0e-3 * std::abs(analytic) + 1.0e-3);
  EXPECT_NE(analytic, 0.0);
}

// F of one atom at x over an explicit operator list, as the contract sums.
double f2_over(const model::Phase_Record& ph, const std::vector<int>& ops, const orbelin::Vec3F& x,
               const orbelin::Vec3F& h) {
  double c = 0, s = 0;
  for (int k : ops) {
    const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(k - 1)];
    orbelin::Mat3I r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(op.Rot_Code) - 1)];
    const int sg = op.Rot_Code < 0 ? -1 : 1;
    double phase = 0;
    for (int i = 0; i < 3; ++i) {
      double hr = 0;
      for (int j = 0; j < 3; ++j) hr += h[static_cast<std::size_t>(j)] * sg * r[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      phase += hr * x[static_cast<std::size_t>(i)] + h[static_cast<std::size_t>(i)] * op.Tr[static_cast<std::size_t>(i)];
    }
    c += std::cos(6.283185307179586 * phase);
    s += std::sin(6.283185307179586 * phase);
  }
  return c * c + s * s;
}

// Operator ranges: In 2, Fin 4 sums operators 1, 3 and 4; In or Fin 0 all
// of them; Fin below In nothing.  Species 0 is a point scatterer of unit
// weight.
TEST(NuclearKernel, OperatorRangesAndUnitScatterer) {
  const Fixture_Structure& f = structure("p212121");
  Structure_Context s(f);
  model::PCR_Model& m = s.m();
  model::Phase_Record& ph = m.phase(1);
  ASSERT_EQ(ph.Nsym, 4);
  for (int a = 1; a <= 3; ++a) {
    m.atom(a).P(model::Atom_Column::Biso) = 0.0f;
    m.atom(a).P(model::Atom_Column::Occ) = a == 1 ? 1.0f : 0.0f;
  }
  m.pattern(1).Atom_Species.assign(3, {0, 0});
  const orbelin::Vec3F h{1, 2, 3};
  const orbelin::Vec3F x{m.atom(1).P(model::Atom_Column::X), m.atom(1).P(model::Atom_Column::Y), m.atom(1).P(model::Atom_Column::Z)};
  struct Case {
    int in, fin;
    std::vector<int> ops;
  };
  for (const Case& c : {Case{2, 4, {1, 3, 4}}, Case{0, 3, {1, 2, 3, 4}}, Case{3, 0, {1, 2, 3, 4}},
                        Case{3, 2, {}}}) {
    m.atom(1).In = c.in;
    m.atom(1).Fin = c.fin;
    const float got = StrFac_Jbt0_Double(s.rc(), 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, 0.1f);
    const double want = c.ops.empty() ? 0.0 : f2_over(ph, c.ops, x, h) * ph.Mult_Int;
    EXPECT_NEAR(got, want, 1.0e-4 * (want + 1.0)) << c.in << " " << c.fin;
  }
}

// A centric phase without dispersion has B = 0; Irf -4 adds the stored
// parts and leaves them; the phase angle goes to FHASEN when Fou asks.
TEST(NuclearKernel, StoredPartsAndPhaseAngle) {
  const Fixture_Structure& f = structure("corundum");
  Structure_Context s(f);
  model::PCR_Model& m = s.m();
  model::Phase_Record& ph = m.phase(1);
  ASSERT_EQ(ph.Cen, 2);
  auto& arr = s.rc().Arrays;
  const auto& r = f.refl[3];
  const orbelin::Vec3F h{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
  m.pattern(1).Fou = 1;
  const float plain = StrFac_Jbt0_Double(s.rc(), 1, 2, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(r.s2));
  const float A = arr.ASFA(2, 1);
  EXPECT_EQ(arr.BSFA(2, 1), 0.0f);
  EXPECT_NEAR(A * A, plain, 1.0e-4 * plain);
  EXPECT_FLOAT_EQ(arr.FHASEN(2, 1), A < 0 ? 3.14159265f : 0.0f);
  m.phase_pattern(1, 1).Irf = -4;
  arr.ASFA(3, 1) = 2.0f * ph.Mult_Real;
  arr.BSFA(3, 1) = -1.0f * ph.Mult_Real;
  const float with = StrFac_Jbt0_Double(s.rc(), 1, 3, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(r.s2));
  const double a = A / ph.Mult_Real + 2.0, b = -1.0;
  EXPECT_NEAR(with, (a * a + b * b) * ph.Mult_Int, 1.0e-4 * with);
  EXPECT_FLOAT_EQ(arr.ASFA(3, 1), 2.0f * ph.Mult_Real);
  EXPECT_FLOAT_EQ(arr.BSFA(3, 1), -1.0f * ph.Mult_Real);
  const double psi = std::atan2(b, a) < 0 ? std::atan2(b, a) + 6.283185307179586 : std::atan2(b, a);
  EXPECT_NEAR(arr.FHASEN(3, 1), psi, 1.0e-5);
}

// The user's tabulated form factor: ends held, linear inside, the
// caller's value kept where nothing applies.
TEST(UserFormFactor, InterpolatesAndHoldsEnds) {
  run::Run_Context rc;
  rc.Model.Patterns.resize(1);
  model::Species_Record& s = rc.Model.pattern(1).Species[0];
  s.User_FF_Count = 4;
  s.User_FF_X = {0.0f, 100.0f, 100.0f, 300.0f};
  s.Coef = {10.0f, 8.0f, 6.0f, 2.0f};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, want;
  };
  for (const Case& c : {Case{-5.0f, 10.0f}, Case{0.0f, 10.0f}, Case{50.0f, 9.0f}, Case{100.0f, 6.0f},
                        Case{200.0f, 4.0f}, Case{300.0f, 2.0f}, Case{400.0f, 2.0f}, Case{nan, -1.0f}}) {
    float f = -1.0f;
    Interp_User_FormFactor(rc, 1, c.x, 1, f);
    EXPECT_FLOAT_EQ(f, c.want) << c.x;
  }
  // One point: its value everywhere.  No table, or a species number outside
  // 1..16: the value stays.
  s.User_FF_Count = 1;
  for (const float x : {-1.0f, 0.0f, 500.0f}) {
    float f = -1.0f;
    Interp_User_FormFactor(rc, 1, x, 1, f);
    EXPECT_FLOAT_EQ(f, 10.0f);
  }
  for (const int sp : {0, 2, 17, -3}) {
    float f = -1.0f;
    Interp_User_FormFactor(rc, 1, 50.0f, sp, f);
    EXPECT_FLOAT_EQ(f, -1.0f) << sp;
  }
  // Abscissae out of order: the end tests first, then the first bracketing
  // interval; none brackets: the value stays.
  s.User_FF_Count = 3;
  s.User_FF_X = {100.0f, 50.0f, 200.0f};
  float f = -1.0f;
  Interp_User_FormFactor(rc, 1, 75.0f, 1, f);
  EXPECT_FLOAT_EQ(f, 10.0f);  // 75 <= X(1)
  f = -1.0f;
  Interp_User_FormFactor(rc, 1, 150.0f, 1, f);
  EXPECT_FLOAT_EQ(f, 8.0f + (150.0f - 50.0f) * ((6.0f - 8.0f) / 150.0f));
}


namespace examples {

std::string folder(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/../../../examples/" + name + "/";
}

// The true values of the example's atoms ("x_Pb 0.1879" lines of
// true_values.txt) put in place of the control file's start values.
void set_true_atoms(model::PCR_Model& m, const std::string& name) {
  std::ifstream in(folder(name) + "true_values.txt");
  ASSERT_TRUE(in.good()) << name;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int number = 0;
    std::string label;
    double value = 0;
    s >> number >> label >> value;
    const std::size_t cut = label.find('_');
    if (cut != 1) continue;
    // x, y, z or B of the atom: the columns from X on.
    const auto column = model::Atom_Column::X + static_cast<int>(std::string("xyzB").find(label[0]));
    for (int a = 1; a <= m.phase(1).Nat; ++a)
      if (m.atom(a).Label == label.substr(2)) m.atom(a).P(column) = static_cast<float>(value);
  }
}

}  // namespace examples

// The bundled examples as the run reads them: their control files, the
// species from the reference tables and the kernel give the |F|^2 that the
// pattern simulation took from cctbx.
TEST(NuclearKernel, BundledExamplesGiveTheSimulatedStructureFactors) {
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Anomalous_Table();
  orbelin::tables::Build_Xray_FF_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/example_f2.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, std::vector<testing::Fixture_Reflection>> want;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    testing::Fixture_Reflection r;
    s >> name >> r.h >> r.k >> r.l >> r.s2 >> r.friedel;
    want[name].push_back(r);
  }
  ASSERT_EQ(want.size(), 2u);
  for (const auto& [name, refl] : want) {
    control::testing::Reader_Context c(examples::folder(name));
    c.rc.Code = name;
    std::ifstream pcr(examples::folder(name) + name + ".pcr");
    std::stringstream text;
    text << pcr.rdbuf();
    control::Read_PCR_Text(c.rc, text.str());
    ASSERT_EQ(c.code(), 0) << name << "\n" << c.messages();
    model::PCR_Model& m = c.rc.Model;
    const model::Phase_Record& ph = m.phase(1);
    examples::set_true_atoms(m, name);
    Set_Scattering_Coefficients(c.rc, 1, 1, ph.Nat, std::abs(m.pattern(1).Nsc), 3,
                                std::abs(m.phase_pattern(1, 1).Jtyp));
    const Kernel calculation = Kernel_For(0);
    ASSERT_NE(calculation, nullptr) << name;
    for (const auto& r : refl) {
      const float got = fc2_of(c.rc, r);
      EXPECT_NEAR(got, r.friedel, 2.0e-5 * r.friedel + 1.0e-3) << name << " " << r.h << r.k << r.l;
      // The reflection set-up's form gives the same F^2.
      const orbelin::Vec3F h{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
      EXPECT_EQ(StrFac_Jbt0_Phase(c.rc, 1, 1, 1, h, static_cast<float>(r.s2)), got);
      // The pattern calculation's kernel of Jbt 0 too.
      EXPECT_EQ(calculation(c.rc, 1, 1, 1, h, {r.h, r.k, r.l, 0}, static_cast<float>(r.s2), false), got);
    }
    // The calculation's derivative switch: off, nothing is added to DERIV.
    m.atom(1).slot(model::Atom_Column::Z).number = 1;  // z of the first atom as parameter 1
    m.atom(1).slot(model::Atom_Column::Z).code = 1.0f;
    const auto& r = refl[3];
    const orbelin::Vec3F h{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    for (const bool with : {false, true}) {
      c.rc.Arrays.DERIV(1) = 0.0f;
      calculation(c.rc, 1, 1, 1, h, {r.h, r.k, r.l, 0}, static_cast<float>(r.s2), with);
      EXPECT_EQ(c.rc.Arrays.DERIV(1) != 0.0f, with) << name;
    }
  }
}

}  // namespace
}  // namespace engine::structure_factors
