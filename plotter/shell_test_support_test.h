#pragma once
// A plotter set up as the main program sets it up, on the scripted backend,
// with HOME and QUORVANE in a private folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "plotter/main_window.h"
#include "plotter/calc/test_support_test.h"

namespace plotter::testing {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = &guikit::Use_Scripted_Backend();
    start_ = std::filesystem::current_path();
    if (const char* h = std::getenv("HOME")) saved_home_ = h;
    std::filesystem::create_directories(folder_.path() + "/suite");
    setenv("HOME", folder_.path().c_str(), 1);
    setenv("QUORVANE", (folder_.path() + "/suite").c_str(), 1);
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(start_);
    if (saved_home_) setenv("HOME", saved_home_->c_str(), 1);
    unsetenv("QUORVANE");
  }
  // The start-up with these command-line arguments.
  Plotter_State& Start(const std::vector<std::string>& args = {}) {
    Plotter_Startup(*st_, args);
    script_->calls.clear();
    return *st_;
  }
  guikit::Script& script() { return *script_; }
  // The texts of the message boxes shown since the last clear.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& c : script_->Calls("message_box"))
      if (!c.texts.empty()) texts.push_back(c.texts[0]);
    return texts;
  }

  Temp_Folder folder_;
  std::unique_ptr<Plotter_State> st_ = std::make_unique<Plotter_State>();

 private:
  guikit::Script* script_ = nullptr;
  std::filesystem::path start_;
  std::optional<std::string> saved_home_;
};

}  // namespace plotter::testing
