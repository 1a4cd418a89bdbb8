/*
 * Writes a bond-length histogram for each pair of species found in the neighbour table.
 * Bond_Distributions numbers the distinct chemical symbols, marks the species pairs that share a
 * table entry, then walks the table again for every marked pair, sorting its distances and passing
 * them to Group_Bond_Lengths. The sort must come first, since grouping compares a length with the
 * newest group only.
 */
#include "tools/bravik/distribution.h"

#include <algorithm>
#include <string>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace tools::bravik {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

std::vector<Bond_Length_Group> Group_Bond_Lengths(std::span<const float> sorted) {
  std::vector<Bond_Length_Group> groups;
  for (float d : sorted) {
    // Measured from the group's first length, not the previous one, so close lengths cannot chain
    // into a wide group: 2.0000, 2.0006 and 2.0012 give two bonds at 2.0000 and one at 2.0012.
    if (groups.empty() || d - groups.back().length > Bond_Group_Width)
      groups.push_back({1, d});
    else
      ++groups.back().count;
  }
  return groups;
}

void Bond_Distributions(const orbelin::crystal::Atom_List& atoms, float distance_limit,
                        const orbelin::geometry::Neighbour_Table& table, std::ostream& out) {
  if (atoms.Count <= 0) return;
  const std::string rule = "  ---------------------------------------------";
  out << '\n' << rule << '\n';
  out << "  {--- BONDS DISTRIBUTIONS (UP TO " << Write_F(distance_limit, 6, 3) << " ) ---}\n";
  out << rule << '\n';

  // Species: the upper-case chemical symbols in order of first appearance.
  std::vector<std::string> species;
  std::vector<int> of_atom(static_cast<std::size_t>(atoms.Count));
  for (int i = 0; i < atoms.Count; ++i) {
    std::string symbol = orbelin::text::Upper_Case(
        orbelin::text::Trim_Right(atoms.Atoms[static_cast<std::size_t>(i)].Chem_Symbol));
    // Gives every symbol exactly two characters, so "O" becomes "O " and the headings line up.
    symbol.resize(2, ' ');
    auto it = std::find(species.begin(), species.end(), symbol);
    if (it == species.end()) {
      if (static_cast<int>(species.size()) == Max_Distribution_Species) {
        out << "\nOverflow the number of different species the program can use\n";
        return;
      }
      species.push_back(symbol);
      it = species.end() - 1;
    }
    of_atom[static_cast<std::size_t>(i)] = static_cast<int>(it - species.begin());
  }
  const std::size_t n = species.size();

  // Which ordered pairs occur.
  const int rows = std::min(table.Atom_Count, std::min(atoms.Count, static_cast<int>(table.Rows.size())));
  std::vector<char> pair(n * n, 0);
  auto species_of = [&](int atom) {
    // An atom index outside the list gives -1, which matches no species, so such neighbours are
    // left out of both passes.
    return atom >= 0 && atom < atoms.Count ? of_atom[static_cast<std::size_t>(atom)] : -1;
  };
  for (int k = 0; k < rows; ++k)
    for (const auto& nb : table.Rows[static_cast<std::size_t>(k)]) {
      const int a = species_of(k), b = species_of(nb.Atom);
      if (a < 0 || b < 0) continue;
      pair[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)] = 1;
      // Marked both ways, so a pair present only as A to B still gets a B to A heading, with Num 0
      // and no rows.
      pair[static_cast<std::size_t>(b) * n + static_cast<std::size_t>(a)] = 1;
    }

  std::vector<float> d;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) {
      if (!pair[a * n + b]) continue;
      d.clear();
      for (int k = 0; k < rows; ++k) {
        if (species_of(k) != static_cast<int>(a)) continue;
        for (const auto& nb : table.Rows[static_cast<std::size_t>(k)]) {
          if (species_of(nb.Atom) != static_cast<int>(b)) continue;
          // Tested before the push: exactly the maximum is accepted, and one more ends the whole
          // report after the pairs already written.
          if (static_cast<int>(d.size()) == Max_Pair_Distances) {
            out << "Overflow the number of distances the program can handle: "
                << Write_I(Max_Pair_Distances, 6) << "\n\n";
            return;
          }
          d.push_back(nb.Dist);
        }
      }
      std::sort(d.begin(), d.end());
      out << "\n Bond type: " << species[a] << " - " << species[b]
          << "      Num: " << Write_I(static_cast<long long>(d.size()), 4) << '\n';
      out << "  Num. Bonds         Distance\n";
      for (const Bond_Length_Group& g : Group_Bond_Lengths(d))
        out << "   " << Write_I(g.count, 3) << "            " << Write_F(g.length, 12, 4) << '\n';
    }
}

}  // namespace tools::bravik
