#pragma once
// What Dalmeno's tests share: the magnetic CIF fixtures of the library's
// magnetic module, the real files of the shared reference folder, a scratch
// working folder, and files read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "orbelin/math/shared_ref_test.h"

namespace tools::dalmeno::testing {

inline std::string Testdata(const std::string& name) { return std::string(QUORVANE_TESTDATA) + "/" + name; }

// A magnetic CIF fixture of the library's magnetic module.
inline std::string Magnetic_Fixture(const std::string& name) {
  return (std::filesystem::path(QUORVANE_TESTDATA) / ".." / ".." / ".." / "orbelin" / "magnetic" / "testdata" / name)
      .lexically_normal()
      .string();
}

inline std::string Read_Whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write_Whole(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A working folder of its own for a test, removed at the end.
struct Scratch_Folder {
  std::filesystem::path path;
  Scratch_Folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           ("dalmeno_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
};

}  // namespace tools::dalmeno::testing
