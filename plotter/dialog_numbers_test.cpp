// Every dialog of the plotter has a number of its own: a module that
// declared a dialog under a number another module uses would replace that
// dialog, and the other module would show the wrong fields.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"
#include "plotter/axis_titles.h"
#include "plotter/data_formats.h"
#include "plotter/excluded_regions.h"
#include "plotter/generic_graphics.h"
#include "plotter/graphics_export.h"
#include "plotter/hkl_gen.h"
#include "plotter/main_window.h"
#include "plotter/model3d.h"
#include "plotter/preferences_dialog.h"
#include "plotter/quick_view.h"
#include "plotter/xspace.h"

namespace plotter {
namespace {

// What tells two declarations apart: the title and the controls' numbers.
std::string Signature(const guikit::Dialog_Spec& d) {
  std::string s = d.title;
  for (const auto& c : d.controls) s += " " + std::to_string(c.id);
  return s;
}

std::map<int, std::string> Declared() {
  std::map<int, std::string> m;
  for (int id = 1; id < 2000; ++id)
    if (const guikit::Dialog_Spec* d = guikit::Dialog_Description(id)) m[id] = Signature(*d);
  return m;
}

TEST(DialogNumbers, NoModuleReplacesTheDialogOfAnother) {
  guikit::Use_Scripted_Backend();
  const std::pair<const char*, void (*)()> modules[] = {
      {"axis titles", Define_Conversion_Dialogs},
      {"data formats", Define_Format_Dialog},
      {"x-space", Define_XSpace_Dialogs},
      {"excluded regions", Define_Excluded_Region_Dialogs},
      {"HKL Gen", Define_HKL_Gen_Dialogs},
      {"preferences", Define_Preferences_Dialog},
      {"quick view", Define_QuickView_Resources},
      {"graphics export", Define_Export_Dialog},
      {"generic graphics", Define_Generic_Resources},
      {"sequential curves", Define_Sequential_Dialog},
      {"3-D model", Define_Model3D_Resources},
      {"main window", Define_Plotter_Resources},  // last: it declares all of them again
  };
  std::map<int, std::string> owner;
  std::map<int, std::string> before = Declared();
  for (const auto& [name, define] : modules) {
    define();
    const std::map<int, std::string> after = Declared();
    for (const auto& [id, signature] : after) {
      const auto old = before.find(id);
      if (old == before.end())
        owner[id] = name;
      else
        EXPECT_EQ(old->second, signature)
            << "dialog " << id << " of the " << owner[id] << " module is replaced by the " << name
            << " module";
    }
    before = after;
  }
}

}  // namespace
}  // namespace plotter
