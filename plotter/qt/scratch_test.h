#pragma once
// What a Qt test of drevant lives in, each undone when the test ends so that
// nothing carries over to the next test run in the same process: a private
// folder that is the current folder, HOME and the suite folder QUORVANE
// (Scratch), and the answering of the start-up's boxes (Boxes_Answered).
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace plotter {

namespace fs = std::filesystem;

struct Scratch {
  fs::path path;
  fs::path old = fs::current_path();
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "drevant_qt_XXXXXX").string();
    path = mkdtemp(tmpl.data());
    fs::current_path(path);
    setenv("HOME", path.c_str(), 1);
    fs::create_directories(path / "suite");
    setenv("QUORVANE", (path / "suite").c_str(), 1);
  }
  ~Scratch() {
    fs::current_path(old);
    Restore("HOME", home_);
    Restore("QUORVANE", suite_);
    std::error_code ec;
    fs::remove_all(path, ec);
  }

 private:
  static std::optional<std::string> Kept(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  std::optional<std::string> home_ = Kept("HOME"), suite_ = Kept("QUORVANE");
};

// While it lives, Enter closes each modal box that comes up (the boxes of a
// start without preferences), not a file chooser.  Its timer goes with it:
// a press left pending would close a dialog of the next test.
class Boxes_Answered {
 public:
  Boxes_Answered() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        if (!qobject_cast<QFileDialog*>(box)) QTest::keyClick(box, Qt::Key_Return);
    });
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

}  // namespace plotter
