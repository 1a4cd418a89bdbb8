// Tolvex, the control-file editor: opens its window (with the control file
// named on the command line, when one is), runs until the user exits and
// writes its settings.
#include <memory>

#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/background_dialogs.h"
#include "editor/dialogs/background_pages.h"
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/cone_atoms_page.h"
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/data_file_dialog.h"
#include "editor/dialogs/fourier_atoms_pages.h"
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/hkl_shifts_page.h"
#include "editor/dialogs/instrumental_page.h"
#include "editor/dialogs/irf_editor.h"
#include "editor/dialogs/magnetic_atoms_page.h"
#include "editor/dialogs/output_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phase_dialog.h"
#include "editor/dialogs/phase_pages.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/rigid_atoms_page.h"
#include "editor/dialogs/scattering_dialog.h"
#include "editor/dialogs/size_strain_page.h"
#include "editor/dialogs/symmetry_dialog.h"
#include "editor/dialogs/template_dialog.h"
#include "editor/editor_main.h"
#include "editor/structure_imports.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"

int main(int argc, char** argv) {
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  auto ed = std::make_unique<editor::Editor>();
  ed->Commands.General_Dialog = editor::dialogs::General_Dialog;
  ed->Commands.Select_Cif_Structure_File = editor::Select_Cif_Structure_File;
  ed->Commands.Select_Shelx_Structure_File = editor::Select_Shelx_Structure_File;
  ed->Commands.Patterns_Dialog = editor::dialogs::Patterns_Dialog;
  ed->Commands.Phase_Dialog = editor::dialogs::Phase_Dialog;
  ed->Commands.Refinement_Dialog = editor::dialogs::Refinement_Dialog;
  ed->Commands.Atoms_Pages[0] = editor::dialogs::Atoms_Page;
  ed->Commands.Atoms_Pages[1] = editor::dialogs::Magnetic_Atoms_Page;
  ed->Commands.Atoms_Pages[4] = editor::dialogs::Rigid_Atoms_Page;
  ed->Commands.Atoms_Pages[5] = editor::dialogs::Cone_Atoms_Page;
  ed->Commands.Atoms_Pages[6] = editor::dialogs::Symmetry_Modes_Page;
  ed->Commands.Atoms_Pages[10] = editor::dialogs::Fourier_Atoms_Page;
  ed->Commands.Atoms_Pages[15] = editor::dialogs::Modulated_Atoms_Page;
  ed->Commands.Background_Points_Page = editor::dialogs::Background_Points_Page;
  ed->Commands.Background_Models_Page = editor::dialogs::Background_Models_Page;
  ed->Commands.Profile_Page = editor::dialogs::Profile_Page;
  ed->Commands.Instrumental_Page = editor::dialogs::Instrumental_Page;
  ed->Commands.Further_Parameters_Page = editor::dialogs::Further_Params_Page;
  ed->Commands.HKL_Shifts_Page = editor::dialogs::Hkl_Shifts_Page;
  ed->Commands.Size_Strain_Page = editor::dialogs::Size_Strain_Page;
  ed->Commands.Intensities_Page = editor::dialogs::Intensities_Page;
  ed->Commands.Constraints_Dialog = editor::dialogs::Constraints_Dialog;
  ed->Commands.Restraints_Dialog = editor::dialogs::Restraints_Dialog;
  ed->Commands.Output_Dialog = editor::dialogs::Output_Dialog;
  ed->Commands.Simple_Calculation_Dialog = editor::dialogs::Simple_Calculation_Dialog;
  ed->Commands.IRF_Editor_Dialog = editor::dialogs::IRF_Editor_Dialog;
  ed->Commands.Pattern_Contribution_Dialog = editor::dialogs::Pattern_Contribution_Dialog;
  ed->Commands.Phase_Symmetry_Dialog = editor::dialogs::Phase_Symmetry_Dialog;
  ed->Commands.Pattern_Data_File_Dialog = editor::dialogs::Pattern_Data_File_Dialog;
  ed->Commands.Background_Type_Dialog = editor::dialogs::Background_Type_Dialog;
  ed->Commands.Excluded_Regions_Dialog = editor::dialogs::Excluded_Regions_Dialog;
  ed->Commands.Pattern_Geometry_Dialog = editor::dialogs::Pattern_Geometry_Dialog;
  ed->Commands.Scattering_Sets_Dialog = editor::dialogs::Scattering_Sets_Dialog;
  editor::Editor_Main(*ed);
  return 0;
}
