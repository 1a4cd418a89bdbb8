/*
 * Finds a unit cell from spot positions in reciprocal space, and also derives one from the
 * lengths, angles and indices of three reflections. The search is a chain: spot and difference
 * vectors are sorted by length, grouped into nearly parallel classes, averaged into directions,
 * tried three at a time as bases, made conventional and ranked by how far the indices are from
 * integers. Only the winner is written to the Reciprocal_Space, so a failed search leaves it
 * unchanged. Spots_Are_Observed compares the very indices that the search overwrites, so its
 * answer has to be taken before the search; Reindex_Observed belongs after it.
 */
#include "visualiser/reciprocal/cell_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <vector>

#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/crystal/lattice_type.h"
#include "orbelin/instrument/orientation_matrices.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/reflections/reflection_records.h"
#include "visualiser/reciprocal/lattice_lists.h"

namespace visualiser::reciprocal {

namespace {

using orbelin::Mat3I;

// Vector lengths are reciprocal: 0.008 drops spacings above 1 / 0.008 = 125.
constexpr float Shortest_Vector = 0.008f;
constexpr float Parallel_Angle = 5.0f, Antiparallel_Angle = 175.0f;
// Largest length difference from the representative for a vector to count in its class mean.
constexpr float Equal_Length = 0.008f;
// Limits for the direct cell volume, which is 1 / |det| of the reciprocal basis.
constexpr float Volume_Low = 40.0f, Volume_High = 8000.0f, Same_Volume_Percent = 5.0f;
// R adds the deviations of three indices, each at most 0.5, so it runs from 0 to 1.5; 0.2 allows
// about 0.07 per index.
constexpr float R_Accepted = 0.2f;
constexpr int Max_Candidates = 50;
constexpr float Twofold_Tolerance = 5.0f, Conventional_Tolerance = 0.4f;

float Length(const Vec3F& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Text beyond 255 characters is cut. The values go through C varargs, so their types must match
// the format and a std::string cannot be passed.
std::string Format(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

struct Candidate {
  float volume = 0;
  std::array<float, 6> cell{};
  Mat3F b{};  // columns: the three mean vectors (a*, b*, c*)
};

struct Distinct_Cell {
  std::array<float, 6> cell{};
  float r = 0;
  std::string type;
  // Takes a Cartesian spot position to its indices in this cell.
  Mat3F w{};
};

Mat3F Columns(const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  return {{{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {a[2], b[2], c[2]}}};
}

// Mean distance from integers of the indices of the directions under W.
float Indexing_R(const Mat3F& w, const std::vector<Vec3F>& directions) {
  // No directions would otherwise mean a division by zero.
  if (directions.empty()) return 0;
  double sum = 0;
  for (const Vec3F& v : directions) {
    const Vec3F h = orbelin::math::Matrix_Vector_R(w, v);
    // The three deviations are added, not averaged: indices (1.1, 0, 1.95) contribute 0.1 + 0 +
    // 0.05 = 0.15.
    for (float x : h) sum += std::fabs(x - std::nearbyint(x));
  }
  return static_cast<float>(sum / static_cast<double>(directions.size()));
}

Mat3F Real_Of(const Mat3I& m) {
  Mat3F r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

// The conventional cell of a cell given by its six parameters: the Niggli
// cell, then the lattice type of its two-fold axes.  T maps the indices of
// the given cell to those of the returned one.
struct Conventional {
  // To be checked before cell and t are used; niggli is filled in either case.
  bool ok = false;
  Cell_Type cell;
  Mat3F t{};
  std::string type;
  std::array<float, 6> niggli{};
};
// The parameters come by value because the same array is read back after the Niggli step as the
// reduced cell.
Conventional Conventional_Of(std::array<float, 6> parameters, float twofold_tol, float length_tol) {
  Conventional c;
  Cell_Type niggli;
  Mat3F t_n{};
  orbelin::crystal::Niggli_From_Parameters(parameters, nullptr, &niggli, &t_n);
  c.niggli = parameters;
  orbelin::crystal::Twofold_Axes_List axes;
  orbelin::crystal::Twofold_Axes_Search(niggli, twofold_tol, axes);
  // Without a two-fold axis there is no higher symmetry to look for, so the Niggli cell and its
  // own transformation are the result.
  if (axes.Count == 0) {
    c.ok = true;
    c.cell = niggli;
    c.type = "Triclinic cell (Niggli Cell)";
    c.t = t_n;
    return c;
  }
  Mat3I p{};
  orbelin::crystal::Lattice_Type_From_Axes(axes, c.cell, p, c.type, c.ok, length_tol);
  // The right-hand factor acts first on a column of indices: given cell to Niggli cell, then
  // Niggli cell to conventional cell.
  c.t = orbelin::math::Matrix_Product_R(Real_Of(p), t_n);
  return c;
}

std::array<float, 6> Parameters_Of(const Cell_Type& cell) {
  return {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2]};
}

}  // namespace

namespace {

// The spot and inter-spot vectors of the spots inside, between the shortest
// length kept and `longest`, by increasing length (stable: equal lengths
// keep their order).
struct Vector_List {
  // Entry i of lengths belongs to entry i of vectors; both must be reordered together.
  std::vector<Vec3F> vectors;
  std::vector<float> lengths;
};

// Here p counts from 0, whereas the spot numbers kept in an Ed_Plane count from 1.
Vec3F Spot_Position(const Spot_Table& spots, int p) {
  const auto& v = spots.Values[static_cast<std::size_t>(p)];
  return Vec3F{v[0], v[1], v[2]};
}

// The work grows with the square of the spots: 100 spots inside give up to 100 + 4950 = 5050
// vectors. A `longest` of 0 leaves the list empty.
Vector_List Sorted_Vectors(const Spot_Table& spots, int n_spots, float longest) {
  std::vector<Vec3F> vectors;
  auto keep = [&](const Vec3F& v) {
    const float l = Length(v);
    if (l >= Shortest_Vector && l <= longest) vectors.push_back(v);
  };
  for (int p = 0; p < n_spots; ++p)
    if (spots.Inside[static_cast<std::size_t>(p)]) keep(Spot_Position(spots, p));
  for (int p = 0; p < n_spots; ++p) {
    if (!spots.Inside[static_cast<std::size_t>(p)]) continue;
    // Each pair gives one difference only; whichever way it points, Parallel_Classes puts opposite
    // vectors in one class.
    for (int q = p + 1; q < n_spots; ++q)
      if (spots.Inside[static_cast<std::size_t>(q)]) {
        const Vec3F a = Spot_Position(spots, p), b = Spot_Position(spots, q);
        keep({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
      }
  }
  std::vector<float> lengths(vectors.size());
  for (std::size_t i = 0; i < vectors.size(); ++i) lengths[i] = Length(vectors[i]);
  // Sorting positions instead of the vectors lets one order rearrange both arrays.
  std::vector<std::size_t> order(vectors.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
  Vector_List sorted{std::vector<Vec3F>(vectors.size()), std::vector<float>(vectors.size())};
  for (std::size_t i = 0; i < order.size(); ++i) sorted.vectors[i] = vectors[order[i]], sorted.lengths[i] = lengths[order[i]];
  return sorted;
}

// Parallel classes: label +r parallel to representative r, -r
// antiparallel; the longest vector never opens a class.  Returns the
// representatives.
std::vector<int> Parallel_Classes(const Vector_List& l, std::vector<int>& label) {
  const int n_vectors = static_cast<int>(l.vectors.size());
  // Zero means not yet classed, so labels are index + 1; otherwise vector 0 could neither be
  // marked nor carry a sign.
  label.assign(l.vectors.size(), 0);
  std::vector<int> representatives;
  const double cos_parallel = std::cos(Parallel_Angle * std::numbers::pi / 180.0);
  const double cos_anti = std::cos(Antiparallel_Angle * std::numbers::pi / 180.0);
  for (int i = 0; i + 1 < n_vectors; ++i) {
    if (label[static_cast<std::size_t>(i)] != 0) continue;
    label[static_cast<std::size_t>(i)] = i + 1;
    // The list is sorted by length, so the vector that opens a class is its shortest member, or
    // one of several equally short.
    representatives.push_back(i);
    const Vec3F& u = l.vectors[static_cast<std::size_t>(i)];
    for (int j = i + 1; j < n_vectors; ++j) {
      if (label[static_cast<std::size_t>(j)] != 0) continue;
      const Vec3F& w = l.vectors[static_cast<std::size_t>(j)];
      // The lengths are at least Shortest_Vector, so the divisor is not zero; the clamp removes
      // rounding just beyond 1. Comparison is with the representative alone, so two members may
      // differ from each other by nearly twice the angle.
      const double c = std::clamp(
          static_cast<double>(u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) /
              (static_cast<double>(l.lengths[static_cast<std::size_t>(i)]) * l.lengths[static_cast<std::size_t>(j)]),
          -1.0, 1.0);
      // Angles below 5 degrees have cosines above cos 5; above 175, below cos 175.
      if (c > cos_parallel) label[static_cast<std::size_t>(j)] = i + 1;
      else if (c < cos_anti) label[static_cast<std::size_t>(j)] = -(i + 1);
    }
  }
  return representatives;
}

// The mean vector of each class over the members of the representative's
// length (multiples left out, antiparallel ones reversed), each listed.
std::vector<Vec3F> Class_Directions(const Vector_List& l, const std::vector<int>& label,
                                    const std::vector<int>& representatives, std::ostream& out) {
  const int n_vectors = static_cast<int>(l.vectors.size());
  std::vector<Vec3F> directions;
  for (std::size_t k = 0; k < representatives.size(); ++k) {
    const int r = representatives[k];
    const float lr = l.lengths[static_cast<std::size_t>(r)];
    Vec3F sum{};
    double length_sum = 0;
    int count = 0;
    for (int j = 0; j < n_vectors; ++j) {
      const int lj = label[static_cast<std::size_t>(j)];
      // With a representative of length 0.100, a member of 0.105 is averaged, while its double of
      // 0.200 is skipped, as it would lengthen the mean.
      if (std::abs(lj) != r + 1 || std::fabs(l.lengths[static_cast<std::size_t>(j)] - lr) >= Equal_Length) continue;
      // Antiparallel members are reversed, or they would cancel the others in the sum.
      const float sign = lj > 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += sign * l.vectors[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
      length_sum += l.lengths[static_cast<std::size_t>(j)];
      ++count;
    }
    // The representative passes its own test, so count is at least 1.
    for (float& x : sum) x /= static_cast<float>(count);
    directions.push_back(sum);
    // The length listed is the mean of the member lengths, not the length of the mean vector.
    out << Format("%6d%6d%10.4f: [%10.4f%10.4f%10.4f]", static_cast<int>(k) + 1, count, length_sum / count, sum[0], sum[1],
                  sum[2])
        << '\n';
  }
  return directions;
}

// The candidate bases: three directions of a volume in range, not within
// 5 % of a candidate's volume, whose cell indexes every direction.
std::vector<Candidate> Candidate_Bases(const std::vector<Vec3F>& directions) {
  const int n = static_cast<int>(directions.size());
  std::vector<Candidate> candidates;
  // Directions come in order of their representatives' length, so i is one of the four shortest, j
  // one of the next five and k any later one. The size test stands in all three loops so that
  // reaching Max_Candidates ends the whole search.
  for (int i = 0; i < std::min(4, n) && static_cast<int>(candidates.size()) < Max_Candidates; ++i)
    for (int j = i + 1; j <= std::min(i + 5, n - 1) && static_cast<int>(candidates.size()) < Max_Candidates; ++j)
      for (int k = j + 1; k < n && static_cast<int>(candidates.size()) < Max_Candidates; ++k) {
        const Mat3F b = Columns(directions[static_cast<std::size_t>(i)], directions[static_cast<std::size_t>(j)],
                                directions[static_cast<std::size_t>(k)]);
        const float det = std::fabs(orbelin::math::Det3_R(b));
        // Exactly coplanar directions span no volume, and the division below needs a non-zero
        // determinant.
        if (det == 0) continue;
        // Perpendicular directions of lengths 1/7, 1/5 and 1/4 have determinant 1/140, hence
        // volume 140.
        const float v = 1.0f / det;
        if (!(v >= Volume_Low && v <= Volume_High)) continue;
        // Only accepted candidates block a volume; a basis that failed to index does not. Beside
        // an accepted 140, a volume of 146 (4.3 %) is skipped and 148 (5.7 %) is tried.
        const bool seen = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
          return 100.0f * std::fabs(v - c.volume) / c.volume < Same_Volume_Percent;
        });
        if (seen) continue;
        Candidate c;
        c.volume = v;
        c.b = b;
        int code = 0;
        orbelin::instrument::Cell_from_UB(b, nullptr, &c.cell, nullptr, &code);
        if (code != 0) continue;
        // The inverse basis turns positions into indices. A basis with one axis twice too long
        // gives half-integers for the directions between its points, which raises R.
        if (Indexing_R(orbelin::math::Inverse3_Adjugate(b), directions) <= R_Accepted) candidates.push_back(c);
      }
  return candidates;
}

// Each candidate's conventional cell (its Niggli cell listed), kept when it
// still indexes the directions.
std::vector<Distinct_Cell> Distinct_Cells(const std::vector<Candidate>& candidates, const std::vector<Vec3F>& directions,
                                          std::ostream& out) {
  std::vector<Distinct_Cell> distinct;
  for (const Candidate& c : candidates) {
    const Conventional conv = Conventional_Of(c.cell, Twofold_Tolerance, Conventional_Tolerance);
    // Listed before the check of ok, so candidates without a conventional cell appear too.
    out << "Niggli Cell: "
        << Format("%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f", conv.niggli[0], conv.niggli[1], conv.niggli[2], conv.niggli[3],
                  conv.niggli[4], conv.niggli[5])
        << '\n';
    if (!conv.ok) continue;
    // Position to candidate indices by the inverse basis, then to conventional indices by T.
    const Mat3F w = orbelin::math::Matrix_Product_R(conv.t, orbelin::math::Inverse3_Adjugate(c.b));
    // R is measured again because the indices now refer to another cell, and the ranking needs the
    // value for that one.
    const float r = Indexing_R(w, directions);
    if (r <= R_Accepted) distinct.push_back({Parameters_Of(conv.cell), r, conv.type, w});
  }
  return distinct;
}

// The best cell installed: its type and R, the first display cell, the
// spots indexed and, for electron diffraction, the planes' basis indices
// and zone axes (listed).
void Install_Best_Cell(Reciprocal_Space& rs, const Distinct_Cell& best, int n_spots, std::ostream& out) {
  Spot_Table& spots = rs.Spots;
  rs.Found_Cell_Type = best.type;
  while (!rs.Found_Cell_Type.empty() && rs.Found_Cell_Type.back() == ' ') rs.Found_Cell_Type.pop_back();
  rs.Found_R = best.r;
  orbelin::crystal::Build_Crystal_Cell({best.cell[0], best.cell[1], best.cell[2]}, {best.cell[3], best.cell[4], best.cell[5]},
                                       rs.Display_Cells[0]);
  // Only an empty display is raised to one cell; further cells already in use stay.
  if (rs.N_Display_Cells < 1) rs.N_Display_Cells = 1;
  // The table grows when it is too short but is not cut when longer.
  if (static_cast<int>(spots.Hkl.size()) < n_spots) spots.Hkl.resize(static_cast<std::size_t>(n_spots));
  // All n_spots are indexed, including those outside the limits that took no part in the search.
  for (int p = 0; p < n_spots; ++p) {
    const Vec3F h = orbelin::math::Matrix_Vector_R(best.w, Spot_Position(spots, p));
    spots.Hkl[static_cast<std::size_t>(p)] = {static_cast<int>(std::lround(h[0])), static_cast<int>(std::lround(h[1])),
                                              static_cast<int>(std::lround(h[2]))};
  }
  // What follows concerns the electron-diffraction planes alone.
  if (!rs.Ed_Mode) return;
  for (int q = 0; q < std::min(rs.N_Ed_Planes, Max_Ed_Planes); ++q) {
    Ed_Plane& plane = rs.Ed_Planes[static_cast<std::size_t>(q)];
    // Spot numbers count from 1 and must lie in 1..n_spots before they serve as subscripts. A
    // plane skipped here keeps its earlier indices and zone axis.
    if (plane.spot_u1 < 1 || plane.spot_u2 < 1 || plane.spot_u1 > n_spots || plane.spot_u2 > n_spots ||
        !spots.Inside[static_cast<std::size_t>(plane.spot_u2 - 1)])
      continue;
    plane.u1_hkl = spots.Hkl[static_cast<std::size_t>(plane.spot_u1 - 1)];
    plane.u2_hkl = spots.Hkl[static_cast<std::size_t>(plane.spot_u2 - 1)];
    // The zone axis is perpendicular to both basis vectors: (1 0 0) x (0 2 0) = (0 0 2), which
    // reduces to [0 0 1].
    const Vec3I cross = orbelin::math::Vector_Cross_I(plane.u1_hkl, plane.u2_hkl);
    Vec3I zone{};
    orbelin::math::Reduce_Coprime_Vector(cross, zone);
    rs.Zone_Axes[static_cast<std::size_t>(q)] = zone;
    out << Format("  Reciprocal plane #%3d  basis indices: (%5d%5d%5d)  (%5d%5d%5d)    uvw =[%5d%5d%5d]", q + 1,
                  plane.u1_hkl[0], plane.u1_hkl[1], plane.u1_hkl[2], plane.u2_hkl[0], plane.u2_hkl[1], plane.u2_hkl[2],
                  zone[0], zone[1], zone[2])
        << '\n';
  }
}

}  // namespace

// Progress is written to `out` even when the result is false; rs changes only in the last step.
bool SEARCH_SHORTEST_VECTORS(Reciprocal_Space& rs, std::ostream& out) {
  Spot_Table& spots = rs.Spots;
  // The count in use is limited to the table's capacity, which keeps the later subscripts in
  // range.
  const int n_spots = std::min(spots.N_Spots, spots.Capacity());
  // 1. The longest vector kept.
  float longest = rs.D_Min > 0 ? 1.0f / rs.D_Min : 0.0f;
  // In electron-diffraction mode the limit is u2_module of the last plane in use, the tenth at
  // most, and replaces 1 / D_Min. Otherwise D_Min 1.25 keeps vectors up to 0.8, and a D_Min of 0
  // or less keeps none.
  if (rs.Ed_Mode && rs.N_Ed_Planes > 0)
    longest = rs.Ed_Planes[static_cast<std::size_t>(std::min(rs.N_Ed_Planes, 10) - 1)].u2_module;
  // 2. Spot and inter-spot vectors within the lengths, by increasing length.
  const Vector_List vectors = Sorted_Vectors(spots, n_spots, longest);
  out << " => Number of spot + inter-spot vectors: " << Format("%6d", static_cast<int>(vectors.vectors.size())) << '\n';
  // 3. Parallel classes.
  std::vector<int> label;
  const std::vector<int> representatives = Parallel_Classes(vectors, label);
  out << " => There are " << Format("%6d", static_cast<int>(representatives.size())) << " non-parallel vectors\n";
  // 4. The mean vector of each class.
  const std::vector<Vec3F> directions = Class_Directions(vectors, label, representatives, out);
  // 5. Candidate bases.
  const std::vector<Candidate> candidates = Candidate_Bases(directions);
  out << " => A total of " << Format("%4d", static_cast<int>(candidates.size())) << " different cells has been found\n";
  if (candidates.empty()) return false;
  // 7. Each candidate's conventional cell, kept when it still indexes.
  std::vector<Distinct_Cell> distinct = Distinct_Cells(candidates, directions, out);
  // Reached when bases were found but no conventional cell of theirs still indexes the directions.
  if (distinct.empty()) return false;
  // 8. The list by R, the best cell installed, spots and planes indexed.
  std::stable_sort(distinct.begin(), distinct.end(), [](const Distinct_Cell& a, const Distinct_Cell& b) { return a.r < b.r; });
  out << " => Printing the list of distinct cells\n";
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    const auto& d = distinct[i];
    std::string type = d.type;
    while (!type.empty() && type.back() == ' ') type.pop_back();
    out << Format(" -> Cell #%4d: %8.3f%8.3f%8.3f%8.2f%8.2f%8.2f  RFactor: %8.4f", static_cast<int>(i) + 1, d.cell[0],
                  d.cell[1], d.cell[2], d.cell[3], d.cell[4], d.cell[5], d.r)
        << "  Cell-Type: " << type << '\n';
  }
  // The front has the lowest R; among equal values the stable sort keeps the candidate found
  // first.
  Install_Best_Cell(rs, distinct.front(), n_spots, out);
  return true;
}

std::string Search_Failure_Reason(const Reciprocal_Space& rs) {
  // The same count as in the search, so the reason given matches what the search had to work with.
  const int n = std::min(rs.Spots.N_Spots, rs.Spots.Capacity());
  if (n == 0)
    return " The search indexes the spots of the 3-D view (the measured spots, or the job's observed"
           " reflections of its HKLFIL file), and this job has none.";
  return " No cell indexes the " + std::to_string(n) +
         " spots of the 3-D view with integer indices: the search needs at least three spots in"
         " non-coplanar directions within the resolution limit.";
}

bool Spots_Are_Observed(const Reciprocal_Space& rs) {
  const int n = rs.Obs_Reflections.NRef;
  // The sizes are tested first because the loop below reads both lists up to n. Having no observed
  // reflections counts as false.
  if (n <= 0 || rs.Spots.N_Spots != n || rs.Spots.Capacity() < n ||
      static_cast<int>(rs.Obs_Reflections.Ref.size()) < n)
    return false;
  // Spots and reflections are compared by position, so the same reflections in another order do
  // not match.
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    if (rs.Spots.Hkl[i] != rs.Obs_Reflections.Ref[i].H) return false;
  return true;
}

// Expects the new cell in Display_Cells[0], the new indices in Spots.Hkl, and Ref to hold NRef
// entries in the order of the spots. The result tells whether an index changed, not whether S did.
bool Reindex_Observed(Reciprocal_Space& rs) {
  bool changed = false;
  const auto n = static_cast<std::size_t>(std::max(rs.Obs_Reflections.NRef, 0));
  for (std::size_t i = 0; i < n && i < rs.Spots.Hkl.size(); ++i) {
    auto& r = rs.Obs_Reflections.Ref[i];
    // Compared before r.H is overwritten on the next line.
    changed |= r.H != rs.Spots.Hkl[i];
    r.H = rs.Spots.Hkl[i];
    // Computed even where the indices stay the same, since S depends on the cell as well.
    r.S = orbelin::reflections::Hkl_Sin_Theta_Lambda_Int(r.H, rs.Display_Cells[0]);
  }
  // Comes after the loop so that the limits are taken from the updated reflections.
  REFLEC_OBS_LIMITS(rs);
  return changed;
}

// The first angle lies between reflections 2 and 3, the second between 1 and 3, the third between
// 1 and 2. The lengths are reciprocal.
Three_Reflection_Cell GET_CELL_FROM_3REFLECTIONS(const std::array<float, 3>& lengths, const std::array<float, 3>& angles,
                                                 const Vec3I& h1, const Vec3I& h2, const Vec3I& h3) {
  constexpr double rad = std::numbers::pi / 180.0;
  const double r1 = lengths[0], r2 = lengths[1], r3 = lengths[2];
  const double ca = std::cos(angles[0] * rad), cb = std::cos(angles[1] * rad), cg = std::cos(angles[2] * rad);
  const double sg = std::sin(angles[2] * rad);
  // u along x, w in the xy-plane, t above it.
  const Vec3F u{static_cast<float>(r1), 0, 0};
  const Vec3F w{static_cast<float>(r2 * cg), static_cast<float>(r2 * sg), 0};
  // Solves t·u and t·w for the given angles. With unit lengths and angles of 60 degrees, t is
  // (0.5, 0.289, 0.816). A zero sine, where u and w are collinear, sets ty to 0 instead of
  // dividing.
  const double tx = r3 * cb, ty = sg != 0 ? (r3 * ca - tx * cg) / sg : 0.0;
  // The lower bound of 0 keeps the root real when rounding, or angles that cannot occur together,
  // make the remainder negative.
  const double tz = std::sqrt(std::max(0.0, r3 * r3 - tx * tx - ty * ty));
  const Vec3F t{static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
  const Mat3F v = Columns(u, w, t);
  const Mat3F h = Columns({static_cast<float>(h1[0]), static_cast<float>(h1[1]), static_cast<float>(h1[2])},
                          {static_cast<float>(h2[0]), static_cast<float>(h2[1]), static_cast<float>(h2[2])},
                          {static_cast<float>(h3[0]), static_cast<float>(h3[1]), static_cast<float>(h3[2])});
  Three_Reflection_Cell result;
  // Coplanar indices do not fix three axes and have no inverse, so the default result goes back.
  if (orbelin::math::Det3_R(h) == 0) return result;
  // The measured vectors are V = X H with X the reciprocal axes, hence X = V H^-1. For indices (2
  // 0 0), (0 1 0), (0 0 1) this simply halves the first vector.
  const Mat3F x = orbelin::math::Matrix_Product_R(v, orbelin::math::Inverse3_Adjugate(h));
  std::array<float, 6> direct{};
  int code = 0;
  orbelin::instrument::Cell_from_UB(x, nullptr, &direct, nullptr, &code);
  if (code != 0) return result;
  // Tolerances are tighter here than in the search, 3 against 5 and 0.3 against 0.4.
  const Conventional conv = Conventional_Of(direct, 3.0f, 0.3f);
  result.ok = conv.ok;
  result.cell = conv.cell;
  // Takes indices in the setting of h1, h2, h3 to those of the conventional cell; meaningful only
  // when ok is true.
  result.m = conv.t;
  result.text = conv.type;
  return result;
}

}  // namespace visualiser::reciprocal
