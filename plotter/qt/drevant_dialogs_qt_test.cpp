// Every dialog of drevant as the Qt backend shows it: each labelled control
// shows its label and each dialog fits a screen of 1280 x 800.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace plotter
