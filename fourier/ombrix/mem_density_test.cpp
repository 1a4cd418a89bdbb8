#include "fourier/ombrix/mem_density.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/text/edit_descriptors.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

struct Map {
  std::array<int, 3> n{};
  std::vector<float> v;  // x fastest
  std::array<float, 6> limits{};
  float at(int i, int j, int k) const { return v[static_cast<std::size_t>(i + n[0] * (j + n[1] * k))]; }
};

const std::string p21c_structure = "cell 6.5 7.2 8.1 90 105 90\nspgr P 21/c\n";

// A run of the input text (dir/name.inp) whose map comes back through the
// binary map file.
Map Run_To_Map(const Scratch_Folder& dir, const std::string& name, const std::string& input, int& exit_code,
               std::string* listing = nullptr) {
  dir.Write(name + ".inp", input + "file bin\nend\n");
  Test_Run t;
  exit_code = t.Main_In(dir, {name + ".inp"});
  if (listing) *listing = dir.Read(name + ".fout");
  Map m;
  orbelin::geometry::Map_File_Record r;
  std::ifstream in(dir / (name + ".bin"), std::ios::binary);
  std::string message;
  if (orbelin::geometry::Read_Map_File(in, r, m.v, message)) {
    m.n = r.grid;
    m.limits = r.limits;
  }
  return m;
}

// The map of the P 21/c fixture, computed from its reflections.
Map Full_Map(const Scratch_Folder& dir) {
  int code = -1;
  dir.Copy("maps/p21c.fou");
  Map m = Run_To_Map(dir, "full", p21c_structure + "grid 32 32 32\nfour fcal\nfile fou p21c.fou\n", code);
  EXPECT_EQ(code, 0);
  return m;
}

// The points of `m` with y index in [j0, j0 + ny) written as a density file
// with the limits given along y (x and z whole).
std::string Density_File(const Map& m, int j0, int ny, float y_from, float y_to) {
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  std::string s = "MEM density\n" + Write_I(m.n[0], 4) + Write_I(ny, 4) + Write_I(m.n[2], 4) + "\n" +
                  Write_F(0, 6, 3) + Write_F(1, 6, 3) + "\n" + Write_F(y_from, 6, 3) + Write_F(y_to, 6, 3) + "\n" +
                  Write_F(0, 6, 3) + Write_F(1, 6, 3) + "\nvalues\n";
  int in_record = 0;
  for (int k = 0; k < m.n[2]; ++k)
    for (int j = j0; j < j0 + ny; ++j)
      for (int i = 0; i < m.n[0]; ++i) {
        s += Write_F(m.at(i, j % m.n[1], k), 10, 3);
        if (++in_record == 8) s += "\n", in_record = 0;
      }
  if (in_record) s += "\n";
  return s;
}

// Half a cell along b, completed by the operators of P 21/c (the screw axis
// maps it onto the other half), gives back the map of the whole cell; so
// does the other half, placed from its lower limit.
TEST(MemDensity, HalfCellCompletedBySymmetryEqualsTheFullMap) {
  Scratch_Folder dir;
  const Map full = Full_Map(dir);
  ASSERT_EQ(full.n, (std::array<int, 3>{32, 32, 32}));
  struct Half {
    int i0;
    float from, to;
  };
  for (const Half h : {Half{0, 0.0f, 0.5f}, Half{16, 0.5f, 1.0f}}) {
    SCOPED_TRACE("y from " + std::to_string(h.from));
    dir.Write("half.mem", Density_File(full, h.i0, 16, h.from, h.to));
    int code = -1;
    std::string listing;
    const Map m = Run_To_Map(dir, "mem", p21c_structure + "four fobs mem half.mem\n", code, &listing);
    ASSERT_EQ(code, 0) << listing;
    ASSERT_EQ(m.n, full.n);
    EXPECT_EQ(m.limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
    float worst = 0.0f;
    for (std::size_t p = 0; p < full.v.size(); ++p) worst = std::max(worst, std::fabs(m.v[p] - full.v[p]));
    EXPECT_LT(worst, 1e-3f);
    // The listing shows no reflection used.
    EXPECT_NE(listing.find("       Reflections used:        0\n"), std::string::npos);
  }
}

TEST(MemDensity, GridLimitsAndImpliedDecimals) {
  Scratch_Folder dir;
  auto file = [](const std::string& grid, const std::string& x, const std::string& values) {
    return "title\n" + grid + "\n" + x + "\n  0.000 1.000\n  0.000 1.000\nvalues\n" + values;
  };
  // A whole cell: the file's grid and limits as they are.  Fields without a
  // decimal point carry three implied decimals; the last record is short.
  std::vector<std::string> fields(729, "       0.0");
  fields[0] = "      1500";
  fields[1] = "     2.5  ";
  fields[728] = "     -1250";
  std::string values;
  for (std::size_t f = 0; f < fields.size(); ++f) values += fields[f] + ((f % 8 == 7 || f + 1 == fields.size()) ? "\n" : "");
  dir.Write("whole.mem", file("   9   9   9", "  0.000 1.000", values));
  int code = -1;
  Map m = Run_To_Map(dir, "whole", "cell 4 4 4 90 90 90\nspgr P 1\nfour fobs mem whole.mem\n", code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(m.n, (std::array<int, 3>{9, 9, 9}));
  EXPECT_FLOAT_EQ(m.at(0, 0, 0), 1.5f);
  EXPECT_FLOAT_EQ(m.at(1, 0, 0), 2.5f);
  EXPECT_FLOAT_EQ(m.at(8, 8, 8), -1.25f);
  EXPECT_EQ(m.limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));

  // An upper limit of 0.3: three times the file's points; in P 1 the points
  // no copy reaches stay 0.
  std::string ten;
  for (int r = 0; r < 80; ++r) ten += "     1.000     1.000     1.000     1.000     1.000     1.000     1.000     1.000\n";
  dir.Write("third.mem", file("  10   8   8", "  0.000 0.300", ten));
  m = Run_To_Map(dir, "third", "cell 4 4 4 90 90 90\nspgr P 1\nfour fobs mem third.mem\n", code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(m.n, (std::array<int, 3>{30, 8, 8}));
  EXPECT_EQ(m.at(9, 3, 3), 1.0f);
  EXPECT_EQ(m.at(10, 3, 3), 0.0f);
}

TEST(MemDensity, DamagedFilesAreRefusedWithTheirRecord) {
  Scratch_Folder dir;
  struct Case {
    std::string text, message;
  };
  const std::string head = "t\n   2   2   3\n  0.000 1.000\n  0.000 1.000\n  0.000 1.000\nv\n";
  const Case cases[] = {
      {"t\n   2   x   2\n", "record 2: the grid points are not integers"},
      {"t\n   2   0   2\n", "record 2: the grid points must be from 1 to 1048576"},
      {"t\n   2   2   2\n  0.500 0.500\n", "record 3: the upper limit must be above the lower one"},
      {"t\n   2   2   2\n  0.000 1.000\n  0.000 abc\n", "record 4: the limits are not numbers"},
      {head + "       1.0       2.0       3.0       4.0       5.0       6.0       7.0       8.0\n",
       "record 8: missing (4 density values not read)"},
      {head + "       1.0       2.0       3.0       4.0       5.0      six       7.0       8.0\n",
       "record 7: field 6 is not a number"},
      {"t\n", "record 2: missing"},
  };
  for (const Case& c : cases) {
    dir.Write("bad.mem", c.text);
    int code = -1;
    std::string listing;
    Run_To_Map(dir, "bad", "cell 4 4 4 90 90 90\nspgr P 1\nfour fobs mem bad.mem\n", code, &listing);
    EXPECT_EQ(code, 1) << c.message;
    EXPECT_NE(listing.find(" => Message Error: Maximum Entropy Density File bad.mem, " + c.message),
              std::string::npos)
        << listing;
    // No map: no export.
    EXPECT_FALSE(dir.Has("bad.vts"));
  }
}

}  // namespace
}  // namespace fourier::ombrix
