/*
 * Builds and refreshes rows of neighbouring images, one row per atom, by running Image_Search
 * around the atom positions. A fill searches around every atom of the list, while an update
 * searches around the moved atom and the atoms its old and new rows name. Both write through
 * write_row, so an updated row has the form of a filled one. An update reads the old neighbours
 * from the table, so the table must still describe the positions before the move.
 */
#include "orbelin/geometry/neighbour_table.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "orbelin/geometry/neighbour_search.h"

namespace orbelin::geometry {

namespace {

// Shift is the whole translation here, because both callers pass no centring vectors; found is
// scratch space shared between calls.
void write_row(const Image_Search& search, const Vec3F& x0, std::vector<Found_Image>& found,
               std::vector<Neighbour>& row) {
  search.Find(x0, found);
  row.clear();
  row.reserve(found.size());
  for (const Found_Image& f : found) row.push_back({f.Atom, f.Op, f.Dist, 0.0f, f.Shift});
}

}  // namespace

std::vector<Vec3F> Atom_Positions(const crystal::Atom_List& atoms) {
  std::vector<Vec3F> x;
  const int n = std::min<int>(atoms.Count, static_cast<int>(atoms.Atoms.size()));
  x.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) x.push_back(atoms.Atoms[static_cast<std::size_t>(i)].X);
  return x;
}

int Allocate_Neighbour_Table(int atom_count, int operator_count, float dmax,
                             Neighbour_Table& table) {
  Deallocate_Neighbour_Table(table);
  table.Atom_Count = atom_count;
  const float q = dmax / 0.4f;
  // With dmax = 2, q is 5 and the cube 125, which exceeds 3 atoms x 4 operators = 12, so the limit
  // is 125. A cube too large for int is capped at INT_MAX.
  const float cube = q * q * q;
  const long long by_volume = cube >= static_cast<float>(INT_MAX)
                                  ? INT_MAX
                                  : (cube > 0.0f ? static_cast<long long>(cube) : 0);
  const long long by_images = static_cast<long long>(atom_count) * operator_count;
  table.Max_Neighbours =
      static_cast<int>(std::clamp<long long>(std::max(by_images, by_volume), INT_MIN, INT_MAX));
  table.Rows.assign(static_cast<std::size_t>(std::max(atom_count, 0)), {});
  return table.Max_Neighbours;
}

void Deallocate_Neighbour_Table(Neighbour_Table& table) {
  table.Rows = {};
  table.Atom_Count = 0;
  table.Max_Neighbours = 0;
}

void Fill_Neighbour_Table(int /*max_images*/, float dmax, const crystal::Cell_Type& cell,
                          const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                          Neighbour_Table& table) {
  const std::vector<Vec3F> x = Atom_Positions(atoms);
  // Rows beyond the atoms of the list are kept as they are.
  if (table.Rows.size() < x.size()) {
    table.Rows.resize(x.size());
    table.Atom_Count = static_cast<int>(x.size());
  }
  const Image_Search search(dmax, cell, group.Sym_Op, {}, x);
  std::vector<Found_Image> found;
  for (std::size_t i = 0; i < x.size(); ++i) write_row(search, x[i], found, table.Rows[i]);
}

void Update_Neighbour_Table(int moved, int /*max_images*/, float dmax,
                            const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
                            const crystal::Atom_List& atoms, Neighbour_Table& table) {
  const std::vector<Vec3F> x = Atom_Positions(atoms);
  if (moved < 0 || static_cast<std::size_t>(moved) >= x.size()) return;
  if (table.Rows.size() < x.size()) {
    table.Rows.resize(x.size());
    table.Atom_Count = static_cast<int>(x.size());
  }
  const auto n = static_cast<std::size_t>(moved);
  std::vector<char> was(x.size(), 0), is(x.size(), 0);
  // The old neighbours must be collected before the row is rewritten, since they may lose the
  // moved atom. Entries outside the list are skipped.
  was[n] = 1;
  for (const Neighbour& e : table.Rows[n])
    if (e.Atom >= 0 && static_cast<std::size_t>(e.Atom) < x.size())
      was[static_cast<std::size_t>(e.Atom)] = 1;

  const Image_Search search(dmax, cell, group.Sym_Op, {}, x);
  std::vector<Found_Image> found;
  write_row(search, x[n], found, table.Rows[n]);
  // This row is already new; it is searched again only when the atom neighbours an image of
  // itself.
  was[n] = 0;
  for (const Neighbour& e : table.Rows[n]) is[static_cast<std::size_t>(e.Atom)] = 1;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (was[i] || is[i]) write_row(search, x[i], found, table.Rows[i]);
}

}  // namespace orbelin::geometry
