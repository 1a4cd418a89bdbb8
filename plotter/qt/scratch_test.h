#pragma once
// A private folder for a Qt test of drevant: the current folder, HOME and
// the suite folder QUORVANE while the test runs, removed afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
    unsetenv("QUORVANE");
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace plotter
