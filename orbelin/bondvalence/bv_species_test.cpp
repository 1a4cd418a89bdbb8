/*
 * Tests the derivation of species from a list of atoms: codes, counts, radii, working occupancies,
 * refused input, allocation and the code texts. Nearly all cases build a list with List_Of, clear
 * the shared BVS_Error, run Species_on_List and then read both the list and the error state. The
 * clearing matters because Species_on_List only sets the error, so a flag raised by one case would
 * otherwise be seen by the next.
 */
#include "orbelin/bondvalence/bv_species.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orbelin::bondvalence {
namespace {

// Filled by position in the cases below, so the field order matters; an atom given without the
// last two values is a fully occupied site of multiplicity 1.
struct Atom_Spec {
  const char* label;
  const char* symbol;
  float charge;
  int mult = 1;
  float occ = 1.0f;
};

// Allocation comes first because it creates the cleared records that the loop then fills by index.
// Species and radii stay empty until the test calls Species_on_List.
BV_Atoms_List List_Of(const std::vector<Atom_Spec>& atoms) {
  BV_Atoms_List list;
  Allocate_BV_Atoms_List(static_cast<int>(atoms.size()), list);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    auto& a = list.atom[k];
    a.Label = atoms[k].label;
    a.Chem_Symbol = atoms[k].symbol;
    a.Charge = atoms[k].charge;
    a.Mult = atoms[k].mult;
    a.Occ = atoms[k].occ;
    // The uncertainty is one per cent of the occupancy, which lets WorkingOccupancies predict its
    // scaled value without a field of its own.
    a.Occ_Sigma = 0.01f * atoms[k].occ;
  }
  return list;
}

std::vector<int> Species_Numbers(const BV_Atoms_List& list) {
  std::vector<int> n;
  for (const auto& a : list.atom) n.push_back(a.Int_Vars[Species_Slot]);
  return n;
}

TEST(Species, CodesCountsAndNumbers) {
  struct Case {
    std::vector<Atom_Spec> atoms;
    std::vector<std::string> species;
    int ncations;
    // Expected species number of each atom in atom order, 1-based into `species`. With SR+2, TI+4,
    // O-2 as species, atoms given as O, Ti, Sr get 3, 2, 1.
    std::vector<int> numbers;
  };
  const std::vector<Case> cases = {
      // Fe2's charge rounds to 3 and its symbol upper-cases to FE.
      {{{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}, {"Fe2", "fe", 2.6f}},
       {"FE+3", "O-2"},
       1,
       {1, 2, 1}},
      // Halves round away from zero.
      {{{"A1", "Al", 2.5f}, {"X1", "N", -2.5f}}, {"AL+3", "N-3"}, 1, {1, 2}},
      // One-letter symbols; cations first whatever the atom order.
      {{{"O1", "O", -2.0f}, {"Ti1", "Ti", 4.0f}, {"Sr1", "Sr", 2.0f}},
       {"SR+2", "TI+4", "O-2"},
       2,
       {3, 2, 1}},
      {{{"B1", "B", 3.0f}, {"Cl1", "Cl", -1.0f}, {"O1", "O", -2.0f}},
       {"B+3", "CL-1", "O-2"},
       1,
       {1, 2, 3}},
  };
  for (const auto& c : cases) {
    Init_Err_BVS();
    BV_Atoms_List list = List_Of(c.atoms);
    Species_on_List(list);
    ASSERT_FALSE(BVS_Error.flag) << BVS_Error.message;
    EXPECT_EQ(list.species, c.species);
    EXPECT_EQ(list.ncations, c.ncations);
    EXPECT_EQ(list.nanions, static_cast<int>(c.species.size()) - c.ncations);
    EXPECT_EQ(list.nspecies, static_cast<int>(c.species.size()));
    EXPECT_EQ(Species_Numbers(list), c.numbers);
  }
}

TEST(Species, EffectiveRadii) {
  BV_Atoms_List list = List_Of({{"Ti1", "Ti", 4.0f},
                                {"N1", "Nh", 1.0f},   // NH+1: no element, 0.8
                                {"Fe1", "Fe", 9.0f},  // no such charge in the element table
                                {"O1", "O", -2.0f},
                                {"Cl1", "Cl", -1.0f},
                                {"C1", "C", -4.0f}});  // not one of BV_Anions: as a cation
  Init_Err_BVS();
  Species_on_List(list);
  ASSERT_FALSE(BVS_Error.flag);
  // Cations and anions are sorted separately as text. C-4 comes before CL-1 because '-' sorts
  // below 'L'.
  EXPECT_EQ(list.species, (std::vector<std::string>{"FE+9", "NH+1", "TI+4", "C-4", "CL-1", "O-2"}));
  EXPECT_FLOAT_EQ(list.radius[0], 0.8f);
  EXPECT_FLOAT_EQ(list.radius[1], 0.8f);
  EXPECT_FLOAT_EQ(list.radius[2], 0.605f);  // Ti4+ of the element table
  // C-4 is sought in the element table like a cation and ends at the 0.8 fallback, while the two
  // anions after it take their radii from BV_Anions.
  EXPECT_FLOAT_EQ(list.radius[3], 0.8f);
  EXPECT_FLOAT_EQ(list.radius[4], 1.67f);
  EXPECT_FLOAT_EQ(list.radius[5], 1.40f);
}

TEST(Species, WorkingOccupancies) {
  struct Case {
    std::vector<Atom_Spec> atoms;
    std::optional<int> mulg;
    std::vector<float> working;
    float totatoms;
  };
  // The working value is occupancy x mulg / multiplicity, and totatoms sums multiplicity x working
  // value. In the second case 0.25 x 4 / 2 = 0.5 and 2 x 0.5 + 4 x 1 = 5; in the last, without
  // mulg, 2 x 0.25 + 4 x 0.75 = 3.5.
  const std::vector<Case> cases = {
      // Atom 1 half of a 24-fold site of m-3m stored as 0.5: chemical 1.0.
      {{{"A1", "Na", 1, 24, 0.5f}, {"A2", "Cl", -1, 48, 1.0f}}, 48, {1.0f, 1.0f}, 72.0f},
      // A partly occupied first atom no longer scales the others.
      {{{"A1", "Mg", 2, 2, 0.25f}, {"A2", "O", -2, 4, 1.0f}}, 4, {0.5f, 1.0f}, 5.0f},
      // An empty first site gave NaN everywhere.
      {{{"A1", "Mg", 2, 2, 0.0f}, {"A2", "O", -2, 4, 0.5f}}, 4, {0.0f, 0.5f}, 2.0f},
      // Without mulg the occupancies are taken as they stand.
      {{{"A1", "Mg", 2, 2, 0.25f}, {"A2", "O", -2, 4, 0.75f}}, std::nullopt, {0.25f, 0.75f}, 3.5f},
  };
  for (const auto& c : cases) {
    Init_Err_BVS();
    BV_Atoms_List list = List_Of(c.atoms);
    Species_on_List(list, c.mulg, 35.0f);
    ASSERT_FALSE(BVS_Error.flag) << BVS_Error.message;
    EXPECT_FLOAT_EQ(list.tol, 35.0f);
    EXPECT_FLOAT_EQ(list.totatoms, c.totatoms);
    for (std::size_t k = 0; k < c.working.size(); ++k) {
      // The uncertainty must be scaled by the same factor as the occupancy: for the 24-fold site g
      // = 48 / 24 = 2, so 0.005 becomes 0.01.
      const float g = c.mulg ? float(*c.mulg) / float(c.atoms[k].mult) : 1.0f;
      EXPECT_FLOAT_EQ(list.atom[k].Free_Vars[Occupancy_Slot], c.working[k]);
      EXPECT_FLOAT_EQ(list.atom[k].Free_Vars[Occupancy_Sigma_Slot], g * 0.01f * c.atoms[k].occ);
    }
  }
}

TEST(Species, ChargeErrorsKeepThePreviousSpecies) {
  BV_Atoms_List list = List_Of({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
  Init_Err_BVS();
  Species_on_List(list);
  ASSERT_FALSE(BVS_Error.flag);
  struct Case {
    float charge;
    const char* message;
  };
  // 0.3 and -0.49 both round to 0, and NaN has to end in the same message. The blanks after the
  // label are padding and part of the expected text.
  const Case cases[] = {
      {0.3f, " The Atom Bad1                has not charge"},
      {-0.49f, " The Atom Bad1                has not charge"},
      {NAN, " The Atom Bad1                has not charge"},
      {10.0f, " The Atom Bad1                has a charge beyond the species codes (-9 to +9): 10"},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh copy, so the good list stays available as the reference for the
    // species that must survive.
    BV_Atoms_List bad = list;
    bad.atom[1].Label = "Bad1";
    bad.atom[1].Charge = c.charge;
    // 7 lies outside the two species of the list, so any renumbering of the atom would show.
    bad.atom[1].Int_Vars[Species_Slot] = 7;
    Init_Err_BVS();
    Species_on_List(bad, 1, 25.0f);
    EXPECT_TRUE(BVS_Error.flag);
    EXPECT_EQ(BVS_Error.message, c.message);
    EXPECT_FLOAT_EQ(bad.tol, 25.0f);  // set before the scan
    EXPECT_EQ(bad.species, list.species);
    EXPECT_EQ(bad.nspecies, 2);
    EXPECT_EQ(bad.atom[1].Int_Vars[Species_Slot], 7);
  }
}

TEST(Species, MultiplicitiesBelowOneAreRefused) {
  // The fourth value gives Fe1 multiplicity 0, which would be a divisor in the occupancy formula;
  // O1 keeps the default 1.
  BV_Atoms_List list = List_Of({{"Fe1", "Fe", 3.0f, 0}, {"O1", "O", -2.0f}});
  Init_Err_BVS();
  Species_on_List(list, 4);
  EXPECT_TRUE(BVS_Error.flag);
  EXPECT_NE(BVS_Error.message.find("Fe1"), std::string::npos);
  Init_Err_BVS();
  Species_on_List(list, 0);
  EXPECT_TRUE(BVS_Error.flag);
}

// Past fifty species every atom still gets its own number.
TEST(Species, NoLimitOnTheNumberOfSpecies) {
  const char* symbols[] = {"Li", "Na", "K",  "Rb", "Cs", "Mg", "Ca", "Sr", "Ba", "Al",
                           "Ga", "In", "Sc", "Y",  "La", "Ti", "Zr", "Hf", "V",  "Nb",
                           "Ta", "Cr", "Mo", "W",  "Mn", "Fe", "Co", "Ni", "Cu", "Zn"};
  std::vector<Atom_Spec> atoms;
  std::vector<std::string> labels;
  // Thirty symbols with two charges each give 60 cations, and the oxygen added afterwards makes
  // the 61 species expected below.
  for (const char* s : symbols)
    for (int q = 1; q <= 2; ++q) atoms.push_back({s, s, float(q)});
  atoms.push_back({"O1", "O", -2.0f});
  BV_Atoms_List list = List_Of(atoms);
  Init_Err_BVS();
  Species_on_List(list);
  ASSERT_FALSE(BVS_Error.flag);
  ASSERT_EQ(list.nspecies, 61);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    const int s = list.atom[k].Int_Vars[Species_Slot];
    ASSERT_GE(s, 1);
    // The number is checked by turning it back into a code, so the test does not depend on where
    // the sorting puts each species.
    EXPECT_EQ(list.species[std::size_t(s - 1)],
              Species_Code(atoms[k].symbol, static_cast<int>(atoms[k].charge)));
  }
}

TEST(Species, AllocationFollowsTheCount) {
  BV_Atoms_List list;
  Allocate_BV_Atoms_List(5, list);
  EXPECT_EQ(list.natoms, 5);
  EXPECT_EQ(list.atom.size(), 5u);
  EXPECT_FLOAT_EQ(list.tol, 20.0f);
  list.atom[1].Label = "X";
  // Set by hand to show that neither allocation nor release touches the species.
  list.species = {"FE+3"};
  // A smaller count gives a smaller array; a larger one cleared records.
  Allocate_BV_Atoms_List(2, list);
  EXPECT_EQ(list.natoms, 2);
  EXPECT_EQ(list.atom.size(), 2u);
  // Record 1 held the label X before the list shrank, so surviving records must be cleared too,
  // not just new ones.
  EXPECT_EQ(list.atom[1].Label, "");
  EXPECT_EQ(list.atom[1].Mult, 1);
  EXPECT_EQ(list.species, std::vector<std::string>{"FE+3"});
  Allocate_BV_Atoms_List(-3, list);
  EXPECT_EQ(list.natoms, 0);
  EXPECT_TRUE(list.atom.empty());

  // natoms 0: nothing changes, no error.
  list.tol = 7.0f;
  Init_Err_BVS();
  Species_on_List(list, 4, 12.0f);
  EXPECT_FALSE(BVS_Error.flag);
  EXPECT_FLOAT_EQ(list.tol, 7.0f);

  // The counters are made non-zero first, so that the zero sum below proves the release resets
  // them.
  list.nspecies = list.ncations = list.nanions = 3;
  Deallocate_BV_Atoms_List(list);
  EXPECT_EQ(list.natoms + list.nspecies + list.ncations + list.nanions, 0);
  EXPECT_EQ(list.species, std::vector<std::string>{"FE+3"});
}

TEST(Species, CodeTexts) {
  EXPECT_EQ(Species_Code("Fe", 3), "FE+3");
  // The symbol is raised to upper case and loses its trailing blank before the charge is appended.
  EXPECT_EQ(Species_Code("o ", -2), "O-2");
  EXPECT_EQ(Species_Code("Fe", 0), "");
  EXPECT_EQ(Species_Code("Fe", 10), "");
  std::string symbol;
  int charge = 0;
  ASSERT_TRUE(Split_Species_Code("CL-1", symbol, charge));
  EXPECT_EQ(symbol, "CL");
  EXPECT_EQ(charge, -1);
  EXPECT_FALSE(Split_Species_Code("FE+", symbol, charge));
  // Positions are 0-based, so the last of the fourteen anions is 13.
  EXPECT_EQ(BV_Anion_Index("SE-1"), 13);
  EXPECT_EQ(BV_Anion_Index("C-4"), -1);
}

}  // namespace
}  // namespace orbelin::bondvalence
