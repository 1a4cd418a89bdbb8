#pragma once
// The document of the editor: the control model read from and written to
// one control file through the engine's reader and writer, the commands of
// the File menu, the status line, the view items of the run's files and the
// check, after every event, that no other program changed the file.
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "guikit/guikit_types.h"

namespace editor {

// The patterns the editor's model holds; a control file with more is
// refused.
inline constexpr int Editor_Pattern_Slots = 7;

// Command numbers of the main window's menu and toolbar, and of the main
// dialog's buttons.
namespace cmd {
inline constexpr int File_Popup = 40001, Editor_Popup = 40002, Tools_Popup = 40003,
                     Help_Popup = 40004, Exit_Bar = 40005, New = 40006, Open = 40007, Save = 40008,
                     Save_As = 40009, View_Irf = 40010, View_Shp = 40011, Exit = 40012,
                     Run_Engine = 40013, Conversions_Popup = 40014, Cif_To_Pcr = 40015,
                     Templates_Popup = 40016, Shelx_To_Pcr = 40017, Simple_Template = 40018,
                     View_Cor = 40019, Manual = 40020, About = 40021, Print = 40022,
                     View_Pcr = 40023, View_Sum = 40024, View_Out = 40025, View_Bac = 40026,
                     View_Sub = 40027, View_Hkl = 40028, View_Dat = 40029, View_Mic = 40030,
                     View_Int = 40031, View_Sym = 40032, View_Atm = 40033, View_Dis = 40034,
                     View_Inp = 40035, Reload = 40036, Edit_Unsaved = 40037, Pelgrax = 40038,
                     Somneth = 40039, Tessivar = 40040, Close = 40041, User_Popup = 40042,
                     First_Tool = 40043, Irf_Template = 40045, Gombrix = 40102;
// The menu of the text window that shows a run's file.
inline constexpr int Text_File_Popup = 40046, Text_Save = 40047, Text_Save_As = 40048,
                     Text_Close = 40049;
inline constexpr int Main_Dialog = 181, General = 1002, Patterns = 1004, Phases = 1005,
                     Refinement = 1030, Constraints = 1457, Restraints = 1006, Output = 1008,
                     Picture = 1287, Credit = 1389;
}  // namespace cmd

// The view items of the Editor menu with the extension each shows.
struct View_Item {
  int command;
  const char* extension;
};
inline constexpr View_Item View_Items[16] = {
    {cmd::View_Pcr, "pcr"}, {cmd::View_Dat, "dat"}, {cmd::View_Irf, "irf"}, {cmd::View_Shp, "shp"},
    {cmd::View_Cor, "cor"}, {cmd::View_Mic, "mic"}, {cmd::View_Out, "out"}, {cmd::View_Sym, "sym"},
    {cmd::View_Bac, "bac"}, {cmd::View_Sum, "sum"}, {cmd::View_Sub, "sub"}, {cmd::View_Hkl, "hkl"},
    {cmd::View_Int, "int"}, {cmd::View_Atm, "atm"}, {cmd::View_Dis, "dis"}, {cmd::View_Inp, "inp"}};

// The model back to its defaults (title, pattern count, pattern flags and
// weights and the layout kept): every slot empty but the defaults of a new
// model (one phase, Pcr 1, NCY 1, Eps 0.1, relaxation factors 1, pattern
// 1 with the copper doublet, phase 1 in pattern 1 with a small scale and a
// laboratory instrument's widths).
void Reset_Control_Model(Editor& ed);

// The code of the first command-line argument: everything from the first
// "." of its name dropped (run.2.pcr gives run); blank without one.  An
// argument with a folder makes that folder the current one (the path kept
// whole when the folder cannot be entered).
void Take_Command_Line(Editor& ed);

// Where the file dialogs start, with `name` in that folder: the document's
// folder while a document is open (the current folder for a code without a
// folder), else the last folder worked in, else the current folder.
std::string Dialog_Start(const Editor& ed, std::string_view name = {});

void Open_Document(Editor& ed);
void Open_Current_Code(Editor& ed);
void Reload_Document(Editor& ed);
void New_Document(Editor& ed);
void Close_Document(Editor& ed);
void Save_Document(Editor& ed);
void Save_Document_As(Editor& ed);
// The model the simple-calculation template made is a new document, never
// saved.  A code that still names the control file the model was read from
// or last saved to (no import gave the model a file of its own) is
// dropped, so that Save asks for a name instead of replacing that file with
// a calculation job.
void Mark_Document_New(Editor& ed);
// Writes the model to `file` as the engine would read it back (with Pcr 1:
// the next run rewrites the file in place); with mark_saved the document
// counts as saved.  What the user did not change since the document's file
// was read is written as that file has it (editor/file_patch.h); the text
// written goes to `written`.  False when the file could not be written (an
// error box names it; the file, when it existed, is kept).
bool Write_Model_File(Editor& ed, std::string_view file, bool mark_saved, std::string* written = nullptr);

// The model as it is now is the one its file holds (after a read, a save
// or a New); without a document there is nothing to keep.
void Remember_Model(Editor& ed);
void Forget_Model(Editor& ed);
// Before the program ends: when the model has edits that no file holds,
// asks whether to save them (Yes saves, No drops them, Cancel stays);
// false when the program is to go on.
bool Confirm_Exit(Editor& ed);
// Whether the loop of a dialog or window open over the main window ends
// for the main window: its close button, or its File > Exit or Exit
// button, each put back for the main loop to carry out once the loop has
// ended (the caller ends it), so that one click ends the program.
bool Main_Window_Ends_Loop(const guikit::Event& e);

// The files of the run named like the current code with the extension
// (code*.ext), in the code's folder (the current folder for a code without
// one), in the order of their names; each with the code's folder.
std::vector<std::string> Run_Files(const Editor& ed, std::string_view extension);

void Update_Status_Line(Editor& ed);
// After every event: asks once whether to read the control file again when
// another program changed it since the editor last read or wrote it.
void Check_External_Change(Editor& ed);
// The control file of the document as it is now on disk is known to the
// editor (a change made by a run whose reload was declined is not asked
// about again).
void Note_Control_File_Seen(Editor& ed);
void Refresh_View_Menu(Editor& ed);
void Set_Document_Menu_State(bool on);
void Set_Main_Buttons_State(bool on);

// The signs of Nba as the dialogs show them (after a read) and as the
// writer wants them (before a write); the vector count of phases with -k
// vectors halved before the symmetry constraints double it again.
void Restore_Nba_Signs(Editor& ed);
void Remove_Nba_Signs(Editor& ed);

// Gives every refined code that carries no parameter number yet (a box
// ticked on a fixed value stores the code 1) the next free number, as the
// engine does itself only for a model with automatic numbering.  A code of
// magnitude above 1.001 keeps the rest as its multiplier.
void Number_New_Codes(Editor& ed);
// On a decoded model without automatic numbering: gives the refined
// parameters the numbers 1 to N in the order of the numbers they carried
// (codes that shared a number still share one) and makes N the count of
// refined parameters, so that the count line written and the numbers agree
// however boxes were ticked and unticked.  The limits and the linear
// restraints follow their parameters; a limit of a parameter no longer
// refined is dropped, a restraint term on one refers to no parameter (0).
// A number only codes of multiplier 0 carry (290.00) is not counted: it
// takes the numbers after N, in order.
void Close_Parameter_Numbers(Editor& ed);

// The editor's own picture back into the picture area.
void Show_Editor_Picture();
// The picture of the current code (code.png or code.bmp) when one exists.
void Show_Code_Picture(Editor& ed);

}  // namespace editor
