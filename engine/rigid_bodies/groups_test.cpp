// The group set-up: labels, P6 decoding, masses, the stops naming the atom,
// generated groups and the state of a new job.
#include "engine/rigid_bodies/groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <functional>
#include <iterator>

#include "engine/refine/cycle_state.h"
#include "engine/rigid_bodies/masses.h"
#include "orbelin/text/edit_descriptors.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::rigid_bodies {
namespace {

using model::Atom_Column;
namespace sft = structure_factors::testing;

TEST(Rigid_Labels, SymbolAndNumber) {
  struct Row {
    const char* label;
    const char* symbol;
    int number;
  } rows[] = {{"C1", "C ", 1}, {"Ab12", "Ab", 12}, {"Fe", "Fe", 0}, {"7x", "  ", 7}, {"SO3  ", "SO", 3}, {"Abc2", "Ab", 2}};
  for (const Row& r : rows) {
    std::string s;
    int n = -1;
    Split_Atom_Label(r.label, s, n);
    EXPECT_EQ(s, r.symbol) << r.label;
    EXPECT_EQ(n, r.number) << r.label;
  }
}

// The kind is P6's integer part and the option its two decimals: 2.55 is a
// satellite of group 55, not kind 3.
TEST(Rigid_Labels, P6Decoding) {
  struct Row {
    float p6;
    int kind, option;
  } rows[] = {{2.55f, 2, 55}, {12.55f, 12, 55}, {-1.02f, -1, 2}, {3.00f, 3, 0}, {1.01f, 1, 1}, {-5.0f, -5, 0}, {0.3f, 0, 30}};
  for (const Row& r : rows) {
    const P6_Code c = Decode_P6(r.p6);
    EXPECT_EQ(c.Kind, r.kind) << r.p6;
    EXPECT_EQ(c.Option, r.option) << r.p6;
  }
}

TEST(Rigid_Masses, TableAndLookup) {
  ASSERT_EQ(Element_Mass_Table.size(), 98u);
  // Published atomic masses (within 0.5 u; D counted as 2, the table's own).
  struct Row {
    const char* symbol;
    float mass;
  } published[] = {{"H ", 1.008f}, {"C ", 12.011f}, {"O ", 15.999f}, {"S ", 32.06f}, {"FE", 55.845f},
                   {"PB", 207.2f}, {"U ", 238.029f}, {"GD", 157.25f}, {"W ", 183.84f}};
  for (const Row& r : published) {
    std::string s = r.symbol;
    float m = 0.0f;
    ASSERT_EQ(Element_Mass_Lookup(s, m), 0) << r.symbol;
    EXPECT_NEAR(m, r.mass, 0.5f) << r.symbol;
  }
  std::string fe = "fe";
  float m = -1.0f;
  EXPECT_EQ(Element_Mass_Lookup(fe, m), 0);
  EXPECT_EQ(fe, "FE");
  EXPECT_FLOAT_EQ(m, 55.85f);
  for (const char* missing : {"He", "HX", "OW", "Ne"}) {
    std::string s = missing;
    float k = 7.0f;
    EXPECT_EQ(Element_Mass_Lookup(s, k), 1) << missing;
    EXPECT_EQ(k, 7.0f);
  }
  std::string d = "D";
  EXPECT_EQ(Element_Mass_Lookup(d, m), 0);
  EXPECT_FLOAT_EQ(m, 2.0f);
}

// A phase of rigid-body atoms built in the model: one pattern, P 1, a cubic
// cell of 10 A, the given labels and types.
struct Rigid_Phase {
  sft::Fixture_Structure f;
  std::unique_ptr<sft::Structure_Context> sc;
  explicit Rigid_Phase(const std::vector<std::pair<std::string, std::string>>& atoms,
                       std::array<double, 6> cell = {10, 10, 10, 90, 90, 90}) {
    f.name = "rigid";
    f.group = "P 1";
    f.radiation = "xray";
    f.cell = cell;
    f.species["O"] = {3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508, 0, 0};
    f.species["C"] = {2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156, 0, 0};
    for (const auto& [label, type] : atoms) {
      sft::Fixture_Atom a;
      a.label = label;
      a.type = type;
      a.b = 1.0;
      a.occ = 1.0;
      a.x = a.y = a.z = 0.1;
      f.atoms.push_back(a);
    }
    sc = std::make_unique<sft::Structure_Context>(f);
    sc->m().phase(1).Jbt = 4;
    sc->rc().Stop = [](int status) { throw run::Program_Stop{status}; };
  }
  model::Atom_Record& atom(int i) { return sc->m().atom(i); }
  void setup() { Setup_Rigid_Body_Groups(sc->rc(), 1, 1, sc->m().phase(1).Nat, 0); }
  std::string messages() { return sc->c->out.str(); }
};

// Every refusal of the set-up names the phase and the atom.
TEST(Rigid_Setup, StopsNameTheAtom) {
  struct Row {
    std::vector<std::pair<std::string, std::string>> atoms;
    std::function<void(Rigid_Phase&)> edit;
    const char* box;
    const char* where;
  } rows[] = {
      {{{"C1", "C"}, {"C2", "C"}, {"O1", "O"}, {"C4", "C"}}, [](Rigid_Phase&) {},
       "Atoms in a group must have the same label", "atom C4 (atom 4) of phase 1"},
      {{{"C2", "C"}, {"C1", "C"}}, [](Rigid_Phase&) {}, "A group member before the first atom of its group",
       "atom C2 (atom 1) of phase 1"},
      {{{"C1", "C"}}, [](Rigid_Phase& p) { p.atom(1).P(Atom_Column::Rx) = 6.0f; },
       "abs(P6) must be equal to: 1, 2, 3, 4 OR 5", "atom C1 (atom 1) of phase 1"},
      {{{"C1", "C"}}, [](Rigid_Phase& p) { p.atom(1).KIND() = 7; }, "KIND must be 0, 1, 2 or 3",
       "atom C1 (atom 1) of phase 1"},
      {{{"C1", "C"}, {"O1", "O"}},
       [](Rigid_Phase& p) {
         p.atom(1).P(Atom_Column::Rx) = 1.0f;
         p.atom(2).P(Atom_Column::Rx) = 2.05f;  // a satellite of group 5, which does not exist
         p.atom(2).P_at(16) = 1.0f;
       },
       "Satellite group without ref. group", "atom O1 (atom 2) of phase 1"},
      {{{"C1", "C"}, {"O1", "O"}},
       [](Rigid_Phase& p) {
         p.atom(1).P(Atom_Column::Rx) = 1.0f;
         p.atom(2).P(Atom_Column::Rx) = 2.02f;  // its own group as the main one
         p.atom(2).P_at(16) = 2.0f;
       },
       "Put Main Group before its satellites", "atom O1 (atom 2) of phase 1"},
      {{{"O1", "OW"}}, [](Rigid_Phase& p) { p.atom(1).P(Atom_Column::Rx) = 1.01f; }, "Problem with IPG=1 option",
       "atom O1 (atom 1) of phase 1"},
      {{{"C1", "C"}, {"C2", "C"}, {"C3", "C"}, {"C4", "C"}},
       [](Rigid_Phase& p) {
         p.atom(1).P(Atom_Column::Rx) = 4.0f;
         const float refs[3] = {3, 2, 4};  // C4 on itself
         for (int q = 0; q < 3; ++q) p.atom(4).P_at(6 + q) = refs[q];
       },
       "Wrong Z-matrix reference atoms", "atom C4 (atom 4) of phase 1"},
      {{{"C1", "C"}, {"C2", "C"}, {"C3", "C"}, {"C4", "C"}, {"C5", "C"}},
       [](Rigid_Phase& p) {
         p.atom(1).P(Atom_Column::Rx) = 4.0f;
         for (int a = 4; a <= 5; ++a)
           for (int q = 0; q < 3; ++q) p.atom(a).P_at(6 + q) = static_cast<float>(a - 1 - q);
         p.atom(5).P_at(8) = 4.0f;  // C5 on C4, C3 and C4 again
       },
       "Wrong Z-matrix reference atoms", "atom C5 (atom 5) of phase 1"},
  };
  for (const Row& r : rows) {
    Rigid_Phase p(r.atoms);
    for (int i = 1; i <= static_cast<int>(r.atoms.size()); ++i)
      if (p.atom(i).P(Atom_Column::Rx) == 0.0f) p.atom(i).P(Atom_Column::Rx) = 1.0f;
    r.edit(p);
    EXPECT_THROW(p.setup(), run::Program_Stop) << r.box;
    const std::string text = p.messages();
    EXPECT_NE(text.find(r.box), std::string::npos) << text;
    EXPECT_NE(text.find(r.where), std::string::npos) << text;
  }
}

// A Z-matrix group: its atoms placed from their distances, angles and
// torsions, turned and moved to the origin; its record named after the
// first atom's symbol, with the first atom's references forced to zero;
// the three listings in the first cycle only.
TEST(Rigid_Setup, ZmatrixGroupPlacedAndListed) {
  Rigid_Phase p({{"K1", "C"}, {"K2", "O"}, {"K3", "C"}, {"K4", "O"}, {"Pb", "C"}});
  auto& rc = p.sc->rc();
  model::Atom_Record& first = p.atom(1);
  first.P(Atom_Column::Rx) = -4.0f;
  first.P(Atom_Column::ThRGB) = 1.5707964f;  // the group's z along the cell's x
  first.P(Atom_Column::PhRGB) = 0.0f;
  first.P(Atom_Column::ChRGB) = 0.0f;
  for (int k = 0; k < 3; ++k) first.P_at(12 + k) = 0.5f;
  const float deg = 0.017453292f;
  const float z[4][6] = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 1.2f, 0, 0}, {2, 1, 0, 1.5f, 90 * deg, 0},
                         {3, 2, 1, 1.0f, 90 * deg, 90 * deg}};
  for (int a = 2; a <= 4; ++a)
    for (int k = 0; k < 3; ++k) {
      p.atom(a).P_at(6 + k) = z[a - 1][k];
      p.atom(a).P_at(9 + k) = z[a - 1][3 + k];
    }
  const std::string path = (p.sc->dir.path / "run.out").string();
  rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(path, std::ios::out | std::ios::trunc);
  State(rc).Last_Setup_Count = 1;
  p.setup();
  ASSERT_EQ(State(rc).Phase_Molecule_Groups[0], 1);
  ASSERT_EQ(State(rc).Molecule_Group_List.size(), 1u);
  EXPECT_EQ(State(rc).Molecule_Group_List[0].Count, 4);
  Setup_RGB_Molecules(rc, 1);
  rc.Channels[run::Listing_Channel]->flush();
  // In the group frame: K1 (0,0,0), K2 (1.2,0,0), K3 (1.2,1.5,0) on K2 at
  // 90 degrees, K4 1 A from K3 at 90 degrees to K2 with a torsion of 90
  // about K3-K2, on the side of (K2 - K3) x (K1 - K2) = -z: (1.2,1.5,-1);
  // then Ry(90) takes (x, y, z) to (z, y, -x).
  const float want[4][3] = {{0, 0, 0}, {0, 0, -1.2f}, {0, 1.5f, -1.2f}, {-1.0f, 1.5f, -1.2f}};
  for (int a = 1; a <= 4; ++a)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(State(rc).atom(a).Rel_Cart[static_cast<std::size_t>(k)], want[a - 1][k], 2e-6) << a << " " << k;
      EXPECT_NEAR(p.atom(a).P_at(1 + k), 0.5f + want[a - 1][k] / 10.0f, 2e-7) << a << " " << k;
    }
  const Engine_Molecule& mol = State(rc).Molecules.at(0);
  EXPECT_EQ(mol.Mol_Name, "RGB_K ");
  EXPECT_EQ(mol.Coord_Type, 'Z');
  EXPECT_EQ(mol.Atom_Conn[0], (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(mol.Atom_Conn[3], (std::array<int, 3>{3, 2, 1}));
  EXPECT_NEAR(mol.Atom_Coord[3][2], 90.0f, 1e-4);
  EXPECT_NEAR(mol.Orient_Angles[1], 90.0f, 1e-4);
  std::ifstream in(path);
  const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  for (const char* form : {"Z-MATRIX", "CARTESIAN COORDINATES", "FRACTIONAL COORDINATES"}) {
    at = listing.find(std::string("Type of Molecular description: ") + form, at);
    EXPECT_NE(at, std::string::npos) << form;
  }
  EXPECT_NE(listing.find(" =>  MOLECULE of name :  RGB_K\n"), std::string::npos);
  EXPECT_EQ(listing.find("Nr   X     Y     Z"), std::string::npos);  // no group lines for kind -4
  // Later cycles place again but list nothing.
  const auto size = listing.size();
  State(rc).Last_Setup_Count = 2;
  p.atom(3).P_at(9) = 2.0f;
  p.setup();
  Setup_RGB_Molecules(rc, 1);
  rc.Channels[run::Listing_Channel]->flush();
  EXPECT_NEAR(State(rc).atom(3).Rel_Cart[1], 2.0f, 2e-6);
  std::ifstream again(path);
  const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after.find("MOLECULE", size), std::string::npos);
}

// A group given by three points becomes a standard group with spherical
// internal coordinates that place its atoms where they were; the second
// set-up keeps them there.  P6 0.3 becomes a standard group (P6 1).
TEST(Rigid_Setup, GeneratedGroupKeepsItsAtoms) {
  Rigid_Phase p({{"C1", "C"}, {"C2", "C"}, {"C3", "C"}});
  const float xyz[3][3] = {{0.31f, 0.22f, 0.40f}, {0.42f, 0.25f, 0.38f}, {0.35f, 0.12f, 0.47f}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p.atom(i + 1).P_at(1 + k) = xyz[i][k];
  model::Atom_Record& a = p.atom(1);
  a.P(Atom_Column::Rx) = 3.0f;
  for (int k = 0; k < 3; ++k) {
    a.P_at(9 + k) = xyz[1][k];         // the second point
    a.P_at(12 + k) = xyz[2][k] - 0.05f;  // the third point, the origin
  }
  for (int pass = 0; pass < 2; ++pass) {
    p.setup();
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.atom(i + 1).P_at(1 + k), xyz[i][k], 2e-6) << i << " " << k << " pass " << pass;
    EXPECT_EQ(a.P(Atom_Column::Rx), 1.0f);
    EXPECT_EQ(std::abs(State(p.sc->rc()).group(1).Kind), 1);
  }
  Rigid_Phase q(std::vector<std::pair<std::string, std::string>>{{"C1", "C"}});
  q.atom(1).P(Atom_Column::Rx) = 0.3f;
  q.setup();
  EXPECT_EQ(q.atom(1).P(Atom_Column::Rx), 1.0f);
  EXPECT_EQ(State(q.sc->rc()).group(1).Kind, 1);
}

// The centre of mass of a group with IPG 1, a satellite's atoms counted from
// the main group's origin; the TLS block's S22 is written back as
// -(S11 + S33).
TEST(Rigid_Setup, CentreOfMassAndTls) {
  Rigid_Phase p({{"C1", "C"}, {"C2", "O"}, {"Y1", "O"}});
  model::Atom_Record& c1 = p.atom(1);
  c1.P(Atom_Column::Rx) = 5.01f;
  for (int k = 0; k < 3; ++k) c1.P_at(12 + k) = 0.5f;
  p.atom(2).KIND() = 1;
  p.atom(2).P_at(9) = 1.2f;  // 1.2 A along x
  model::Atom_Record& y1 = p.atom(3);
  y1.KIND() = 1;
  y1.P(Atom_Column::Rx) = 2.01f;
  y1.P_at(16) = 2.0f;  // hangs on C2
  y1.P_at(11) = 1.0f;  // 1 A along z of its frame
  auto& pp = p.sc->m().phase_pattern(1, 1);
  pp.slot(model::Phase_Slot::Further + 12).value = 0.002f;  // S11
  pp.slot(model::Phase_Slot::Further + 13).value = 0.7f;    // S22, replaced
  pp.slot(model::Phase_Slot::Further + 14).value = 0.003f;  // S33
  p.setup();
  const RB_Group& g = State(p.sc->rc()).group(1);
  const float total = 12.01f + 16.0f + 16.0f;
  EXPECT_NEAR(g.Mass, total, 1e-4);
  EXPECT_NEAR(g.Centre_Of_Mass[0], (16.0f * 1.2f + 16.0f * 1.2f) / total, 1e-5);
  EXPECT_NEAR(g.Centre_Of_Mass[2], 16.0f * 1.0f / total, 1e-5);
  EXPECT_NEAR(pp.slot(model::Phase_Slot::Further + 13).value, -0.005f, 1e-7);
  EXPECT_NEAR(y1.P_at(3), 0.6f, 1e-6);  // C2's place plus 1 A along z
  EXPECT_NEAR(y1.P_at(1), 0.62f, 1e-6);
}

// A free atom's Uij become betas once: an isotropic u gives 2 pi^2 u G* in
// any cell; a thermal-type code other than 0 and 1 stops the run.
// The report of negative kinds: a TLS group's tensors and principal axes
// (to the summary too in the last cycle), a satellite's distance line with
// its one reference atom named twice, a generated group's mass and centre.
TEST(Rigid_Setup, ReportOfTlsSatelliteAndGeneratedGroups) {
  Rigid_Phase p({{"C1", "C"}, {"C2", "O"}, {"Y1", "O"}, {"K1", "C"}, {"K2", "C"}, {"K3", "C"}});
  auto& rc = p.sc->rc();
  model::Atom_Record& c1 = p.atom(1);
  c1.P(Atom_Column::Rx) = -5.0f;
  for (int k = 0; k < 3; ++k) c1.P_at(12 + k) = 0.5f;
  p.atom(2).KIND() = 1;
  p.atom(2).P_at(9) = 1.2f;
  model::Atom_Record& y1 = p.atom(3);
  y1.KIND() = 1;
  y1.P(Atom_Column::Rx) = -2.01f;
  y1.P_at(16) = 2.0f;
  y1.P_at(11) = 1.0f;
  const float xyz[3][3] = {{0.31f, 0.22f, 0.40f}, {0.42f, 0.25f, 0.38f}, {0.35f, 0.12f, 0.47f}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p.atom(4 + i).P_at(1 + k) = xyz[i][k];
  model::Atom_Record& k1 = p.atom(4);
  k1.P(Atom_Column::Rx) = -3.01f;
  for (int k = 0; k < 3; ++k) {
    k1.P_at(9 + k) = xyz[1][k];
    k1.P_at(12 + k) = xyz[2][k] - 0.05f;
  }
  auto& pp = p.sc->m().phase_pattern(1, 1);
  // T11 T22 T33 T12 T13 T23, L (10, 20, 30 degrees^2 on the diagonal), S.
  const float tls[21] = {0.02f, 0.02f, 0.05f, 0.01f, 0, 0, 10 / 3282.8064f, 20 / 3282.8064f, 30 / 3282.8064f, 0, 0, 0,
                         0.001f, 0, 0.002f, 0.0005f, 0, 0, 0, 0, 0};
  for (int k = 0; k < 21; ++k) pp.slot(model::Phase_Slot::Further + k).value = tls[k];
  const std::string out_path = (p.sc->dir.path / "run.out").string(), sum_path = (p.sc->dir.path / "run.sum").string();
  rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(out_path, std::ios::out | std::ios::trunc);
  rc.Channels[run::Summary_Channel] = std::make_shared<std::fstream>(sum_path, std::ios::out | std::ios::trunc);
  p.sc->m().NCY = 3;
  rc.State<refine::Cycle_State>().Cycle = 3;
  p.setup();
  rc.Channels[run::Listing_Channel]->flush();
  rc.Channels[run::Summary_Channel]->flush();
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string out = read(out_path), sum = read(sum_path), screen = p.messages();
  const float s1 = 0.001f * 57.29578f, s3 = 0.002f * 57.29578f, s2 = -(s1 + s3);
  auto F = [](double v, int w, int d) { return orbelin::text::Write_F(v, w, d); };
  const std::string block =
      " ==> TLS option: coord. of centre of mass: 0.500 0.500 0.500\n"
      "    |0.0200 0.0100 0.0000 |    | 10.00   0.00   0.00 |    |" + F(s1, 6, 4) + " " + F(0.0005f * 57.29578f, 6, 4) +
      " 0.0000 |\n"
      " T= |       0.0200 0.0000 | L= |        20.00   0.00 | S= |0.0000 " + F(s2, 6, 4) + " 0.0000 |\n"
      "    |              0.0500 |    |               30.00 |    |0.0000 0.0000 " + F(s3, 6, 4) + " |\n";
  EXPECT_NE(out.find(block), std::string::npos) << out;
  EXPECT_NE(screen.find(" T=|       0.0200 0.0000 | L=|        20.00   0.00 | S=|0.0000 "), std::string::npos) << screen;
  // 100 T has the eigenvalues 1, 3 and 5 (axes (1,-1,0), (1,1,0), z); L 10, 20, 30 along x, y, z.
  for (const std::string* text : {&out, &sum}) {
    for (const char* title : {" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 1(C )\n"
                              "    Eigen Value ---->    Eigen vector(Orth. syst.)\n",
                              " => Diagonalization of L-tensor(degrees**2) of RBG no. 1(C )\n"})
      EXPECT_NE(text->find(title), std::string::npos) << *text;
    for (const char* value : {"       1.0000   ----", "       3.0000   ----", "       5.0000   ----",
                              "      10.0000   ----    1.00000    0.00000    0.00000",
                              "      30.0000   ----    0.00000    0.00000    1.00000"})
      EXPECT_NE(text->find(value), std::string::npos) << value << "\n" << *text;
  }
  EXPECT_EQ(sum.rfind("\n => TL-tensors of RBG defined for the refined phase(s) below:\n\n", 0), 0u) << sum;
  // The satellite: one reference atom, named twice; 1 A from it.
  EXPECT_NE(out.find(" ==> Satellite group Y  Nr  2  -> reference atoms : (C2    ,C2    ) of group Nr  1\n"),
            std::string::npos);
  EXPECT_NE(out.find(" D( 1- 2) : 1.000                      RZ: 0.000\n"), std::string::npos) << out;
  // The generated group: standard from now on, its mass and centre listed.
  EXPECT_NE(out.find(" ==> Standard option : rigid-body group K  Nr  3\n ==> Generating spherical coordinates\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n => Mass of RBG no.:  3 is     36.0 atomic units\n"
                     " => Fractional coordinates of the Center of Mass:"),
            std::string::npos);
  // Not the last cycle: nothing to the summary.
  std::ofstream(sum_path, std::ios::trunc).close();
  rc.Channels[run::Summary_Channel] = std::make_shared<std::fstream>(sum_path, std::ios::out | std::ios::trunc);
  rc.State<refine::Cycle_State>().Cycle = 2;
  p.setup();
  rc.Channels[run::Summary_Channel]->flush();
  EXPECT_EQ(read(sum_path), "");
}

// The eigen report alone: unit2 only when the keys agree; a diagonal L of
// 1e-4 rad^2 lists 0.3283 degrees^2 on unit vectors.
TEST(Rigid_Setup, TlEigenReport) {
  const std::array<float, 6> T{0.01f, 0.02f, 0.03f, 0, 0, 0}, L{1e-4f, 1e-4f, 1e-4f, 0, 0, 0};
  std::ostringstream u1, u2;
  Write_TL_Eigen_Report("AB", T, L, 7, u1, &u2, 1, 2);
  EXPECT_EQ(u2.str(), "");
  const std::string text = u1.str();
  EXPECT_EQ(text.rfind(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 7(AB)\n"
                       "    Eigen Value ---->    Eigen vector(Orth. syst.)\n"
                       "       1.0000   ----    1.00000    0.00000    0.00000\n"
                       "       2.0000   ----    0.00000    1.00000    0.00000\n"
                       "       3.0000   ----    0.00000    0.00000    1.00000\n"
                       " => Diagonalization of L-tensor(degrees**2) of RBG no. 7(AB)\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("       0.3283   ----"), std::string::npos) << text;
  Write_TL_Eigen_Report("AB", T, L, 7, u1, &u2, 3, 3);
  EXPECT_EQ(u2.str(), "\n => TL-tensors of RBG defined for the refined phase(s) below:\n\n" + text + " \n");
}

// The derivative matrix of a group atom against central differences of
// its placed Cartesian vector, for the three KINDs, a KIND 3 atom of a
// standard group (the placement keeps its internal coordinates) and the
// last atom of a Z-matrix group (its own distance, bond angle and torsion).
TEST(Rigid_Setup, GroupAtomDerivativesMatchDifferences) {
  struct Row {
    int kind;
    bool zmatrix;
    float internal[3];
  } rows[] = {{0, false, {1.4f, 1.2f, 0.8f}},
              {1, false, {0.9f, -0.6f, 1.1f}},
              {2, false, {1.3f, 0.9f, -0.5f}},
              {3, false, {1.3f, 0.9f, -0.5f}},
              {3, true, {1.1f, 1.9f, -2.2f}}};
  for (const Row& r : rows) {
    const int n = r.zmatrix ? 4 : 2;
    std::vector<std::pair<std::string, std::string>> atoms;
    for (int a = 1; a <= n; ++a) atoms.push_back({"C" + std::to_string(a), a == 2 ? "O" : "C"});
    Rigid_Phase p(atoms);
    model::Atom_Record& c1 = p.atom(1);
    c1.P(Atom_Column::Rx) = r.zmatrix ? 4.0f : 1.0f;
    c1.P(Atom_Column::ThRGB) = 0.7f;
    c1.P(Atom_Column::PhRGB) = -1.1f;
    c1.P(Atom_Column::ChRGB) = 0.4f;
    for (int k = 0; k < 3; ++k) c1.P_at(12 + k) = 0.5f;
    for (int a = 1; a <= n; ++a) p.atom(a).KIND() = r.kind;
    if (r.zmatrix) {
      // C2 1.5 A from C1, C3 1.4 A from C2 at 110 degrees to C1.
      const float refs[2][3] = {{1, 0, 0}, {2, 1, 0}}, values[2][3] = {{1.5f, 0, 0}, {1.4f, 1.92f, 0}};
      for (int a = 2; a <= 3; ++a)
        for (int k = 0; k < 3; ++k) {
          p.atom(a).P_at(6 + k) = refs[a - 2][k];
          p.atom(a).P_at(9 + k) = values[a - 2][k];
        }
      const float last[3] = {3, 2, 1};
      for (int k = 0; k < 3; ++k) p.atom(n).P_at(6 + k) = last[k];
    }
    for (int k = 0; k < 3; ++k) p.atom(n).P_at(9 + k) = r.internal[k];
    auto place = [&] {
      p.setup();
      if (r.zmatrix) Setup_RGB_Molecules(p.sc->rc(), 1);
      return State(p.sc->rc()).atom(n).Rel_Cart;
    };
    place();
    const auto d = Group_Atom_Derivatives(p.sc->rc(), 1, n);
    const int slots[6][2] = {{1, 7}, {1, 8}, {1, 15}, {n, 9}, {n, 10}, {n, 11}};
    for (int q = 0; q < 6; ++q) {
      float& v = p.atom(slots[q][0]).P_at(slots[q][1]);
      const float v0 = v, h = 1e-3f;
      v = v0 + h;
      const Vec3F up = place();
      v = v0 - h;
      const Vec3F down = place();
      v = v0;
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(d[q][c], (up[c] - down[c]) / (2 * h), 2e-3)
            << "KIND " << r.kind << (r.zmatrix ? " Z-matrix" : "") << " row " << q << " c " << c;
    }
    if (r.kind == 3 && !r.zmatrix) {
      for (int q = 3; q < 6; ++q) EXPECT_EQ(d[q], (std::array<double, 3>{})) << "row " << q;
    }
  }
}

TEST(Rigid_Setup, FreeAtomUijToBetas) {
  Rigid_Phase p({{"Pb", "O"}, {"C1", "C"}}, {6.5, 7.2, 9.8, 90, 100, 90});
  model::Atom_Record& a = p.atom(1);
  const float u = 0.012f;
  for (int k = 13; k <= 15; ++k) a.P_at(k) = u;
  a.P_at(7) = 1.0f;
  a.P_at(8) = -1.0f;
  p.atom(2).P(Atom_Column::Rx) = -1.0f;
  p.setup();
  const auto& G = p.sc->m().phase(1).Cell.GR;  // the reciprocal metric
  const float expected[6] = {G[0][0], G[1][1], G[2][2], G[0][1], G[0][2], G[1][2]};
  for (int b = 0; b < 6; ++b) EXPECT_NEAR(a.P_at(13 + b), 19.7392088f * u * expected[b], 1e-7f) << b;
  EXPECT_EQ(a.P_at(7), 0.0f);
  EXPECT_EQ(p.sc->m().Dum, 1);
  const float b11 = a.P_at(13);
  p.setup();
  EXPECT_EQ(a.P_at(13), b11);
  const std::string text = p.messages();
  EXPECT_NE(text.find("==> Converting Uij factors into Betaij factors"), std::string::npos) << text;
  EXPECT_NE(text.find(" ==> Standard option : rigid-body group C  Nr  1"), std::string::npos) << text;
  EXPECT_NE(text.find(" Nr   X     Y     Z     Biso      D     Alpha     Rz"), std::string::npos) << text;

  Rigid_Phase q(std::vector<std::pair<std::string, std::string>>{{"Pb", "O"}});
  q.atom(1).P_at(13) = 0.01f;
  q.atom(1).P_at(7) = 2.0f;
  EXPECT_THROW(q.setup(), run::Program_Stop);
  EXPECT_NE(q.messages().find("Error in converting atomic temperature factors"), std::string::npos);
}

// The rigid-body state belongs to the job: a new context starts without
// groups, with the set-up due again.
TEST(Rigid_Setup, NewJobStartsAfresh) {
  Rigid_Phase p({{"C1", "C"}, {"C2", "C"}});
  p.atom(1).P(Atom_Column::Rx) = 1.0f;
  for (int k = 0; k < 3; ++k) p.atom(1).P_at(12 + k) = 0.5f;
  p.atom(2).P_at(9) = 1.0f;
  StrFac_Jbt4_Phase(p.sc->rc(), 1, 1, 1, {1.0f, 0.0f, 0.0f}, 0.01f, false);
  EXPECT_EQ(State(p.sc->rc()).Groups.size(), 1u);
  run::Run_Context next = run::Next_Job_Context(p.sc->rc());
  EXPECT_TRUE(State(next).Groups.empty());
  EXPECT_TRUE(State(next).Setup_Done.empty());
}

}  // namespace
}  // namespace engine::rigid_bodies
