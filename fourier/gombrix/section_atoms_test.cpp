/*
 * Checks which atoms are marked around a section, in which colour, and how the atoms command
 * changes the view. The fixture builds a 5 x 5 x 5 cell in P 1 with a 4 x 4 x 4 grid and six atoms
 * placed around the layer at z = 0.25. The first test calls Section_Atoms through Marked, the
 * second goes through Toggle_Atoms and inspects the recorded drawing.
 */
#include "fourier/gombrix/section_atoms.h"

#include <algorithm>

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"

namespace fourier::gombrix {
namespace {

class Section_Atoms_Test : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
    orbelin::crystal::Build_Crystal_Cell({5, 5, 5}, {90, 90, 90}, g.map.cell);
    orbelin::symmetry::Set_SpaceGroup("P 1", g.map.spg);
    g.map.grid = {4, 4, 4};
    g.map.limits = {0, 1, 0, 1, 0, 1};
    g.map.steps = {0.25f, 0.25f, 0.25f};
    Allocate_Map_Grids(g);
    Close_Map_Grid(g);
    struct A {
      const char* label;
      // With a step of 0.25 the window around z = 0.25 is 0 to 0.5, which leaves out Far at 0.625.
      // Edge sits on the cell face to test translations, and the mixed case of pK1 tests the label
      // match for peaks.
      float x, y, z;
    } atoms[] = {{"On", 0.5f, 0.5f, 0.25f},   {"Above", 0.5f, 0.5f, 0.375f}, {"Below", 0.5f, 0.5f, 0.125f},
                 {"Far", 0.5f, 0.5f, 0.625f}, {"Edge", 0.0f, 0.5f, 0.25f},   {"pK1", 0.25f, 0.25f, 0.25f}};
    // The count must match the rows of the table above and the loop below.
    orbelin::crystal::Allocate_Atom_List(6, g.map.atoms);
    for (int i = 0; i < 6; ++i) {
      auto& a = g.map.atoms.Atoms[static_cast<std::size_t>(i)];
      a.Label = atoms[i].label;
      a.X = {atoms[i].x, atoms[i].y, atoms[i].z};
      a.Occ = 1;
    }
    g.view.layer_z = 2;  // z = 0.25
    Build_Section(g);
  }
  // Sorted, so the expectations do not depend on the order of expansion; the x in the key tells
  // translated copies of one atom apart.
  std::vector<std::pair<std::string, int>> Marked() {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& a : Section_Atoms(g)) out.emplace_back(a.label + "@" + std::to_string(a.x), a.colour);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Section_Atoms_Test, AtomsWithinAStepAreMarkedByTheirSide) {
  using P = std::pair<std::string, int>;
  // 16 marks an atom on the layer, 192 one above and 128 one below. The peak is missing because
  // peaks are not shown yet.
  EXPECT_EQ(Marked(), (std::vector<P>{{"Above@0.500000", 192},
                                      {"Below@0.500000", 128},
                                      {"Edge@0.000000", 16},
                                      {"Edge@1.000000", 16},  // the translation to x = 1
                                      {"On@0.500000", 16}}));
  g.view.peaks_shown = true;
  // The five marks from before plus pK1, which lies inside the cell and so appears once.
  EXPECT_EQ(Marked().size(), 6u);
  // A layer sum widens the window; the colour still follows the current layer.
  g.view.peaks_shown = false;
  g.view.layer_sum = true;
  g.view.sum_from = 0.2f, g.view.sum_to = 0.625f;
  const auto marked = Marked();
  // Below (0.125) is outside the sum, Far (0.625) on its upper bound.
  EXPECT_EQ(marked, (std::vector<P>{{"Above@0.500000", 192},
                                    {"Edge@0.000000", 16},
                                    {"Edge@1.000000", 16},
                                    {"Far@0.500000", 192},
                                    {"On@0.500000", 16}}));
}

TEST_F(Section_Atoms_Test, TheAtomsCommandAsksForPeaksAndBlocksTheSurfaceView) {
  guikit::Define_Toolbar(Plot_Toolbar, "", {{Cmd_Contour_3D, "3D"}, {Cmd_Show_Atoms, "Atoms", "", -1, true}});
  guikit::Open_Main_Window({"Plot", 800, 600, -1, -1, 0, Plot_Toolbar});
  // The answer for the peaks question must be queued before Toggle_Atoms raises it.
  script_->buttons.push_back(guikit::Button_Yes);
  // Emptied so that the label search below sees just what the toggle draws.
  script_->drawing.clear();
  Toggle_Atoms(g);
  EXPECT_TRUE(g.view.atoms_shown);
  EXPECT_TRUE(g.view.peaks_shown);
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Show_Atoms));
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Contour_3D));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Do you want plot also Peaks? "});
  const bool labelled = std::any_of(script_->drawing.begin(), script_->drawing.end(),
                                    [](const std::string& l) { return l.find("\"pK1\"") != std::string::npos; });
  EXPECT_TRUE(labelled);
  // Switching the atoms off leaves the choice about peaks as it was.
  Toggle_Atoms(g);
  EXPECT_FALSE(g.view.atoms_shown);
  EXPECT_TRUE(g.view.peaks_shown);
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Contour_3D));
}

}  // namespace
}  // namespace fourier::gombrix
