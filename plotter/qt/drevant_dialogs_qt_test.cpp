// Every dialog of drevant as the Qt backend shows it: each labelled control
// shows its label and each dialog fits a screen of 1280 x 800.
#include <gtest/gtest.h>

#include <QApplication>

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include "guikit/qt/dialog_check.h"
#include "guikit/qt/qt_test_support.h"
#include "plotter/about.h"
#include "plotter/axis_titles.h"
#include "plotter/combine.h"
#include "plotter/data_formats.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/efficiency.h"
#include "plotter/engine_runs.h"
#include "plotter/excluded_regions.h"
#include "plotter/exports.h"
#include "plotter/generic_graphics.h"
#include "plotter/graphics_export.h"
#include "plotter/hkl_gen.h"
#include "plotter/main_window.h"
#include "plotter/model3d.h"
#include "plotter/nalfit.h"
#include "plotter/numor_import.h"
#include "plotter/pdf_input.h"
#include "plotter/peak_lists.h"
#include "plotter/preferences_dialog.h"
#include "plotter/profile_table.h"
#include "plotter/profile_transforms.h"
#include "plotter/quick_view.h"
#include "plotter/raw_data.h"
#include "plotter/search_dialogs.h"
#include "plotter/smoothing.h"
#include "plotter/tof_fit.h"
#include "plotter/xspace.h"

namespace plotter {
namespace {

TEST(DrevantDialogsQt, EveryDialogShowsItsLabelsAndFitsTheScreen) {
  guikit::Fresh_Qt_Kit();
  Define_Plotter_Resources();
  // The dialogs the commands declare when first used.
  Define_Excluded_Region_Dialogs();
  Define_Conversion_Dialogs();
  Define_Engine_Run_Dialogs();
  Define_Sequential_Dialog();
  Define_Generic_Resources();
  Define_Smoothing_Dialog();
  Define_About_Dialog();
  Define_Profile_Transform_Dialogs();
  Define_QuickView_Resources();
  Define_XSpace_Dialogs();
  Define_Numor_Dialogs();
  Define_TOF_Fit_Dialog();
  Define_Efficiency_Dialog();
  Define_Nalfit_Dialog();
  Define_Peak_List_Dialogs();
  Define_Preferences_Dialog();
  Define_Model3D_Resources();
  Define_Format_Dialog();
  Define_Export_Dialog();
  detector2d::Define_Detector2D_Resources();
  Define_Raw_Data_Dialog();
  Define_Profile_Table_Dialogs();
  Define_Combine_Dialogs();
  Define_PDF_Dialog();
  Define_Export_Dialogs();
  Define_Search_Dialogs();
  Define_HKL_Gen_Dialogs();
  const std::vector<int> ids = guikit::Declared_Dialogs();
  EXPECT_GE(ids.size(), 40u);
  const std::vector<std::string> problems = guikit::Check_Dialogs(ids);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The label showing `text` inside `box`, nullptr when there is none.
QLabel* Label_In(QWidget* box, const QString& text) {
  for (QLabel* l : box->findChildren<QLabel*>())
    if (l->text() == text && l->isVisible()) return l;
  return nullptr;
}

QGroupBox* Group_In(QWidget* box, const QString& title) {
  for (QGroupBox* g : box->findChildren<QGroupBox*>())
    if (g->title() == title) return g;
  return nullptr;
}

// The preferences pages as a person sees them: each row heading ("Title",
// "Ycalc", a profile's number, "Minimun Z", a fill colour's number) stands
// at the start of its row, and the row's swatch, colour button, lists and
// spin follow it on the same line, left to right; the groups carry their
// titles; the columns of the profile styles are headed.
TEST(DrevantDialogsQt, ThePreferencesPagesHeadEachRowAndHoldItsFieldsOnIt) {
  guikit::Fresh_Qt_Kit();
  Define_Preferences_Dialog();
  ASSERT_TRUE(guikit::Dialog_Load(Preferences_Dialog));
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  QWidget* dialog = guikit::Qt_Dialog(Preferences_Dialog);
  ASSERT_NE(dialog, nullptr);
  auto* tabs = dialog->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  struct Row {
    int page;
    const char* group;  // the group box holding the row, "" the page itself
    const char* heading;
    std::vector<int> fields;
  } rows[] = {
      {111, "", "Title", {1077, 1078, 1080, 1079, 1081, 1088}},
      {111, "", "Label X", {1083, 1084, 1085, 1086, 1087, 1296}},
      {111, "", "Label Y", {1292, 1090, 1091, 1092, 1093, 1298}},
      {111, "", "Legend", {1302, 1303, 1295, 1297}},
      {111, "", "Scale X", {1095, 1096, 1098, 1294, 1099, 1100}},
      {111, "", "Scale Y", {1101, 1102, 1103, 1104, 1105, 1304}},
      {116, "", "1", {1107, 1187, 1108, 1109, 1110, 1199, 1213, 1082, 1114}},
      {116, "", "12", {1178, 1179, 1180, 1181, 1173, 1183, 1184, 1185, 1186}},
      {116, "", "All", {1188, 1189, 1190, 1192, 1193}},
      {117, "", "Ycalc", {1251, 1255, 1243, 1242, 1244, 1194}},
      {117, "", "Ydif", {1250, 1254, 1249, 1248, 1247, 1245}},
      {117, "Yobs", "Profile # :", {1240}},
      {117, "Yobs", "Filename :", {1241}},
      {114, "", "Minimun Z", {1063, 1067}},
      {114, "", "Maximum Z", {1064, 1068}},
      {125, "Plot 2D contour", "Minimun Z", {1275, 1279}},
      {125, "Plot 2D contour", "Maximum Z", {1276, 1280}},
      {125, "Type graph Fill Custom setting", "1", {1444, 1464}},
      {125, "Type graph Fill Custom setting", "6", {1449, 1469}},
      {125, "Type graph Fill Custom setting", "20", {1463, 1483}},
  };
  for (const Row& r : rows) {
    QWidget* page = guikit::Qt_Field(Preferences_Dialog, r.page);
    ASSERT_NE(page, nullptr);
    tabs->setCurrentWidget(page);
    QApplication::processEvents();
    QWidget* box = page;
    if (*r.group) box = Group_In(page, r.group);
    ASSERT_NE(box, nullptr) << r.group;
    QLabel* heading = Label_In(box, r.heading);
    ASSERT_NE(heading, nullptr) << r.page << " " << r.heading;
    const QRect h(heading->mapTo(dialog, QPoint(0, 0)), heading->size());
    int left = h.right();
    for (int id : r.fields) {
      QWidget* w = guikit::Qt_Field(Preferences_Dialog, id);
      ASSERT_NE(w, nullptr) << id;
      const QRect g(w->mapTo(dialog, QPoint(0, 0)), w->size());
      EXPECT_TRUE(g.top() <= h.center().y() && h.center().y() <= g.bottom())
          << r.heading << ": field " << id << " is not on the heading's row";
      EXPECT_GT(g.left(), left) << r.heading << ": field " << id << " is out of the row's order";
      left = g.left();
    }
  }
  // The columns of the profile styles are headed, each heading above its
  // column's field of the first row.
  QWidget* profiles = guikit::Qt_Field(Preferences_Dialog, 116);
  tabs->setCurrentWidget(profiles);
  QApplication::processEvents();
  const struct {
    const char* heading;
    int field;
  } columns[] = {{"Line colour", 1107}, {"Line style", 1108}, {"Pitch", 1109},
                 {"Marker colour", 1110}, {"Marker type", 1213}, {"Marker size", 1082}};
  for (const auto& c : columns) {
    QLabel* heading = Label_In(profiles, c.heading);
    ASSERT_NE(heading, nullptr) << c.heading;
    const QRect h(heading->mapTo(dialog, QPoint(0, 0)), heading->size());
    QWidget* w = guikit::Qt_Field(Preferences_Dialog, c.field);
    const QRect g(w->mapTo(dialog, QPoint(0, 0)), w->size());
    EXPECT_LT(h.bottom(), g.top()) << c.heading;
    EXPECT_TRUE(g.left() - 4 <= h.left() && h.left() <= g.right()) << c.heading << ": not above its column";
  }
  QWidget* prf = guikit::Qt_Field(Preferences_Dialog, 117);
  QGroupBox* axe_y = Group_In(prf, "Axe Y");
  ASSERT_NE(axe_y, nullptr);
  EXPECT_TRUE(axe_y->isAncestorOf(guikit::Qt_Field(Preferences_Dialog, 1397)));
  guikit::Dialog_Unload(Preferences_Dialog);
}

}  // namespace
}  // namespace plotter
