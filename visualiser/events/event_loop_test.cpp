#include "visualiser/events/event_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "visualiser/plot/crystal_dialogs.h"
#include "visualiser/reciprocal/metric.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {
namespace {

namespace fs = std::filesystem;
namespace gk = guikit;
namespace w = visualiser::window;

class Event_Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &gk::Use_Scripted_Backend();
    folder = fs::temp_directory_path() /
             ("quendra_loop_" + std::to_string(::getpid()) + "_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(folder);
    std::ofstream(folder / "plane.qrl") << "TITLE plane\nCELL 4 5 6 90 90 90\nSPGR C m m m\n"
                                           "ATOM Cu Cu 0 0 0 0.5\nD_MIN 1.5\n";
    std::ofstream(folder / "space.qrl") << "CELL 4 5 6 90 90 90\nSPGR P 1\nDIFGEOM 1\n"
                                           "ANGFIL angles.dat\nWAVE 1.0\n";
    std::ofstream(folder / "angles.dat") << "40 20 0 0\n30 15 10 5\n";
    w::MAIN_WINDOW(st);
  }
  void TearDown() override { fs::remove_all(folder); }
  void Run() { GENERAL_PROC(session); }
  // A menu command given to the handler as the loop gives it.
  void Command(int command) {
    st.Event_Message = gk::Event{gk::Event_Kind::Menu_Select, gk::Main_Window, {command, 0, 0, 0}};
    EVENTO_MENU(session);
  }
  bool Drew(const std::string& prefix) const {
    for (const auto& line : script->drawing)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
  gk::Script* script = nullptr;
  state::Quendra_State st;
  std::ostringstream console;
  Session session{st, console};
  fs::path folder;
};

TEST_F(Event_Loop, OpenAPlaneJobThenCloseItAndLeaveByTheMainWindow) {
  script->File((folder / "plane.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();  // the script then closes the main window
  EXPECT_TRUE(st.Plot_2D);
  EXPECT_FALSE(st.Plot_3D);
  EXPECT_EQ(st.View_Direction, 3);
  EXPECT_EQ(st.Input_File, "plane.qrl");
  EXPECT_EQ(st.File_Code, "plane");
  EXPECT_EQ(gk::Second_Toolbar(gk::Main_Window), w::Plane_Toolbar);
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_View_C));
  EXPECT_TRUE(gk::Menu_Enabled(w::Cmd_Close));
  EXPECT_FALSE(gk::Menu_Enabled(w::Cmd_ED_Angles));
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 4), "C m m m");
  // The structure gave calculated intensities: observed reflections on.
  EXPECT_TRUE(st.Show_Observed);
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_I_Obs));
  EXPECT_GT(st.Recip.Gen_Reflections.NRef, 0);
  EXPECT_TRUE(Drew("text 0.95 0.95 \"L= 0\""));

  // The loop has ended; Close goes to the handler as the loop gives it.
  script->drawing.clear();
  Command(w::Cmd_Close);
  EXPECT_FALSE(st.Plot_2D || st.Plot_3D);
  EXPECT_EQ(st.Input_File, "");
  EXPECT_EQ(gk::Second_Toolbar(gk::Main_Window), 0);
  EXPECT_FALSE(gk::Menu_Enabled(w::Cmd_Close));
  EXPECT_EQ(st.Recip.D_Min, 1.0f);
  EXPECT_TRUE(Drew("text 0.5 0.65 \"Reciprocal Lattice Visualizer\""));
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_View_C));  // Close leaves the view marks
  script->Menu(w::Cmd_Exit);
  script->Menu(w::Cmd_About);  // never reached: Exit ends the loop
  Run();
  EXPECT_EQ(script->events.size(), 1u);
}

TEST_F(Event_Loop, AJobWithAGeometryOpensTheThreeDimensionalDisplay) {
  script->File((folder / "space.qrl").string());
  script->Menu(w::Cmd_Open);
  script->events.push_back({gk::Event{gk::Event_Kind::Expose, gk::Main_Window}});
  Run();
  EXPECT_TRUE(st.Plot_3D);
  EXPECT_FALSE(st.Plot_2D);
  EXPECT_EQ(gk::Second_Toolbar(gk::Main_Window), w::View3D_Toolbar);
  EXPECT_TRUE(st.Mouse_Mode[0]);
  EXPECT_FALSE(gk::Menu_Enabled(w::Cmd_View_2D));
  EXPECT_GT(st.Bitmap_3D, 0);
  // The measured reflections are the spots, drawn when observed data are on.
  EXPECT_EQ(st.Recip.Spots.N_Spots, 2);
  EXPECT_NEAR(reciprocal::Length(st.Recip.Angle_Records[0].recip_vec),
              2 * std::sin(20 * M_PI / 180), 1e-5);
  // Expose puts the picture again without drawing it anew.
  int puts = 0;
  for (const auto& line : script->drawing) puts += line.rfind("bitmap_put", 0) == 0;
  EXPECT_EQ(puts, 2);
}

TEST_F(Event_Loop, AFailedOpenKeepsTheStartUpPicture) {
  script->File((folder / "missing.qrl").string());
  script->Menu(w::Cmd_Open);
  script->files.push_back(gk::File_Choice{});
  script->Menu(w::Cmd_Open);
  Run();
  EXPECT_FALSE(st.Plot_2D || st.Plot_3D);
  EXPECT_TRUE(st.Recip.Error_Flag);
  EXPECT_FALSE(gk::Menu_Enabled(w::Cmd_Close));
  // The missing job file is named in the box; the cancelled choice is quiet.
  const auto boxes = script->Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  bool named = false;
  for (const auto& t : boxes[0].texts) named |= t.find("missing.qrl") != std::string::npos;
  EXPECT_TRUE(named);
}

// A job file that cannot be read after a job was shown: the box names it,
// and the previous job is no longer shown with a part of the new one.
TEST_F(Event_Loop, AJobThatCannotBeReadLeavesNoJobShown) {
  std::ofstream(folder / "plane.qrl") << "CELL 4 5 6 90 90 90\nSPGR P n m a\n";
  std::ofstream(folder / "binary.qrl") << std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\x03\0>\0\x01\n", 18);
  script->File((folder / "plane.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();
  ASSERT_TRUE(st.Plot_2D);
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 4), "P n m a");
  script->calls.clear();
  script->File((folder / "binary.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();
  const auto boxes = script->Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  bool named = false;
  for (const auto& t : boxes[0].texts) named |= t.find("binary.qrl is not a text file") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_FALSE(st.Plot_2D || st.Plot_3D);
  EXPECT_FALSE(gk::Menu_Enabled(w::Cmd_Close));
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 2), " ");
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 4), " ");
  EXPECT_TRUE(st.Input_File.empty());
}

TEST_F(Event_Loop, ViewCommandsChangeThePlaneTheLayerAndTheDisplay) {
  std::ofstream(folder / "refl.hkl") << "1 1 0 10 1\n2 0 1 20 1\n0 2 2 30 1\n";
  std::ofstream(folder / "plane.qrl") << "CELL 4 5 6 90 90 90\nSPGR P 1\nHKLFIL refl.hkl\n";
  script->File((folder / "plane.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();
  ASSERT_TRUE(st.Plot_2D);
  // The loop has ended; the commands go to the handler as the loop gives them.
  auto command = [&](int c) { Command(c); };
  EXPECT_EQ(st.Recip.Layer_Range[2], (std::array<int, 2>{0, 2}));

  // The checked direction again: nothing, not even a redraw.
  script->drawing.clear();
  command(w::Cmd_View_C);
  EXPECT_TRUE(script->drawing.empty());

  command(w::Cmd_View_A);
  command(w::Cmd_Layer_Down);  // at the lowest layer: kept, redrawn
  EXPECT_EQ(st.View_Direction, 1);
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_View_A));
  EXPECT_FALSE(gk::Menu_Checked(w::Cmd_View_C));
  EXPECT_EQ(st.Plane_Vectors[0], (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(st.Recip.Layer[0], 0);
  for (int i = 0; i < 4; ++i) command(w::Cmd_Layer_Up);
  EXPECT_EQ(st.Recip.Layer[0], 2);  // the highest h of the reflections
  EXPECT_TRUE(Drew("text 0.95 0.95 \"H= 2\""));

  command(w::Cmd_I_Diff);
  command(w::Cmd_Absences);
  EXPECT_EQ(st.Recip.Intensity_Mode, 2);
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_I_Diff));
  EXPECT_FALSE(gk::Menu_Checked(w::Cmd_I_Obs));
  EXPECT_TRUE(st.Show_Absences);
  command(w::Cmd_Absences);
  EXPECT_FALSE(st.Show_Absences);

  // A space group from its dialog: the plane is built again and drawn.
  script->Answer(plot::Space_Group_Dialog, 1, {{1039, "I m m m"}});
  script->drawing.clear();
  command(w::Cmd_Space_Group);
  EXPECT_EQ(st.SpG.Lattice_Letter, "I");
  EXPECT_TRUE(Drew("text 0.95 0.95"));
  // The zone-axis view: directions unchecked, the plane of [001] drawn.
  script->Answer(plot::Zone_Axis_Dialog, 1, {{1034, "0 0 1"}});
  command(w::Cmd_View_User);
  EXPECT_EQ(st.View_Direction, 4);
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_View_User));
  EXPECT_FALSE(gk::Menu_Checked(w::Cmd_View_A));
  EXPECT_FALSE(gk::Menu_Enabled(w::Cmd_Layer_Up));
  EXPECT_TRUE(Drew("text 0.95 0.95 \"View [uvw]= 0   0   1\""));
  command(w::Cmd_View_User);  // leaving it: the c* view
  EXPECT_EQ(st.View_Direction, 3);

  command(w::Cmd_View_3D);
  command(w::Cmd_Zoom);
  EXPECT_TRUE(st.Plot_3D);
  EXPECT_EQ(gk::Second_Toolbar(gk::Main_Window), w::View3D_Toolbar);
  EXPECT_EQ(st.Mouse_Mode, (std::array<bool, 4>{false, false, false, true}));
  EXPECT_TRUE(gk::Menu_Checked(w::Cmd_Zoom));
  EXPECT_EQ(st.Recip.Spots.N_Spots, 3);  // the job's reflections as points
  command(w::Cmd_View_2D);
  EXPECT_TRUE(st.Plot_2D);
  EXPECT_EQ(st.Bitmap_3D, 0);
  EXPECT_EQ(gk::Second_Toolbar(gk::Main_Window), w::Plane_Toolbar);
}

// The editor windows save their text, ask before their changes are lost and
// close alone: the program goes on.
TEST_F(Event_Loop, EditorWindowsSaveAndCloseWithoutEndingTheProgram) {
  script->File((folder / "plane.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();
  Command(w::Cmd_Edit_Input);
  ASSERT_EQ(st.Editors.size(), 1u);
  const int editor = st.Editors.begin()->first;
  EXPECT_EQ(gk::Window_Title(editor), "Quendra ASCII Editor");
  EXPECT_EQ(gk::Current_Window(), gk::Main_Window);
  gk::Set_Text(editor, "TITLE edited\nCELL 4 5 6 90 90 90\nSPGR P 1\n");  // the user's typing
  script->buttons = {gk::Button_Cancel};
  script->Close(editor);                      // changes not saved: asked, cancelled
  script->Menu(w::Cmd_Editor_Save, editor);   // saved
  script->Close(editor);                      // nothing to ask: closed
  script->Menu(w::Cmd_View_A);                // the program goes on
  Run();
  std::ifstream in(folder / "plane.qrl");
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), "TITLE edited\nCELL 4 5 6 90 90 90\nSPGR P 1\n");
  EXPECT_EQ(script->Calls("message_box").size(), 1u);
  EXPECT_TRUE(st.Editors.empty());
  EXPECT_FALSE(gk::Window_Open(editor));
  EXPECT_EQ(st.View_Direction, 1);

  // Leaving the program with changes not saved asks for them too.
  Command(w::Cmd_Edit_Input);
  ASSERT_EQ(st.Editors.size(), 1u);
  gk::Set_Text(st.Editors.begin()->first, "TITLE again\n");
  script->buttons = {gk::Button_Yes};
  script->Menu(w::Cmd_Exit);
  Run();
  std::ifstream again(folder / "plane.qrl");
  std::stringstream text;
  text << again.rdbuf();
  EXPECT_EQ(text.str(), "TITLE again\n");
}

// The cell found from the spots is shown in a box and becomes the cell of
// everything drawn: the status bar and the plane (its reflections, their
// indices and spacings) are built on it, and the job's reflections are
// indexed in it (each keeps its spacing); the job's group, whose symbol
// belongs to the job's axes, gives way to P 1, and the box says so.
TEST_F(Event_Loop, TheDeterminedCellIsShownAndDrawnWith) {
  std::ofstream refl(folder / "refl.hkl");
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l)
        if (h || k || l) refl << h << ' ' << k << ' ' << l << " 10 1\n";
  refl.close();
  std::ofstream(folder / "plane.qrl") << "CELL 7 5 4 90 90 90\nSPGR P n m a\nHKLFIL refl.hkl\nD_MIN 1.0\n";
  script->File((folder / "plane.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();
  ASSERT_TRUE(st.Plot_2D);
  auto command = [&](int c) { Command(c); };
  command(w::Cmd_View_3D);  // the observed reflections become the spots
  command(w::Cmd_View_2D);
  const std::string old_status = gk::Status_Text(gk::Main_Window, 2);
  std::vector<float> spacing;
  for (const auto& r : st.Recip.Obs_Reflections.Ref) spacing.push_back(r.S);
  script->calls.clear();
  command(w::Cmd_Determine_Cell);
  const auto& cell = st.Recip.Display_Cells[0];
  std::array<float, 3> lengths{cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 4.0f, 1e-3);
  EXPECT_NEAR(lengths[2], 7.0f, 1e-3);
  const std::string status = gk::Status_Text(gk::Main_Window, 2);
  EXPECT_EQ(status, w::Cell_Status_Text(cell));
  EXPECT_NE(status, old_status);
  // The box names the cell, its kind and its R factor.
  const auto boxes = script->Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  std::string box;
  for (const auto& t : boxes[0].texts) box += t + "\n";
  char a[32];
  std::snprintf(a, sizeof a, "%.4f", cell.Lengths[0]);
  EXPECT_NE(box.find(a), std::string::npos) << box;
  EXPECT_NE(box.find("rthorhombic"), std::string::npos) << box;
  EXPECT_NE(box.find("the space group P n m a of the job's cell is replaced by P 1"), std::string::npos) << box;
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 4), "P 1");
  // Each reflection of the job is the same reflection in the found cell.
  const auto& obs = st.Recip.Obs_Reflections.Ref;
  ASSERT_EQ(obs.size(), spacing.size());
  for (std::size_t i = 0; i < obs.size(); ++i) {
    const orbelin::Vec3F h{float(obs[i].H[0]), float(obs[i].H[1]), float(obs[i].H[2])};
    EXPECT_NEAR(0.5f * reciprocal::Metric_Norm(h, cell.GR), spacing[i], 1e-4) << i;
  }
  // The plane is the new cell's: every reflection's spacing is its own.
  ASSERT_GT(st.Recip.Gen_Reflections.NRef, 0);
  for (const auto& r : st.Recip.Gen_Reflections.Ref) {
    const orbelin::Vec3F h{float(r.H[0]), float(r.H[1]), float(r.H[2])};
    EXPECT_NEAR(r.S, 1.0f / reciprocal::Metric_Norm(h, cell.GR), 1e-4);
  }
}

// A search that finds nothing says so in a box and changes nothing.
TEST_F(Event_Loop, AFailedCellSearchSaysSo) {
  script->File((folder / "plane.qrl").string());
  script->Menu(w::Cmd_Open);
  Run();
  // Neither measured spots nor observed reflections to make them from.
  st.Recip.Spots.N_Spots = 0;
  st.Recip.Obs_Reflections = {};
  const std::string status = gk::Status_Text(gk::Main_Window, 2);
  script->calls.clear();
  Command(w::Cmd_Determine_Cell);
  const auto boxes = script->Calls("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  std::string box;
  for (const auto& t : boxes[0].texts) box += t;
  // The text of the box, then what the search needs.
  EXPECT_NE(box.find(" Problem! The unit cell has not been determined!"), std::string::npos) << box;
  EXPECT_NE(box.find("the spots of the 3-D view"), std::string::npos) << box;
  EXPECT_NE(box.find("this job has none"), std::string::npos) << box;
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 2), status);
}

}  // namespace
}  // namespace visualiser::events
