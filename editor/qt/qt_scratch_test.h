#pragma once
// What tolvex's Qt tests share: the source tree and a scratch folder made
// current, with HOME and the suite folder inside it, holding the PbSO4
// example in a folder of its own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace editor::testing {

namespace fs = std::filesystem;

inline fs::path Source_Root() {
  fs::path p = fs::path(QUORVANE_TESTDATA);
  while (!p.empty() && p != p.root_path() && !fs::exists(p / "examples" / "pbso4")) p = p.parent_path();
  return p;
}

struct Scratch {
  fs::path path;
  fs::path old = fs::current_path();
  // The example as `folder`/`name`.pcr with its data file beside it.
  explicit Scratch(const std::string& folder = "runs", const std::string& name = "pbso4") {
    std::string tmpl = (fs::temp_directory_path() / "tolvex_qt_XXXXXX").string();
    path = mkdtemp(tmpl.data());
    fs::current_path(path);
    setenv("HOME", path.c_str(), 1);
    fs::create_directories(path / "suite");
    setenv("QUORVANE", (path / "suite").c_str(), 1);
    fs::create_directories(path / folder);
    const fs::path example = Source_Root() / "examples" / "pbso4";
    fs::copy_file(example / "pbso4.pcr", path / folder / (name + ".pcr"));
    fs::copy_file(example / "pbso4.dat", path / folder / "pbso4.dat");
  }
  ~Scratch() {
    fs::current_path(old);
    unsetenv("QUORVANE");
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace editor::testing
