/*
 * Checks the import of a MAP-format text file and the ASCII export of a section, both by reading
 * back what lands on disk. Map_Text builds a small file whose values encode their own grid
 * indices, so a wrong point order shows up as a wrong number. The fixture's Import puts such a
 * text in the session directory, sets the file names and runs the import on the shared state g.
 * The malformed variants differ from the good text by a bad header line, too few values or one
 * unreadable value.
 */
#include "fourier/gombrix/map_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fourier/gombrix/exports.h"
#include "fourier/gombrix/main_window.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/map_file.h"

namespace fourier::gombrix {
namespace {

// A 3 x 2 x 4 MAP-format file of a cubic NaCl cell: value 100 i + 10 j + k
// at point (i, j, k), 0-based, given x fastest, five values a line with a
// comma here and there.
std::string Map_Text(const std::string& grid_line = "GRID 3 2 4 0 0 0 0 0 0",
                     const std::string& keyword = "DENSITY_MAP", int values = 24) {
  // The arguments replace the GRID line and the keyword line or cut the data short; with the
  // defaults the file is well formed.
  std::ostringstream s;
  s << "First line, not read\n"
    << "NaCl density from a MAP file\n"
    << "Cell 5.64 5.64 5.64 90 90 90\n"
    << "Spgr F m -3 m\n"
    << "Atom Na Na+ 0 0 0 1.0\n"
    << "Atom Cl Cl- 0.5 0.5 0.5 1.0\n"
    << grid_line << "\n"
    << keyword << "\n";
  // Counts the values across all three loops, because both the separators and the early stop
  // depend on the running total and not on i, j or k.
  int written = 0;
  for (int k = 0; k < 4 && written < values; ++k)
    for (int j = 0; j < 2 && written < values; ++j)
      for (int i = 0; i < 3 && written < values; ++i) {
        // A value whose count is a multiple of 5 ends its line; otherwise a multiple of 3 is
        // followed by a comma and the rest by a blank. The data thus start "0 100 200, 10 110" and
        // go on with "210," on the next line, so the reader meets both separators.
        s << 100 * i + 10 * j + k << (++written % 5 == 0 ? "\n" : written % 3 ? " " : ", ");
      }
  s << "\n";
  return s.str();
}

class Map_Text_Files : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
  }
  // Follows the same steps for good and bad texts; callers look at the error flag, the message
  // boxes and nacl.bin afterwards.
  void Import(const std::string& text) {
    Write("nacl.map", text);
    g.map.map_file = "nacl.map";
    g.map.binary_file = Imported_Binary_Name(g.map.map_file);
    // Cleared on each call because one test imports several texts in a row, and a flag left by the
    // previous text would hide the result of this one.
    g.input.error_flag = false;
    Import_Map_File(g);
  }
};

TEST_F(Map_Text_Files, AnImportedMapLoadsAsItsBinaryMap) {
  Import(Map_Text());
  ASSERT_FALSE(g.input.error_flag) << (Boxes().empty() ? "" : Boxes().back());
  EXPECT_EQ(g.map.binary_file, "nacl.bin");
  EXPECT_EQ(g.map.title, "NaCl density from a MAP file");
  EXPECT_EQ(g.map.atoms.Atoms.size(), 2u);
  EXPECT_FLOAT_EQ(g.map.cell.Lengths[0], 5.64f);

  std::ifstream in(Path("nacl.bin"), std::ios::binary);
  orbelin::geometry::Map_File_Record record;
  std::vector<float> density;
  std::string message;
  ASSERT_TRUE(orbelin::geometry::Read_Map_File(in, record, density, message)) << message;
  EXPECT_EQ(record.grid, (std::array<int, 3>{3, 2, 4}));
  // The GRID line gives no limits in cell fractions; the density block covers the whole cell, so
  // each axis runs from 0 to 1.
  EXPECT_EQ(record.limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  // Two intervals along y over the range 0 to 1 give a step of 0.5.
  EXPECT_FLOAT_EQ(record.steps[1], 0.5f);
  EXPECT_EQ(record.n_peaks, 0);
  EXPECT_EQ(record.synthesis_type, 1);
  EXPECT_EQ(record.version, "04.06");
  EXPECT_TRUE(record.input_file.empty());
  // The largest value lies at the last point (2, 1, 3): 200 + 10 + 3 = 213.
  EXPECT_FLOAT_EQ(record.rho_max, 213.0f);
  EXPECT_FLOAT_EQ(record.rho_min, 0.0f);
  // The mean is the sum of the index means: 100 * 1 + 10 * 0.5 + 1.5 = 106.5.
  EXPECT_NEAR(record.rho_mean, 106.5, 1e-4);
  ASSERT_EQ(density.size(), 24u);
  // The binary map keeps x fastest, then y, then z: point (2, 1, 3) is at 2 + 3 * (1 + 2 * 3) =
  // 23, the last of the 24 values.
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(density[static_cast<std::size_t>(i + 3 * (j + 2 * k))], 100 * i + 10 * j + k);

  // The file-open command imports it again and loads it: the closed grid
  // holds the periodic copy.
  std::filesystem::remove(Path("nacl.bin"));
  script_->File(Path("nacl.map"));
  Open_Input(g);
  ASSERT_FALSE(g.input.error_flag) << (Boxes().empty() ? "" : Boxes().back());
  EXPECT_EQ(g.map.input_kind, 3);
  EXPECT_TRUE(std::filesystem::exists(Path("nacl.bin")));
  // Index (3, 2, 4) is one past the grid on every axis and wraps to point (0, 0, 0), whose value
  // is 0.
  EXPECT_FLOAT_EQ(g.map.rho_closed(3, 2, 4), 0.0f);
  EXPECT_FLOAT_EQ(g.map.rho_closed(2, 1, 3), 213.0f);
}

TEST_F(Map_Text_Files, MalformedMapFilesStopWithTheirMessageAndWriteNoBinary) {
  std::string Bad_Value = Map_Text();
  // The first "110" in the text is the value of point (1, 1, 0), the fifth number of the data, so
  // the header lines stay intact.
  Bad_Value.replace(Bad_Value.find("110"), 3, "1x0");
  // The first case has a zero dimension and no keyword line, and the grid message is the one
  // expected. The third shows that GRID must be in capitals, and the sixth asks for 24,000,000,000
  // points, more than a 32-bit integer holds, while the file gives 24.
  struct Case {
    std::string text, message;
  } cases[] = {
      {Map_Text("GRID 3 0 4 0 0 0 0 0 0", "no keyword here"), "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {Map_Text("   GRID 3 2 4 0 0 0 0 0 0", "  DENSITY_MAP"), "Keyword DENSITY_MAP not provided!"},
      {Map_Text("grid 3 2 4 0 0 0 0 0 0"), "Error reading the Ascii File in MAP format (no GRID line)"},
      {Map_Text("GRID 3 2 4 0 0"), "Error reading the Ascii File in MAP format (the GRID line needs nine integers)"},
      {Map_Text("GRID 3 2 4 0 0 0 0 0 0", "DENSITY_MAP", 23), "Error reading the Ascii File in MAP format (data)"},
      {Map_Text("GRID 3000 2000 4000 0 0 0 0 0 0"), "Error reading the Ascii File in MAP format (data)"},
      {Bad_Value, "Error reading the Ascii File in MAP format (data)"},
  };
  for (const auto& c : cases) {
    // Each case starts without a binary file, so one found after the import can only come from
    // this case.
    std::filesystem::remove(Path("nacl.bin"));
    Import(c.text);
    EXPECT_TRUE(g.input.error_flag) << c.message;
    ASSERT_FALSE(Boxes().empty());
    // The boxes pile up over the cases, so only the last one belongs to the current text.
    EXPECT_EQ(Boxes().back(), c.message);
    EXPECT_FALSE(std::filesystem::exists(Path("nacl.bin"))) << c.message;
  }
  // A GRID line with leading blanks is the GRID line (the case above that
  // failed only on its indented DENSITY_MAP line shows it too).
  Import(Map_Text("   GRID 3 2 4 0 0 0 0 0 0"));
  EXPECT_FALSE(g.input.error_flag);
}

TEST_F(Map_Text_Files, TheAsciiExportWritesTheSectionShown) {
  orbelin::crystal::Build_Crystal_Cell({4, 5, 6}, {90, 95, 90}, g.map.cell);
  g.map.title = "Section test";
  g.map.grid = {4, 3, 2};
  g.map.limits = {0, 1, 0, 1, 0, 1};
  // The steps must agree with limits and grid: one cell over 4, 3 and 2 intervals.
  g.map.steps = {0.25f, 1.0f / 3.0f, 0.5f};
  Allocate_Map_Grids(g);
  // The added 0.25 is exact in binary and gives the export decimals to print.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) g.map.rho(i, j, k) = static_cast<float>(100 * i + 10 * j + k) + 0.25f;
  // The export takes its values from the closed grid, so this must follow the filling of rho.
  Close_Map_Grid(g);
  Enter_Plot_Window(g);
  g.input.code = "sect";

  script_->File(Path("out.dat"));
  Export_ASCII(g);
  // The chosen name ends in .dat, but the export replaces the extension and stores the new name in
  // map_file, which the direct calls below write to again.
  EXPECT_EQ(g.map.map_file, Path("out.asc"));
  std::istringstream file(Read("out.asc"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // Two header lines, then the z section of the closed grid: 4 + 1 points along x times 3 + 1
  // along y.
  ASSERT_EQ(lines.size(), 2u + 5u * 4u);
  EXPECT_EQ(lines[0], "Section test" + std::string(68, ' '));
  EXPECT_EQ(lines[1], "CELL      4.00000     5.00000     6.00000    90.00000    95.00000    90.00000");

  // Axis 3 (z across, x down) on layer y = 2: the first axis is z, the
  // second x, the value rho_closed(x, 1, z).
  g.view.section_axis = 3;
  // Layers count from 1, so layer 2 is index 1 of the grid.
  g.view.layer_y = 2;
  g.view.h_min = 0, g.view.h_step = 0.5, g.view.v_min = 0, g.view.v_step = 0.25;
  Write_Ascii_Section(g);
  file = std::istringstream(Read("out.asc"));
  lines.clear();
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // Now 2 + 1 points along z times 4 + 1 along x.
  ASSERT_EQ(lines.size(), 2u + 3u * 5u);
  // Point (i = 2 along z, j = 4 along x): z = 0.5, x = 0.75, grid x 3, y 1, z 1.
  char expected[64];
  std::snprintf(expected, sizeof expected, "%10.4f%10.4f   %15.3f", 0.5, 0.75, 311.25);
  // The second axis runs fastest: after two header lines, one full row of 5 and three more points
  // comes z index 1, x index 3, with the value 300 + 10 + 1 + 0.25.
  EXPECT_EQ(lines[2 + 1 * 5 + 3], expected);
  // The closed face along z repeats z = 0.
  std::snprintf(expected, sizeof expected, "%10.4f%10.4f   %15.3f", 1.0, 0.0, 10.25);
  EXPECT_EQ(lines[2 + 2 * 5 + 0], expected);

  // Another axis value writes the two header lines only.
  g.view.section_axis = 0;
  Write_Ascii_Section(g);
  const std::string headers = Read("out.asc");
  EXPECT_EQ(std::count(headers.begin(), headers.end(), '\n'), 2);
}

}  // namespace
}  // namespace fourier::gombrix
