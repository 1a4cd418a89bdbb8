#pragma once
// A scratch folder that is the current folder and the home folder while a
// test runs, with the scripted backend installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fourier/gombrix/gombrix_state.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "orbelin/crystal/cell.h"
#include "guikit/scripted_backend.h"

namespace fourier::gombrix {

class Session_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("gombrix_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    old_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    Keep("HOME");
    Keep("QUORVANE");
    Keep("GOMBRIX");
    ::setenv("HOME", folder_.c_str(), 1);
    ::unsetenv("QUORVANE");
    ::unsetenv("GOMBRIX");
    script_ = &guikit::Use_Scripted_Backend();
    g.clock = [] { return orbelin::text::Clock_Reading{2014, 3, 5}; };
  }
  void TearDown() override {
    std::filesystem::current_path(old_folder_);
    for (const auto& [name, value] : kept_)
      if (value.empty()) ::unsetenv(name.c_str());
      else ::setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // A fresh session (map state and start-up) holding a map of the whole cell
  // on an n[0] x n[1] x n[2] grid whose value the function gives from the
  // grid indices.
  template <class Value>
  void Load_Map(const orbelin::Vec3F& lengths, const orbelin::Vec3F& angles, std::array<int, 3> n, Value value) {
    Init_Map_State(g);
    Start_Up(g);
    orbelin::crystal::Build_Crystal_Cell(lengths, angles, g.map.cell);
    g.map.grid = n;
    g.map.limits = {0, 1, 0, 1, 0, 1};
    g.map.steps = {1.0f / static_cast<float>(n[0]), 1.0f / static_cast<float>(n[1]), 1.0f / static_cast<float>(n[2])};
    Allocate_Map_Grids(g);
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) g.map.rho(i, j, k) = static_cast<float>(value(i, j, k));
    Close_Map_Grid(g);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The texts of the error and question boxes shown so far.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& c : script_->Calls("message_box")) texts.push_back(c.texts.at(0));
    return texts;
  }

  Gombrix g;
  guikit::Script* script_ = nullptr;
  std::filesystem::path folder_, old_folder_;

 private:
  void Keep(const char* name) {
    const char* v = std::getenv(name);
    kept_.emplace_back(name, v ? v : "");
  }
  std::vector<std::pair<std::string, std::string>> kept_;
};

}  // namespace fourier::gombrix
