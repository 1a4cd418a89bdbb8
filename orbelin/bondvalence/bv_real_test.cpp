// Bond-valence sums of real structures (COD files of ../shared/ref/cif, read
// in place through the CIF reader) against the sums of
// tools/gen/bondvalence_fixtures.py over the cctbx neighbours.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "orbelin/bondvalence/bv_sums.h"
#include "orbelin/bondvalence/fixtures_test.h"
#include "orbelin/geometry/distance_listing.h"
#include "orbelin/geometry/primitives.h"

namespace orbelin::bondvalence {
namespace {

using testing::Records;

testing::Structure Read_Charged(const std::string& cod,
                                const std::map<std::string, float>& charges) {
  testing::Structure s = testing::Read_Structure(testing::Shared_Cif(cod + ".cif"), "CIF");
  for (auto& a : s.atoms.Atoms) {
    const auto it = charges.find(a.Chem_Symbol);
    EXPECT_NE(it, charges.end()) << cod << " " << a.Chem_Symbol;
    if (it != charges.end()) a.Charge = it->second;
  }
  return s;
}

TEST(RealStructures, SumsAgainstTheScript) {
  if (testing::Shared_Cif("").empty()) GTEST_SKIP() << "../shared/ref/cif is not there";
  struct Case {
    const char* cod;
    std::map<std::string, float> charges;
  };
  const Case cases[] = {{"2013551", {{"Mg", 2}, {"I", -1}}},                         // MgI2
                        {"4003024", {{"Cs", 1}, {"Sn", 2}, {"Cl", -1}, {"In", 1}}},  // In on Sn
                        {"2242624", {{"Fe", 2}, {"N", -3}}}};                        // FeN4, P -1
  for (const auto& c : cases) {
    const auto s = Read_Charged(c.cod, c.charges);
    const BV_Atoms_List list = testing::BV_List(s);
    const float dmax = std::stof(Records("bvs_real.tsv", "R", c.cod)[0][0]);
    geometry::Neighbour_Table table;
    geometry::List_Distances_Angles(dmax, 0.0f, s.cell, s.spg, s.atoms, table);
    ASSERT_FALSE(geometry::Geometry_Error.flag) << geometry::Geometry_Error.message;
    BVS_Result r;
    ASSERT_TRUE(Bond_Valence_Sums(list, table, r)) << BVS_Error.message;
    const auto atoms = Records("bvs_real.tsv", "A", c.cod);
    ASSERT_EQ(atoms.size(), r.atoms.size()) << c.cod;
    for (const auto& a : atoms) {
      const BVS_Atom& v = r.atoms[std::size_t(std::stoi(a[0]))];
      const std::string what = std::string(c.cod) + " atom " + a[0];
      ASSERT_EQ(int(v.bonds.size()), std::stoi(a[1])) << what;
      const float got[] = {v.ne,      v.d_mean, v.distortion, v.sum,      v.r1,
                           v.percent, v.r2,     v.single,     v.predicted};
      // cctbx moves the sites written 0.3333, 0.6667 onto their special
      // positions; the reader keeps them as written, which spreads the six
      // Mg-I bonds of MgI2 by 1e-4 of their valence (r2).
      const double abs[] = {1e-5, 1e-5, 1e-3, 1e-5, 1e-5, 1e-3, 2e-4, 1e-6, 1e-5};
      for (int k = 0; k < 9; ++k) {
        const double e = std::stod(a[std::size_t(k + 2)]);
        EXPECT_NEAR(got[k], e, abs[k] + 2e-6 * std::fabs(e)) << what << " value " << k;
      }
    }
    const auto g = Records("bvs_real.tsv", "G", c.cod)[0];
    const float got[] = {r.gii, r.gii_a, r.gii_b, r.gii_c, list.totatoms};
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(got[k], std::stod(g[std::size_t(k)]), 1e-4 * std::stod(g[std::size_t(k)]) + 1e-4)
          << c.cod << " index " << k;
  }
}

// SiC with Si4+ and C4-: carbon is no anion of the built-in table.
TEST(RealStructures, CarbideAnion) {
  if (testing::Shared_Cif("").empty()) GTEST_SKIP() << "../shared/ref/cif is not there";
  const auto s = Read_Charged("1011031", {{"Si", 4}, {"C", -4}});
  BV_Atoms_List list;
  Allocate_BV_Atoms_List(s.atoms.Count, list);
  for (int k = 0; k < s.atoms.Count; ++k) list.atom[std::size_t(k)] = s.atoms.Atoms[std::size_t(k)];
  Init_Err_BVS();
  Species_on_List(list, s.spg.Multiplicity);
  ASSERT_FALSE(BVS_Error.flag) << BVS_Error.message;
  EXPECT_EQ(list.species, (std::vector<std::string>{"SI+4", "C-4"}));
  Set_Table_d0(list);
  EXPECT_EQ(BVS_Error.message, " Anion not found on the internal list: C-4");
}

}  // namespace
}  // namespace orbelin::bondvalence
