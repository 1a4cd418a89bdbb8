/*
 * Moves a loaded dialog into a pane by updating the shared dialog model, then tells the backend
 * when it has a callback; looking up the host checks the pane again.
 */
#include "guikit/dialog_pane.h"

#include "guikit/kit_state.h"

namespace guikit {

bool Dialog_In_Pane(int dialog, int pane) {
  Dialog_Model* d = Dialog_Of(dialog);
  Window_Model* p = Window_Of(pane);
  Record("dialog_in_pane", {dialog, pane});
  if (!d || !p || p->kind != Window_Kind::Pane || !Window_Of(p->parent)) return false;
  d->pane = pane;
  // The parent becomes the window holding the pane.
  d->parent = p->parent;
  d->visible = true;
  d->mode = Dialog_Mode::Modeless;
  if (Kit().backend.dialog_in_pane) Kit().backend.dialog_in_pane(dialog, pane);
  return true;
}

int Dialog_Pane(int dialog) {
  Dialog_Model* d = Dialog_Of(dialog);
  if (!d || d->pane == 0) return 0;
  Window_Model* p = Window_Of(d->pane);
  return p && p->kind == Window_Kind::Pane ? d->pane : 0;
}

}  // namespace guikit
