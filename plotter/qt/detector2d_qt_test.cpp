// The detector mode on the Qt backend (offscreen): its control panel sits
// whole in the left pane of "Graphics in 2D" at any window size and a read
// numor is drawn as a map in the right pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "guikit/qt/qt_test_support.h"
#include "orbelin/instrument/numor_location.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/detector2d/detector2d_support_test.h"
#include "plotter/preferences.h"
#include "plotter/qt/scratch_test.h"

namespace plotter::detector2d {
namespace {

void Dispatch(Plotter_State& st, Detector2D_State& d) {
  QApplication::processEvents();
  for (guikit::Event e = guikit::Next_Event(false); e.kind != guikit::Event_Kind::None;
       e = guikit::Next_Event(false))
    Detector2D_Dispatch(st, d, e);
}

TEST(Detector2DQt, PanelBesideTheMapOfAReadNumor) {
  guikit::Fresh_Qt_Kit();
  testing::Reset_Instrument_Modules();
  Boxes_Answered boxes;
  plotter::testing::Temp_Folder folder;
  testing::Synthetic_Numor n;
  n.count = [](int fr, int p) { return (p % 32 - 16) * (p % 32 - 16) + (p / 32) * fr; };
  folder.file("1000", testing::Nx07_Text(n));
  guikit::Open_Main_Window({.title = "Drevant", .width = 1200, .height = 800});
  Plotter_State st;
  Set_Default_Plot_Preferences(st.prefs);
  Detector2D_State d;
  Enter_Detector2D(st, d);
  Dispatch(st, d);
  QWidget* panel = guikit::Qt_Content(d.Win2D_Panel);
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(qobject_cast<QSplitter*>(panel->parentWidget()), nullptr);

  // Nx07, the folder, the reading, as the panel's handlers take them.
  guikit::User_Set_Field(Panel_Dialog, {field::Instrument, "3"});
  Detector2D_Dispatch(st, d, guikit::Event{guikit::Event_Kind::Field_Changed, Panel_Dialog,
                                           {field::Instrument, field::Instrument}});
  orbelin::instrument::Set_Numor_Directory(folder.path());
  Scan_Numor_Directory(st, d, false);
  Detector2D_Dispatch(st, d, guikit::Event{guikit::Event_Kind::Push_Button, Panel_Dialog, {field::Read}});
  Dispatch(st, d);
  ASSERT_TRUE(d.Plot_Ready);

  QWidget* pane = guikit::Qt_Content(d.Win2D_Graph);
  ASSERT_NE(pane, nullptr);
  const QImage picture = pane->grab().toImage();
  // The map is no flat picture: the colours of its bands differ.
  int changes = 0;
  for (int x = 1; x < picture.width(); ++x)
    if (picture.pixel(x, picture.height() / 2) != picture.pixel(x - 1, picture.height() / 2)) ++changes;
  EXPECT_GT(changes, 10);
  if (const char* out = std::getenv("QUORVANE_SAVE_PICTURE"))
    guikit::Qt_Window(d.Win2D_Main)->grab().save(out);

  // The panel stands whole across in its pane whatever the window's size:
  // the pane is as wide as the filled panel and the map's pane gives way
  // (the pane once took 3/10 of the window and cut the panel at its right
  // edge).
  auto* scroll = qobject_cast<QScrollArea*>(panel);
  ASSERT_NE(scroll, nullptr);
  QWidget* window = guikit::Qt_Window(d.Win2D_Main);
  for (QSize size : {QSize(1000, 650), QSize(800, 500), QSize(1600, 1000)}) {
    window->resize(size);
    QApplication::processEvents();
    for (const std::string& cut : guikit::Fields_Cut(Panel_Dialog, scroll->viewport()))
      ADD_FAILURE() << size.width() << " x " << size.height() << ": " << cut;
    EXPECT_GT(pane->width(), 0);
  }
  Leave_Detector2D(st, d);
  testing::Reset_Instrument_Modules();
}

}  // namespace
}  // namespace plotter::detector2d
