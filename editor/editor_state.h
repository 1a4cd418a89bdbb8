#pragma once
// The state of the control-file editor: one control model (the engine's own,
// read and written by the engine's reader and writer), the document that
// holds it, the settings kept from one session to the next, and the calls
// of the dialogs that edit the model.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace editor {

// The size and modification time (seconds since 1970) of the control file
// as the editor last read or wrote it; size 0 and time 0: none.
struct File_Stamp {
  long long size = 0;
  long long time = 0;
};

// What the choice of a kind of calculation that reads integrated
// intensities changed in a powder model: the model and the data file of
// pattern 1 before the choice, and the model after it.  Choosing the powder
// kind again puts back each value the choice changed and the user has not
// changed since.
struct Intensity_Choice {
  engine::model::PCR_Model before, after;
  std::string data_file, data_ext, data_file_after, data_ext_after;
};

// The document: the code of the control file (its path without ".pcr"), the
// folder of the last file dialog, whether the model was saved since the
// last change of document, whether it was made by New.
struct Document_State {
  std::string Current_Code;
  std::string Last_Directory;
  bool Saved_Flag = false;
  bool New_Model_Flag = false;
  File_Stamp Known_File_Stamp;
  // The model as the control file it writes, as it was when it was last
  // read, saved or made new: an exit asks before it drops other edits.
  // Empty for a model that no file holds; none without a document.
  std::optional<std::string> Kept_Text;
  // The control file the model was last read from or saved to, as it
  // stands there (empty for a model no file holds): a save writes what the
  // user did not change as this text has it (editor/file_patch.h).
  std::string Read_Text;
  // The last choice that made the powder model one of intensities (none
  // once undone, and for a model read, made new or closed since).
  std::optional<Intensity_Choice> Powder_Before;
};

// A program of the user's own in the Tools menu.
struct User_Tool {
  int command = 0;
  std::string text;          // the menu text, at most 20 characters
  std::string command_line;  // at most 80 characters
};

// The settings of tolvex.set with what the start finds out about the system.
struct Editor_Settings {
  std::string OS_Kind = "UNIX";  // "WIND" or "UNIX"
  char Separator = '/';
  std::string Suite_Folder;  // QUORVANE
  std::string Editor;        // blank: the kit's own text window
  std::string Engine;        // the engine executable
  std::string Browser;
  std::vector<User_Tool> Tools;  // at most 10
  std::string Help_Folder;       // ends with the separator
};

struct Editor;

// The dialogs and tools that the main window opens.  A call that is empty
// has no action: the command does nothing.
struct Editor_Commands {
  std::function<void(Editor&)> General_Dialog, Patterns_Dialog, Phase_Dialog, Refinement_Dialog,
      Constraints_Dialog, Restraints_Dialog, Output_Dialog;
  std::function<void(Editor&)> Select_Cif_Structure_File, Select_Shelx_Structure_File,
      IRF_Editor_Dialog;
  // kind "cif", "shelx" or "" (no structure).
  std::function<void(Editor&, const std::string& kind)> Simple_Calculation_Dialog;
  // The pages of one pattern, opened from the Patterns dialog with the
  // pattern's number.
  std::function<void(Editor&, int& pattern)> Pattern_Data_File_Dialog, Background_Type_Dialog,
      Excluded_Regions_Dialog, Pattern_Geometry_Dialog, Scattering_Sets_Dialog;
  // The pages of one phase, opened from the Phases dialog: its contribution
  // to the patterns, and its symmetry for the kind of calculation chosen.
  std::function<void(Editor&, int& phase)> Pattern_Contribution_Dialog;
  std::function<void(Editor&, int& phase, int jbt)> Phase_Symmetry_Dialog;
  // The refinement pages opened from the Refinement dialog: of a pattern,
  // of a phase (the atoms page by |Jbt|: 0 and 2 share one), and of a phase
  // in a pattern.
  std::function<void(Editor&, int& pattern)> Background_Points_Page, Background_Models_Page, Instrumental_Page;
  std::map<int, std::function<void(Editor&, int& phase)>> Atoms_Pages;
  std::function<void(Editor&, int& phase, int& pattern)> Profile_Page, Intensities_Page, Size_Strain_Page,
      HKL_Shifts_Page, Further_Parameters_Page;
};

struct Editor {
  Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  engine::run::Run_Context rc;  // the control model and the engine's work arrays
  bool Arrays_Allocated = false;
  bool Post_Read = false;  // the model is complete: read, new or closed
  // The main window was asked to close while a nested loop (a text window)
  // ran: the main loop ends at once.
  bool Exit_Requested = false;
  Document_State Doc;
  Editor_Settings Settings;
  Editor_Commands Commands;
};

// What the engine code asks for when it wants the program to end (an
// allocation failure of the work arrays): the editor catches it and keeps
// running.
struct Engine_Stop_Request {
  int status = 1;
};

}  // namespace editor
