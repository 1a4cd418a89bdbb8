#pragma once
// What the tests of tolvex on the Qt backend share: the program started as
// "tolvex <argument>" on a fresh kit (the document named opens when its
// loop starts), a file read whole, and a radio clicked or a number typed
// into a field with real events.
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "editor/dialogs/dialogs.h"
#include "editor/editor_state.h"
#include "guikit/qt/qt_backend.h"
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

// The dialog's window made active, where the keys go (a bare X server has
// no window manager to do it); false until it is.
inline bool Active(QWidget* w) {
  if (!w || !w->isVisible()) return false;
  if (w->isActiveWindow()) return true;
  w->activateWindow();
  return false;
}

inline bool Click_Radio(int dialog, int field) {
  auto* radio = qobject_cast<QRadioButton*>(guikit::Qt_Field(dialog, field));
  if (!radio || !radio->isVisible() || !radio->isEnabled()) return false;
  QTest::mouseClick(radio, Qt::LeftButton, {}, radio->rect().center());
  return radio->isChecked();
}

// A number typed into a field (a line or a spin box) key by key, then Tab
// to the next field.
inline bool Type_Into_Field(int dialog, int field, const std::string& text) {
  QWidget* w = guikit::Qt_Field(dialog, field);
  if (!Active(w)) return false;
  QLineEdit* line = qobject_cast<QLineEdit*>(w);
  if (!line) line = w->findChild<QLineEdit*>();
  if (!line) return false;
  line->setFocus();
  QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(line, QString::fromStdString(text));
  QTest::keyClick(line, Qt::Key_Tab);
  return true;
}

}  // namespace editor::testing
