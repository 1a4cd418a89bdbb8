// Tolvex in a later session, under a private X server (run_with_xvfb): the
// settings file keeps the folder of the session before, and a document is
// opened from the command line in another folder.  Save As starts in the
// document's folder, so that a bare name typed there lands beside the
// document and no other folder's control file is replaced; a run of the
// engine then asks once, in a box with a title, whether to read the
// control file again.  Exit clicked while the control file is open in the
// editor's own text window, where it was changed and saved, closes that
// window and goes on after the question of the changed file; the main
// window's close button pressed while a dialog is open, and its Exit while
// a page is open over a dialog, end the program as well.
#include <gtest/gtest.h>

// Before the Qt headers: their `slots` keyword would rewrite the line
// tables' `slots()` that this header brings in.
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/refinement_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/qt/qt_scratch_test.h"
#include "guikit/qt/qt_drive.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder of the shown file chooser, empty when none is shown.
std::string Chooser_Folder() {
  auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  return chooser && chooser->isVisible() ? chooser->directory().absolutePath().toStdString() : std::string();
}

struct Box {
  std::string title, text;
};

// A fresh kit and an editor with its dialogs, started as "tolvex pbso4" (the
// document opens when its loop starts).
std::unique_ptr<Editor> Started_As_Tolvex_Pbso4() {
  guikit::Fresh_Qt_Kit();
  static char name[] = "tolvex", code[] = "pbso4";
  static char* argv[] = {name, code, nullptr};
  guikit::Set_Command_Line(2, argv);
  auto ed = std::make_unique<Editor>();
  dialogs::Connect_Dialogs(ed->Commands);
  return ed;
}

TEST(TolvexSessionX, SaveAsStartsInTheDocumentsFolderAndARunAsksOnceToReload) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch("runs", "pbso4");
  const fs::path runs = scratch.path / "runs", before = scratch.path / "before";
  // The session before worked in another folder, which holds a pbso4.pcr
  // of its own.
  fs::create_directories(before);
  const std::string others = "The other folder's control file\n";
  std::ofstream(before / "pbso4.pcr") << others;
  // The engine: a windowed one (started in its own window and waited for)
  // that rewrites the control file as a run does.
  const fs::path engine = scratch.path / "wengine";
  std::ofstream(engine) << "#!/bin/sh\necho '! rewritten by the run' >> \"$1.pcr\"\n";
  fs::permissions(engine, fs::perms::owner_all);
  fs::create_directories(scratch.path / ".zxq");
  std::ofstream(scratch.path / ".zxq" / "tolvex.set") << "! Executable Quorvane program\n  Quorvane = " << engine.string()
                                                       << "\n! Last Directory Worked\n  LastDirectory = "
                                                       << before.string() << "\n";
  fs::current_path(runs);
  auto ed = Started_As_Tolvex_Pbso4();
  std::string save_folder, after_save;
  std::vector<Box> boxes;
  int quiet = 0;
  guikit::Scenario run;
  run.Step("Save As", [&] { return !ed->Doc.Current_Code.empty() && guikit::Click_Command(guikit::Main_Window, cmd::Save_As); });
  run.Step("a bare name typed where the chooser starts", [&] {
    // The folder the chooser showed first: a try whose Enter came too early
    // leaves the chooser in the folder it was browsed to.
    if (save_folder.empty()) save_folder = Chooser_Folder();
    return !save_folder.empty() && guikit::Type_Into_Chooser("pbso4");
  });
  // A box after the save (there should be none: the file is the document's
  // own) is answered and kept.
  run.Step("any box after the save answered, then the Quorvane command", [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
      after_save = box->text().toStdString();
      guikit::Click_Modal_Button(box->buttons().size() == 1 ? "OK" : "Yes");
      return false;
    }
    if (QApplication::activeModalWidget()) return false;
    return guikit::Click_Command(guikit::Main_Window, cmd::Run_Engine);
  });
  run.Step("No to each question, for a second after the run", [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
      boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      return !guikit::Click_Modal_Button("No");
    }
    return !boxes.empty() && ++quiet >= 20;
  });
  run.Step("Exit", [] { return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar); });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(save_folder, fs::canonical(runs).string());
  EXPECT_EQ(after_save, "");
  EXPECT_FALSE(fs::exists(runs / "pbso4.pcr.bak"));
  EXPECT_EQ(Read_Text(before / "pbso4.pcr"), others);
  EXPECT_FALSE(fs::exists(before / "pbso4.pcr.bak"));
  EXPECT_NE(Read_Text(runs / "pbso4.pcr").find("! rewritten by the run"), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
  EXPECT_EQ(boxes[0].text, "Re-load PCR File?");
  EXPECT_EQ(boxes[0].title, "Run finished");
}

// The control file viewed in the editor's own text window, changed there
// and saved: a click on Exit of the main window while the text window is
// open closes it, the question of the control file changed meanwhile comes
// ("PCR File modified"), and after the answer the program goes on with the
// Exit; no second click is needed.
TEST(TolvexSessionX, ExitWhileTheTextWindowIsOpenGoesOnAfterTheQuestionOfTheChangedFile) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  testing::Scratch scratch("runs", "pbso4");
  const fs::path pcr = scratch.path / "runs" / "pbso4.pcr";
  // No external editor: the control file is shown in the editor's own window.
  fs::create_directories(scratch.path / ".zxq");
  std::ofstream(scratch.path / ".zxq" / "tolvex.set") << "! External ASCII Editor for Tolvex\n  Editor =\n";
  fs::current_path(scratch.path / "runs");
  auto ed = Started_As_Tolvex_Pbso4();
  std::vector<Box> boxes;
  int text_window = 0;
  bool second_click = false;
  QObject watch;  // its pending timer goes with the test
  guikit::Scenario run;
  run.Step("View PCR", [&] {
    if (ed->Doc.Known_File_Stamp.size <= 0) return false;
    return guikit::Click_Command(guikit::Main_Window, cmd::View_Pcr);
  });
  // The window shows before the program has put the file's text in it (a
  // loaded machine runs this step in between): the typing waits for it.
  run.Step("a comment typed at the end of the file's text", [&] {
    text_window = guikit::Window_Titled("External Tolvex Text Editor");
    auto* text = qobject_cast<QPlainTextEdit*>(guikit::Qt_Content(text_window));
    if (text_window == 0 || !text || !text->isVisible()) return false;
    if (text->toPlainText().toStdString() != Read_Text(pcr) || guikit::Text_Of(text_window) != Read_Text(pcr)) return false;
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, "! changed in the text window");
    QTest::keyClick(text, Qt::Key_Return);
    return text->toPlainText().contains("! changed in the text window");
  });
  run.Step("File > Save", [&] { return guikit::Click_Menu(text_window, cmd::Text_Save); });
  run.Step("the file saved; Exit of the main window", [&] {
    if (Read_Text(pcr).find("! changed in the text window") == std::string::npos) return false;
    return guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
  });
  run.Step("No to the question", [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return false;
    boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
    if (!guikit::Click_Modal_Button("No")) return false;
    // A program still there a deadline after the answer waited for a
    // second click on Exit: it gets it, so the test ends.
    QTimer::singleShot(static_cast<int>(guikit::State_Deadline_Seconds * 1000), &watch, [&] {
      second_click = true;
      guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
    });
    return true;
  });
  run.Start();
  Editor_Main(*ed);
  ASSERT_TRUE(run.Done()) << run.Report();
  EXPECT_EQ(guikit::Window_Titled("External Tolvex Text Editor"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "PCR File modified");
  EXPECT_EQ(boxes[0].text, "The PCR File was modified by external program\r\nRe-load PCR File?");
  EXPECT_FALSE(second_click) << "Exit needed a second click after the question";
}

// The main window's close button pressed while a dialog (General) is open
// over it, and Exit clicked in its toolbar while a page of a dialog
// (Refinement > Micro-Absorption) is open over another, the document
// unchanged: the dialogs close and the program ends; no second press is
// needed (the close request ended the dialog's loop and was then lost, so
// the window stayed open).
TEST(TolvexSessionX, TheMainWindowsCloseOrExitWhileDialogsAreOpenEndsTheProgram) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the private X server of run_with_xvfb";
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> opened;  // dialog, button that opens it
    bool close_button;                                // else the toolbar's Exit
  };
  const Case cases[] = {
      {"close button over General", {{dialogs::General_Dialog_Id, "General"}}, true},
      {"Exit over Refinement > Micro-Absorption",
       {{dialogs::Refinement_Dialog_Id, "Refinement"}, {dialogs::Micro_Absorption_Dialog_Id, "Micro-Absorption"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Scratch scratch("runs", "pbso4");
    fs::current_path(scratch.path / "runs");
    auto ed = Started_As_Tolvex_Pbso4();
    bool second_press = false;
    int boxes = 0;
    QObject watch;  // its pending timers go with the case
    auto press = [&] {
      if (c.close_button)
        guikit::Qt_Window(guikit::Main_Window)->close();
      else
        guikit::Click_Toolbar(guikit::Main_Window, cmd::Exit_Bar);
    };
    guikit::Scenario run;
    int from = cmd::Main_Dialog;
    for (const auto& [dialog, button] : c.opened) {
      run.Step(button, [&, from, button = std::string(button)] {
        QWidget* d = from == cmd::Main_Dialog ? nullptr : guikit::Qt_Dialog(from);
        if (ed->Doc.Known_File_Stamp.size <= 0 || (from != cmd::Main_Dialog && (!d || !d->isVisible()))) return false;
        return guikit::Click_Dialog_Button(from, button);
      });
      from = dialog;
    }
    run.Step("the press that ends the program", [&, last = from] {
      QWidget* d = guikit::Qt_Dialog(last);
      if (!d || !d->isVisible()) return false;
      press();
      // A program still there a deadline later waited for a second press.
      QTimer::singleShot(static_cast<int>(guikit::State_Deadline_Seconds * 1000), &watch, [&] {
        if (QApplication::activeModalWidget()) {
          ++boxes;
          guikit::Click_Modal_Button("No");
        }
        second_press = true;
        press();
      });
      return true;
    });
    run.Start();
    Editor_Main(*ed);
    ASSERT_TRUE(run.Done()) << run.Report();
    EXPECT_FALSE(second_press) << "the program waited for a second press";
    EXPECT_EQ(boxes, 0);
  }
}

}  // namespace
}  // namespace editor
