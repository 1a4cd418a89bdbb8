#include "fourier/ombrix/binary_map.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/geometry/map_file.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

int Int_At(const std::string& bytes, std::size_t offset) {
  std::int32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}
float Real_At(const std::string& bytes, std::size_t offset) {
  float v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Bytes of the space-group block of a record.
std::size_t Space_Group_Bytes(const orbelin::symmetry::Spg_Record& g) {
  std::size_t n = 168 + 12 * static_cast<std::size_t>(g.Num_Lattice) + 51 + 80 + 4 + 12 + 4 + 4 + 4 +
                  98 * static_cast<std::size_t>(g.Multiplicity) + 24 + 4;
  for (int w = 0; w < g.Num_Wyckoff; ++w) n += 4 + 40 + 40 * static_cast<std::size_t>(g.Wyckoff[static_cast<std::size_t>(w)].Num_Orbit);
  return n;
}

struct Written {
  std::string bytes;
  orbelin::geometry::Map_File_Record record;
  std::vector<float> density;
};

Written Run_And_Read(const Scratch_Folder& dir, const std::string& input) {
  dir.Copy("maps/peaks_p21c.fou");
  dir.Copy("maps/fm3m.fou");
  dir.Write("map.inp", input + "file bin\nend\n");
  Test_Run t;
  EXPECT_EQ(t.Main_In(dir, {"map.inp"}), 0) << dir.Read("map.fout");
  Written w;
  w.bytes = dir.Read("map.bin");
  std::ifstream in(dir / "map.bin", std::ios::binary);
  std::string message;
  EXPECT_TRUE(orbelin::geometry::Read_Map_File(in, w.record, w.density, message)) << message;
  return w;
}

// Three atoms, five peaks, two of them on two of the atoms: the number of
// peaks is 5 and the peak block holds 6 entries (the two atoms carrying
// their peak's number, the third atom, the three other peaks).  The grid
// 32 x 32 x 64 gives 65536 density values with the third index fastest; the
// file's length is the sum of its parts.
TEST(BinaryMap, BlocksOffsetsAndLength) {
  Scratch_Folder dir;
  const Written w = Run_And_Read(dir, "titl Fe O map\ncell 6.5 7.2 8.1 90 105 90\nspgr P 21/c\n"
                                      "atom Fe1 0.10 0.20 0.30\natom O1 0.35 0.05 0.15\natom X1 0.8 0.8 0.8\n"
                                      "four fcal\ngrid 32 32 64\nscan 5\nlist dist 0.6 2.6\nfile fou peaks_p21c.fou\n");
  const std::string& b = w.bytes;
  const auto& m = w.record;
  EXPECT_EQ(b.substr(0, 80), "Fe O map" + std::string(72, ' '));  // the title as written
  EXPECT_EQ(b.substr(80, 5), "04.06");
  EXPECT_EQ(Real_At(b, 85), 6.5f);                      // a
  EXPECT_EQ(Real_At(b, 85 + 16), 105.0f);               // beta
  EXPECT_EQ(b.substr(85 + 296, 1), "C");                // Cartesian frame code
  EXPECT_EQ(Int_At(b, 382), 14);                        // space-group number
  EXPECT_EQ(Int_At(b, 382 + 164), 1);                   // centring vectors
  const std::size_t atoms_at = 382 + Space_Group_Bytes(m.spg);
  EXPECT_EQ(Int_At(b, atoms_at), 3);
  EXPECT_EQ(b.substr(atoms_at + 4, 3), "Fe1");
  const std::size_t files_at = atoms_at + 4 + 3 * 339;
  EXPECT_EQ(b.substr(files_at, 150), "map.inp" + std::string(143, ' '));
  const std::size_t job_at = files_at + 600 + 36 + 4 + 12;
  EXPECT_EQ(Int_At(b, job_at + 8), 2);       // synthesis type
  EXPECT_EQ(Int_At(b, job_at + 24), 5);      // number of peaks
  const std::size_t grid_at = job_at + 28;
  EXPECT_EQ(Int_At(b, grid_at + 8), 64);
  EXPECT_EQ(Real_At(b, grid_at + 20 + 20), 1.0f);  // z to
  const std::size_t density_at = grid_at + 12 + 8 + 24 + 12 + 8;
  const std::size_t points = 32 * 32 * 64;
  EXPECT_EQ(w.density.size(), points);
  // The first run of the file: rho(1, 1, 1..nz).
  for (std::size_t k = 0; k < 64; k += 21) EXPECT_EQ(Real_At(b, density_at + 4 * k), w.density[32 * 32 * k]);
  const std::size_t peaks_at = density_at + 4 * points;
  ASSERT_EQ(Int_At(b, peaks_at), 6);
  EXPECT_EQ(b.size(), peaks_at + 4 + 6 * 339);

  const auto& p = m.peak_atoms.Atoms;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].Label, "Fe1");
  EXPECT_EQ(p[0].Chem_Symbol, " 1");  // the peak number in two characters
  EXPECT_EQ(p[1].Label, "O1");
  EXPECT_EQ(p[1].Chem_Symbol, " 2");
  EXPECT_EQ(p[2].Label, "X1");
  for (std::size_t e = 3; e < 6; ++e) {
    EXPECT_EQ(p[e].Label, "Pk_" + std::to_string(e + 1));
    EXPECT_EQ(p[e].Chem_Symbol, "**");
  }
  EXPECT_EQ(m.list_code, 2);
  EXPECT_FLOAT_EQ(m.dist_max, 2.6f);
  EXPECT_EQ(m.column_map, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
}

// Without a peak search the number of peaks is 0 and the file ends after
// the density; the centring vectors of F m -3 m move every later offset.
TEST(BinaryMap, NoPeaksAndCentringVectors) {
  Scratch_Folder dir;
  const Written w = Run_And_Read(dir, "cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\nfour fobs\ngrid 16 16 16\nfile fou fm3m.fou\n");
  EXPECT_EQ(Int_At(w.bytes, 382 + 164), 4);
  EXPECT_EQ(Real_At(w.bytes, 550 + 12 + 4), 0.5f);  // second vector (0, 1/2, 1/2): its y
  EXPECT_EQ(w.record.n_peaks, 0);
  const std::size_t expected = 382 + Space_Group_Bytes(w.record.spg) + 4 + 600 + 36 + 4 + 12 + 28 + 64 + 4 * 16 * 16 * 16;
  EXPECT_EQ(w.bytes.size(), expected);
}

TEST(BinaryMap, UnwritableFile) {
  Scratch_Folder dir;
  dir.Copy("maps/fm3m.fou");
  dir.Write("map.inp", "cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\nfour fobs\nfile fou fm3m.fou\nfile bin none/map.bin\nend\n");
  Test_Run t;
  EXPECT_EQ(t.Main_In(dir, {"map.inp"}), 1);
  EXPECT_NE(dir.Read("map.fout").find(" => Message Error: Opening the Binary File: none/map.bin"),
            std::string::npos);
}

}  // namespace
}  // namespace fourier::ombrix
