/*
 * Calls the nine declaration functions one after another, so that a single call covers the dialogs
 * of every command.
 */
#include "fourier/gombrix/dialogs.h"

namespace fourier::gombrix {

void Define_Gombrix_Dialogs() {
  Declare_Input_Dialog();
  Declare_Running_Dialog();
  Declare_About_Dialog();
  Declare_Level_Dialogs();
  Declare_Limits_Dialog();
  Declare_Plane_Dialog();
  Declare_Layer_Sum_Dialog();
  Declare_Iso_Level_Dialog();
  Declare_Iso_Limits_Dialog();
}

}  // namespace fourier::gombrix
