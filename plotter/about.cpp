#include "plotter/about.h"

#include <string>

#include "guikit/dialogs.h"

namespace plotter {

namespace {
constexpr int About_Dialog = 103;
}  // namespace

void Define_About_Dialog() {
  guikit::Dialog_Spec d{About_Dialog, "About...", 0, 0, {}};
  d.controls = {{1288, guikit::Control::Picture, ""},
                {1230, guikit::Control::Label, ""},
                {1231, guikit::Control::Label, ""},
                {1, guikit::Control::Push_Button, "OK"}};
  guikit::Define_Dialog(d);
}

void Show_About(const Plotter_State& st, int parent) {
  guikit::Dialog_Load(About_Dialog, parent);
  guikit::Put_Text(1230, st.config.program_title);
  std::string version = st.config.version_text;
  version.resize(30, ' ');
  guikit::Put_Text(1231, version + st.config.version_date);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  guikit::Dialog_Unload(About_Dialog);
}

}  // namespace plotter
