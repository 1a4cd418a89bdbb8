/*
 * Runs the peak search on a computed difference map and on small hand-made maps, and compares what
 * it lists with known peaks. The first test goes through a whole program run and reads the .pks
 * file back; the others fill an Ombrix_Run directly and call the search or the table writer on it.
 * Where such a test reads the file back, Put_Results_In_Place comes between the search and the
 * reading. A search overwrites peaks_wanted with the number found, so a run searched twice needs
 * it set again.
 */
#include "fourier/ombrix/peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

struct Table_Line {
  std::string label;
  std::array<float, 5> v{};  // x, y, z, occupancy, density
};

// The count, a blank, the column heads and another blank take the first four lines, so peaks start
// at index 4 and a table without peaks gives an empty list. A density printed as asterisks does
// not parse and leaves 0.
std::vector<Table_Line> Peak_Lines(const std::vector<std::string>& lines) {
  std::vector<Table_Line> t;
  for (std::size_t i = 4; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    Table_Line l;
    s >> l.label >> l.v[0] >> l.v[1] >> l.v[2] >> l.v[3] >> l.v[4];
    t.push_back(l);
  }
  return t;
}

// The peaks of the P 21/c difference map against a numpy brute force: every
// maximum of |rho| over its 18 neighbours, strongest first, symmetry
// duplicates within 0.25 angstrom dropped.  Holes are found with their
// negative density.
TEST(PeakSearch, DifferenceMapAgainstBruteForce) {
  Scratch_Folder dir;
  std::ifstream ref(Testdata("maps/p21c_peaks.ref"));
  std::string line, key;
  int count = 0;
  std::vector<std::array<float, 4>> expected;  // i, j, k, value
  while (std::getline(ref, line)) {
    std::istringstream s(line);
    s >> key;
    if (key == "count") s >> count;
    if (key == "peak") {
      std::array<float, 4> p{};
      s >> p[0] >> p[1] >> p[2] >> p[3];
      expected.push_back(p);
    }
  }
  // A reference file cut short would otherwise let the comparison pass on fewer peaks.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(count));
  dir.Copy("maps/p21c.fou");
  dir.Write("diff.inp", "cell 6.5 7.2 8.1 90 105 90\nspgr P 21/c\ngrid 32 32 32\nfour diff\nfile fou p21c.fou\nscan " +
                            std::to_string(count) + "\nend\n");
  Test_Run t;
  ASSERT_EQ(t.Main_In(dir, {"diff.inp"}), 0) << dir.Read("diff.fout");
  const std::vector<std::string> lines = dir.Lines("diff.pks");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "       Number of Peaks = " + std::string(5 - std::to_string(count).size(), ' ') + std::to_string(count));
  const std::vector<Table_Line> found = Peak_Lines(lines);
  ASSERT_EQ(found.size(), expected.size());

  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({6.5f, 7.2f, 8.1f}, {90.0f, 105.0f, 90.0f}, cell);
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup("P 21/c", spg);
  int holes = 0;
  for (const auto& e : expected) {
    // Grid indices become cell fractions: index 8 of 32 is 0.25.
    const orbelin::Vec3F x{e[0] / 32.0f, e[1] / 32.0f, e[2] / 32.0f};
    // The found peak at an image of the brute-force grid maximum (within a
    // grid step: the search refines the position), with its density.
    bool matched = false;
    for (const Table_Line& f : found) {
      int n = 0;
      std::vector<orbelin::Vec3F> images;
      // The search may list another symmetry image of a maximum than the reference does, so the
      // images of the found peak are tried in turn.
      orbelin::symmetry::Equivalent_Positions({f.v[0], f.v[1], f.v[2]}, spg, n, images);
      for (int m = 0; m < n && !matched; ++m) {
        orbelin::Vec3F d{};
        for (std::size_t c = 0; c < 3; ++c) {
          d[c] = images[static_cast<std::size_t>(m)][c] - x[c];
          // Takes off whole cells, leaving at most half a cell either way: 0.97 becomes -0.03, so
          // points on both sides of a cell edge count as close.
          d[c] -= std::round(d[c]);
        }
        // The longest grid step is 8.1 / 32 = 0.253 angstrom, just under the 0.3 allowed. The
        // density must agree as well, with room for the rounding to four decimals in the table.
        matched = orbelin::geometry::Distance_Primitive({0, 0, 0}, d, cell) < 0.3f &&
                  std::fabs(f.v[4] - e[3]) < 2e-4f;
      }
      if (matched) {
        EXPECT_EQ(f.v[3], 1.0f);  // general positions
        break;
      }
    }
    EXPECT_TRUE(matched) << e[0] << " " << e[1] << " " << e[2] << " " << e[3];
    holes += e[3] < 0.0f;
  }
  // Without a negative peak in the reference, the sign of holes would go untested.
  EXPECT_GT(holes, 0);
}

// A map of three blobs on a zero background in P 1: asked for 10, the
// search finds 3.
TEST(PeakSearch, FewerPeaksThanAskedAndNone) {
  Scratch_Folder dir;
  Ombrix_Run run;
  orbelin::crystal::Build_Crystal_Cell({8.0f, 8.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, run.job.cell);
  orbelin::symmetry::Set_SpaceGroup("P 1", run.job.spg);
  run.rho = orbelin::contour::Rho_Map(16, 16, 16, 0.0f);
  // Each blob is a centre of height h with its six nearest points at 0.4 h. The indices touched
  // run from 2 to 13, inside the 16 points of an axis.
  for (const auto& [i, j, k, h] : std::vector<std::array<int, 4>>{{3, 3, 3, 10}, {10, 4, 12, 6}, {6, 12, 8, 3}}) {
    run.rho(i, j, k) = static_cast<float>(h);
    for (int a = -1; a <= 1; a += 2) {
      run.rho(i + a, j, k) = 0.4f * static_cast<float>(h);
      run.rho(i, j + a, k) = 0.4f * static_cast<float>(h);
      run.rho(i, j, k + a) = 0.4f * static_cast<float>(h);
    }
  }
  run.job.peaks_file = dir / "blobs.pks";
  // The cap of a quarter of the points is 4096 / 4 = 1024 here, so the 3 found comes from the map
  // and not from the cap.
  run.job.peaks_wanted = 10;
  Search_Map_Peaks(run);
  Put_Results_In_Place(run);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.job.peaks_wanted, 3);
  const std::vector<std::string> lines = dir.Lines("blobs.pks");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "       Number of Peaks =     3");
  EXPECT_EQ(Peak_Lines(lines)[0].v[4], 10.0f);

  // A flat map has no maximum: the same peaks file is replaced by one with the heads and no rows,
  // and that is not an error.
  run.rho = orbelin::contour::Rho_Map(16, 16, 16, 0.0f);
  run.job.peaks_wanted = 4;
  Search_Map_Peaks(run);
  Put_Results_In_Place(run);
  EXPECT_EQ(dir.Lines("blobs.pks"), (std::vector<std::string>{"       Number of Peaks =     0", " ",
                                                               "       Peak    x/a       y/b       z/c      Occ      Density",
                                                               " "}));
  // Asking for zero peaks, unlike finding none, is refused before the search.
  run.job.peaks_wanted = 0;
  Search_Map_Peaks(run);
  EXPECT_TRUE(run.error);
}

// Atoms of negative scattering length (H, Ti, Mn) are minima of a neutron
// map: the search lists peaks of either sign whatever the synthesis.
TEST(PeakSearch, MinimaAreListedInEveryMap) {
  for (int synthesis : {1, 2, 3, 4}) {
    SCOPED_TRACE(synthesis);
    Scratch_Folder dir;
    Ombrix_Run run;
    orbelin::crystal::Build_Crystal_Cell({8.0f, 8.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, run.job.cell);
    orbelin::symmetry::Set_SpaceGroup("P 1", run.job.spg);
    run.job.synthesis_type = synthesis;
    run.rho = orbelin::contour::Rho_Map(16, 16, 16, 0.0f);
    for (const auto& [i, j, k, h] : std::vector<std::array<int, 4>>{{3, 3, 3, 10}, {10, 4, 12, -6}, {6, 12, 8, 3}})
      run.rho(i, j, k) = static_cast<float>(h);
    run.job.peaks_file = dir / "n.pks";
    run.job.peaks_wanted = 3;
    Search_Map_Peaks(run);
    ASSERT_EQ(run.peaks.size(), 3u);
    // The order follows |rho|, so -6 stands between 10 and 3 and keeps its sign.
    EXPECT_EQ(run.peaks[0].density, 10.0f);
    EXPECT_EQ(run.peaks[1].density, -6.0f);
    // The points on both sides of the minimum are equal, so the position stays on the grid point,
    // 10 / 16 = 0.625.
    EXPECT_NEAR(run.peaks[1].x, 10.0f / 16, 1e-4f);
    EXPECT_EQ(run.peaks[2].density, 3.0f);
  }
}

TEST(PeakSearch, TableColumns) {
  Ombrix_Run run;
  // Twelve peaks give labels of one and two digits, which must end in the same column.
  run.peaks.resize(12);
  run.peaks[0] = {0.5f, 0.25f, 0.125f, 0.5f, 1234.5f};
  run.peaks[11] = {0.1f, 0.2f, 0.3f, 1.0f, 123456.7f};
  std::ostringstream out;
  Write_Peak_Table(run, out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "       Number of Peaks =    12");
  EXPECT_EQ(lines[4], "       Pk_1    0.5000    0.2500    0.1250    0.5000 1234.5000");
  // 123456.7000 takes 11 characters, one more than F10.4 has, so the field is filled with
  // asterisks.
  EXPECT_EQ(lines[15], "      Pk_12    0.1000    0.2000    0.3000    1.0000**********");
}

}  // namespace
}  // namespace fourier::ombrix
