/*
 * Checks the density grids by independent routes (their integral, their Fourier transform against
 * Density_Form_Factor, their behaviour under the group's operators) and reads a written map file
 * back field by field. The tests build a one-phase context with Map_Context, add atoms to it and
 * hand its run context to Add_Model_Density or Write_Density_Map. Atom and phase numbers in these
 * calls are 1-based and follow the order of the add calls. Add_Model_Density accumulates into the
 * grid it gets, so densities that are compared with one another go into separate grids.
 */
#include "engine/structure_factors/magnetic_densities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run/test_support_test.h"
#include "engine/structure_factors/magnetic_form_factors.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/symmetry/construction.h"

namespace engine::structure_factors {
namespace {

using orbelin::Vec3F;

// One phase of the given cell and group in a fresh context.
struct Map_Context {
  // Declared before rc, so it is built first and destroyed last: streams that the context still
  // holds are released before the folder object goes.
  run::testing::Scratch_Folder dir;
  run::Run_Context rc;
  explicit Map_Context(Vec3F edges, const std::string& group = "P 1", Vec3F angles = {90, 90, 90}) {
    rc.Work_Folder = dir.folder();
    rc.Code = "abc";
    model::Phase_Record ph;
    orbelin::crystal::Build_Crystal_Cell(edges, angles, ph.Cell);
    orbelin::symmetry::Set_SpaceGroup(group, ph.Spg);
    rc.Model.Phases.push_back(ph);
    rc.Model.Nph = 1;
  }
  // Appends an atom with a local frame record of its own. The reference returned points into the
  // Atoms vector, so a later add may invalidate it.
  model::Atom_Record& add(const std::string& typ, Vec3F x, std::vector<float> pars, std::array<int, 6> exponents,
                        float occ = 1.0f) {
    model::Atom_Record a;
    // The label is the first two letters of the type and the atom's 1-based number: an MPOL atom
    // added second becomes MP2, the label looked for in the map file.
    a.Label = typ.substr(0, 2) + std::to_string(rc.Model.Atoms.size() + 1);
    a.Typ = typ;
    a.N_t = 4;
    a.P(model::Atom_Column::X) = x[0];
    a.P(model::Atom_Column::Y) = x[1];
    a.P(model::Atom_Column::Z) = x[2];
    a.P(model::Atom_Column::Occ) = occ;
    // pars[0] lands in column 19, which the form-factor code reads as parameter 1, so pars[k] is
    // parameter k + 1.
    for (std::size_t k = 0; k < pars.size(); ++k) a.P_at(19 + static_cast<int>(k)) = pars[k];
    model::Local_Frame_Record f;
    f.Exponents = exponents;
    rc.Model.Local_Frames.push_back(f);
    // Taken after the push_back, so the size is the 1-based index of the frame just added.
    a.Spc = static_cast<int>(rc.Model.Local_Frames.size());
    rc.Model.Atoms.push_back(a);
    rc.Model.Phases[0].Nat = static_cast<int>(rc.Model.Atoms.size());
    return rc.Model.Atoms.back();
  }
  // Sums the grid without the last plane of each axis, which repeats the first and would be
  // counted twice, and multiplies by the volume per point. With 61 points per axis in a 6 Angstrom
  // cube that is 216 / 60^3 = 0.001 cubic Angstrom.
  double integral(const Density_Grid& g) const {
    double s = 0.0;
    for (int k = 0; k < g.nz - 1; ++k)
      for (int j = 0; j < g.ny - 1; ++j)
        for (int i = 0; i < g.nx - 1; ++i) s += g.at(i, j, k);
    const auto& c = rc.Model.Phases[0].Cell;
    return s * c.Volume / ((g.nx - 1.0) * (g.ny - 1.0) * (g.nz - 1.0));
  }
};

// Each model's density integrates to what its form factor gives at Q = 0:
// Occ_atom Occ for the orbitals, Occ_atom (A(00+) + B(00+)) for multipoles.
TEST(MagneticDensities, ModelDensitiesIntegrateToTheirForwardFormFactor) {
  // want is the atom's occupation 0.5 times the model's own: for the first case 0.9 * 0.5 = 0.45,
  // whatever the amplitudes, since the orbital is normalised. For MULT pars[0] and pars[2] are the
  // two spherical populations, giving (0.7 + 0.3) * 0.5 = 0.5.
  struct Case {
    std::string typ;
    std::vector<float> pars;
    std::array<int, 6> e;
    double want;
  } cases[] = {
      {"DIPO", {0.9f, 0.3f, -0.5f, 40.0f, 0.8f, -70.0f, 2.2f}, {0, -2, 0, 0, 0, 0}, 0.9 * 0.5},
      {"DIPO", {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 5.0f}, {0, 3, 0, 0, 0, 0}, 0.5},
      {"QUAD", {1.0f, 0.2f, 0.4f, 10.0f, -0.3f, 20.0f, 0.5f, 30.0f, 0.6f, 40.0f, 3.2f}, {0, -3, 0, 0, 0, 0}, 0.5},
      {"HXAP", {1.0f, 0.1f, 0.2f, 0, 0.3f, 0, 0.4f, 0, 0.5f, 0, 0.6f, 0, 0.7f, 0, 3.6f}, {0, -4, 0, 0, 0, 0}, 0.5},
      {"DISP", {1.2f, 0.3f, 0.4f, 30.0f, 0.5f, 60.0f, 0.6f, 90.0f, 2.0f, 2.4f}, {2, 1, -1, 0, 0, 0}, 1.2 * 0.5},
      {"MULT", {0.7f, 2.4f, 0.3f, 1.8f, 0.2f, 0.1f, -0.1f, 2.0f, 0.1f, 0, 0.2f, 0, 0.1f, 2.0f},
       {2, 3, 2, 2, 0, 0}, (0.7 + 0.3) * 0.5},
  };
  for (const Case& c : cases) {
    // The atom sits at the centre of the cell, so the cut-off of its nearest image lies at least 3
    // Angstrom away, where little density is left.
    Map_Context t({6.0f, 6.0f, 6.0f});
    t.add(c.typ, {0.5f, 0.5f, 0.5f}, c.pars, c.e, 0.5f);
    Density_Grid raw(61, 61, 61);
    Add_Model_Density(t.rc, 1, 1, raw);
    EXPECT_NEAR(t.integral(raw), c.want, 0.01 * c.want) << c.typ << " " << c.e[1];
  }
}

// The density of each model is the one whose form factor the model's
// routine gives: its Fourier transform over the grid, at a scattering vector
// taken into the atom's local frame, equals Density_Form_Factor (over 0.2696).
TEST(MagneticDensities, DensityTransformsToTheModelFormFactor) {
  struct Case {
    std::string typ;
    std::vector<float> pars;
    std::array<int, 6> e;
  } cases[] = {
      {"DIPO", {0.9f, 0.3f, -0.5f, 40.0f, 0.8f, -70.0f, 3.0f}, {0, -2, 0, 0, 0, 0}},
      {"QUAD", {1.0f, 0.2f, 0.4f, 10.0f, -0.3f, 20.0f, 0.5f, 30.0f, 0.6f, 40.0f, 3.2f}, {0, -3, 0, 0, 0, 0}},
      {"DISP", {1.2f, 0.3f, 0.4f, 30.0f, 0.5f, 60.0f, 0.6f, 90.0f, 3.0f, 2.4f}, {2, 1, -1, 0, 0, 0}},
      {"DISP", {1.0f, 0.3f, 0.4f, 30.0f, 0.5f, 60.0f, 0.6f, 90.0f, 5.0f, 4.0f}, {2, 2, 2, 0, 0, 0}},
      {"MULT", {0.7f, 4.0f, 0.3f, 3.0f, 0.2f, 0.1f, -0.1f, 3.5f, 0.1f, 0, 0.2f, 0, 0.1f, 3.5f},
       {2, 3, 2, 2, 0, 0}},
  };
  // A local frame turned 30 degrees about (1, 1, 1), by columns.
  const double c = std::cos(0.5235987755982988), s = std::sin(0.5235987755982988), u = 1.0 / std::sqrt(3.0);
  // The rotation is c I + (1 - c) u u^T + s K, with K the cross-product matrix of the axis. Entry
  // (i, j) goes to 3 j + i, so three consecutive values form one column, that is one local axis in
  // Cartesian components.
  std::array<float, 9> M{};
  const double K[3][3] = {{0, -u, u}, {u, 0, -u}, {-u, u, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      M[static_cast<std::size_t>(3 * j + i)] = static_cast<float>((i == j ? c : 0.0) + (1 - c) * u * u + s * K[i][j]);
  for (const Case& cs : cases) {
    Map_Context t({5.0f, 5.0f, 5.0f});
    model::Atom_Record& a = t.add(cs.typ, {0.5f, 0.5f, 0.5f}, cs.pars, cs.e);
    t.rc.Model.Local_Frames.back().Matrix = M;
    Density_Grid raw(61, 61, 61);
    Add_Model_Density(t.rc, 1, 1, raw);
    const float s2 = 0.04f;
    // Q = 4 pi sin(theta) / lambda with s2 = (sin(theta) / lambda)^2, here 4 pi * 0.2 = 2.51 per
    // Angstrom. The direction (0.36, -0.48, 0.8) has length 1 and lies along no axis, so terms of
    // different symmetry contribute.
    const double q = 4.0 * 3.141592653589793 * std::sqrt(s2);
    const double qv[3] = {q * 0.36, q * -0.48, q * 0.8};
    double fre = 0.0, fim = 0.0;
    const double step = 5.0 / 60.0, dv = step * step * step;
    for (int k = 0; k < 60; ++k)
      for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 60; ++i) {
          // Positions are measured from the atom at 2.5 Angstrom, so the transform carries no
          // phase from the atom's place and can be compared directly with the form factor.
          const double ph = qv[0] * (i * step - 2.5) + qv[1] * (j * step - 2.5) + qv[2] * (k * step - 2.5);
          fre += raw.at(i, j, k) * std::cos(ph) * dv;
          fim += raw.at(i, j, k) * std::sin(ph) * dv;
        }
    // The components of Q along the columns of M, which is the product with the transpose of M:
    // the form factor expects the vector in the local frame, while the grid sum used the
    // crystal's.
    Vec3F w{};
    for (std::size_t i = 0; i < 3; ++i)
      w[i] = static_cast<float>(M[i] * qv[0] + M[3 + i] * qv[1] + M[6 + i] * qv[2]);
    Density_Model_Inputs in;
    in.Exponents = cs.e;
    float Fr, Fi;
    Density_Form_Factor(a, in, s2, w, Fr, Fi, {}, {});
    // Without a lower bound two vanishing results would agree and the comparison below would prove
    // nothing.
    EXPECT_GT(std::abs(fre), 0.05) << cs.typ;
    // The s-p cross terms make the density of a hybrid unequal under inversion, so its sine
    // transform has to be clearly non-zero.
    if (cs.typ == "DISP") {
      EXPECT_GT(std::abs(fim), 0.01);
    }
    // Density_Form_Factor multiplies by the scattering factor, which is divided out here. The
    // added 0.1 keeps the tolerance usable when the real part is small.
    EXPECT_NEAR(Fr / Magnetic_Scattering_Factor, fre, 0.01 * (std::abs(fre) + 0.1)) << cs.typ;
    EXPECT_NEAR(Fi / Magnetic_Scattering_Factor, fim, 0.01 * (std::abs(fre) + 0.1)) << cs.typ;
  }
}

// Compares the hydrogen-like functions with closed expressions, then checks the periodic images,
// the normalisation of the amplitudes and the inputs that must add no density.
TEST(MagneticDensities, RadialFunctionsAndImagesOfTheAtom) {
  // The 2p function R = Z^(3/2) rho exp(-rho/2) / (2 sqrt 6), rho = Z r / a0,
  // in bohr units; and the 3d function with its single Laguerre term.
  const double a0 = Bohr_Radius, Z = 2.5, r = 0.4;
  const double rho2 = Z * r / a0;
  // The function is normalised in Angstrom, so the factor a0^(3/2) turns its value into bohr units
  // before the comparison.
  EXPECT_NEAR(Hydrogen_Radial_Function(2, 1, Z, r) * std::pow(a0, 1.5),
              std::pow(Z, 1.5) * rho2 * std::exp(-rho2 / 2) / (2 * std::sqrt(6.0)), 1e-9);
  const double rho3 = 2 * Z * r / (3 * a0);
  EXPECT_NEAR(Hydrogen_Radial_Function(3, 2, Z, r) * std::pow(a0, 1.5),
              2 * std::pow(Z, 1.5) / 9 * std::exp(-rho3 / 2) * rho3 * rho3 / std::sqrt(120.0), 1e-9);
  // With l = n no such function exists and the routine returns exactly 0, so equality is tested
  // without a tolerance.
  EXPECT_EQ(Hydrogen_Radial_Function(2, 2, Z, r), 0.0);

  // An atom at x = 0.9 is seen at x = 0 through its image 0.1 cell away: its
  // density is that of an atom at 0.4 moved by half the cell.
  Map_Context t({5.0f, 5.0f, 5.0f});
  const std::vector<float> p{1.0f, 0.2f, 0.3f, 20.0f, 0.9f, 50.0f, 3.0f};
  t.add("DIPO", {0.9f, 0.1f, 0.2f}, p, {0, -2, 0, 0, 0, 0});
  t.add("DIPO", {0.4f, 0.1f, 0.2f}, p, {0, -2, 0, 0, 0, 0});
  // 20 steps along x and 10 along y and z put the atoms exactly on grid points: x = 0.9 is i = 18
  // and x = 0.4 is i = 8.
  Density_Grid a(21, 11, 11), b(21, 11, 11);
  Add_Model_Density(t.rc, 1, 1, a);
  Add_Model_Density(t.rc, 1, 2, b);
  EXPECT_GT(a.at(0, 1, 2), 0.0f);
  // Ten of the 20 steps are half the cell: point i = 0 is 0.1 cell beyond the image at -0.1, and
  // point i = 10 is 0.1 beyond the atom at 0.4.
  for (int k = 0; k < 10; ++k)
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 20; ++i) ASSERT_NEAR(a.at(i, j, k), b.at((i + 10) % 20, j, k), 1e-4f * (1 + b.at((i + 10) % 20, j, k)));
  // Scaling the amplitudes leaves the density unchanged; a tabulated radial
  // model and zero amplitudes add nothing.
  std::vector<float> q = p;
  // Indices 1, 2 and 4 are the three amplitudes. Index 0 is the occupation, 3 and 5 are phases in
  // degrees and 6 is the exponent, and scaling any of those would change the density.
  for (int k : {1, 2, 4}) q[static_cast<std::size_t>(k)] *= 4.0f;
  t.add("DIPO", {0.4f, 0.1f, 0.2f}, q, {0, -2, 0, 0, 0, 0});
  // This atom has radial code 1, which for l = 1 selects the tabulated integrals: they offer no
  // radial function to draw. The next atom has three zero amplitudes and so no direction to
  // normalise.
  t.add("DIPO", {0.4f, 0.1f, 0.2f}, p, {0, 1, 0, 0, 0, 0});
  t.add("DIPO", {0.4f, 0.1f, 0.2f}, {1, 0, 0, 0, 0, 0, 3}, {0, -2, 0, 0, 0, 0});
  Density_Grid c(21, 11, 11), d(21, 11, 11);
  Add_Model_Density(t.rc, 1, 3, c);
  for (std::size_t i = 0; i < b.values.size(); ++i) ASSERT_NEAR(c.values[i], b.values[i], 1e-4f * (1 + b.values[i]));
  // Both atoms go into the same grid, which works because densities are added: one non-zero
  // contribution would show.
  Add_Model_Density(t.rc, 1, 4, d);
  Add_Model_Density(t.rc, 1, 5, d);
  for (float v : d.values) ASSERT_EQ(v, 0.0f);
}

// Five points per Angstrom with the limits: 6 gives 30, raised to 32; 12.3 and 20 exceed 61 and
// are cut; 10 gives 50. In the screw group 6.8 gives 34 points, or 33 steps, and half of 33 is no
// whole step, so b takes 35 points.
TEST(MagneticDensities, GridDivisionsFitTheTranslations) {
  orbelin::symmetry::Spg_Record p1, p21;
  orbelin::symmetry::Set_SpaceGroup("P 1", p1);
  orbelin::symmetry::Set_SpaceGroup("P 1 21 1", p21);
  EXPECT_EQ(Density_Map_Divisions({6.0f, 12.3f, 20.0f}, p1), (std::array<int, 3>{32, 61, 61}));
  EXPECT_EQ(Density_Map_Divisions({10.0f, 4.0f, 15.0f}, p1), (std::array<int, 3>{50, 32, 61}));
  // 34 points would leave the screw's half translation between grid points.
  EXPECT_EQ(Density_Map_Divisions({6.8f, 6.8f, 6.8f}, p21), (std::array<int, 3>{34, 35, 34}));
}

// The map is invariant under every operator of the group, repeats its first
// plane in the last one, and in P1 is the raw density.
TEST(MagneticDensities, SymmetrisedMapIsInvariantAndPeriodic) {
  // A monoclinic group with four operators, including a screw axis and a glide plane, tests the
  // rotations and the translations together.
  Map_Context t({7.0f, 7.0f, 7.0f}, "P 1 21/c 1", {90, 100, 90});
  t.add("DIPO", {0.2f, 0.15f, 0.3f}, {1.0f, 0.2f, 0.3f, 20.0f, 0.9f, 50.0f, 3.0f}, {0, -2, 0, 0, 0, 0});
  const auto& spg = t.rc.Model.Phases[0].Spg;
  const std::array<int, 3> n = Density_Map_Divisions(t.rc.Model.Phases[0].Cell.Lengths, spg);
  Density_Grid raw(n[0], n[1], n[2]);
  Add_Model_Density(t.rc, 1, 1, raw);
  const Density_Grid map = Symmetrise_Density(raw, spg);
  for (const auto& op : spg.Sym_Op)
    for (int k = 0; k < n[2] - 1; k += 3)
      for (int j = 0; j < n[1] - 1; j += 2)
        for (int i = 0; i < n[0] - 1; i += 2) {
          const int p[3] = {i, j, k};
          int q[3];
          for (std::size_t a = 0; a < 3; ++a) {
            const int N = n[a] - 1;
            // The image of the point in grid steps: translation times N plus rotation times
            // indices. The divisions make this whole up to rounding, which lround removes; a
            // translation of 1/2 over 34 steps is 17.
            double s = op.Tr[a] * N;
            for (std::size_t b = 0; b < 3; ++b) s += op.Rot[a][b] * p[b];
            // The remainder in C++ keeps the sign of the dividend, so N is added before the second
            // remainder: with N = 34, -3 becomes 31.
            q[a] = ((static_cast<int>(std::lround(s)) % N) + N) % N;
          }
          ASSERT_NEAR(map.at(q[0], q[1], q[2]), map.at(i, j, k), 1e-5f * (1 + map.at(i, j, k)));
        }
  for (int k = 0; k < n[2]; ++k)
    for (int j = 0; j < n[1]; ++j) ASSERT_EQ(map.at(n[0] - 1, j, k), map.at(0, j, k));
  for (int j = 0; j < n[1]; ++j)
    for (int i = 0; i < n[0]; ++i) ASSERT_EQ(map.at(i, j, n[2] - 1), map.at(i, j, 0));
  // Spreading adds one copy of the atom per operator, so four operators give four times the raw
  // integral.
  EXPECT_NEAR(t.integral(map), 4.0 * t.integral(raw), 1e-3 * t.integral(map));

  orbelin::symmetry::Spg_Record p1;
  orbelin::symmetry::Set_SpaceGroup("P 1", p1);
  const Density_Grid same = Symmetrise_Density(raw, p1);
  for (int k = 0; k < n[2] - 1; ++k)
    for (int j = 0; j < n[1] - 1; ++j)
      for (int i = 0; i < n[0] - 1; ++i) ASSERT_EQ(same.at(i, j, k), raw.at(i, j, k));
}

// Reads one value in the machine's own byte order, as stored in the file. The file has no markers
// between fields, so the type given must have the size of the field.
template <class T>
T get(std::istream& in) {
  T v{};
  in.read(reinterpret_cast<char*>(&v), sizeof v);
  return v;
}

// The map file: its groups in order, the statistics of the map written, the
// atom list of the model atoms (OCTU and MPOL included), and the VTK file.
TEST(MagneticDensities, DensityMapFiles) {
  Map_Context t({6.0f, 6.0f, 6.5f}, "P -1");
  t.add("DIPO", {0.3f, 0.3f, 0.3f}, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.5f}, {0, -2, 0, 0, 0, 0});
  t.add("MPOL", {0.1f, 0.2f, 0.3f}, {1.0f}, {0, 0, 0, 0, 0, 0});
  // A plain atom type without a density model, which must not reach the atom list: two atoms are
  // expected there, though the phase has three. It bypasses add, so Nat is set by hand.
  model::Atom_Record plain;
  plain.Label = "O1";
  plain.Typ = "O";
  t.rc.Model.Atoms.push_back(plain);
  t.rc.Model.Phases[0].Nat = 3;
  ASSERT_TRUE(Write_Density_Map(t.rc, 1));
  std::ifstream in(t.dir.path / "abc_dens_1.bin", std::ios::binary);
  ASSERT_TRUE(in);
  std::string title(80, ' '), version(5, ' ');
  in.read(title.data(), 80);
  in.read(version.data(), 5);
  EXPECT_EQ(title.substr(0, 27), " Magnetization Density map ");
  EXPECT_EQ(version, "04.06");
  bool ok = false;
  orbelin::crystal::Cell_Type cell;
  // The three records are read in the order of the file; each reader leaves the stream at the
  // start of the next, so none can be skipped or swapped.
  orbelin::crystal::Read_Cell_Record_Bin(cell, in, ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(cell.Lengths[2], 6.5f);
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Read_Spg_Record_Bin(spg, in, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(spg.Multiplicity, 2);
  orbelin::crystal::Atom_List atoms;
  orbelin::crystal::Read_Atom_List_Bin(atoms, in, ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(atoms.Atoms.size(), 2u);
  EXPECT_EQ(atoms.Atoms[1].Label.substr(0, 3), "MP2");
  EXPECT_FLOAT_EQ(atoms.Atoms[1].X[1], 0.2f);
  // Moves 600 + 36 + 4 + 12 + 4 + 4 = 660 bytes on from the end of the atom list to the next value
  // checked.
  in.seekg(4 * 150 + 9 * 4 + 4 + 3 * 4 + 4 + 4, std::ios::cur);
  EXPECT_EQ(get<std::int32_t>(in), 1);
  in.seekg(3 * 4 + 4, std::ios::cur);
  // The initialisers of one declaration run from left to right, so nx, ny and nz are taken in file
  // order.
  const int nx = get<std::int32_t>(in), ny = get<std::int32_t>(in), nz = get<std::int32_t>(in);
  EXPECT_EQ(nx, 32);
  EXPECT_EQ(nz, 32);
  const float lo = get<float>(in), hi = get<float>(in);
  in.seekg(6 * 4, std::ios::cur);
  // The step along an axis: 32 points span 31 intervals.
  EXPECT_FLOAT_EQ(get<float>(in), 1.0f / 31.0f);
  in.seekg(2 * 4, std::ios::cur);
  const float mean = get<float>(in), sd = get<float>(in);
  std::vector<float> v(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz));
  in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
  ASSERT_TRUE(in);
  // The end-of-file flag is raised only by a read past the end, so this extra read proves that
  // nothing follows the values.
  in.get();
  EXPECT_TRUE(in.eof());
  double s = 0.0, s2 = 0.0, vmin = v[0], vmax = v[0];
  for (float x : v) {
    s += x;
    s2 += static_cast<double>(x) * x;
    vmin = std::min(vmin, static_cast<double>(x));
    vmax = std::max(vmax, static_cast<double>(x));
  }
  const double m = s / static_cast<double>(v.size());
  EXPECT_FLOAT_EQ(lo, static_cast<float>(vmin));
  EXPECT_FLOAT_EQ(hi, static_cast<float>(vmax));
  EXPECT_NEAR(mean, m, 1e-6 * std::abs(m));
  EXPECT_NEAR(sd, std::sqrt(s2 / static_cast<double>(v.size()) - m * m), 1e-4 * sd);
  // Inversion at the origin: value (i, j, k) equals value (-i, -j, -k), k fastest.
  auto at = [&](int i, int j, int k) { return v[(static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(j)) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k)]; };
  // Point 9 of 31 steps lies at 0.29, next to the atom at 0.3; its inverse is point 31 - 9 = 22.
  EXPECT_GT(at(9, 9, 9), 0.0f);
  EXPECT_FLOAT_EQ(at(9, 9, 9), at(31 - 9, 31 - 9, 31 - 9));
  EXPECT_TRUE(std::filesystem::exists(t.dir.path / "abc_dens_1.vts"));
}

// A map file that cannot be created or written is reported in the listing,
// naming the file, and the map does not count as written: a missing folder,
// a .bin whose writes fail (a full device), a .vts path taken by a folder.
TEST(MagneticDensities, UnwritableMapFilesAreReported) {
  struct Case {
    const char* name;
    std::string message;
  };
  for (const Case& c : {Case{"missing folder", " => The magnetisation-density file abc_dens_1.bin cannot be created"},
                        Case{"full device", " => The magnetisation-density file abc_dens_1.bin could not be written"},
                        Case{"vts taken", " => The magnetisation-density file abc_dens_1.vts: "}}) {
    Map_Context t({6.0f, 6.0f, 6.5f}, "P -1");
    t.add("DIPO", {0.3f, 0.3f, 0.3f}, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.5f}, {0, -2, 0, 0, 0, 0});
    // The listing stays in the scratch folder itself, so it can be opened even when the work
    // folder is set to a missing one.
    const std::string listing = (t.dir.path / "abc.out").string();
    t.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(listing, std::ios::out | std::ios::trunc);
    const std::string which = c.name;
    if (which == "missing folder") {
      t.rc.Work_Folder = (t.dir.path / "missing" / "").string();
    } else if (which == "full device") {
      // The device exists on Linux but not on every platform; without it this case is passed over.
      // It opens normally and fails on writing, which tells a failed write from a failed creation.
      if (!std::filesystem::exists("/dev/full")) continue;
      std::filesystem::create_symlink("/dev/full", t.dir.path / "abc_dens_1.bin");
    } else {
      // A folder of that name blocks the second file after the first has been written, so the
      // result must be false even with a complete .bin.
      std::filesystem::create_directory(t.dir.path / "abc_dens_1.vts");
    }
    EXPECT_FALSE(Write_Density_Map(t.rc, 1, std::array<int, 3>{8, 8, 8})) << c.name;
    // Closing flushes the stream; otherwise the message could still be in its buffer when the file
    // is read.
    t.rc.Channels[run::Listing_Channel]->close();
    std::ifstream in(listing);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(c.message), std::string::npos) << c.name << ": " << text.str();
  }
}

}  // namespace
}  // namespace engine::structure_factors
