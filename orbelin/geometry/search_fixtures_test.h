#pragma once
// The structures of the distance-search fixtures (testdata/neighbours.txt,
// written by tools/gen/geometry_fixtures.py from cctbx and gemmi), and the
// plain loops of the search over atom, operator, translation and centring
// vector that the binned search must reproduce image for image.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/neighbour_search.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry::testing {

struct Peer_Case {
  float dmax = 0;
  std::string peer;
  // rows[i]: the (distance, neighbour atom) pairs of atom i, sorted.
  std::vector<std::vector<std::pair<double, int>>> rows;
};

struct Search_Structure {
  std::string name;
  Vec3F lengths{}, angles{};
  std::string group;
  std::vector<std::string> labels;
  std::vector<Vec3F> positions;
  std::vector<Peer_Case> cases;
};

// Three numbers of a fixture line.
inline void read3(std::istream& in, Vec3F& v) { in >> v[0] >> v[1] >> v[2]; }

// Calls `record` with the key word, the rest of the line and the file, for
// every line of a keyed fixture but comments.
template <class Record>
void for_each_record(const std::string& name, Record record) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string key;
    f >> key;
    record(key, f, in);
  }
}

inline std::vector<Search_Structure> read_search_structures() {
  std::vector<Search_Structure> all;
  Search_Structure s;
  for_each_record("neighbours.txt",
                  [&](const std::string& key, std::istringstream& f, std::istream& in) {
                    std::string line;
                    if (key == "structure") {
                      s = Search_Structure{};
                      f >> s.name;
                    } else if (key == "cell") {
                      read3(f, s.lengths);
                      read3(f, s.angles);
                    } else if (key == "group") {
                      std::getline(f >> std::ws, s.group);
                    } else if (key == "atom") {
                      std::string label;
                      Vec3F x{};
                      f >> label;
                      read3(f, x);
                      s.labels.push_back(label);
                      s.positions.push_back(x);
                    } else if (key == "dmax") {
                      Peer_Case c;
                      f >> c.dmax >> c.peer;
                      s.cases.push_back(c);
                    } else if (key == "row") {
                      int i = 0, n = 0;
                      f >> i >> n;
                      auto& rows = s.cases.back().rows;
                      rows.emplace_back();
                      for (int k = 0; k < n && std::getline(in, line); ++k) {
                        std::istringstream p(line);
                        double d = 0;
                        int j = 0;
                        p >> d >> j;
                        rows.back().push_back({d, j});
                      }
                    } else if (key == "end") {
                      all.push_back(s);
                    }
                  });
  return all;
}

inline crystal::Atom_List atom_list(const std::vector<std::string>& labels,
                                    const std::vector<Vec3F>& positions) {
  crystal::Atom_List atoms;
  crystal::Allocate_Atom_List(static_cast<int>(positions.size()), atoms);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    atoms.Atoms[i].Label = labels[i];
    atoms.Atoms[i].X = positions[i];
  }
  return atoms;
}

// The neighbours (distance, atom) of one table row, to match against a peer.
inline void expect_row_matches(const std::vector<Neighbour>& row,
                               const std::vector<std::pair<double, int>>& expected,
                               const std::string& what) {
  EXPECT_EQ(row.size(), expected.size()) << what;
  std::vector<bool> used(row.size(), false);
  for (const auto& [d, j] : expected) {
    bool matched = false;
    for (std::size_t n = 0; n < row.size() && !matched; ++n)
      if (!used[n] && row[n].Atom == j && std::fabs(row[n].Dist - d) < 2e-4)
        used[n] = matched = true;
    EXPECT_TRUE(matched) << what << ": no neighbour " << j << " at " << d;
  }
}

// The search as plain loops over atom, operator, whole-cell translation and
// centring vector, with the translations running far enough for every
// image: what Image_Search must give, in the same order.
inline std::vector<Found_Image> direct_search(const Vec3F& x0, float dmax,
                                              const crystal::Cell_Type& cell,
                                              std::span<const symmetry::Sym_Operator> ops,
                                              std::span<const Vec3F> centring,
                                              std::span<const Vec3F> positions) {
  std::vector<Vec3F> vectors(centring.begin(), centring.end());
  if (vectors.empty()) vectors.push_back(Vec3F{});
  std::vector<Found_Image> found;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    std::vector<Vec3F> kept{x0};
    for (std::size_t j = 0; j < ops.size(); ++j) {
      const Vec3F y = symmetry::Apply_Sym_Op(ops[j], positions[k]);
      // Every translation that can bring the image within reach, and more.
      std::array<int, 3> lo{}, hi{};
      for (int m = 0; m < 3; ++m) {
        const float r = dmax * cell.Rec_Lengths[m];
        lo[m] = static_cast<int>(std::floor(x0[m] - y[m] - r)) - 2;
        hi[m] = static_cast<int>(std::ceil(x0[m] - y[m] + r)) + 2;
      }
      for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
        for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
          for (int t3 = lo[2]; t3 <= hi[2]; ++t3)
            for (std::size_t l = 0; l < vectors.size(); ++l) {
              Found_Image f;
              f.Shift = {static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
              bool inside = true;
              for (int m = 0; m < 3; ++m) {
                f.Trans[m] = f.Shift[m] + vectors[l][m];
                f.Pos[m] = y[m] + f.Trans[m];
                inside =
                    inside && std::fabs(f.Pos[m] - x0[m]) * (1.0f / cell.Rec_Lengths[m]) <= dmax;
              }
              if (!inside) continue;
              bool repeat = false;
              for (const Vec3F& q : kept)
                repeat = repeat || std::fabs(q[0] - f.Pos[0]) + std::fabs(q[1] - f.Pos[1]) +
                                           std::fabs(q[2] - f.Pos[2]) <=
                                       0.001f;
              if (repeat) continue;
              f.Dist = Image_Distance(cell.Cr_Orth_cel, x0, f.Pos);
              if (!(f.Dist >= 0.001f && f.Dist <= dmax)) continue;
              kept.push_back(f.Pos);
              f.Atom = static_cast<int>(k);
              f.Op = static_cast<int>(j) + 1;
              f.Centring = static_cast<int>(l);
              found.push_back(f);
            }
    }
  }
  return found;
}

}  // namespace orbelin::geometry::testing
