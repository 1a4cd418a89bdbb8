/*
 * Checks the three exporters by reading their files back: byte offsets and values for the two grid
 * formats, columns and record counts for the PDB file, and messages for failed exports. The
 * helpers int_at and float_at decode little-endian items at a byte offset, and ramp supplies grid
 * values whose position can be told from the value. Golden files pin the whole content of one VTK
 * and one PDB case, while the single expectations show which part of the layout has moved.
 */
#include "orbelin/geometry/exports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/geometry/search_fixtures_test.h"
#include "orbelin/math/scratch_folder_test.h"

namespace orbelin::geometry {
namespace {

using testing::atom_list;
using testing::cell_of;
using testing::lines_of;

// Assembles the value from its highest byte down: 80 01 00 00 gives 384. The cast to unsigned char
// keeps bytes of 0x80 and above from being sign-extended into the upper bits. The string must hold
// four bytes from offset on.
std::int32_t int_at(const std::string& b, std::size_t offset) {
  std::uint32_t u = 0;
  for (int k = 3; k >= 0; --k)
    u = (u << 8) | static_cast<unsigned char>(b[offset + static_cast<std::size_t>(k)]);
  return static_cast<std::int32_t>(u);
}

// Reinterprets the same 32 bits as a float, the reverse of what the writer does.
float float_at(const std::string& b, std::size_t offset) {
  const std::int32_t i = int_at(b, offset);
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}

// Rises from -3.0 in steps of 0.5, which a float holds exactly; no two values are equal, so a
// shifted or reordered block shows up. Index 31 holds 12.5.
std::vector<float> ramp(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = 0.5f * static_cast<float>(i) - 3.0f;
  return v;
}

TEST(VtkGrid, ByteLayout) {
  const math::testing::In_Scratch_Folder here;
  const std::vector<float> values = ramp(32);
  const crystal::Cell_Type cell = cell_of({4, 5, 6}, {90, 90, 90});
  // The blank at the end of the stem must not reach the file name, as the read below without it
  // confirms.
  Write_Vtk_Grid({values, 4, 4, 2}, cell, 0, 1, 0, 1, 0, 1, "geometry_grid ");
  ASSERT_FALSE(Export_Error.flag) << Export_Error.message;
  const std::string b = testing::read_file("geometry_grid.vts");
  testing::expect_golden("grid_4x4x2.vts", b);
  EXPECT_NE(b.find("<StructuredGrid WholeExtent=\"0 3 0 3 0 1\">\n<Piece Extent=\"0 3 0 3 0 1\">"),
            std::string::npos);
  EXPECT_NE(b.find("offset=\"388\" type=\"Float32\" Name=\"density\""), std::string::npos);
  // The search text is 31 characters long, so start is the byte after the underscore, from which
  // the offsets in the header count.
  const std::size_t start = b.find("<AppendedData encoding=\"raw\">\n_") + 31;
  // 4 x 4 x 2 is 32 points: 32 * 12 = 384 bytes of coordinates, and 32 * 4 = 128 bytes of
  // densities in the second block.
  EXPECT_EQ(int_at(b, start), 384);
  EXPECT_EQ(int_at(b, start + 388), 128);  // at the offset the header gives
  // The a index fastest: X = a x for an orthogonal cell, x = 0, 0.25, 0.5, 0.75.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(float_at(b, start + 4 + 12 * static_cast<std::size_t>(i)), 4 * 0.25f * i, 1e-6);
    EXPECT_NEAR(float_at(b, start + 4 + 12 * static_cast<std::size_t>(i) + 4), 0, 1e-6);
  }
  // Point 4 is the first with j = 1, and 4 bytes into it lies Y = 5 * 0.25 = 1.25. On the next
  // line, point 16 is the first with k = 1, and 8 bytes into it lies Z = 6 * 0.5 = 3.
  EXPECT_NEAR(float_at(b, start + 4 + 12 * 4 + 4), 5 * 0.25f, 1e-6);  // j = 1
  EXPECT_NEAR(float_at(b, start + 4 + 12 * 16 + 8), 6 * 0.5f, 1e-6);  // k = 1
  // The densities start after both length words and the coordinates, at 4 + 384 + 4 = 392.
  EXPECT_FLOAT_EQ(float_at(b, start + 392 + 4 * 31), values[31]);
  EXPECT_EQ(b.substr(start + 392 + 128), "\n</AppendedData>\n</VTKFile>\n");
  // No points: extents of -1, empty blocks, a complete file.
  Write_Vtk_Grid({{}, 0, 3, 2}, cell, 0, 1, 0, 1, 0, 1, "geometry_grid");
  const std::string e = testing::read_file("geometry_grid.vts");
  EXPECT_NE(e.find("WholeExtent=\"0 -1 0 2 0 1\""), std::string::npos);
  EXPECT_NE(e.find("offset=\"4\""), std::string::npos);
  // With no points the two length words are all the raw data there is: 8 bytes, followed directly
  // by the closing tags.
  const std::size_t s = e.find("raw\">\n_") + 7;
  EXPECT_EQ(int_at(e, s) + int_at(e, s + 4), 0);
  EXPECT_EQ(e.substr(s + 8), "\n</AppendedData>\n</VTKFile>\n");
  std::remove("geometry_grid.vts");
}

TEST(BinaryGrid, ByteLayoutAndKinds) {
  const math::testing::In_Scratch_Folder here;
  const std::vector<float> values = ramp(1000);
  const crystal::Cell_Type cell = cell_of({4, 5, 6}, {80, 95, 100});
  Write_Binary_Grid({values, 10, 10, 10}, cell, std::string(100, 'T'), "geometry_map", 'p');
  ASSERT_FALSE(Export_Error.flag);
  std::string b = testing::read_file("geometry_map.pgrid");
  // 16 bytes of header, 80 of title and line feed, 32 for eight words, 24 for the cell and 4000
  // for 1000 values make 4152.
  ASSERT_EQ(b.size(), 4152u);
  EXPECT_EQ(int_at(b, 0), 3);
  EXPECT_EQ(int_at(b, 4) + int_at(b, 8) + int_at(b, 12), 0);
  // Of the 100 characters in the title, 79 are kept, so the line feed stays at byte 95.
  EXPECT_EQ(b.substr(16, 79), std::string(79, 'T'));
  EXPECT_EQ(b[95], '\n');
  EXPECT_EQ(int_at(b, 96), 1);
  EXPECT_EQ(int_at(b, 100), 0);
  EXPECT_EQ(int_at(b, 104), 1);
  EXPECT_EQ(int_at(b, 108), 3);
  EXPECT_EQ(int_at(b, 112) + int_at(b, 116) + int_at(b, 120), 30);
  EXPECT_EQ(int_at(b, 124), 1000);
  EXPECT_FLOAT_EQ(float_at(b, 128), 4);
  // Byte 148 is the sixth cell value, gamma: 128 + 5 * 4.
  EXPECT_FLOAT_EQ(float_at(b, 148), 100);
  EXPECT_FLOAT_EQ(float_at(b, 152 + 4 * 999), values[999]);
  std::remove("geometry_map.pgrid");
  // Any other kind: .ggrid and the flag 0; a short title is padded; no points.
  for (const char kind : {'G', 'g', 'x'}) {
    Write_Binary_Grid({{}, 0, 4, 4}, cell, "Fourier map", "geometry_map", kind);
    b = testing::read_file("geometry_map.ggrid");
    // Without values the file ends after the cell, at byte 152.
    ASSERT_EQ(b.size(), 152u) << kind;
    EXPECT_EQ(int_at(b, 96), 0);
    // The title has 11 characters and is filled with 68 blanks to reach 79.
    EXPECT_EQ(b.substr(16, 80), "Fourier map" + std::string(68, ' ') + "\n");
    EXPECT_EQ(int_at(b, 124), 0);
  }
  std::remove("geometry_map.ggrid");
}

TEST(PdbFile, RecordsAndDistinctImages) {
  const math::testing::In_Scratch_Folder here;
  const crystal::Cell_Type cell = cell_of({5.1f, 6.3f, 7.2f}, {78, 95, 104});
  crystal::Atom_List atoms =
      atom_list({"Fe1", "O1", "C1"}, {{0, 0, 0}, {0.1f, 0.2f, 0.3f}, {5e-7f, 0.5f, -0.5f}});
  atoms.Atoms[0].Chem_Symbol = "Fe";
  atoms.Atoms[1].Chem_Symbol = "O";
  atoms.Atoms[2].Chem_Symbol = "C";
  // C1 sits on the centre at (0, 1/2, 1/2): in the cell it lands at
  // 0.00000095 and its inverse at 0.99999905, one site.
  Write_Pdb_File(cell, testing::group("P -1"), atoms, "geometry_structure");
  ASSERT_FALSE(Export_Error.flag);
  const std::string text = testing::read_file("geometry_structure.pdb");
  testing::expect_golden("structure_p-1.pdb", text);
  const auto lines = lines_of(text);
  // Eight lines come before the atoms: TITLE, CRYST1, three ORIGX and three SCALE. In P -1, Fe1 at
  // the origin and C1 on a centre give one record each, and O1 in a general position gives two.
  ASSERT_EQ(lines.size(), 8u + 1u + 2u + 1u);
  EXPECT_EQ(lines[1].substr(54, 16), " P -1          2");
  EXPECT_EQ(lines[8].substr(0, 16), "ATOM      1   Fe");
  // The last record has serial 4, which shows that the numbering runs on from atom to atom.
  EXPECT_EQ(lines[11].substr(6, 5), "    4");
  EXPECT_EQ(lines[11].substr(76, 2), "C ");
  // The scale rows give the fractions back from the Cartesian coordinates.
  for (std::size_t a = 8; a < lines.size(); ++a) {
    const float x = std::stof(lines[a].substr(30, 8)), y = std::stof(lines[a].substr(38, 8)),
                z = std::stof(lines[a].substr(46, 8));
    for (int r = 0; r < 3; ++r) {
      const auto& s = lines[5 + static_cast<std::size_t>(r)];
      // Coordinates are printed with three decimals and the scale rows with six, so the recovered
      // fraction carries rounding errors. The bounds allow 0.0002 on either side of the cell.
      const float f = std::stof(s.substr(10, 10)) * x + std::stof(s.substr(20, 10)) * y +
                      std::stof(s.substr(30, 10)) * z;
      EXPECT_GE(f, -2e-4f);
      EXPECT_LT(f, 1.0002f);
    }
  }
  std::remove("geometry_structure.pdb");
  // P 1: one record per atom, at its position in the cell.
  Write_Pdb_File(cell_of({4, 5, 6}, {90, 90, 90}), testing::group("P 1"),
                 atom_list({"A"}, {{-0.25f, 0, 0}}), "geometry_structure");
  const auto p1 = lines_of(testing::read_file("geometry_structure.pdb"));
  ASSERT_EQ(p1.size(), 9u);
  EXPECT_EQ(p1[5], "SCALE1      0.250000  0.000000  0.000000        0.00000");
  // The fraction -0.25 moves to 0.75 in the cell, and 0.75 * 4 gives 3.000.
  EXPECT_EQ(p1[8].substr(30, 8), "   3.000");
  std::remove("geometry_structure.pdb");
}

TEST(Exports, OpenAndWriteFailuresAreReportedAndCleared) {
  const math::testing::In_Scratch_Folder here;
  const std::vector<float> values = ramp(8);
  const crystal::Cell_Type cell = cell_of({4, 5, 6}, {90, 90, 90});
  // The folder does not exist, so opening fails. The comparisons use the full message, which also
  // shows that each export starts from a cleared error and does not keep the previous one.
  Write_Vtk_Grid({values, 2, 2, 2}, cell, 0, 1, 0, 1, 0, 1, "no-such-folder/grid");
  EXPECT_EQ(Export_Error.message,
            "Error opening the file: no-such-folder/grid.vts: No such file or directory");
  Write_Binary_Grid({values, 2, 2, 2}, cell, "t", "no-such-folder/grid", 'G');
  EXPECT_EQ(Export_Error.message,
            "Error opening the file: no-such-folder/grid.ggrid: No such file or directory");
  Write_Pdb_File(cell, testing::group("P 1"), crystal::Atom_List{}, "no-such-folder/s");
  EXPECT_EQ(Export_Error.message,
            "Error opening the file: no-such-folder/s.pdb: No such file or directory");
  // A grid that holds fewer values than its extents: nothing is written.
  Write_Binary_Grid({values, 3, 2, 2}, cell, "t", "geometry_short", 'G');
  // 3 x 2 x 2 needs 12 values and the grid holds 8. The size is checked before the file is opened,
  // so no file appears under the name.
  EXPECT_TRUE(Export_Error.flag);
  EXPECT_FALSE(std::filesystem::exists("geometry_short.ggrid"));
  // The next export that succeeds starts clean.
  Write_Binary_Grid({values, 2, 2, 2}, cell, "t", "geometry_ok", 'G');
  EXPECT_FALSE(Export_Error.flag);
  std::remove("geometry_ok.ggrid");
  // A full disk: the write failure is caught after the last byte, and the
  // device the name links to is written, never replaced.
  if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Creating a link fails if the name is taken, so a leftover is removed first.
  std::filesystem::remove("geometry_full.vts");
  std::filesystem::create_symlink("/dev/full", "geometry_full.vts");
  Write_Vtk_Grid({values, 2, 2, 2}, cell, 0, 1, 0, 1, 0, 1, "geometry_full");
  EXPECT_EQ(Export_Error.message,
            "Error writing the file: geometry_full.vts: No space left on device");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  std::filesystem::remove("geometry_full.vts");
}

}  // namespace
}  // namespace orbelin::geometry
