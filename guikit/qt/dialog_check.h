#pragma once
// A check of a program's dialogs as the Qt backend shows them: every declared
// dialog (or those named) is loaded at its initial values and shown without
// blocking, each tab page in turn; every labelled control must show its
// label (a caption beside a field, a check box's or button's own text, a
// group's title, a tab's text), neither missing, hidden while its field is
// shown, different nor cut short; and the dialog must fit the screen size
// given.  A control that shows no text of its own (a value field, a colour
// swatch) must be named by a caption or a row heading (Field_Heading); no
// choice of a drop-down list may show cut short (in a dialog of placed
// controls, the one it shows); every shown grid column that takes the
// user's values must have a heading.  A
// program's Qt test declares its dialogs and expects no problems:
//
//   Fresh_Qt_Kit();
//   Define_My_Dialogs();
//   EXPECT_EQ(guikit::Check_Dialogs(), std::vector<std::string>{});
#include <string>
#include <vector>

namespace guikit {

struct Dialog_Check_Limits {
  int width = 1280, height = 800;
};

// The problems found, one line each ("dialog 122 \"Preferences\": ...");
// empty when every dialog passes.  `ids` empty: every declared dialog.
std::vector<std::string> Check_Dialogs(const std::vector<int>& ids = {}, Dialog_Check_Limits limits = {});

}  // namespace guikit
