/*
 * Puts the page and dialog functions into the slots of Editor_Commands and declares the dialog
 * resources in one go. Code that opens a dialog through a slot need not include that dialog's
 * header. The two functions do not depend on each other: wiring a slot declares nothing, and a
 * dialog such as the Fourier atoms page declares itself when it opens.
 */
#include "editor/dialogs/dialogs.h"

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
#include "editor/structure_imports.h"

namespace editor::dialogs {

// Assigns to the slots and calls none of them; running it again on the same object just stores the
// same functions.
void Connect_Dialogs(Editor_Commands& c) {
  c.General_Dialog = General_Dialog;
  c.Select_Cif_Structure_File = Select_Cif_Structure_File;
  c.Select_Shelx_Structure_File = Select_Shelx_Structure_File;
  c.Patterns_Dialog = Patterns_Dialog;
  c.Phase_Dialog = Phase_Dialog;
  c.Refinement_Dialog = Refinement_Dialog;
  // The index matches |Jbt|: 10 is the Fourier page and 15 the modulated one. Indices not set here
  // keep what the caller's object held, so a further kind of phase needs its own line.
  c.Atoms_Pages[0] = Atoms_Page;
  c.Atoms_Pages[1] = Magnetic_Atoms_Page;
  c.Atoms_Pages[4] = Rigid_Atoms_Page;
  c.Atoms_Pages[5] = Cone_Atoms_Page;
  c.Atoms_Pages[6] = Symmetry_Modes_Page;
  c.Atoms_Pages[10] = Fourier_Atoms_Page;
  c.Atoms_Pages[15] = Modulated_Atoms_Page;
  c.Background_Points_Page = Background_Points_Page;
  c.Background_Models_Page = Background_Models_Page;
  c.Profile_Page = Profile_Page;
  c.Instrumental_Page = Instrumental_Page;
  c.Further_Parameters_Page = Further_Params_Page;
  c.HKL_Shifts_Page = Hkl_Shifts_Page;
  c.Size_Strain_Page = Size_Strain_Page;
  c.Intensities_Page = Intensities_Page;
  c.Constraints_Dialog = Constraints_Dialog;
  c.Restraints_Dialog = Restraints_Dialog;
  c.Output_Dialog = Output_Dialog;
  c.Simple_Calculation_Dialog = Simple_Calculation_Dialog;
  c.IRF_Editor_Dialog = IRF_Editor_Dialog;
  c.Pattern_Contribution_Dialog = Pattern_Contribution_Dialog;
  c.Phase_Symmetry_Dialog = Phase_Symmetry_Dialog;
  c.Pattern_Data_File_Dialog = Pattern_Data_File_Dialog;
  c.Background_Type_Dialog = Background_Type_Dialog;
  c.Excluded_Regions_Dialog = Excluded_Regions_Dialog;
  c.Pattern_Geometry_Dialog = Pattern_Geometry_Dialog;
  c.Scattering_Sets_Dialog = Scattering_Sets_Dialog;
}

// An id must belong to one dialog: the Define of the Fourier pages, for one, returns at once when
// its id is already declared, so a second dialog under that id would not appear.
void Define_Editor_Dialogs() {
  Define_Atoms_Dialogs();
  Define_Background_Dialogs();
  Define_Background_Pages();
  Define_Cone_Atoms_Dialog();
  Define_Constraints_Dialogs();
  Define_Contribution_Dialog();
  Define_Data_File_Dialog();
  // One call declares two dialogs, the plain and the modulated page.
  Define_Fourier_Atoms_Dialogs();
  Define_General_Dialogs();
  Define_Geometry_Dialog();
  Define_Hkl_Shifts_Dialog();
  Define_Instrumental_Dialog();
  Define_Irf_Dialog();
  Define_Magnetic_Atoms_Dialog();
  Define_Output_Dialog();
  Define_Patterns_Dialog();
  Define_Phase_Dialog();
  Define_Phase_Pages();
  Define_Profile_Dialog();
  Define_Refinement_Dialogs();
  Define_Restraints_Dialog();
  Define_Rigid_Atoms_Dialog();
  Define_Scattering_Dialog();
  Define_Size_Strain_Dialog();
  Define_Symmetry_Dialog();
  Define_Template_Dialog();
}

}  // namespace editor::dialogs
