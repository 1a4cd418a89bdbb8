/*
 * Carries atom positions from one unit cell into another and sorts them into sites and orbits.
 * Both transforms follow one path: invert the matrix of the new edges, shift positions by old
 * lattice translations so that a larger cell is filled, map them, reduce them to [0, 1) and drop
 * repeats. Transform_Point_List finds repeats through a Site_Grid and keeps the distinct images.
 * Change_Setting_SG compares only the images of one atom, passes them to number_orbits and makes
 * one new atom per orbit. Set_Point_Orbits shares that numbering, which rests on Same_Site.
 */
#include "orbelin/geometry/cell_change.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {

namespace {

// Has to absorb the rounding of four-decimal thirds. A threefold axis turning (x, y) into (-y,
// x-y) takes (0.3333, 0.6667) to (0.3333, 0.6666) after reduction, 0.0001 away; a smaller limit
// than that would split the site.
constexpr float site_tolerance = 0.001f;

Vec3F reduced(const Vec3F& v) {
  const std::vector<float> r = math::Reduce_Unit_Interval(v);
  return {r[0], r[1], r[2]};
}

Vec3F minus(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Positions in [0, 1) hashed by their cell of a grid no finer than the
// comparison tolerance, to find the points near one without comparing with
// every other.
class Site_Grid {
 public:
  // A grid cell must be at least as wide as the tolerance, or a match could lie two cells away and
  // be missed; truncating 1 / tolerance ensures that. The upper limit of 1000 keeps keys below
  // 10^9.
  explicit Site_Grid(float tolerance)
      : divisions_(std::clamp(static_cast<int>(1.0f / std::max(tolerance, 1.0e-6f)), 1, 1000)) {}

  void Add(const Vec3F& p, int index) { cells_[key(cell_of(p))].push_back(index); }

  // Calls near(index) for every point held within one grid cell of p, the
  // cell of p wrapping round the unit cell; stops when near returns true.
  template <class Near>
  bool Any(const Vec3F& p, Near near) const {
    const std::array<int, 3> c = cell_of(p);
    for (int d0 = -1; d0 <= 1; ++d0)
      for (int d1 = -1; d1 <= 1; ++d1)
        for (int d2 = -1; d2 <= 1; ++d2) {
          const auto it = cells_.find(key({c[0] + d0, c[1] + d1, c[2] + d2}));
          if (it == cells_.end()) continue;
          for (int index : it->second)
            if (near(index)) return true;
        }
    return false;
  }

 private:
  std::array<int, 3> cell_of(const Vec3F& p) const {
    std::array<int, 3> c{};
    for (int m = 0; m < 3; ++m)
      c[m] = std::clamp(static_cast<int>(std::floor(p[m] * static_cast<float>(divisions_))), 0,
                        divisions_ - 1);
    return c;
  }
  long long key(std::array<int, 3> c) const {
    long long k = 0;
    // The double modulo wraps negative indices too: with 1000 divisions cell -1 becomes 999, so
    // 0.0001 and 0.9999 are neighbours.
    for (int m = 0; m < 3; ++m)
      k = k * divisions_ + ((c[m] % divisions_) + divisions_) % divisions_;
    return k;
  }
  int divisions_;
  std::unordered_map<long long, std::vector<int>> cells_;
};

// The smallest and largest old coordinates of the corners of the cell whose
// edges are the rows of `edges` (the origin among them).
struct Corner_Box {
  Vec3F low{}, high{};
};
Corner_Box corner_box(const Mat3F& edges) {
  Corner_Box box;
  // Bit r of corner adds edge r, so corner 5 is the sum of rows 0 and 2. Corner 0 is the origin,
  // already in the zero-initialised box.
  for (int corner = 1; corner < 8; ++corner)
    for (int m = 0; m < 3; ++m) {
      float v = 0.0f;
      for (int r = 0; r < 3; ++r)
        if (corner & (1 << r)) v += edges[r][m];
      box.low[m] = std::min(box.low[m], v);
      box.high[m] = std::max(box.high[m], v);
    }
  return box;
}

// Letters a .. z, then aa, ab, ... for the split sites 1, 2, ...
std::string suffix(int n) {
  std::string s;
  // Digits run from 1 to 26, hence the n - 1: 26 gives z, 27 gives aa, 28 gives ab, and 0 gives an
  // empty string.
  for (; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('a' + (n - 1) % 26));
  return s;
}

// Orbit numbers (1, 2, ...) of the first n positions under the group.
void number_orbits(const symmetry::Spg_Record& group, const std::vector<Vec3F>& pos, int n,
                   std::vector<int>& tag) {
  // The first n tags must be zero on entry, since a nonzero tag counts as already placed. One pass
  // over the operators from the first member finds its whole orbit because a group is closed.
  // Numbers rise in the order of first members, which Change_Setting_SG relies on.
  int q = 0;
  for (int l = 0; l < n; ++l) {
    if (tag[static_cast<std::size_t>(l)] != 0) continue;
    tag[static_cast<std::size_t>(l)] = ++q;
    const Vec3F x0 = pos[static_cast<std::size_t>(l)];
    for (int op = 0; op < group.Multiplicity && op < static_cast<int>(group.Sym_Op.size()); ++op) {
      const Vec3F y =
          reduced(symmetry::Apply_Sym_Op(group.Sym_Op[static_cast<std::size_t>(op)], x0));
      for (int l2 = 0; l2 < n; ++l2)
        if (tag[static_cast<std::size_t>(l2)] == 0 &&
            Same_Site(pos[static_cast<std::size_t>(l2)], y, group.Centring_Vectors))
          tag[static_cast<std::size_t>(l2)] = q;
    }
  }
}

std::string position_line(int n, std::string_view base, const Vec3F& from, const Vec3F& to) {
  return text::Write_I(n, 4) + "  Atom: " + std::string(base) +
         std::string(base.size() < 12 ? 12 - base.size() : 0, ' ') + " at (" +
         text::Write_Formatted("(3f8.4)", {from[0], from[1], from[2]}) + ") trasform to (" +
         text::Write_Formatted("(3f8.4)", {to[0], to[1], to[2]}) + ")";
}

}  // namespace

bool Same_Site(const Vec3F& a, const Vec3F& b, std::span<const Vec3F> centring) {
  return symmetry::Near_Lattice_Translation(minus(a, b), centring, site_tolerance);
}

// p and q must be different lists: x refers into p while q is overwritten and may be reallocated.
int Transform_Point_List(const Mat3F& t, const Vec3F& origin, const Point_List& p, Point_List& q) {
  Mat3F ti{};
  int ifail = 0;
  math::Invert_Matrix3(t, ti, ifail);
  if (ifail != 0) return 1;
  // The old lattice points inside the box of the new cell's corners.
  const Corner_Box box = corner_box(t);
  std::array<int, 3> lo{}, hi{};
  // Each axis covers at least the translations 0 and 1. Edges (10, 0, 0), (0, 10, 0), (0, 0, 11)
  // give 11 x 11 x 12 = 1452 candidates for a point, of which 1100 stay.
  for (int m = 0; m < 3; ++m) {
    lo[m] = math::Nint(box.low[m]);
    hi[m] = math::Nint(std::max(1.0f, box.high[m]));
  }
  Site_Grid grid(math::Global_Tolerance);
  int n = 0;
  const int count = std::min<int>(p.Point_Count, static_cast<int>(p.Point_Pos.size()));
  for (int i = 0; i < count; ++i) {
    const Vec3F& x = p.Point_Pos[static_cast<std::size_t>(i)];
    const std::string name(text::Trim_Right(i < static_cast<int>(p.Point_Name.size())
                                                ? p.Point_Name[static_cast<std::size_t>(i)]
                                                : std::string()));
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const Vec3F d{x[0] + t1 - origin[0], x[1] + t2 - origin[1], x[2] + t3 - origin[2]};
          Vec3F y{};
          // The rows of t are the edges, so x = origin + y t, and y is the row vector d times the
          // inverse.
          for (int j = 0; j < 3; ++j) y[j] = d[0] * ti[0][j] + d[1] * ti[1][j] + d[2] * ti[2][j];
          y = reduced(y);
          // The grid knows only slots filled by this call, so entries left in q from earlier use
          // are not compared. Input points share it: two on one site give one image, named after
          // the first.
          const bool repeat = grid.Any(y, [&](int k) {
            return symmetry::Is_Lattice_Translation(
                minus(q.Point_Pos[static_cast<std::size_t>(k)], y), "P");
          });
          if (repeat) continue;
          const auto slot = static_cast<std::size_t>(n);
          if (q.Point_Pos.size() <= slot) {
            q.Point_Pos.resize(slot + 1);
            q.Point_Name.resize(std::max(q.Point_Name.size(), slot + 1));
            q.Point_Tag.resize(std::max(q.Point_Tag.size(), slot + 1));
          }
          if (q.Point_Name.size() <= slot) q.Point_Name.resize(slot + 1);
          q.Point_Pos[slot] = y;
          q.Point_Name[slot] = name + "_" + std::to_string(n + 1);
          grid.Add(y, n);
          ++n;
        }
  }
  q.Point_Count = n;
  return 0;
}

void Set_Point_Orbits(const symmetry::Spg_Record& group, Point_List& points) {
  // Zeroing comes first because number_orbits skips tagged points.
  std::fill(points.Point_Tag.begin(), points.Point_Tag.end(), 0);
  const int n = std::min({points.Point_Count, static_cast<int>(points.Point_Tag.size()),
                          static_cast<int>(points.Point_Pos.size())});
  number_orbits(group, points.Point_Pos, std::max(n, 0), points.Point_Tag);
}

void Change_Setting_SG(const symmetry::Spg_Record& group, const crystal::Atom_Equiv_List& atoms,
                       const Mat3F& m, const Vec3F& origin, crystal::Atom_List& new_atoms,
                       std::string_view kind, std::ostream* debug) {
  // Emptied before the checks, so the returns for a singular matrix or missing positions leave no
  // old atoms behind.
  crystal::Release_Atom_List(new_atoms);
  const bool as_given = kind.substr(0, 2) == "it" || kind.substr(0, 2) == "IT";
  // The columns of s are the new edges, so x = s y + origin; corner_box, which wants them as rows,
  // is given the transpose.
  const Mat3F s = as_given ? m : math::Transpose_R(m);
  Mat3F si{};
  int ifail = 0;
  math::Invert_Matrix3(s, si, ifail);
  if (ifail != 0) {
    Geometry_Error.set("Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }
  if (debug) *debug << "  Debugging KESTRIM calculations  \n  ============================== \n\n";
  const float dt = std::fabs(math::Det3_R(s));

  // Translations of the old lattice that give the further images in a larger
  // cell: 0 .. n_c along each old axis, n_c = max(1, nint(largest |S(r, c)|)
  // - 1), then the rest of the lattice points in the box of the new cell's
  // corners, so that every image is found whatever the matrix.
  std::vector<Vec3I> extra;
  if (dt > 1.0001f) {
    std::array<int, 3> n{};
    // The order of extra fixes the order of the images and so the letter suffixes. For a cell 28
    // times as long along a, n is (27, 1, 1), which gives 111 translations besides zero; the box
    // then adds the four with i1 = 28.
    for (int c = 0; c < 3; ++c) {
      float big = 0.0f;
      for (int r = 0; r < 3; ++r) big = std::max(big, std::fabs(s[r][c]));
      n[c] = std::max(1, math::Nint(big) - 1);
    }
    for (int i1 = 0; i1 <= n[0]; ++i1)
      for (int i2 = 0; i2 <= n[1]; ++i2)
        for (int i3 = 0; i3 <= n[2]; ++i3)
          if (i1 || i2 || i3) extra.push_back({i1, i2, i3});
    const Corner_Box box = corner_box(math::Transpose_R(s));
    std::array<int, 3> lo{}, hi{};
    for (int r = 0; r < 3; ++r) {
      lo[r] = static_cast<int>(std::floor(box.low[r]));
      hi[r] = static_cast<int>(std::ceil(box.high[r]));
    }
    for (int i1 = lo[0]; i1 <= hi[0]; ++i1)
      for (int i2 = lo[1]; i2 <= hi[1]; ++i2)
        for (int i3 = lo[2]; i3 <= hi[2]; ++i3) {
          const bool in_first =
              i1 >= 0 && i1 <= n[0] && i2 >= 0 && i2 <= n[1] && i3 >= 0 && i3 <= n[2];
          if (!in_first) extra.push_back({i1, i2, i3});
        }
  }

  int maxmult = 0;
  for (const crystal::Atom_Equiv& a : atoms.Sites) maxmult = std::max(maxmult, a.Num_Positions);
  // Serves only as a guard, as the vectors grow freely: no atoms or no positions give maxmult 0
  // and so npos 0.
  const int npos = static_cast<int>(2.0f * static_cast<float>(maxmult) * dt);
  if (npos < 1 || atoms.Count < 1) {
    Geometry_Error.set(" Error allocating PL for " + text::Write_I(npos, 8) + " values");
    return;
  }

  struct Slot {
    std::string label;
    Vec3F x;
  };
  std::vector<Slot> slots;
  std::vector<Vec3F> pos;
  std::vector<int> tag;
  const int natoms = std::min<int>(atoms.Count, static_cast<int>(atoms.Sites.size()));
  for (int i = 0; i < natoms; ++i) {
    const crystal::Atom_Equiv& atom = atoms.Sites[static_cast<std::size_t>(i)];
    const std::string label = atom.Labels.empty() ? std::string() : atom.Labels[0];
    const std::string base(text::Trim_Right(label.substr(0, label.find('_'))));
    const int mult = std::min<int>(atom.Num_Positions, static_cast<int>(atom.Coords.size()));
    // Repeats are sought within one atom, so different atoms on the same site each keep their own
    // entry.
    pos.clear();
    for (int k = 0; k < mult; ++k) {
      const Vec3F y =
          math::Matrix_Vector_R(si, minus(atom.Coords[static_cast<std::size_t>(k)], origin));
      pos.push_back(reduced(y));
      // y is listed before reduction, so 1.4 is printed where 0.4 is stored.
      if (debug)
        *debug << position_line(static_cast<int>(pos.size()), base,
                                atom.Coords[static_cast<std::size_t>(k)], y)
               << '\n';
    }
    for (int k = 0; k < mult && !extra.empty(); ++k) {
      const Vec3F& x = atom.Coords[static_cast<std::size_t>(k)];
      for (const Vec3I& t : extra) {
        const Vec3F w = reduced(math::Matrix_Vector_R(
            si, {t[0] - origin[0] + x[0], t[1] - origin[1] + x[1], t[2] - origin[2] + x[2]}));
        bool repeat = false;
        // A plain difference without wrapping: images near 0 and near 1 both stay here, and
        // number_orbits can still join them, since Same_Site ignores whole translations.
        for (const Vec3F& p : pos)
          if (std::fabs(w[0] - p[0]) + std::fabs(w[1] - p[1]) + std::fabs(w[2] - p[2]) < 0.002f) {
            repeat = true;
            break;
          }
        if (repeat) continue;
        pos.push_back(w);
        if (debug) *debug << position_line(static_cast<int>(pos.size()), base, x, w) << '\n';
      }
    }
    if (pos.empty()) {
      slots.push_back({base, Vec3F{}});
      continue;
    }
    slots.push_back({base, pos[0]});
    tag.assign(pos.size(), 0);
    number_orbits(group, pos, static_cast<int>(pos.size()), tag);
    int cur = 1, letter = 1;
    // The tag exceeds cur just at the first image of a new orbit. The first orbit keeps the bare
    // label; the 28th gets suffix(27), which is aa.
    for (std::size_t l = 1; l < pos.size(); ++l)
      if (tag[l] > cur) {
        slots.push_back({base + suffix(letter++), pos[l]});
        ++cur;
      }
  }

  bool failed = false;
  crystal::Allocate_Atom_List(static_cast<int>(slots.size()), new_atoms, &failed);
  if (failed) {
    const std::string message = "  Error on Allocate_Atom_List for " +
                                text::Write_I(static_cast<long long>(slots.size()), 4) + " atoms";
    Geometry_Error.set(message);
    if (debug) *debug << message << '\n';
    return;
  }
  for (std::size_t k = 0; k < slots.size(); ++k) {
    crystal::Atom_Record& a = new_atoms.Atoms[k];
    a.Label = slots[k].label;
    a.X = slots[k].x;
    // Counted in the new group, so a site of multiplicity 2 in a group of 12 gets occupancy 2/12.
    // The limit is that of Same_Site, so multiplicities and orbits judge nearness alike.
    a.Mult = symmetry::Site_Multiplicity(a.X, group, site_tolerance);
    a.Occ = static_cast<float>(a.Mult) / static_cast<float>(std::max(group.Multiplicity, 1));
  }
}

}  // namespace orbelin::geometry
