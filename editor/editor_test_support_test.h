#pragma once
// What the editor's tests share: a scripted kit, a scratch folder made the
// current folder (with HOME inside it, so the settings file stays there), and
// the control files of the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/document.h"
#include "editor/editor_state.h"
#include "guikit/scripted_backend.h"

namespace editor::testing {

namespace fs = std::filesystem;

// The source tree: the first folder above the test's own that holds the
// examples.
inline fs::path Source_Root() {
  fs::path p = fs::path(QUORVANE_TESTDATA).parent_path();
  while (!p.empty() && p != p.root_path() && !fs::exists(p / "examples" / "pbso4")) p = p.parent_path();
  return p;
}
inline fs::path Example(const std::string& name) { return Source_Root() / "examples" / name; }
inline fs::path Engine_Fixture(const std::string& name) {
  return Source_Root() / "engine" / "control" / "testdata" / name;
}

// Every control file of the bundled examples (folder/name.pcr) with the data
// file of its folder.
struct Example_File {
  std::string pcr, data;
};
inline std::vector<Example_File> Bundled_Examples() {
  std::vector<Example_File> out;
  for (const fs::directory_entry& folder : fs::directory_iterator(Source_Root() / "examples")) {
    if (!folder.is_directory()) continue;
    std::vector<std::string> pcrs, data;
    for (const fs::directory_entry& f : fs::directory_iterator(folder.path())) {
      const std::string ext = f.path().extension().string();
      if (ext == ".pcr") pcrs.push_back(f.path().filename().string());
      if (ext == ".dat") data.push_back(f.path().filename().string());
    }
    for (const std::string& p : pcrs)
      out.push_back({folder.path().filename().string() + "/" + p, data.empty() ? "" : data.front()});
  }
  std::sort(out.begin(), out.end(), [](const Example_File& a, const Example_File& b) { return a.pcr < b.pcr; });
  return out;
}

inline std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Editor_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    // One folder per test and process: two runs of the suite at once (or a
    // test repeated in another binary) never share or remove each other's.
    root = fs::temp_directory_path() /
           ("tolvex_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home");
    const char* home = std::getenv("HOME");
    old_home = home ? home : "";
    setenv("HOME", (root / "home").c_str(), 1);
    old_folder = fs::current_path();
    fs::current_path(root);
    ed = std::make_unique<Editor>();
  }
  void TearDown() override {
    ed.reset();
    fs::current_path(old_folder);
    setenv("HOME", old_home.c_str(), 1);
    fs::remove_all(root);
  }
  // Copies a control file into the scratch folder under the name
  // `code`.pcr, with the data files it names (the reader wants them there).
  void Place(const fs::path& pcr, const std::string& code, const std::vector<std::string>& data = {}) {
    const fs::path target = root / (code + ".pcr");
    fs::copy_file(pcr, target, fs::copy_options::overwrite_existing);
    for (const std::string& d : data)
      if (!d.empty()) fs::copy_file(pcr.parent_path() / d, target.parent_path() / d, fs::copy_options::overwrite_existing);
  }
  // Places an example with its data file as `code`.pcr and opens it.
  void Open_Example(const std::string& pcr, const std::string& data, const std::string& code = "run") {
    Place(Example(pcr), code, {data});
    ed->Doc.Current_Code = code;
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const guikit::Recorded_Call& c : script->Calls("message_box"))
      if (!c.texts.empty()) texts.push_back(c.texts.front());
    return texts;
  }

  guikit::Script* script = nullptr;
  fs::path root, old_folder;
  std::string old_home;
  std::unique_ptr<Editor> ed;
};

}  // namespace editor::testing
