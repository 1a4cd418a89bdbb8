// Tolvex's dialogs on the Qt backend (offscreen): the pattern contribution
// dialog shows its pages as a row of tabs (no empty frame under them) with
// each "Nuclear and Magnetic" note under its neutron button; the About box
// holds its credit lines in its "Authors" box beside the suite's release.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/dialogs.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "guikit/dialogs.h"
#include "guikit/qt/qt_test_support.h"

namespace editor {
namespace {

// The rectangle of a widget in the coordinates of `area`.
QRect In(QWidget* w, QWidget* area) { return QRect(w->mapTo(area, QPoint(0, 0)), w->size()); }

TEST(TolvexSmallQt, TheContributionPagesAreTabsAndEachNoteStandsUnderItsButton) {
  guikit::Fresh_Qt_Kit();
  dialogs::Define_Editor_Dialogs();
  ASSERT_TRUE(guikit::Dialog_Load(dialogs::Contribution_Dialog_Id));
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  QApplication::processEvents();
  QWidget* d = guikit::Qt_Dialog(dialogs::Contribution_Dialog_Id);
  ASSERT_NE(d, nullptr);
  auto* tabs = d->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_LE(tabs->height(), tabs->tabBar()->height() + 4) << "an empty page under the tabs";
  // A real click on a tab chooses its pattern.
  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  QApplication::processEvents();
  EXPECT_EQ(tabs->currentIndex(), 2);
  for (int k : {1, 2}) {
    QWidget* radio = guikit::Qt_Field(dialogs::Contribution_Dialog_Id, 1301 + k);
    auto* note = qobject_cast<QLabel*>(guikit::Qt_Field(dialogs::Contribution_Dialog_Id, 1320 + k));
    ASSERT_TRUE(radio && note);
    EXPECT_EQ(note->text().toStdString(), "Nuclear and Magnetic");
    const QRect r = In(radio, d), n = In(note, d);
    EXPECT_GE(n.top(), r.bottom() - 2) << k;
    EXPECT_LT(n.top() - r.bottom(), r.height()) << k << ": the note is not under its button";
    EXPECT_GT(n.left() + note->indent(), r.left() + 8) << k << ": the note does not start where its button's text does";
  }
  guikit::Dialog_Unload(dialogs::Contribution_Dialog_Id);
}

TEST(TolvexSmallQt, TheAboutBoxHoldsItsCreditsInItsAuthorsBox) {
  guikit::Fresh_Qt_Kit();
  Define_Main_Dialogs();
  QTimer::singleShot(0, [] {
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    auto* authors = qobject_cast<QGroupBox*>(guikit::Qt_Field(About_Dialog, 1290));
    ASSERT_NE(authors, nullptr);
    EXPECT_EQ(authors->title().toStdString(), "Authors");
    for (int line = 1291; line <= 1294; ++line) {
      QWidget* credit = guikit::Qt_Field(About_Dialog, line);
      ASSERT_NE(credit, nullptr);
      EXPECT_TRUE(authors->isAncestorOf(credit)) << line;
      EXPECT_TRUE(authors->rect().contains(In(credit, authors))) << line;
    }
    auto text = [](int id) { return qobject_cast<QLabel*>(guikit::Qt_Field(About_Dialog, id))->text().toStdString(); };
    EXPECT_EQ(text(1351), "Tolvex Version 1.00");
    EXPECT_EQ(text(1312), "Dec 2026");
    QTest::keyClick(about, Qt::Key_Return);
  });
  Show_About_Box();
}

}  // namespace
}  // namespace editor
