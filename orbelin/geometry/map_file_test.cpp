/*
 * Checks the map file through string streams: a small map must survive writing and reading, the
 * density must lie in the file in its own order, and cut files must be refused with a message.
 * Both tests start from Small_Map, whose 24 grid values and single peak atom fix the byte offsets
 * they compute.
 */
#include "orbelin/geometry/map_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "orbelin/symmetry/construction.h"

namespace orbelin::geometry {
namespace {

// The sides 2, 3 and 4 all differ, so a mix-up of axes shows in the density order. n_peaks must
// match the one atom in peak_atoms for the peak block to be written and compared.
Map_File_Record Small_Map() {
  Map_File_Record m;
  m.title = "small map";
  crystal::Build_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, m.cell);
  symmetry::Set_SpaceGroup("P 21/c", m.spg);
  crystal::Allocate_Atom_List(2, m.atoms);
  m.atoms.Atoms[0].Label = "Fe1";
  m.atoms.Atoms[1].Label = "O1";
  m.atoms.Atoms[1].X = {0.25f, 0.5f, 0.125f};
  m.input_file = "job.inp";
  m.column_map = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  m.grid = {2, 3, 4};
  m.limits = {0, 1, 0, 1, 0, 1};
  m.n_peaks = 1;
  crystal::Allocate_Atom_List(1, m.peak_atoms);
  m.peak_atoms.Atoms[0].Label = "Pk_1";
  return m;
}

// The density goes out with the third index fastest and comes back with the
// first index fastest; every block reads back as it was written.
TEST(MapFile, RoundTripAndDensityOrder) {
  const Map_File_Record m = Small_Map();
  std::vector<float> rho(24);
  for (std::size_t p = 0; p < rho.size(); ++p) rho[p] = static_cast<float>(p);
  std::stringstream file;
  ASSERT_TRUE(Write_Map_File(m, rho, file));
  const std::string bytes = file.str();
  // Value (i, j, k) = i + 2 (j + 3 k); the first values of the file are
  // rho(0, 0, 0..3) = 0, 6, 12, 18.
  const std::size_t density_at = bytes.size() - 24 * 4 - 4 - crystal::Atom_Record_Bytes;
  float first[4];
  std::memcpy(first, bytes.data() + density_at, sizeof first);
  EXPECT_EQ(first[0], 0.0f);
  EXPECT_EQ(first[1], 6.0f);
  EXPECT_EQ(first[3], 18.0f);

  Map_File_Record back;
  std::vector<float> density;
  std::string message;
  ASSERT_TRUE(Read_Map_File(file, back, density, message)) << message;
  EXPECT_EQ(density, rho);
  EXPECT_EQ(back.title, "small map");
  EXPECT_EQ(back.cell, m.cell);
  EXPECT_EQ(back.spg.Multiplicity, 4);
  EXPECT_EQ(back.atoms.Atoms, m.atoms.Atoms);
  EXPECT_EQ(back.input_file, "job.inp");
  EXPECT_EQ(back.column_map, m.column_map);
  EXPECT_EQ(back.peak_atoms.Atoms, m.peak_atoms.Atoms);
}

TEST(MapFile, ShortFilesAndWrongSizes) {
  const Map_File_Record m = Small_Map();
  std::stringstream file;
  // One value too few for the grid. The stream must stay empty, which also lets the next write
  // reuse it.
  EXPECT_FALSE(Write_Map_File(m, std::vector<float>(23), file));
  EXPECT_TRUE(file.str().empty());
  ASSERT_TRUE(Write_Map_File(m, std::vector<float>(24), file));
  const std::string bytes = file.str();
  // The cuts fall in three different stages: inside the 80-byte title, among the grid counts
  // shortly before the density, and inside the last peak atom. The last one passes the length
  // check of the header.
  for (std::size_t cut : {std::size_t{50}, bytes.size() - 24 * 4 - 400, bytes.size() - 10}) {
    std::stringstream shorter(bytes.substr(0, cut));
    Map_File_Record back;
    std::vector<float> density;
    std::string message;
    EXPECT_FALSE(Read_Map_File(shorter, back, density, message)) << cut;
    EXPECT_NE(message.find("Reading the binary map file: "), std::string::npos);
  }
}

}  // namespace
}  // namespace orbelin::geometry
