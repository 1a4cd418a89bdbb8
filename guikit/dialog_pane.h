#pragma once
// A dialog hosted in a pane of a split window: a control panel beside a
// drawing pane in one window.  The dialog takes the place of the pane's
// content; it behaves as a modeless dialog (its push buttons and field
// changes arrive through Next_Event with the dialog's id as the window) and
// the Put_ and Get_ calls reach it as any loaded dialog.  Closing the window
// ends the hosting; the dialog stays loaded until it is unloaded.
namespace guikit {

// Puts the loaded dialog `dialog` into the pane `pane` and shows it there;
// false (nothing changed) when the dialog is not loaded or the handle is no
// pane of an open window.
bool Dialog_In_Pane(int dialog, int pane);
// The pane hosting the dialog; 0 when it is hosted by none (or its window
// was closed).
int Dialog_Pane(int dialog);

}  // namespace guikit
