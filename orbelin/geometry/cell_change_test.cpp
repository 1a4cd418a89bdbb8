/*
 * Tests the cell changes against reference data and against small cases worked by hand. The
 * data-driven tests gather keyed records into cases and assert how many there are, so an empty
 * file cannot pass by running no loop. Comparisons go by sites modulo whole translations or by
 * orbit membership, so the order of the reference entries does not matter. A changed asymmetric
 * unit is expanded with cell_positions before it is compared. Geometry_Error outlives a call, so
 * the tests of Change_Setting_SG reset it first.
 */
#include "orbelin/geometry/cell_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/search_fixtures_test.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {
namespace {

using testing::atom_list;
using testing::cell_of;
using testing::for_each_record;
using testing::read3;

Mat3F matrix_from(std::istream& in) {
  Mat3F m{};
  for (auto& row : m) read3(in, row);
  return m;
}

// Equal as sets of sites modulo whole translations.
void expect_same_sites(const std::vector<Vec3F>& ours, const std::vector<Vec3F>& theirs,
                       const std::string& what) {
  // The loop only looks for expected sites, so a surplus one in ours would show in the size alone.
  // EXPECT rather than ASSERT lists every missing site of a case.
  EXPECT_EQ(ours.size(), theirs.size()) << what;
  for (const Vec3F& t : theirs) {
    bool found = false;
    for (const Vec3F& o : ours) found = found || Same_Site(o, t);
    EXPECT_TRUE(found) << what << ": no site at " << t[0] << " " << t[1] << " " << t[2];
  }
}

Point_List points_of(const std::vector<std::string>& names, const std::vector<Vec3F>& x) {
  Point_List p;
  // Point_Count is set after the allocation because the transform reads only that many points.
  // names needs at least as many entries as x.
  Allocate_Point_List(static_cast<int>(x.size()), p);
  p.Point_Count = static_cast<int>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    p.Point_Name[i] = names[i];
    p.Point_Pos[i] = x[i];
  }
  return p;
}

TEST(TransformPointList, EveryImageOfPymatgenSupercells) {
  std::vector<std::string> names;
  std::vector<Vec3F> points;
  std::vector<std::pair<Mat3F, std::vector<Vec3F>>> cases;
  for_each_record("supercells.txt",
                  [&](const std::string& key, std::istringstream& f, std::istream&) {
                    Vec3F v{};
                    if (key == "point") {
                      std::string name;
                      f >> name;
                      read3(f, v);
                      names.push_back(name);
                      points.push_back(v);
                    } else if (key == "matrix") {
                      // A matrix record opens a new case and the image records after it go to that
                      // case, so the matrix must come first. Points belong to all cases.
                      cases.push_back({matrix_from(f), {}});
                    } else if (key == "image") {
                      read3(f, v);
                      cases.back().second.push_back(v);
                    }
                  });
  ASSERT_EQ(cases.size(), 4u);
  const Point_List p = points_of(names, points);
  for (const auto& [t, images] : cases) {
    Point_List q;
    Allocate_Point_List(2, q);  // too small: it grows
    ASSERT_EQ(Transform_Point_List(t, {0, 0, 0}, p, q), 0);
    const std::vector<Vec3F> ours(q.Point_Pos.begin(), q.Point_Pos.begin() + q.Point_Count);
    expect_same_sites(ours, images, "supercell " + std::to_string(t[0][0]));
    // Numbered through the whole output, every image of a point before the next point's.
    for (int n = 0; n < q.Point_Count; ++n) {
      const std::string& name = q.Point_Name[static_cast<std::size_t>(n)];
      // The number is read after the first underscore, so the point names in the data must have
      // none of their own.
      EXPECT_EQ(name.substr(name.find('_') + 1), std::to_string(n + 1));
      for (float c : ours[static_cast<std::size_t>(n)]) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LT(c, 1.0f);
      }
    }
    EXPECT_EQ(q.Point_Name[0], "O1_1");
  }
}

TEST(TransformPointList, IdentityOriginAndOverflowingNumbers) {
  // Fe reduces to (0.25, 0.5, 0.75) and Fe_copy, through 1.5 - 1 and -0.25 + 1, to the same place.
  // The earlier point names the image, so it is Fe_2 and no third exists.
  const Point_List p = points_of({"O1", "Fe", "Fe_copy"},
                                 {{0.1f, 0.2f, 0.3f}, {1.25f, 0.5f, 0.75f}, {0.25f, 1.5f, -0.25f}});
  Point_List q;
  Allocate_Point_List(10, q);
  q.Point_Tag[0] = 7;
  ASSERT_EQ(Transform_Point_List({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, p, q), 0);
  ASSERT_EQ(q.Point_Count, 2);  // the copy is a whole translation away
  EXPECT_EQ(q.Point_Name[1], "Fe_2");
  EXPECT_NEAR(q.Point_Pos[1][0], 0.25f, 1e-6);
  EXPECT_EQ(q.Point_Tag[0], 7);  // tags untouched
  // The origin moves with the new cell.
  ASSERT_EQ(Transform_Point_List({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, p, q), 0);
  // 0.1 - 0.5 = -0.4, which reduces to 0.6.
  EXPECT_NEAR(q.Point_Pos[0][0], 0.6f, 1e-6);
  // A thousand images and more keep their whole names and numbers.
  const Point_List one = points_of({"Long_point_name"}, {{0.05f, 0.05f, 0.05f}});
  ASSERT_EQ(Transform_Point_List({{{10, 0, 0}, {0, 10, 0}, {0, 0, 11}}}, {0, 0, 0}, one, q), 0);
  // 10 x 10 x 11 images of one point, in a list that started with room for 10.
  ASSERT_EQ(q.Point_Count, 1100);
  EXPECT_EQ(q.Point_Name[1099], "Long_point_name_1100");
  // A singular matrix leaves the list as it was.
  EXPECT_EQ(Transform_Point_List({{{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, p, q), 1);
  // The second row is twice the first, so the determinant is 0 and the call returns before it
  // writes to q.
  EXPECT_EQ(q.Point_Count, 1100);
}

TEST(PointOrbits, SameOrbitsAsSpglib) {
  struct Orbit_Case {
    std::string group;
    std::vector<Vec3F> x;
    std::vector<int> cls;
  };
  std::vector<Orbit_Case> cases;
  for_each_record("orbits.txt", [&](const std::string& key, std::istringstream& f, std::istream&) {
    if (key == "structure") {
      cases.emplace_back();
      std::getline(f >> std::ws, cases.back().group);
    } else if (key == "point") {
      Vec3F v{};
      int c = 0;
      read3(f, v);
      f >> c;
      cases.back().x.push_back(v);
      cases.back().cls.push_back(c);
    }
  });
  ASSERT_EQ(cases.size(), 2u);
  for (const auto& c : cases) {
    Point_List p = points_of(std::vector<std::string>(c.x.size()), c.x);
    // Old tags of 5 show whether they are cleared: number_orbits skips nonzero tags, so without
    // the reset all points would stay in one orbit 5.
    p.Point_Tag.assign(p.Point_Tag.size(), 5);
    Set_Point_Orbits(testing::group(c.group.c_str()), p);
    // One orbit for each spglib class, and the other way round.
    for (std::size_t a = 0; a < c.x.size(); ++a)
      for (std::size_t b = 0; b < c.x.size(); ++b)
        EXPECT_EQ(p.Point_Tag[a] == p.Point_Tag[b], c.cls[a] == c.cls[b])
            << c.group << ": points " << a << " and " << b;
    EXPECT_EQ(p.Point_Tag[0], 1);
  }
}

// All positions of a list of atoms under a group.
std::vector<Vec3F> cell_positions(const crystal::Atom_List& atoms, const symmetry::Spg_Record& g) {
  std::vector<Vec3F> all;
  // Each atom's positions are added with no search for repeats between atoms, so two atoms on one
  // orbit would raise the count and fail the size comparison.
  for (const crystal::Atom_Record& a : atoms.Atoms) {
    int n = 0;
    std::vector<Vec3F> xx;
    symmetry::Equivalent_Positions(a.X, g, n, xx);
    all.insert(all.end(), xx.begin(), xx.begin() + n);
  }
  return all;
}

TEST(ChangeSetting, PositionsOfPymatgenSupercellAndCctbxSetting) {
  Vec3F lengths{}, angles{};
  std::string group;
  std::vector<std::string> labels;
  std::vector<Vec3F> x;
  struct Setting_Case {
    std::string name;
    Mat3F m{};
    Vec3F origin{};
    std::vector<std::string> ops;
    std::vector<Vec3F> images;
  };
  std::vector<Setting_Case> cases;
  for_each_record("setting_changes.txt",
                  [&](const std::string& key, std::istringstream& f, std::istream&) {
                    Vec3F v{};
                    std::string w;
                    if (key == "cell") {
                      read3(f, lengths);
                      read3(f, angles);
                    } else if (key == "group") {
                      std::getline(f >> std::ws, group);
                    } else if (key == "atom") {
                      f >> w;
                      read3(f, v);
                      labels.push_back(w);
                      x.push_back(v);
                    } else if (key == "case") {
                      // The matrix, origin, ops and image records belong to the latest case, while
                      // cell, group and atom describe the one old structure shared by all cases.
                      cases.emplace_back();
                      f >> cases.back().name;
                    } else if (key == "matrix") {
                      cases.back().m = matrix_from(f);
                    } else if (key == "origin") {
                      read3(f, cases.back().origin);
                    } else if (key == "ops") {
                      f >> w;
                      // Cuts at semicolons. For "x,y,z;-x,-y,-z" e is 5, then 14, the end of the
                      // text; s becomes 15 and the loop stops. The minimum turns a failed search
                      // into the last piece.
                      for (std::size_t s = 0, e; s <= w.size(); s = e + 1) {
                        e = std::min(w.find(';', s), w.size());
                        cases.back().ops.push_back(w.substr(s, e - s));
                      }
                    } else if (key == "image") {
                      read3(f, v);
                      cases.back().images.push_back(v);
                    }
                  });
  ASSERT_EQ(cases.size(), 2u);
  const symmetry::Spg_Record old_group = testing::group(group.c_str());
  const crystal::Atom_List atoms = atom_list(labels, x);
  crystal::Atom_Equiv_List equiv;
  // Change_Setting_SG needs every position in the old cell, so the atoms are expanded once with
  // the old group and serve both cases.
  crystal::Atom_Equiv_Positions(old_group, cell_of(lengths, angles), atoms, equiv);
  for (const auto& c : cases) {
    symmetry::Spg_Record g;
    // The group has to be the one in the new cell, so it is built from the operators of the case
    // and not from the old symbol.
    symmetry::Set_SpaceGroup("P", g, c.ops, static_cast<int>(c.ops.size()), "FIX");
    ASSERT_FALSE(symmetry::Symm_Error.flag) << symmetry::Symm_Error.message;
    crystal::Atom_List changed;
    Reset_Geometry_Error();
    Change_Setting_SG(g, equiv, c.m, c.origin, changed);
    ASSERT_FALSE(Geometry_Error.flag) << Geometry_Error.message;
    // Expanding with g tests positions and orbits together: a missing orbit loses sites, an orbit
    // kept twice adds some.
    expect_same_sites(cell_positions(changed, g), c.images, c.name);
    for (const crystal::Atom_Record& a : changed.Atoms) {
      EXPECT_EQ(a.Mult, symmetry::Site_Multiplicity(a.X, g));
      // The general multiplicity is 4 in both cases, so a site of multiplicity 2 would get
      // occupancy 0.5.
      EXPECT_FLOAT_EQ(a.Occ, static_cast<float>(a.Mult) / 4.0f);
    }
    if (c.name == "supercell") {
      // Each site splits into the orbits x/2 and (x + 1)/2.
      std::vector<std::string> names;
      for (const auto& a : changed.Atoms) names.push_back(a.Label);
      EXPECT_EQ(names, (std::vector<std::string>{"Fe1", "Fe1a", "O1", "O1a", "Si1", "Si1a"}));
    } else {
      // No site splits in this case, so three old atoms give three new ones.
      EXPECT_EQ(changed.Count, 3);
    }
  }
}

TEST(ChangeSetting, LabelsKindsAndFailures) {
  const symmetry::Spg_Record p1 = testing::group("P 1");
  crystal::Atom_Equiv_List one;
  one.Count = 1;
  // The label tests the cut at the underscore, and two coordinates lie outside [0, 1): -0.2
  // becomes 0.8 and 1.4 becomes 0.4.
  one.Sites.push_back({1, "C", {"C7_b"}, {{0.3f, -0.2f, 1.4f}}});
  const Mat3F unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  crystal::Atom_List out;
  std::ostringstream debug;
  Reset_Geometry_Error();
  Change_Setting_SG(p1, one, unit, {0, 0, 0}, out, {}, &debug);
  ASSERT_EQ(out.Count, 1);
  EXPECT_EQ(out.Atoms[0].Label, "C7");
  EXPECT_NEAR(out.Atoms[0].X[1], 0.8f, 1e-6);
  const auto lines = testing::lines_of(debug.str());
  // Three heading lines, the last of them blank, and one line for the single position.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "  Debugging KESTRIM calculations  ");
  EXPECT_EQ(lines[3],
            "   1  Atom: C7           at (  0.3000 -0.2000  1.4000) trasform to (  0.3000 -0.2000  "
            "1.4000)");
  // 28 orbits along a: the letters go on after z.
  Change_Setting_SG(p1, one, {{{28, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, out);
  // In P 1 nothing joins the images (0.3 + k) / 28, so each is an orbit of its own. Entry 0 has no
  // suffix, entry 26 takes z and entry 27 takes aa.
  ASSERT_EQ(out.Count, 28);
  EXPECT_EQ(out.Atoms[1].Label, "C7a");
  EXPECT_EQ(out.Atoms[26].Label, "C7z");
  EXPECT_EQ(out.Atoms[27].Label, "C7aa");
  // "it" takes the matrix as it is, any other kind its transpose.
  const Mat3F shear{{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}}};
  Change_Setting_SG(p1, one, shear, {0, 0, 0}, out, "it");
  // Taken as given, the inverse keeps the first coordinate at 0.3; the transpose gives 0.3 -
  // (-0.2) = 0.5. "It" matches neither accepted spelling and so counts as any other kind.
  const float as_given = out.Atoms[0].X[0];
  Change_Setting_SG(p1, one, shear, {0, 0, 0}, out, "It");
  EXPECT_NE(out.Atoms[0].X[0], as_given);
  EXPECT_FALSE(Geometry_Error.flag);
  // Failures leave the new list empty.
  Change_Setting_SG(p1, one, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, out);
  // Two equal rows cannot be inverted. out held an atom from the call before, so the zero count
  // shows that it was emptied first.
  EXPECT_EQ(Geometry_Error.message, "Inversion Matrix Failed on: Change_Setting_SG");
  EXPECT_EQ(out.Count, 0);
  Reset_Geometry_Error();
  Change_Setting_SG(p1, crystal::Atom_Equiv_List{}, unit, {0, 0, 0}, out);
  // An empty list has a largest multiplicity of 0, hence 0 values, printed in a field of eight.
  EXPECT_EQ(Geometry_Error.message, " Error allocating PL for        0 values");
}

TEST(ChangeSetting, SpecialPositionsWrittenWithFourDecimals) {
  // I at (1/3, 2/3, z) of P -3 m 1 given as 0.3333, 0.6667: one site of
  // multiplicity 2, not two orbits.
  const symmetry::Spg_Record g = testing::group("P -3 m 1");
  crystal::Atom_Equiv_List equiv;
  equiv.Count = 1;
  // Inversion relates the pair: -0.3333, -0.6667, -0.2467 reduce to the second position. The
  // threefold axis returns the first as (0.3333, 0.6666), 0.0001 off, which the limit of 0.001
  // accepts.
  equiv.Sites.push_back(
      {2, "I", {"I1"}, {{0.3333f, 0.6667f, 0.2467f}, {0.6667f, 0.3333f, 0.7533f}}});
  crystal::Atom_List out;
  Reset_Geometry_Error();
  Change_Setting_SG(g, equiv, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, out);
  ASSERT_EQ(out.Count, 1);
  EXPECT_EQ(out.Atoms[0].Mult, 2);
  EXPECT_FLOAT_EQ(out.Atoms[0].Occ, 2.0f / 12.0f);
}

}  // namespace
}  // namespace orbelin::geometry
