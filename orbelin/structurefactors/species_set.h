#pragma once
// The species of an atom list in the X-ray scattering-factor table, as the
// set-ups identify them and the reports list them.
#include <string>
#include <vector>

namespace orbelin::structurefactors::detail {

// The row of each atom's scattering-factor symbol, the rows of the species
// in order of first appearance, the first atom of each species, the species
// of each atom (1-based, 0 without a row) and the lower-cased four-character
// symbol of the last atom that has no row (empty when every atom has one).
struct Species_Set {
  std::vector<int> Atom_Row;
  std::vector<int> Rows;
  std::vector<int> First_Atom;
  std::vector<int> Of_Atom;
  std::string Missing;
};

}  // namespace orbelin::structurefactors::detail
