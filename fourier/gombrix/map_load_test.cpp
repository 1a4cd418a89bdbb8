/*
 * Tests the load by writing small map files with Map_Fixture and reading them back through
 * Load_Binary_Map, then inspecting the session's map, the message boxes and the menus. Damage is
 * made by cutting bytes off the end of a good file, so the length of the cut decides which group
 * fails. The resampling of a region is tested without a file, by filling the density grid by hand
 * and calling Close_Map_Grid.
 */
#include "fourier/gombrix/map_load.h"

#include <cmath>
#include <fstream>

#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "guikit/guikit.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/symmetry/construction.h"

namespace fourier::gombrix {
namespace {

using orbelin::geometry::Map_File_Record;

// A map of 4 x 3 x 2 points whose value tells its indices, in a monoclinic
// cell, with two atoms and, when asked, a peak block of three.
struct Map_Fixture {
  Map_File_Record record;
  std::vector<float> density;

  explicit Map_Fixture(bool peaks) {
    record.title = "PbSO4 Fobs";
    orbelin::crystal::Build_Crystal_Cell({8.48f, 5.4f, 6.96f}, {90.0f, 100.0f, 90.0f}, record.cell);
    orbelin::symmetry::Set_SpaceGroup("P 21/c", record.spg);
    orbelin::crystal::Allocate_Atom_List(2, record.atoms);
    record.atoms.Atoms[0].Label = "Pb";
    record.atoms.Atoms[1].Label = "S";
    record.input_file = "pbso4.inp";
    record.binary_file = "pbso4.bin";
    record.grid = {4, 3, 2};
    record.limits = {0, 1, 0, 1, 0, 1};
    record.steps = {0.25f, 1.0f / 3.0f, 0.5f};
    record.rho_mean = 1.5f;
    if (peaks) {
      record.n_peaks = 3;
      orbelin::crystal::Allocate_Atom_List(3, record.peak_atoms);
      record.peak_atoms.Atoms[2].Label = "Pk_3";
    }
    density.resize(24);
    // x runs fastest: point (3, 2, 1) is at 3 + 4 * (2 + 3 * 1) = 23, the last of the 24.
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) density[static_cast<std::size_t>(i + 4 * (j + 3 * k))] = Value(i, j, k);
  }
  // One decimal digit per index, so a misplaced value shows where it came from; the largest is 321
  // at (3, 2, 1).
  static float Value(int i, int j, int k) { return static_cast<float>(100 * i + 10 * j + k); }
  // Removes `cut` bytes from the end; cut must not exceed the file's size, as the unsigned
  // difference would wrap.
  void Write(const std::string& path, std::size_t cut = 0) const {
    std::ostringstream out;
    orbelin::geometry::Write_Map_File(record, density, out);
    std::string bytes = out.str();
    if (cut) bytes.resize(bytes.size() - cut);
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

class Map_Load : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
  }
  // Kind 1 takes the name as given and does not run Ombrix. The flag is cleared because
  // Load_Binary_Map stops on one left by an earlier load.
  void Load(const std::string& name) {
    g.map.input_kind = 1;
    g.map.binary_file = name;
    g.input.error_flag = false;
    Load_Binary_Map(g);
  }
};

TEST_F(Map_Load, ABinaryMapFillsTheRecordTheGridsAndTheMenus) {
  Map_Fixture(true).Write(Path("pbso4.bin"));
  Load("pbso4.bin");
  ASSERT_FALSE(g.input.error_flag) << testing::PrintToString(Boxes());
  const Fourier_Map& m = g.map;
  EXPECT_EQ(m.title, "PbSO4 Fobs");
  EXPECT_EQ(m.input_file, "pbso4.inp");
  EXPECT_EQ(m.grid, (std::array<int, 3>{4, 3, 2}));
  EXPECT_FLOAT_EQ(m.rho_mean, 1.5f);
  // The peak block replaces the atoms.
  ASSERT_EQ(m.atoms.Count, 3);
  EXPECT_EQ(m.atoms.Atoms[2].Label, "Pk_3");
  // The closed grid repeats the first plane as the last one.
  ASSERT_EQ(m.rho_closed.nx, 5);
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 3; ++j)
      for (int i = 0; i <= 4; ++i)
        ASSERT_EQ(m.rho_closed(i, j, k), Map_Fixture::Value(i % 4, j % 3, k % 2)) << i << j << k;
  EXPECT_EQ(m.rho_min, 0.0f);
  EXPECT_EQ(m.rho_max, 321.0f);
  EXPECT_EQ(m.oblique, (std::array<bool, 3>{false, false, true}));  // beta is 100
  // A map file has no input for the Fourier program to run.
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Run));
  for (int id : {Cmd_Plot, Cmd_Save, Cmd_Print, Popup_Calculations, Popup_Edit}) EXPECT_TRUE(guikit::Menu_Enabled(id));
}

TEST_F(Map_Load, DamagedFilesNameTheirGroupAndLeaveTheMenus) {
  const Map_Fixture with_peaks(true);
  // Cuts count back from the end, where the peak block is last and the density before it. 24 * 4
  // is the density, 24 floats of four bytes, so 12 bytes beyond it reach into the grid group,
  // while 2 beyond it, as further down, touch just the statistics.
  struct Case {
    std::size_t cut;
    const char* message;
  } cases[] = {
      {4, "Error reading the binary file...( Peaks data...)"},  // the density stays loaded
      {339 * 3 + 4 + 8, "Error reading the binary file...(Density Map...)"},
      {339 * 3 + 4 + 24 * 4 + 12, "Error reading the binary file...(Grid size of FFT...)"},
  };
  for (const auto& c : cases) {
    // Forgets the boxes of the case before, so the comparison sees this load's box alone.
    script_->calls.clear();
    with_peaks.Write(Path("bad.bin"), c.cut);
    Load("bad.bin");
    EXPECT_TRUE(g.input.error_flag);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.cut;
    EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Plot));
  }
  // The statistics fail silently.
  script_->calls.clear();
  with_peaks.Write(Path("bad.bin"), 339 * 3 + 4 + 24 * 4 + 2);
  Load("bad.bin");
  EXPECT_TRUE(g.input.error_flag);
  EXPECT_TRUE(Boxes().empty());
  Load("missing.bin");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error opening the binary file: missing.bin"});
  // A short peak block still leaves the density in the grid.
  with_peaks.Write(Path("bad.bin"), 4);
  Load("bad.bin");
  EXPECT_EQ(g.map.rho(3, 2, 1), 321.0f);
}

TEST_F(Map_Load, ARegionIsSampledPeriodicallyFromTheCell) {
  Map_Fixture fixture(false);
  g.map.rho = orbelin::contour::Rho_Map(4, 3, 2);
  g.map.rho.v = fixture.density;
  g.map.grid = {4, 3, 2};
  // Keeps the hand-filled rho, whose extents match the counts, and makes the closed grid of 5 x 4
  // x 3.
  Allocate_Map_Grids(g);
  EXPECT_EQ(g.map.rho(1, 1, 1), Map_Fixture::Value(1, 1, 1));  // same extents: kept
  // The region from x = -0.25 on grid steps gives the grid values shifted.
  g.map.limits = {-0.25f, 0.75f, 0, 1, 0, 1};
  g.map.steps = {0.25f, 1.0f / 3.0f, 0.5f};
  Close_Map_Grid(g);
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 3; ++j)
      for (int i = 0; i <= 4; ++i)
        ASSERT_NEAR(g.map.rho_closed(i, j, k), Map_Fixture::Value((i + 3) % 4, j % 3, k % 2), 1e-3)
            << i << j << k;
  // Half steps interpolate between neighbours, across the cell edge too.
  g.map.limits = {0.125f, 1.125f, 0, 1, 0, 1};
  g.map.steps = {0.25f, 1.0f / 3.0f, 0.5f};
  Close_Map_Grid(g);
  // x = 0.125 lies midway between the values 0 and 100.
  EXPECT_NEAR(g.map.rho_closed(0, 0, 0), 50.0f, 1e-3);
  // i = 3 gives x = 0.875, midway between point 3 with 311 and point 0 of the next cell with 11,
  // so 161.
  EXPECT_NEAR(g.map.rho_closed(3, 1, 1), (311.0f + 11.0f) / 2, 1e-3);
}

TEST_F(Map_Load, NamesEndingInBinAndTheResetOfTheRecord) {
  struct Case {
    const char* name;
    const char* binary;
  } cases[] = {{"pbso4.inp", "pbso4.bin"}, {"a.b.inp", "a.b.bin"}, {"pbso4", "bin"}, {"dir.x/pbso4", "dir.bin"}};
  for (const auto& c : cases) EXPECT_EQ(Name_With_Tail(c.name, "bin"), c.binary) << c.name;
  // Values unlike the defaults, so that the checks after Init_Map_State pass only if it sets them.
  g.map.scale = 3;
  g.map.grid = {8, 8, 8};
  g.map.input_kind = 2;
  g.input.error_flag = true;
  Init_Map_State(g);
  EXPECT_EQ(g.map.scale, 1.0f);
  EXPECT_EQ(g.map.grid, (std::array<int, 3>{}));
  EXPECT_EQ(g.map.input_kind, 0);
  EXPECT_EQ(g.map.title, "****---- GOmbrix Program ----****");
  EXPECT_FALSE(g.input.error_flag);
}

}  // namespace
}  // namespace fourier::gombrix
