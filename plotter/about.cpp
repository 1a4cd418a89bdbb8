/*
 * Defines the About dialog with empty labels, which Show_About fills from the configuration each
 * time the box is shown, so the definition holds no program data.
 */
#include "plotter/about.h"

#include <string>

#include "guikit/dialogs.h"
#include "guikit/program_shell.h"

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
  std::string version = st.config.version_text;
  // Padded or cut to 30 characters, so the date starts at character 31.
  version.resize(30, ' ');
  guikit::Show_About_Box(About_Dialog, {{1230, st.config.program_title}, {1231, version + st.config.version_date}},
                         parent);
}

}  // namespace plotter
