#pragma once
// Shared pieces of the window shell's tests: a shell on the scripted
// backend in a scratch folder that is also the home and current folder, the
// bundled examples copied there (with fewer cycles), and the lines of the
// message pane.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run/test_support_test.h"
#include "engine/window/window_shell.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"

namespace engine::window::testing {

namespace fs = std::filesystem;

inline fs::path examples_folder() {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples";
}

// Replaces the first occurrence of `from` in a file.
inline void edit_file(const fs::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::trunc) << text;
}

// Copies examples/<name>/ into the folder, its cycles cut to `cycles`.
inline void copy_example(const fs::path& folder, const std::string& name, int cycles) {
  for (const auto& e : fs::directory_iterator(examples_folder() / name))
    fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
  std::string ncy = std::to_string(cycles);
  ncy.insert(0, 4 - ncy.size(), ' ');
  edit_file(folder / (name + ".pcr"), "\n  20  0.10", "\n" + ncy + "  0.10");
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct Window_Test {
  guikit::Script& script = guikit::Use_Scripted_Backend();
  run::testing::Scratch_Folder dir;
  Shell shell;
  fs::path old_folder = fs::current_path();
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  Window_Test() {
    fs::current_path(dir.path);
    setenv("HOME", dir.path.c_str(), 1);
    shell.rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  }
  ~Window_Test() {
    fs::current_path(old_folder);
    setenv("HOME", old_home.c_str(), 1);
  }
  std::vector<std::string> pane() const { return lines_of(guikit::Text_Of(shell.Text_Pane)); }
  std::string pane_text() const { return guikit::Text_Of(shell.Text_Pane); }
};

}  // namespace engine::window::testing
