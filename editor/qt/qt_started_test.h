#pragma once
// What the tests of tolvex under the private X server share: the program
// started as "tolvex <argument>" on a fresh kit (the document named opens
// when its loop starts), and a file read whole.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "editor/dialogs/dialogs.h"
#include "editor/editor_state.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor::testing {

inline std::unique_ptr<Editor> Started_With(const std::string& argument) {
  guikit::Fresh_Qt_Kit();
  static char name[] = "tolvex";
  static std::string kept;
  kept = argument;
  static char* argv[] = {name, nullptr, nullptr};
  argv[1] = kept.data();
  guikit::Set_Command_Line(2, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  return ed;
}

inline std::string Read_Text(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace editor::testing
