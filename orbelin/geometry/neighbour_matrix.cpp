/*
 * Finds the neighbours of each atom in a cell's atom set, stores them in the set's tables and
 * collects the distinct bond lengths. P1_dist runs one Image_Search per atom, and each image found
 * goes to the optional listing, to the neighbour tables and to Distinct_Lengths, which writes
 * straight into the same set. The connection matrix is counted only when there is a stream to
 * print it on.
 */
#include "orbelin/geometry/neighbour_matrix.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "orbelin/geometry/listing_lines.h"
#include "orbelin/geometry/neighbour_search.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {

using listing::Fixed;

namespace {

// The distinct bond lengths: a length is known when one within 0.001 carries
// a key that both labels fit (in either order); labels without "_" fit no
// key, so each of their bonds is a new length.
class Distinct_Lengths {
 public:
  explicit Distinct_Lengths(crystal::Cell_Atom_Set& set) : set_(set) {}

  // A length is compared with stored ones only, and a dropped length leaves no trace. For one
  // pair, 2.0000 is stored, 2.0008 is dropped and 2.0016 becomes a new entry.
  void Add(std::string_view label_i, std::string_view label_j, float d) {
    const std::string key = crystal::Label_Pair_Key(label_i, label_j);
    const std::string bucket = bucket_of(key);
    const bool keyed =
        label_i.find('_') != std::string_view::npos && label_j.find('_') != std::string_view::npos;
    if (keyed) {
      for (int m : buckets_[bucket]) {
        const auto index = static_cast<std::size_t>(m);
        if (std::fabs(d - set_.Dist_List[index]) <= 0.001f &&
            crystal::Same_Label_Pair(label_i, label_j, set_.Dist_Keys[index]))
          return;
      }
    }
    // Counting starts at 0 for each run, so entries of an earlier run are overwritten and the
    // lists grow only when they are too short. Entries from Count() onwards may be old.
    const auto m = static_cast<std::size_t>(count_++);
    if (set_.Dist_List.size() <= m) {
      set_.Dist_List.resize(m + 1);
      set_.Dist_Keys.resize(m + 1);
    }
    set_.Dist_List[m] = d;
    set_.Dist_Keys[m] = Fixed(key, 20);
    // Lengths without a full key stay out of the buckets, so later bonds are never compared with
    // them.
    if (keyed) buckets_[bucket].push_back(static_cast<int>(m));
  }

  int Count() const { return count_; }

 private:
  // The two halves of a key in a fixed order, so that a pair and its
  // reverse share a bucket.
  static std::string bucket_of(const std::string& key) {
    // A key with halves BBBB and AAAA goes to bucket AAAABBBB, as does its reverse. The bucket
    // only narrows the search; Same_Label_Pair makes the decision.
    std::string a = Fixed(key, 8).substr(0, 4), b = Fixed(key, 8).substr(4, 4);
    return a < b ? a + b : b + a;
  }

  crystal::Cell_Atom_Set& set_;
  int count_ = 0;
  std::unordered_map<std::string, std::vector<int>> buckets_;
};

void write_matrix(std::ostream& out, int n, const std::vector<int>& matrix) {
  out << "\n\n -------------------\n Neighbouring matrix\n -------------------\n\n";
  std::string row = "     ";
  for (int j = 1; j <= n; ++j) row += text::Write_I(j, 3);
  out << row << "\n\n";
  // Rows are the central atoms and columns the atoms found. An entry counts images, so it can
  // exceed 1 when several images of one atom lie in range.
  for (int i = 0; i < n; ++i) {
    row = text::Write_I(i + 1, 3) + "  ";
    for (int j = 0; j < n; ++j)
      row += text::Write_I(matrix[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                                  static_cast<std::size_t>(j)],
                           3);
    out << row << '\n';
  }
  out << '\n';
}

}  // namespace

void P1_dist(float dmax, const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
             crystal::Cell_Atom_Set& atoms, std::ostream* out) {
  Reset_Geometry_Error();
  const float q = dmax / 1.1f;
  // The limit grows with the cube of the radius: for dmax = 2.2, q is 2, the product about 5.92,
  // rounded to 6, and the limit 18. Max_Neighbours caps it, because each atom has only that many
  // places in the tables.
  const int max_connect = 3 * math::Nint(((0.74048f * q) * q) * q);
  const int limit = std::min(max_connect, atoms.Max_Neighbours);
  const int n = std::clamp(atoms.Count, 0, atoms.Capacity());
  Distinct_Lengths distinct(atoms);
  std::vector<int> matrix;
  if (out) matrix.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);

  const std::vector<Vec3F> x(atoms.Coords.begin(), atoms.Coords.begin() + n);
  const symmetry::Sym_Operator identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}};
  // Only the identity and the centring vectors are applied here, so atoms produced by the other
  // operators must already be in the set.
  const Image_Search search(dmax, cell, std::span(&identity, 1), group.Centring_Vectors, x);
  const std::string heading =
      " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext";
  std::vector<Found_Image> found;
  for (int i = 0; i < n; ++i) {
    const auto si = static_cast<std::size_t>(i);
    // The cut to six characters also reaches distinct.Add, so labels that differ only after the
    // sixth character are the same there.
    const std::string label_i = Fixed(atoms.Labels[si], 6);
    if (out) listing::Write_Atom_Header(*out, dmax, label_i, x[si], heading);
    search.Find(x[si], found);
    int c = 0;
    for (const Found_Image& f : found) {
      const auto sj = static_cast<std::size_t>(f.Atom);
      const std::string label_j = Fixed(atoms.Labels[sj], 6);
      if (out)
        *out << text::Write_Formatted(
                    "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)",
                    {" ", i + 1, f.Atom + 1, "   (", label_i, ")-(", label_j, "):", f.Dist,
                     "  " + Fixed(text::Vector_Fraction_Text(f.Trans), 40), f.Pos[0], f.Pos[1],
                     f.Pos[2]})
             << '\n';
      ++c;
      if (out) ++matrix[si * static_cast<std::size_t>(n) + sj];
      // Tested before the tables are written, so an entry cannot run into the next atom's block.
      // The early return leaves this atom's Neighbour_Count and the set's Dist_Count as they were,
      // and no matrix is printed; atoms handled before keep their new results.
      if (c > limit) {
        Geometry_Error.set("Too many connected atoms! in sub. P1_dist");
        return;
      }
      // Each atom owns a block of Max_Neighbours places. With 10 places, the third neighbour of
      // the second atom goes to 2 + 10 = 12.
      const std::size_t e =
          static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(atoms.Max_Neighbours) * si;
      atoms.Neighbour_Index[e] = f.Atom;
      atoms.Neighbour_Dist[e] = f.Dist;
      atoms.Neighbour_Trans[e] = f.Trans;
      distinct.Add(text::Trim_Right(label_i), text::Trim_Right(label_j), f.Dist);
    }
    atoms.Neighbour_Count[si] = c;
  }
  atoms.Dist_Count = distinct.Count();
  if (out) write_matrix(*out, n, matrix);
}

}  // namespace orbelin::geometry
