// GOmbrix on the Qt backend under a private X server: the program's own
// event loop driven with real mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fourier/gombrix/main_window.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace fourier::gombrix {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path path;
  fs::path old = fs::current_path();
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "gombrix_qt_XXXXXX").string();
    path = mkdtemp(tmpl.data());
    fs::current_path(path);
    setenv("HOME", path.c_str(), 1);
    unsetenv("QUORVANE");
    for (const char* name : {"pbso4.inp", "pbso4.fou"})
      fs::copy_file(fs::path(QUORVANE_EXAMPLE) / name, path / name);
  }
  ~Scratch() {
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(GombrixQt, Explore) {
  guikit::Fresh_Qt_Kit();
  Scratch dir;
  Gombrix g;
  g.ombrix_program = QUORVANE_OMBRIX;
  guikit::Scenario run;
  const std::string input = (dir.path / "pbso4.inp").string();
  run.Step("open", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("choose the input", [&] { return guikit::Type_Into_Chooser(input); });
  run.Step("run ombrix", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Run); });
  int shot = 0;
  auto picture = [&](const std::string& name) {
    return [&, name] {
      QApplication::processEvents();
      QWidget* w = guikit::Qt_Window(guikit::Main_Window);
      if (!w) return false;
      w->grab().toImage().save(QString::fromStdString("/tmp/gombrix_" + name + ".png"));
      ++shot;
      return true;
    };
  };
  run.Step("plot shown", [&] { return guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Fill_2D) != nullptr; });
  run.Step("shot lines", picture("lines"));
  run.Step("legends", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Legends); });
  run.Step("shot legend", picture("legend"));
  run.Step("filled", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Fill_2D); });
  run.Step("shot filled", picture("filled"));
  run.Step("3d", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Contour_3D); });
  run.Step("shot 3d", picture("surface"));
  run.Step("iso", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Isosurface); });
  run.Step("shot iso", picture("iso"));
  run.Step("leave", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Leave_Plot); });
  run.Step("shot title", picture("title"));
  run.Step("quit", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Quit); });
  run.Start();
  Gombrix_Main(g);
  EXPECT_TRUE(run.Done()) << run.Report();
}

TEST(GombrixQt, ExploreArgument) {
  guikit::Fresh_Qt_Kit();
  Scratch dir;
  Gombrix g;
  g.ombrix_program = QUORVANE_OMBRIX;
  guikit::Set_Command_Line(2, std::array<const char*, 2>{"gombrix", "pbso4.inp"}.data());
  guikit::Scenario run;
  const std::string input = (dir.path / "pbso4.inp").string();
  auto picture = [&](const std::string& name) {
    return [&, name] {
      QApplication::processEvents();
      QWidget* w = guikit::Qt_Window(guikit::Main_Window);
      if (!w) return false;
      w->grab().toImage().save(QString::fromStdString("/tmp/gombrix_" + name + ".png"));
      return true;
    };
  };
  run.Step("plot shown", [&] { return guikit::Toolbar_Button_Of(guikit::Main_Window, Cmd_Fill_2D) != nullptr; });
  run.Step("leave", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Leave_Plot); });
  run.Step("shot a", picture("arg_left"));
  run.Step("open", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Open); });
  run.Step("choose the input", [&] { return guikit::Type_Into_Chooser(input); });
  run.Step("shot b", picture("arg_opened"));
  run.Step("quit", [] { return guikit::Click_Command(guikit::Main_Window, Cmd_Quit); });
  run.Start();
  Gombrix_Main(g);
  guikit::Set_Command_Line(1, std::array<const char*, 1>{"gombrix"}.data());
  EXPECT_TRUE(run.Done()) << run.Report();
}

}  // namespace
}  // namespace fourier::gombrix
