#pragma once
// The bond-valence working record of one structure: its atoms, the ionic
// species they form (a chemical symbol with an integer charge, "FE+3",
// "O-2"), the effective radius of each species and the tolerance applied
// when bonds are sought; its allocation, its release and the derivation of
// the species from the atoms.  Also the module's error state and its table of
// the anions the built-in parameter table knows.
//
// Species codes are kept without trailing blanks ("O-2", "FE+3"); written
// reports pad them to their four characters.  Species numbers are 1-based, as
// the reports show them: the species number of an atom is in Int_Vars[0]
// (0: none), its working occupancy and that occupancy's standard
// uncertainty in Free_Vars[0] and Free_Vars[1]; the cost operations of the
// sums write the effective coordination number into Free_Vars[2] and read
// an exclusion value from Free_Vars[4].
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/math/error_state.h"

namespace orbelin::bondvalence {

// The state of the bond-valence module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct BVS_Module_State {
  // Error state of the bond-valence module.  Cleared by Init_Err_BVS and by
  // Calc_BVS when it starts; every other operation only sets it.
  Error_State BVS_Error;
};
inline BVS_Module_State BVS_Module;
inline Error_State& BVS_Error = BVS_Module.BVS_Error;
void Init_Err_BVS();

// Where the module keeps its per-atom values in an Atom_Record.
inline constexpr int Species_Slot = 0;          // Int_Vars: species number, 1-based
inline constexpr int Occupancy_Slot = 0;        // Free_Vars: working occupancy
inline constexpr int Occupancy_Sigma_Slot = 1;  // Free_Vars: its uncertainty
inline constexpr int Coordination_Slot = 2;     // Free_Vars: effective coordination
inline constexpr int Exclusion_Slot = 4;        // Free_Vars: exclusion value of the cost

// The anions of the built-in parameter table, in its column order, with the
// effective radius (angstrom) an anion species of that code takes.
struct BV_Anion {
  std::string_view code;
  float radius;
};
inline constexpr int BV_Anion_Count = 14;
inline constexpr std::array<BV_Anion, BV_Anion_Count> BV_Anions = {{
    {"O-2", 1.40f},
    {"F-1", 1.19f},
    {"CL-1", 1.67f},
    {"BR-1", 1.95f},
    {"I-1", 2.16f},
    {"S-2", 1.84f},
    {"SE-2", 1.98f},
    {"TE-2", 2.21f},
    {"N-3", 1.71f},
    {"P-3", 2.12f},
    {"AS-3", 2.22f},
    {"H-1", 2.08f},
    {"O-1", 1.35f},
    {"SE-1", 1.80f},
}};
// Position (0-based) of a code among BV_Anions, -1 when it is not there.
int BV_Anion_Index(std::string_view code);

struct BV_Atoms_List {
  int natoms = 0;    // records in `atom`
  int nspecies = 0;  // ncations + nanions
  int nanions = 0;
  int ncations = 0;
  float tol = 20.0f;                 // per cent, on the sum of two effective radii
  float totatoms = 0.0f;             // sum of multiplicity x working occupancy
  std::vector<std::string> species;  // cations in ascending order, then anions
  std::vector<float> radius;         // effective radius of each species
  std::vector<crystal::Atom_Record> atom;
};

// natoms = max(n, 0), the other counters 0, tol 20, totatoms 0, and an atom
// array of exactly natoms cleared records (none for n <= 0), whatever the
// list held before.  species and radius are not touched.
void Allocate_BV_Atoms_List(int n, BV_Atoms_List& list);
// Frees the atom array and zeroes natoms, nspecies, nanions and ncations.
void Deallocate_BV_Atoms_List(BV_Atoms_List& list);

// The species of the atoms.  In order:
// - natoms 0: nothing changes;
// - the tolerance, when given, into tol;
// - working occupancies: with mulg (the general multiplicity of the group)
//   occupancy x mulg / multiplicity of every atom, which is the chemical
//   occupancy of a site whose occupancy is stored as multiplicity / mulg
//   times it; without mulg the occupancy itself; totatoms = the sum of
//   multiplicity x working occupancy;
// - the species code of every atom from its chemical symbol in upper case
//   and its charge rounded to the nearest integer (halves away from zero);
//   the cation codes in ascending order, then the anion codes;
// - the radius of each species: a cation's from the element table for its
//   charge (0.8 when the table gives less than 0.01); an anion of BV_Anions
//   takes that table's radius, any other anion is looked up as a cation is;
// - every atom's species number.
// Errors (BVS_Error; the species, counts and numbers then keep their former
// values): " The Atom " + label + "has not charge" for a charge that rounds
// to 0; a charge beyond the one-digit codes (|q| > 9); a multiplicity or a
// mulg below 1.
void Species_on_List(BV_Atoms_List& list, std::optional<int> mulg = std::nullopt,
                     std::optional<float> tolerance = std::nullopt);

// The species code of a symbol and an integer charge: "FE+3", "O-2"; empty
// for charge 0 or |charge| > 9.
std::string Species_Code(std::string_view symbol, int charge);
// The symbol part (before the sign) and the signed charge of a code; false
// when the code has no sign followed by a digit.
bool Split_Species_Code(std::string_view code, std::string& symbol, int& charge);

}  // namespace orbelin::bondvalence
