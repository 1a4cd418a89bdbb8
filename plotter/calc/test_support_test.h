#pragma once
// Helpers of the plotter's tests: a private temporary folder and files
// written into it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace plotter::calc::testing {

// A fresh folder below the system's temporary folder, removed at the end.
class Temp_Folder {
 public:
  Temp_Folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("drevant_") + std::to_string(::getpid()) + "_" +
                       (info ? info->test_suite_name() : "t") + "_" + (info ? info->name() : "t");
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Temp_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path() const { return path_.string(); }
  std::string file(std::string_view name, std::string_view text) const {
    const auto p = path_ / std::string(name);
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

inline std::string Testdata(std::string_view name) {
  return std::string(QUORVANE_TESTDATA) + "/" + std::string(name);
}

}  // namespace plotter::calc::testing

// The plotter's tests name them without the prefix.
namespace plotter::testing {
using calc::testing::Temp_Folder;
using calc::testing::Testdata;
}  // namespace plotter::testing
