/*
 * Finds the bonds of a Cartesian molecule and gives each atom its Z-matrix references. Bond_Tables
 * holds the bonds and distances for one numbering of the atoms. If some atom has no bonded atom
 * before it, Connectivity tries two new orders, checks each with follows_bonds, moves the atoms
 * and builds the table again. It then picks N1, N2 and N3 for each atom among the earlier ones.
 * The work is done on a copy that replaces the caller's molecule at the end.
 */
#include "orbelin/molecules/connectivity.h"

#include <deque>
#include <initializer_list>
#include <vector>

#include "orbelin/geometry/primitives.h"
#include "orbelin/molecules/conversion_frame.h"
#include "orbelin/molecules/frame_geometry.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::molecules {

namespace {

using detail::Fail;

constexpr char no_reference[] = "Error in Connectivity: Some Index are zeros";

// Bonds of the atoms in their current order; atom numbers from 1.
class Bond_Tables {
 public:
  // Fills both halves of the table from each pair, so bonds can be looked up either way round.
  // Pairs that are not bonded, and the diagonal, keep false and a distance of 0.
  Bond_Tables(const Molecule_Type& m, float dmin, float dmax)
      : n_(m.Natoms),
        bond_(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_)),
        dist_(bond_.size()) {
    // An exact match once blanks are trimmed: a type such as "H1" does not count as hydrogen here.
    std::vector<bool> hydrogen(static_cast<std::size_t>(n_));
    for (int a = 0; a < n_; ++a)
      hydrogen[a] = text::Trim_Right(text::Adjust_Left(m.Atom_Type[a])) == "H";
    for (int a = 0; a < n_; ++a)
      for (int b = a + 1; b < n_; ++b) {
        const float d = geometry::Vector_Value_SMode(m.Coor[a], m.Coor[b]);
        if (d < dmin || d > dmax || (hydrogen[a] && hydrogen[b])) continue;
        bond_[cell(a + 1, b + 1)] = bond_[cell(b + 1, a + 1)] = true;
        dist_[cell(a + 1, b + 1)] = dist_[cell(b + 1, a + 1)] = d;
      }
  }

  bool bonded(int a, int b) const { return bond_[cell(a, b)]; }

  // A bonded atom numbered below x, none of `excluded`.
  bool has_lower_bond(int x, std::initializer_list<int> excluded = {}) const {
    for (int k = 1; k < x; ++k)
      if (bonded(x, k) && !contains(excluded, k)) return true;
    return false;
  }

  // The nearest atom bonded to r at a positive distance among atoms 1..m,
  // none of `excluded`; the lowest number among equal distances; 0 for none.
  int nearest(int r, int m, std::initializer_list<int> excluded = {}) const {
    // Unbonded pairs have distance 0 and are skipped by d > 0. The strict comparison keeps the
    // first of equals: with atoms 1 and 2 both at 1.5, the result is 1.
    int best = 0;
    for (int k = 1; k <= m; ++k) {
      const float d = dist_[cell(r, k)];
      if (d > 0.0f && !contains(excluded, k) && (best == 0 || d < dist_[cell(r, best)])) best = k;
    }
    return best;
  }

 private:
  // The order of these members matters: bond_ is sized from n_ and dist_ from bond_, and members
  // are initialised in the order they are declared.
  int n_;
  std::vector<bool> bond_;
  std::vector<float> dist_;

  std::size_t cell(int a, int b) const {
    // With n_ = 3 the pair (2, 3) is at 1 * 3 + 2 = 5.
    return static_cast<std::size_t>(a - 1) * static_cast<std::size_t>(n_) +
           static_cast<std::size_t>(b - 1);
  }
  static bool contains(std::initializer_list<int> set, int k) {
    for (int e : set)
      if (e == k) return true;
    return false;
  }
};

// Every atom of the order (numbers from 1) follows an atom it is bonded to.
bool follows_bonds(const Bond_Tables& t, const std::vector<int>& order, int n) {
  // An order that misses atoms is too short, which is how unreachable atoms show up.
  if (static_cast<int>(order.size()) != n) return false;
  std::vector<int> position(static_cast<std::size_t>(n + 1));
  for (std::size_t p = 0; p < order.size(); ++p) position[order[p]] = static_cast<int>(p);
  for (std::size_t p = 1; p < order.size(); ++p) {
    bool found = false;
    for (int q = 1; q <= n && !found; ++q)
      found = q != order[p] && position[q] < static_cast<int>(p) && t.bonded(order[p], q);
    if (!found) return false;
  }
  return true;
}

// The row-by-row order of the bond table from atom 1.
std::vector<int> table_order(const Bond_Tables& t, int n) {
  std::vector<int> order{1};
  std::vector<bool> listed(static_cast<std::size_t>(n + 1));
  listed[1] = true;
  // Rows go by atom number, not by when an atom was listed. For the chain 1-5-4-3-2 the rows give
  // 1, 5, 3, 2, 4, with 3 ahead of both its partners; follows_bonds catches this.
  for (int p = 1; p <= n; ++p)
    for (int q = 1; q <= n; ++q)
      if (p != q && t.bonded(p, q) && !listed[q]) {
        listed[q] = true;
        order.push_back(q);
      }
  return order;
}

// Breadth-first along the bonds from atom 1, neighbours by number.
std::vector<int> breadth_first_order(const Bond_Tables& t, int n) {
  std::vector<int> order;
  std::vector<bool> listed(static_cast<std::size_t>(n + 1));
  std::deque<int> queue{1};
  listed[1] = true;
  while (!queue.empty()) {
    const int p = queue.front();
    queue.pop_front();
    order.push_back(p);
    for (int q = 1; q <= n; ++q)
      if (q != p && !listed[q] && t.bonded(p, q)) {
        // Marked when queued, not when taken out, so an atom reached from two sides is listed
        // once.
        listed[q] = true;
        queue.push_back(q);
      }
  }
  return order;
}

}  // namespace

bool Connectivity(Molecule_Type& molecule, std::optional<float> dmin, std::optional<float> dmax) {
  if (molecule.Coor_Type != 'C')
    return Fail("Error in Connectivity: the input molecule is not in Cartesian coordinates");
  if (!detail::Atom_Arrays_Consistent(molecule))
    return Fail("Error in Connectivity: the atom arrays do not hold Natoms atoms");
  const float lower = dmin.value_or(0.6f), upper = dmax.value_or(3.0f);
  const int n = molecule.Natoms;
  Molecule_Type work = molecule;
  Bond_Tables bonds(work, lower, upper);

  bool repair = false;
  for (int a = 2; a <= n && !repair; ++a) repair = !bonds.has_lower_bond(a);
  if (repair) {
    std::vector<int> order = table_order(bonds, n);
    // The row order is preferred when it is valid. If the breadth-first one fails too, some atom
    // has no path of bonds to atom 1.
    if (!follows_bonds(bonds, order, n)) order = breadth_first_order(bonds, n);
    if (!follows_bonds(bonds, order, n)) return Fail(no_reference);
    // Both orders begin with atom 1, which stays in place. Atoms are read from the untouched
    // molecule, because work is being overwritten.
    for (int k = 1; k < n; ++k) detail::Copy_Atom(molecule, order[k] - 1, work, k);
    // The old table goes by the old numbers.
    bonds = Bond_Tables(work, lower, upper);
  }

  std::vector<Vec3I> refs(static_cast<std::size_t>(n));
  for (int i = 2; i <= n; ++i) {
    const int n1 = bonds.nearest(i, i - 1);
    // Can still happen when dmin is 0: an atom lying on its only earlier partner counts as bonded,
    // but nearest() ignores a distance of 0.
    if (n1 == 0) return Fail(no_reference);
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      // N2 is a partner of N1 if N1 has a bond to a lower atom, otherwise another partner of atom
      // i, otherwise the lowest number other than N1. In water (O, H, H) the second H has N1 = 1
      // and neither bond rule applies, so N2 = 2.
      if (bonds.has_lower_bond(n1))
        n2 = bonds.nearest(n1, i - 1, {n1});
      else if (bonds.has_lower_bond(i, {n1}))
        n2 = bonds.nearest(i, i - 1, {n1});
      if (n2 == 0) n2 = n1 == 1 ? 2 : 1;
    }
    if (i >= 4) {
      // The same idea one step further along: partners of N2, then of N1, then of atom i itself.
      if (bonds.has_lower_bond(n2, {n1}))
        n3 = bonds.nearest(n2, i - 1, {n1, n2});
      else if (bonds.has_lower_bond(n1, {n2}))
        n3 = bonds.nearest(n1, i - 1, {n1, n2});
      else if (bonds.has_lower_bond(i, {n1, n2}))
        n3 = bonds.nearest(i, i - 1, {n1, n2});
      // Ends at 3 or before, since N1 and N2 can take up two of the numbers 1 to 3, and atom 3
      // comes before i.
      for (int k = 1; n3 == 0; ++k)
        if (k != n1 && k != n2) n3 = k;
      // A torsion needs N3 off the line N1-N2: otherwise the nearest atom to
      // N2 that is off it, when there is one.
      const auto& x = work.Coor;
      auto pos = [&](int k) { return x[static_cast<std::size_t>(k - 1)]; };
      if (detail::Nearly_On_One_Line(pos(n1), pos(n2), pos(n3))) {
        int best = 0;
        float best_d = 0;
        for (int k = 1; k < i; ++k) {
          if (k == n1 || k == n2 || detail::Nearly_On_One_Line(pos(n1), pos(n2), pos(k))) continue;
          const float d = geometry::Vector_Value_SMode(pos(n2), pos(k));
          if (best == 0 || d < best_d) {
            best = k;
            best_d = d;
          }
        }
        // With none off the line, N3 stays as chosen.
        if (best != 0) n3 = best;
      }
    }
    // References not needed stay 0: atom 1 has {0, 0, 0}, atom 2 has {1, 0, 0}.
    refs[static_cast<std::size_t>(i - 1)] = {n1, n2, n3};
  }
  work.Conn = std::move(refs);
  // The caller's molecule is first changed here, after the last possible failure.
  molecule = std::move(work);
  return true;
}

}  // namespace orbelin::molecules
