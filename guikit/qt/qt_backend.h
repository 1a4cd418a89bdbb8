#pragma once
// The Qt 6 Widgets backend of the kit.  A windowed program calls
// Use_Qt_Backend once at its start (it makes the program's QApplication when
// there is none); every kit call then shows real windows, menus, dialogs and
// pictures.
//
// The accessors below give the widgets and pictures behind kit handles, for
// the tests that send real mouse and key events and compare pictures.
#include <QImage>
#include <string>
#include <vector>

class QWidget;

namespace guikit {

void Use_Qt_Backend(int& argc, char** argv);

// The top-level widget of a window, the widget of a pane or window content
// (canvas, text view or 3-D view), a dialog, and one field of a dialog;
// nullptr when there is none.
QWidget* Qt_Window(int handle);
QWidget* Qt_Content(int handle);
QWidget* Qt_Dialog(int dialog);
QWidget* Qt_Field(int dialog, int field);
// The caption label the kit's layout put beside (or above) a field; nullptr
// when the field has none.
QWidget* Qt_Caption(int dialog, int field);
// The picture of a canvas, pane or bitmap as it is now.
QImage Qt_Picture(int handle);
// The list of drawing calls of a target rendered into an image of its size.
QImage Qt_Render(int handle);
// The lines of a message box's text as the box shows them.
std::vector<std::string> Qt_Box_Lines(QWidget* box);

}  // namespace guikit
