/*
 * Drives Write_Restraints over small crystal structures and checks the Neighbour_Table it fills
 * and the listing, restraints file and CIF text it writes. Distances and their uncertainties are
 * compared with fixture records, with central differences through Distance_Model, and with bonds
 * read from a CIF. The other tests compare outputs with golden files, or read them back and test
 * lines and counts. A test builds a cell with its uncertainties, then an atom list with X_Sigma,
 * then makes the call. Errors arrive through the shared Geometry_Error, which is read straight
 * after a call, before another can change it.
 */
#include "orbelin/geometry/restraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/search_fixtures_test.h"
#include "orbelin/math/scratch_folder_test.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {
namespace {

using testing::atom_list;
using testing::cell_of;
using testing::lines_of;

// One block of the fixture. labels, x and s run parallel, one entry per atom line, and the indices
// in pairs count from 0 in that same order.
struct Sigma_Structure {
  std::string name, group;
  Vec3F lengths{}, angles{}, lengths_sigma{}, angles_sigma{};
  float dmax = 0;
  std::vector<std::string> labels;
  std::vector<Vec3F> x, s;
  // A directed bond from atom i to an image of atom j. The fractional position of the image is
  // kept because several images of j can lie at the same distance from i.
  struct Pair {
    int i, j;
    Vec3F image;
    double d, sigma;
  };
  std::vector<Pair> pairs;
};

// Lines add to one working structure s, and only an "end" line copies it into the result. A block
// without "end" is therefore lost when the next "structure" line resets s.
std::vector<Sigma_Structure> read_sigma_structures() {
  std::vector<Sigma_Structure> all;
  Sigma_Structure s;
  testing::for_each_record("distance_sigmas.txt",
                           [&](const std::string& key, std::istringstream& f, std::istream&) {
                             if (key == "structure") {
                               // The reset is needed because the vectors only grow: without it the
                               // atoms and pairs of one structure would carry over into the next.
                               s = Sigma_Structure{};
                               f >> s.name;
                             } else if (key == "cell") {
                               testing::read3(f, s.lengths);
                               testing::read3(f, s.angles);
                             } else if (key == "cell_sigma") {
                               testing::read3(f, s.lengths_sigma);
                               testing::read3(f, s.angles_sigma);
                             } else if (key == "group") {
                               // Takes the rest of the line, since group symbols contain blanks:
                               // reading "P 21 3" with >> would leave just "P". std::ws first
                               // drops the blank after the key word.
                               std::getline(f >> std::ws, s.group);
                             } else if (key == "dmax") {
                               f >> s.dmax;
                             } else if (key == "atom") {
                               std::string label;
                               Vec3F x{}, sx{};
                               f >> label;
                               testing::read3(f, x);
                               testing::read3(f, sx);
                               s.labels.push_back(label);
                               s.x.push_back(x);
                               s.s.push_back(sx);
                             } else if (key == "pair") {
                               Sigma_Structure::Pair p{};
                               f >> p.i >> p.j;
                               testing::read3(f, p.image);
                               f >> p.d >> p.sigma;
                               s.pairs.push_back(p);
                             } else if (key == "end") {
                               all.push_back(s);
                             }
                           });
  return all;
}

// Expects labels, x and s of equal length, which the reader ensures by filling them together.
// atom_list sets only labels and positions, so the uncertainties are added here.
crystal::Atom_List atoms_with_sigmas(const Sigma_Structure& s) {
  crystal::Atom_List atoms = atom_list(s.labels, s.x);
  for (std::size_t i = 0; i < s.s.size(); ++i) atoms.Atoms[i].X_Sigma = s.s[i];
  return atoms;
}

// The fractional position of a table entry's image. Op counts from 1 and Atom from 0, hence the
// one subtraction; the translation is added after the operator has acted.
Vec3F image_of(const symmetry::Spg_Record& g, const crystal::Atom_List& atoms, const Neighbour& e) {
  const Vec3F p = symmetry::Apply_Sym_Op(g.Sym_Op[static_cast<std::size_t>(e.Op - 1)],
                                         atoms.Atoms[static_cast<std::size_t>(e.Atom)].X);
  return {p[0] + e.Trans[0], p[1] + e.Trans[1], p[2] + e.Trans[2]};
}

TEST(DistanceSigma, AgreesWithCctbxInEitherCartesianFrame) {
  const auto structures = read_sigma_structures();
  // Without this check a missing or empty fixture would leave the loop below with nothing to
  // compare.
  ASSERT_EQ(structures.size(), 3u);
  for (const auto& s : structures) {
    const symmetry::Spg_Record g = testing::group(s.group.c_str());
    const crystal::Atom_List atoms = atoms_with_sigmas(s);
    // A distance and its uncertainty do not depend on how the Cartesian axes are laid on the cell,
    // so both frames are held to the same reference numbers.
    for (const char frame : {'A', 'C'}) {
      crystal::Cell_Type cell;
      crystal::Build_Crystal_Cell(s.lengths, s.angles, cell, frame, &s.lengths_sigma,
                                  &s.angles_sigma);
      Neighbour_Table table;
      Write_Restraints(s.dmax, 0.0f, cell, g, atoms, table);
      ASSERT_FALSE(Geometry_Error.flag);
      // The loop over pairs shows only that each reference pair is in the table. Comparing the
      // totals first also catches entries that the reference does not have.
      std::size_t found = 0;
      for (std::size_t i = 0; i < table.Rows.size(); ++i) found += table.Rows[i].size();
      EXPECT_EQ(found, s.pairs.size()) << s.name;
      for (const auto& p : s.pairs) {
        bool matched = false;
        for (const Neighbour& e : table.Rows[static_cast<std::size_t>(p.i)]) {
          const Vec3F q = image_of(g, atoms, e);
          // The tolerance is on the summed differences of fractional coordinates. Comparing
          // positions rather than distances keeps images of one atom at equal distances apart, so
          // an uncertainty is checked against its own bond.
          if (e.Atom != p.j || std::fabs(q[0] - p.image[0]) + std::fabs(q[1] - p.image[1]) +
                                       std::fabs(q[2] - p.image[2]) >
                                   1e-4)
            continue;
          matched = true;
          EXPECT_NEAR(e.Dist, p.d, 1e-4);
          // cctbx's uncertainties of bonds to an atom's own image depart from
          // the exact propagation (by up to 10 % here, and they change when an
          // unrelated atom joins the structure); the central differences
          // below check those.
          if (p.i == p.j) continue;
          EXPECT_NEAR(e.Sigma, p.sigma, 2e-3 * p.sigma)
              << s.name << " frame " << frame << ": " << p.i << "-" << p.j << " at " << p.d;
        }
        EXPECT_TRUE(matched) << s.name << ": " << p.i << "-" << p.j << " at " << p.d;
      }
    }
  }
}

// The distance of one table entry in double precision, from the six cell
// parameters and the coordinates, for central differences.
struct Distance_Model {
  std::array<double, 6> cell;
  Vec3 xi, xk;
  Mat3I rot;
  Vec3 t;
  // True for a bond to an atom's own image. Both ends then follow xi: with the identity operator
  // dx is just t and does not react to xi, while under an inversion dx is t - 2 xi, twice as
  // sensitive as a single end.
  bool same;

  double operator()() const {
    const double rad = std::numbers::pi / 180.0;
    const double ca = std::cos(cell[3] * rad), cb = std::cos(cell[4] * rad),
                 cg = std::cos(cell[5] * rad);
    // The metric tensor of the cell: the squared length of a fractional vector dx is dx G dx, with
    // the squared edges on the diagonal and products such as a b cos(gamma) beside it. No
    // Cartesian frame enters, so the model is independent of the one chosen in the cell.
    const double g[3][3] = {{cell[0] * cell[0], cell[0] * cell[1] * cg, cell[0] * cell[2] * cb},
                            {cell[0] * cell[1] * cg, cell[1] * cell[1], cell[1] * cell[2] * ca},
                            {cell[0] * cell[2] * cb, cell[1] * cell[2] * ca, cell[2] * cell[2]}};
    const Vec3& k = same ? xi : xk;
    Vec3 dx{};
    for (int m = 0; m < 3; ++m) {
      // Forms dx = R k + t - xi, the fractional vector from the first atom to the image of the
      // second.
      dx[m] = t[m] - xi[m];
      for (int n = 0; n < 3; ++n) dx[m] += rot[m][n] * k[n];
    }
    double q = 0;
    for (int m = 0; m < 3; ++m)
      for (int n = 0; n < 3; ++n) q += dx[m] * g[m][n] * dx[n];
    return std::sqrt(q);
  }
};

// The expected variance is the sum of (derivative times uncertainty) squared over the six cell
// parameters and the coordinates. Each parameter is shifted alone, so all are taken as
// uncorrelated, the three equal edges of the cubic case included.
TEST(DistanceSigma, AgreesWithCentralDifferences) {
  // A triclinic cell with every parameter uncertain, operators that permute
  // the axes (P 21 3), and bonds to an atom's own images.
  struct Case {
    Vec3F lengths, angles, sl, sa;
    const char* group;
    float dmax;
  };
  for (const Case c : {Case{{5.1f, 6.3f, 7.2f},
                            {78, 95, 104},
                            {0.002f, 0.003f, 0.004f},
                            {0.05f, 0.03f, 0.08f},
                            "P -1",
                            3.6f},
                       Case{{6.0f, 6.0f, 6.0f},
                            {90, 90, 90},
                            {0.002f, 0.002f, 0.002f},
                            {0.0f, 0.0f, 0.0f},
                            "P 21 3",
                            3.6f}}) {
    crystal::Cell_Type cell;
    crystal::Build_Crystal_Cell(c.lengths, c.angles, cell, std::nullopt, &c.sl, &c.sa);
    const symmetry::Spg_Record g = testing::group(c.group);
    crystal::Atom_List atoms = atom_list({"A", "B"}, {{0.1f, 0.2f, 0.3f}, {0.4f, 0.45f, 0.05f}});
    atoms.Atoms[0].X_Sigma = {0.0005f, 0.001f, 0.002f};
    atoms.Atoms[1].X_Sigma = {0.0012f, 0.0003f, 0.0007f};
    Neighbour_Table table;
    Write_Restraints(c.dmax, 0.0f, cell, g, atoms, table);
    // Counts bonds to an atom's own image, so that the check after the loop proves that the branch
    // with shared coordinates was really exercised.
    int own = 0;
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
      for (const Neighbour& e : table.Rows[i]) {
        const auto& op = g.Sym_Op[static_cast<std::size_t>(e.Op - 1)];
        const auto& ak = atoms.Atoms[static_cast<std::size_t>(e.Atom)];
        const auto& ai = atoms.Atoms[i];
        // The operator's own translation and the entry's translation are merged into t. m is not
        // const because the derivative below shifts its fields in place.
        Distance_Model m{
            {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]},
            {ai.X[0], ai.X[1], ai.X[2]},
            {ak.X[0], ak.X[1], ak.X[2]},
            op.Rot,
            {op.Tr[0] + e.Trans[0], op.Tr[1] + e.Trans[1], op.Tr[2] + e.Trans[2]},
            e.Atom == static_cast<int>(i)};
        own += m.same;
        // p must refer to a field of m, since m() is evaluated again after each shift. The saved
        // p0 is put back rather than h added again, so no rounding error builds up from one
        // parameter to the next.
        const auto derivative = [&](double& p, double h) {
          const double p0 = p;
          p = p0 + h;
          const double up = m();
          p = p0 - h;
          const double down = m();
          p = p0;
          return (up - down) / (2 * h);
        };
        double var = 0;
        // Same order as Distance_Model::cell, three edges and then three angles, because one index
        // runs over both.
        const float cs[6] = {c.sl[0], c.sl[1], c.sl[2], c.sa[0], c.sa[1], c.sa[2]};
        // The step is in cell units, length or degrees. The coordinates below take 1e-7 because
        // they are fractions: on an edge of 5.1 that is a shift of 5.1e-7.
        for (int q = 0; q < 6; ++q) var += std::pow(derivative(m.cell[q], 1e-5) * cs[q], 2);
        for (int n = 0; n < 3; ++n) {
          var += std::pow(derivative(m.xi[n], 1e-7) * ai.X_Sigma[n], 2);
          // With same set the model does not read xk, and the atom's uncertainty has already
          // entered through xi. Adding it again as a second, independent atom would count it
          // twice.
          if (!m.same) var += std::pow(derivative(m.xk[n], 1e-7) * ak.X_Sigma[n], 2);
        }
        EXPECT_NEAR(e.Dist, m(), 1e-5);
        EXPECT_NEAR(e.Sigma, std::sqrt(var), 1e-3 * std::sqrt(var))
            << c.group << " " << i << "-" << e.Atom << " op " << e.Op << " d " << e.Dist;
      }
    }
    EXPECT_GT(own, 0) << c.group;
  }
}

}  // namespace
}  // namespace orbelin::geometry

namespace orbelin::geometry {
namespace {

// P 21/c with a one-letter label, a label with "_" and two labels that agree
// in their first four characters.
struct Monoclinic {
  crystal::Cell_Type cell;
  symmetry::Spg_Record group = testing::group("P 1 21/c 1");
  crystal::Atom_List atoms =
      atom_list({"Fe1", "O1_a", "Si1A1", "Si1A2", "O"}, {{0.25f, 0.1f, 0.2f},
                                                         {0.45f, 0.25f, 0.3f},
                                                         {0.05f, 0.3f, 0.05f},
                                                         {0.52f, 0.02f, 0.41f},
                                                         {0.1f, 0.05f, 0.4f}});
  Monoclinic() {
    // Only beta is uncertain, as the other two angles of a monoclinic cell are fixed at 90 by
    // symmetry.
    const Vec3F sl{0.001f, 0.002f, 0.002f}, sa{0.0f, 0.03f, 0.0f};
    crystal::Build_Crystal_Cell({5.2f, 7.3f, 8.1f}, {90, 101.5f, 90}, cell, std::nullopt, &sl, &sa);
    const Vec3F s[] = {{0.0002f, 0.0003f, 0.0002f},
                       {0.001f, 0.0012f, 0.0009f},
                       {0.0005f, 0.0006f, 0.0005f},
                       {0.0004f, 0.0004f, 0.0007f},
                       {0.0011f, 0.0009f, 0.001f}};
    for (std::size_t i = 0; i < 5; ++i) atoms.Atoms[i].X_Sigma = s[i];
  }
};

TEST(Restraints, ListingRestraintsFileAndCifBlock) {
  // Declared first so that it lives through the whole test, which writes and reads its files by
  // relative names.
  const math::testing::In_Scratch_Folder here;
  const Monoclinic m;
  std::ostringstream listing, cif;
  const std::string path = "geometry_restraints_test.tpcr";
  Neighbour_Table table;
  // The last argument groups the outputs in the order listing stream, restraints file path, CIF
  // stream. One call fills all three, so the golden files describe the same search.
  Write_Restraints(2.6f, 2.6f, m.cell, m.group, m.atoms, table, {&listing, path, &cif});
  ASSERT_FALSE(Geometry_Error.flag) << Geometry_Error.message;
  testing::expect_golden("restraints_p21c.lis", listing.str());
  testing::expect_golden("restraints_p21c.tpcr", testing::read_file(path));
  testing::expect_golden("restraints_p21c.cif", cif.str());
  std::remove(path.c_str());
}

TEST(Restraints, DistanceRuleDropsRepeatsOfWholeLabels) {
  const math::testing::In_Scratch_Folder here;
  // A square cell: the images of O at (-0.7, 0.3) and (0.3, -0.7) lie at one
  // distance from Fe1, with one uncertainty only when O's are equal on x and y.
  const crystal::Cell_Type cell = [] {
    crystal::Cell_Type c;
    // The cell itself is exact, so the uncertainties in the DFIX lines come from the atoms alone.
    const Vec3F sl{}, sa{};
    crystal::Build_Crystal_Cell({5, 5, 12}, {90, 90, 90}, c, std::nullopt, &sl, &sa);
    return c;
  }();
  // Runs the search and returns the DFIX lines in file order. Trailing blanks are cut so that
  // whole lines can be compared with literals.
  const auto dfix_lines = [&](const crystal::Atom_List& atoms) {
    const std::string path = "geometry_rule_test.tpcr";
    Neighbour_Table table;
    Write_Restraints(3.9f, 0.0f, cell, testing::group("P 1"), atoms, table, {nullptr, path});
    std::vector<std::string> dfix;
    for (const std::string& l : lines_of(testing::read_file(path)))
      if (l.rfind("DFIX", 0) == 0) dfix.push_back(std::string(text::Trim_Right(l)));
    std::remove(path.c_str());
    return dfix;
  };
  crystal::Atom_List atoms = atom_list({"Fe1", "O"}, {{0, 0, 0}, {0.3f, 0.3f, 0}});
  // On edges of 5 this is 0.01 along both x and y, so a bond in that plane has uncertainty 0.01 in
  // any direction. The distances are sqrt(3.5^2 + 1.5^2) = 3.80789, twice, and 1.5 sqrt(2) =
  // 2.12132; an atom's own images, 5 away, are beyond the limit of 3.9.
  atoms.Atoms[1].X_Sigma = {0.002f, 0.002f, 0.0f};
  // O seen from Fe1 and Fe1 seen from O repeat each other; the two images at
  // 3.8079 are one restraint.
  auto dfix = dfix_lines(atoms);
  std::string all;
  for (const auto& l : dfix) all += l + "\n";
  // An assertion that ends the test here, because the next lines index the vector.
  ASSERT_EQ(dfix.size(), 2u) << all;
  EXPECT_EQ(dfix[0], "DFIX   3.80789  0.01000  Fe1  O_1.455");
  EXPECT_EQ(dfix[1], "DFIX   2.12132  0.01000  Fe1  O");
  // Now 0.005 along x and 0.015 along y. The image offset by (-3.5, 1.5) gets sqrt(3.5^2 0.005^2 +
  // 1.5^2 0.015^2) / 3.80789, about 0.0075, and the one offset by (1.5, -3.5) about 0.0139, so the
  // two no longer count as repeats.
  atoms.Atoms[1].X_Sigma = {0.001f, 0.003f, 0.0f};
  dfix = dfix_lines(atoms);
  all.clear();
  for (const auto& l : dfix) all += l + "\n";
  EXPECT_EQ(dfix.size(), 3u) << all;  // the same pair with two uncertainties
  // Labels that agree in their first four characters are different atoms.
  crystal::Atom_List pair = atom_list({"Fe1", "Si1A1", "Si1A2"},
                                      {{0.5f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}, {0.2f, 0.5f, 0.5f}});
  // Both Si atoms are 0.3 of an edge from Fe1, that is 1.5, with uncertainty 0, so only the last
  // character of the label tells them apart. The lines are searched for rather than counted, since
  // other distances, such as 2.0 between the Si atoms, are listed too.
  dfix = dfix_lines(pair);
  for (const char* line :
       {"DFIX   1.50000  0.00000  Fe1  Si1A1", "DFIX   1.50000  0.00000  Fe1  Si1A2"})
    EXPECT_NE(std::find(dfix.begin(), dfix.end(), line), dfix.end()) << line;
}

TEST(Restraints, FailuresCloseTheFileAndName) {
  const math::testing::In_Scratch_Folder here;
  // Too many neighbours: the file keeps its header, the CIF block its head.
  const crystal::Cell_Type cell = cell_of({0.5f, 0.5f, 0.5f}, {90, 90, 90});
  const crystal::Atom_List atoms = atom_list({"Atom_long"}, {{0, 0, 0}});
  const std::string path = "geometry_failure_test.tpcr";
  std::ostringstream cif;
  Neighbour_Table table;
  // The points of a cubic lattice with edge 0.5 within 1.2 of the origin number 56 without the
  // origin itself, which is more than the table accepts for one atom.
  Write_Restraints(1.2f, 1.2f, cell, testing::group("P 1"), atoms, table, {nullptr, path, &cif});
  EXPECT_TRUE(Geometry_Error.flag);
  // The message carries only the first five characters of the label Atom_long.
  EXPECT_EQ(Geometry_Error.message, " => Too many distances around atom: Atom_");
  EXPECT_EQ(table.Neighbour_Count(0), 0);
  const auto lines = lines_of(testing::read_file(path));
  // The exact count shows that nothing follows the header, and it must hold before element 10 is
  // read.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(cif.str().find("loop_\n   _geom"), std::string::npos);
  EXPECT_NE(cif.str().find("MOLECULAR GEOMETRY"), std::string::npos);
  std::remove(path.c_str());

  // A file that cannot be created: its path in the error, the table filled anyway.
  const Monoclinic m;
  std::ostringstream listing;
  // Geometry_Error and table still hold the first failure here, so the checks below also show that
  // both are replaced by the new call.
  Write_Restraints(2.6f, 0.0f, m.cell, m.group, m.atoms, table,
                   {&listing, "no-such-folder/restraints.tpcr"});
  EXPECT_TRUE(Geometry_Error.flag);
  EXPECT_EQ(Geometry_Error.message,
            "Error opening the restraints file: no-such-folder/restraints.tpcr: No such file or "
            "directory");
  EXPECT_EQ(table.Neighbour_Count(0), 4);
  EXPECT_NE(listing.str().find("Distances less than"), std::string::npos);
}

TEST(Restraints, OptionalPartsAndDefaultName) {
  const math::testing::In_Scratch_Folder here;
  const Monoclinic m;
  Neighbour_Table table;
  // No angles: no help lines, no angle restraints, no angle loop.
  std::ostringstream listing, cif;
  Write_Restraints(2.6f, 0.001f, m.cell, m.group, m.atoms, table, {&listing, "", &cif});
  ASSERT_FALSE(Geometry_Error.flag);
  const std::string file = testing::read_file("ORBL_Restraints.tpcr");
  EXPECT_EQ(file.find("Help for"), std::string::npos);
  // The total is still written when there is nothing to count, so its absence would be a fault and
  // not a sign of zero angles.
  EXPECT_NE(file.find("=> Total number of possible angle restraints:     0"), std::string::npos);
  EXPECT_EQ(listing.str().find("Angles"), std::string::npos);
  EXPECT_EQ(cif.str().find("_geom_angle"), std::string::npos);
  EXPECT_NE(cif.str().find("_geom_bond"), std::string::npos);
  std::remove("ORBL_Restraints.tpcr");
  // No atoms: header and closing lists with counts 0.
  const std::string path = "geometry_empty_test.tpcr";
  Write_Restraints(2.6f, 2.6f, m.cell, m.group, crystal::Atom_List{}, table, {nullptr, path});
  EXPECT_NE(testing::read_file(path).find("=> Total number of independent distances:     0"),
            std::string::npos);
  std::remove(path.c_str());
  // Without outputs the table is the same, operators and uncertainties included.
  Neighbour_Table quiet;
  // Both tables are filled anew with the same limits: the calls above used another angle limit and
  // then an empty atom list, so what table holds at this point cannot serve for the comparison.
  Write_Restraints(2.6f, 2.6f, m.cell, m.group, m.atoms, quiet);
  Write_Restraints(2.6f, 2.6f, m.cell, m.group, m.atoms, table, {&listing, path, &cif});
  std::remove(path.c_str());
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    ASSERT_EQ(quiet.Rows[i].size(), table.Rows[i].size());
    for (std::size_t n = 0; n < table.Rows[i].size(); ++n) {
      // Exact equality, even for the float below, because both calls should do the same
      // arithmetic. The check that Sigma is positive keeps two tables full of zeros from passing.
      EXPECT_EQ(quiet.Rows[i][n].Op, table.Rows[i][n].Op);
      EXPECT_EQ(quiet.Rows[i][n].Sigma, table.Rows[i][n].Sigma);
      EXPECT_GT(quiet.Rows[i][n].Sigma, 0.0f);
    }
  }
}

TEST(Restraints, CifCodesOfFarTranslations) {
  // Images six cells away do not fit the one-digit translation field.
  const crystal::Cell_Type cell = cell_of({0.5f, 10, 10}, {90, 90, 90});
  std::ostringstream cif;
  Neighbour_Table table;
  Write_Restraints(3.1f, 0.0f, cell, testing::group("P 1"), atom_list({"A"}, {{0, 0, 0}}), table,
                   {nullptr, std::nullopt, &cif});
  ASSERT_EQ(table.Neighbour_Count(0), 12);
  const std::string text = cif.str();
  // A translation t is written as the digit 5 + t, which covers -5 to +4. One cell gives 6 in
  // 1_655, minus five gives 0 in 1_055, and a shift of six, giving 11 or -1, is shown as a star.
  EXPECT_NE(text.find("A  A  3.00000       1_*55 ?"), std::string::npos) << text;
  EXPECT_NE(text.find("A  A  0.50000       1_655 ?"), std::string::npos);
  EXPECT_NE(text.find("A  A  2.50000       1_055 ?"), std::string::npos);
}

// The bonds of a published structure (COD 2242624, FeN4 in P -1) against
// their published uncertainties, which come from the full covariance of the
// refinement; ours come from the diagonal alone, and the fractional
// coordinates of this strongly oblique cell are correlated, so the two agree
// only within a factor of three (0.011 against 0.006 for Fe-N2 2_654, 0.030
// against 0.014 for N1-N1 2_544).
TEST(Restraints, PublishedBondUncertainties) {
  const std::string path = testing::Shared_Ref_File("cif/2242624.cif");
  // The reference folder is optional, so its absence skips the test and does not fail it.
  if (path.empty()) GTEST_SKIP() << "no shared reference folder";
  std::ifstream in(path);
  std::map<std::string, std::pair<float, float>> items;
  std::vector<std::vector<std::string>> sites, bonds;
  // loop holds the first tag seen since the last "loop_" line, and a data row is assigned to a
  // table by that tag alone. It is cleared only by the next "loop_".
  std::string line, loop;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<std::string> w;
    for (std::string t; f >> t;) w.push_back(t);
    if (w.empty()) continue;
    if (w[0] == "loop_") {
      loop.clear();
    } else if (w[0][0] == '_') {
      // Later tags of the same loop must not overwrite the first, which is the one the row tests
      // below look for.
      if (loop.empty()) loop = w[0];
      if (w.size() > 1) {
        float v[1], sv[1];
        int n = 0;
        text::Values_Sigma_From_Line(w[1], v, sv, n);
        // Values that do not read as exactly one number, such as text items, are left out. A value
        // like 5.123(4) is stored as 5.123 with uncertainty 0.004.
        if (n == 1) items[w[0]] = {v[0], sv[0]};
      }
    } else if (loop.rfind("_atom_site_type_symbol", 0) == 0) {
      sites.push_back(w);
    } else if (loop.rfind("_geom_bond_atom_site_label_1", 0) == 0) {
      bonds.push_back(w);
    }
  }
  ASSERT_EQ(sites.size(), 3u);
  // Guards the reader above: with no bonds collected the final loop would pass without checking
  // anything, and with fewer than three sites the indexing below would run past the end.
  ASSERT_EQ(bonds.size(), 13u);
  // at() throws on a tag that was not read, so a missing cell parameter stops the test and is not
  // taken as 0.
  const auto value = [&](const char* name) { return items.at(name); };
  const Vec3F lengths{value("_cell_length_a").first, value("_cell_length_b").first,
                      value("_cell_length_c").first};
  const Vec3F angles{value("_cell_angle_alpha").first, value("_cell_angle_beta").first,
                     value("_cell_angle_gamma").first};
  const Vec3F sl{value("_cell_length_a").second, value("_cell_length_b").second,
                 value("_cell_length_c").second};
  const Vec3F sa{value("_cell_angle_alpha").second, value("_cell_angle_beta").second,
                 value("_cell_angle_gamma").second};
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell(lengths, angles, cell, std::nullopt, &sl, &sa);
  crystal::Atom_List atoms;
  crystal::Allocate_Atom_List(3, atoms);
  for (std::size_t i = 0; i < 3; ++i) {
    atoms.Atoms[i].Label = sites[i][1];
    for (int m = 0; m < 3; ++m) {
      float v[1], sv[1];
      int n = 0;
      // In a site row column 0 is the type symbol, column 1 the label, and x, y and z are columns
      // 2 to 4.
      text::Values_Sigma_From_Line(sites[i][2 + static_cast<std::size_t>(m)], v, sv, n);
      atoms.Atoms[i].X[m] = v[0];
      atoms.Atoms[i].X_Sigma[m] = sv[0];
    }
  }
  const symmetry::Spg_Record g = testing::group("P -1");
  std::ostringstream cif;
  Neighbour_Table table;
  Write_Restraints(2.5f, 0.0f, cell, g, atoms, table, {nullptr, std::nullopt, &cif});
  ASSERT_FALSE(Geometry_Error.flag);
  // Every published bond is in our loop, with its code, at the published
  // distance and with an uncertainty within a factor of three.
  for (const auto& b : bonds) {
    float v[1], sv[1];
    int n = 0;
    // In a bond row columns 0 and 1 are the labels, 2 the symmetry code and 3 the distance with
    // its uncertainty.
    text::Values_Sigma_From_Line(b[3], v, sv, n);
    // A lone "." in a CIF stands for the atom as listed, which written out is the identity without
    // translation, 1_555.
    const std::string code = b[2] == "." ? "1_555" : b[2];
    bool found = false;
    for (const std::string& l : lines_of(cif.str())) {
      std::istringstream f(l);
      std::string l1, l2, d, c;
      if (!(f >> l1 >> l2 >> d >> c) || l1 != b[0] || l2 != b[1]) continue;
      // Only the part from "_" on is compared, so 2_654 counts as _654 and the numbering of the
      // operators does not matter. The labels are tested first because substr throws when a word
      // has no "_".
      if (c.substr(c.find('_')) != code.substr(code.find('_'))) continue;
      float ov[1], os[1];
      int on = 0;
      text::Values_Sigma_From_Line(d, ov, os, on);
      // Different operators can share labels and translation digits, so the distance decides which
      // line is meant. The extra 1e-3 leaves room for rounding when the published uncertainty is
      // very small.
      if (std::fabs(ov[0] - v[0]) > 2 * sv[0] + 1e-3f) continue;
      found = true;
      EXPECT_LT(os[0], 3.0f * sv[0]) << b[0] << "-" << b[1] << " " << b[2] << " " << d;
      EXPECT_GT(os[0], sv[0] / 3.0f) << b[0] << "-" << b[1] << " " << b[2] << " " << d;
    }
    EXPECT_TRUE(found) << b[0] << "-" << b[1] << " " << b[2] << " " << b[3];
  }
}

TEST(Restraints, ListsHoldEveryLine) {
  const math::testing::In_Scratch_Folder here;
  // 80 atoms with their own uncertainties: far more than 500 independent
  // distances and 1500 bonds, every one kept.
  crystal::Cell_Type cell;
  const Vec3F sl{0.001f, 0.001f, 0.001f}, sa{0.01f, 0.01f, 0.01f};
  crystal::Build_Crystal_Cell({10, 10.5f, 11}, {88, 92, 95}, cell, std::nullopt, &sl, &sa);
  std::vector<std::string> labels;
  std::vector<Vec3F> x;
  // A fixed seed gives the same structure on every run. The unsigned 32-bit product wraps modulo
  // 2^32 by definition, and dividing by 2^32 brings the result into the range 0 to 1.
  std::uint32_t r = 7;
  const auto next = [&r] {
    r = 1664525u * r + 1013904223u;
    return static_cast<float>(r) / 4294967296.0f;
  };
  for (int i = 0; i < 80; ++i) {
    labels.push_back("A" + std::to_string(i + 1));
    // The elements of a braced list are evaluated from left to right, so the draws go to x, y and
    // z in a fixed order. As arguments of an ordinary function call they would have no such order.
    x.push_back({next(), next(), next()});
  }
  crystal::Atom_List atoms = atom_list(labels, x);
  for (auto& a : atoms.Atoms) a.X_Sigma = {0.001f * (1 + next()), 0.001f * (1 + next()), 0.001f};
  const std::string path = "geometry_lists_test.tpcr";
  std::ostringstream cif;
  Neighbour_Table table;
  // 80 atoms in a volume of about 1150 put some 26 neighbours within 4.5 of each atom. That makes
  // roughly 2100 bonds counted from both ends and half as many independent distances, well above
  // both limits.
  Write_Restraints(4.5f, 0.0f, cell, testing::group("P 1"), atoms, table, {nullptr, path, &cif});
  ASSERT_FALSE(Geometry_Error.flag);
  std::size_t bonds = 0;
  for (const auto& row : table.Rows) bonds += row.size();
  ASSERT_GT(bonds, 1500u);
  const auto lines = lines_of(testing::read_file(path));
  std::remove(path.c_str());
  // Counts the lines that begin with head, leading blanks included, so "  A" finds only lines
  // where a label follows exactly two blanks.
  const auto count = [&](const char* head) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  };
  const long n = count("DFIX");
  EXPECT_GT(n, 500);
  EXPECT_EQ(n, count("  A"));  // one candidate line for each
  // The total must be a whole line of the file, with the number right-aligned in five columns, and
  // must agree with the DFIX lines actually written.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "=> Total number of independent distances: " + text::Write_I(n, 5)),
            lines.end());
  // The bond loop holds every bond.
  const auto cif_lines = lines_of(cif.str());
  // All labels begin with "A", so a line starting with that letter is taken as one bond. The loop
  // lists a bond from both ends, which is why the count equals the sum over the table rows.
  EXPECT_EQ(std::count_if(cif_lines.begin(), cif_lines.end(),
                          [](const std::string& l) { return l.rfind("A", 0) == 0; }),
            static_cast<long>(bonds));
}

}  // namespace
}  // namespace orbelin::geometry
