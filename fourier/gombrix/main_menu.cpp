#include "fourier/gombrix/main_menu.h"

#include "fourier/gombrix/commands.h"

#include "guikit/guikit.h"
#include "guikit/system.h"

namespace fourier::gombrix {

guikit::Window_Spec Main_Window_Spec() {
  guikit::Window_Spec spec;
  spec.title = Program_Title;
  spec.menu = Main_Menu;
  spec.toolbar = Main_Toolbar;
  spec.status_parts = {50, 30, 20};
  return spec;
}

void Define_Main_Menu() {
  Main_Commands().Define_Menu(Main_Menu);
  Main_Commands().Define_Toolbars();
}

void Open_Help(Gombrix& g) {
  const char sep = g.settings.dir_sep;
  const std::string path = g.settings.os_kind == "WIND"
                               ? g.settings.suite_folder + sep + "Help" + sep + "fourier.chm"
                               : g.settings.suite_folder + sep + "Html" + sep + "fourier.html";
  guikit::Show_Document(path);
}

}  // namespace fourier::gombrix
