/*
 * Runs the editor's main window from a single command table: the same rows give the menu its
 * items, the toolbar its buttons and the event loop its handlers. Editor_Main starts everything,
 * then feeds events to Handle_Event until that returns false, and finally writes the settings and
 * closes the window. Menu and toolbar commands go through the table, presses in the main dialog go
 * through Main_Button, and both end in calls on the one Editor, which carries the document, the
 * settings and the dialog callbacks. The windowing library keeps a current dialog, so code that
 * may have opened another one selects the main dialog again afterwards. Definitions come before
 * the window that uses them, and the window before the menu changes and the opening of a control
 * file.
 */
#include "editor/editor_main.h"

#include <map>

#include "editor/document.h"
#include "editor/engine_run.h"
#include "editor/settings.h"
#include "guikit/dialog_pane.h"
#include "guikit/dialogs.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace editor {

namespace {


const char* const Credit_Line = "Tolvex: editor of the control files of Quorvane";
// The About box's name and version, and its release month.
const std::string Program_Version = "Tolvex Version " + std::string(orbelin::text::Release_Version);
const std::string Release_Month = orbelin::text::Release_Date();

// The main window's commands: menu places with their hints, toolbar
// captions, handlers.
struct Row {
  int id;
  // The path of the item through the menus, with | between the levels: "T&ools|User Defined|Empty"
  // lies two levels below the Tools popup, and each popup has a row of its own ahead of its items.
  const char* place;
  const char* hint;
  // Left out in rows whose command has no toolbar button. A command listed in Toolbar_Ids needs a
  // caption here.
  const char* button = "";
};
const Row Main_Rows[] = {
    {cmd::File_Popup, "&File", "File"},
    {cmd::New, "&File|&New", "New File", "New"},
    {cmd::Open, "&File|&Open ...", "Open File", "Open"},
    {cmd::Close, "&File|&Close", "Close file"},
    {cmd::Save, "&File|&Save", "Save File", "Save"},
    {cmd::Save_As, "&File|Save &As...", "Save File as...", "Save as"},
    {cmd::Reload, "&File|&Reload", "Reload actual PCR File", "Reload"},
    {cmd::Print, "&File|&Print", "Print PCR File", "Print"},
    {cmd::Exit, "&File|E&xit", "Exit"},
    {cmd::Editor_Popup, "&Editor", "Edit or View Files"},
    {cmd::View_Pcr, "&Editor|Input Control File (.PCR)", "PCR File", "PCR"},
    {cmd::View_Dat, "&Editor|Input Data File (.DAT)", "DAT File"},
    {cmd::View_Irf, "&Editor|Instrument Resolution File (.IRF)", "IRF File"},
    {cmd::View_Shp, "&Editor|Numerical Profile File (.SHP)", "SHP File"},
    {cmd::View_Cor, "&Editor|Intensity Correction File (.COR)", "COR File"},
    {cmd::View_Mic, "&Editor|Microstructural File (.MIC)", "MIC File"},
    {cmd::Edit_Unsaved, "&Editor|Unsaved Input File", "Edit Temporal PCR"},
    {cmd::View_Out, "&Editor|General Output File (.OUT)", "OUT File", "OUT"},
    {cmd::View_Sum, "&Editor|Summary Information File (.SUM)", "SUM File"},
    {cmd::View_Bac, "&Editor|Background File (.BAC)", "BAC File"},
    {cmd::View_Sub, "&Editor|Profile Output File (.SUB)", "SUB File"},
    {cmd::View_Hkl, "&Editor|Reflections Output File (.HKL)", "HKL File"},
    {cmd::View_Int, "&Editor|Integrated Intensities File (.INT)", "INT File"},
    {cmd::View_Sym, "&Editor|Symmetry Output File (.SYM)", "SYM File"},
    {cmd::View_Atm, "&Editor|Atom List File (.ATM)", "ATM File"},
    {cmd::View_Dis, "&Editor|Distances/Angles/BVS File (.DIS)", "DIS File"},
    {cmd::View_Inp, "&Editor|Fourier Input File (.INP)", "INP File"},
    {cmd::Tools_Popup, "T&ools", "Tools"},
    {cmd::Pelgrax, "T&ools|Pelgrax", "Crystallographic Calculator", "Pelgrax"},
    {cmd::Somneth, "T&ools|Somneth", "Somneth Program", "Somneth"},
    {cmd::Run_Engine, "T&ools|Quorvane", "Quorvane Program", "Quorvane"},
    {cmd::Tessivar, "T&ools|Tessivar", "Tessivar Program", "Tessivar"},
    {cmd::User_Popup, "T&ools|User Defined", "External Programs"},
    {cmd::First_Tool, "T&ools|User Defined|Empty", ""},
    {cmd::Conversions_Popup, "Conversions", "Conversions"},
    {cmd::Cif_To_Pcr, "Conversions|CIF -> PCR", "Cif to Pcr", "CIF"},
    {cmd::Shelx_To_Pcr, "Conversions|INS -> PCR", "Shelx to Pcr", "SHELX"},
    {cmd::Templates_Popup, "&Templates", "Simple Calculations Template"},
    {cmd::Simple_Template, "&Templates|Simple Calculations ...", "Template for Simple Calculations"},
    {cmd::Irf_Template, "&Templates|Instrumental Resolution File", "Template for IRF Files"},
    {cmd::Help_Popup, "&Help", "Help"},
    {cmd::Manual, "&Help|Manual", "Manual", "Help"},
    {cmd::About, "&Help|About...", "About"},
    {cmd::Exit_Bar, "E&xit", "Exit", "Exit"},
    {cmd::Gombrix, "", "", "Gombrix"},
};

// The toolbar: six groups separated by a gap, each button sending the
// command of its menu item (40102 is on the toolbar only), with its own
// tip.
const std::vector<int> Toolbar_Ids = {
    cmd::New,        cmd::Reload,  cmd::Open,     cmd::Save,    cmd::Save_As,      0,
    cmd::View_Pcr,   cmd::View_Out, cmd::Print,   0,            cmd::Run_Engine,   cmd::Somneth,
    cmd::Tessivar,   cmd::Gombrix, cmd::Pelgrax,  0,            cmd::Cif_To_Pcr,   cmd::Shelx_To_Pcr,
    0,               cmd::Manual,  0,             cmd::Exit_Bar};
// Keyed by command, so the order of the entries is free. A new toolbar button needs an entry here
// as well, or it keeps the tip that the table gives it.
const std::map<int, std::string> Toolbar_Tips = {
    {cmd::Exit_Bar, "Exit of the Tolvex program"}, {cmd::New, "New Data"},
    {cmd::Open, "Open Data File"},                 {cmd::Save, "Save Data"},
    {cmd::Save_As, "Save Data as..."},             {cmd::Run_Engine, "Run Quorvane program"},
    {cmd::Cif_To_Pcr, "Load CIF file"},            {cmd::Shelx_To_Pcr, "Load SHELX file"},
    {cmd::Manual, "Help"},                         {cmd::Print, "Print file"},
    {cmd::View_Pcr, "View PCR file"},              {cmd::View_Out, "View Output file"},
    {cmd::Reload, "Reload Data"},                  {cmd::Pelgrax, "Run Pelgrax program"},
    {cmd::Somneth, "Run Somneth profram"},         {cmd::Tessivar, "Run Tessivar program"},
    {cmd::Gombrix, "GOmbrix Program"}};

// Declares the toolbar twice under the same id. The first call takes it straight from the table;
// the second declares it again from a copy of the buttons whose tips have been exchanged, and so
// has to come last.
void Define_Main_Menu_And_Toolbar(Main_Command_Table& t) {
  t.Define_Menu(Main_Menu);
  t.Define_Toolbar(Main_Toolbar, "", Toolbar_Ids);
  // The toolbar's tips are its own texts, not the menu's hints.
  std::vector<guikit::Toolbar_Button> buttons = t.Toolbar_Buttons(Toolbar_Ids);
  // By reference, since the tips are changed in the vector that is handed on below. The gaps have
  // command 0, which is not in Toolbar_Tips, and pass through unchanged.
  for (guikit::Toolbar_Button& b : buttons) {
    const auto tip = Toolbar_Tips.find(b.command);
    if (tip != Toolbar_Tips.end()) b.tip = tip->second;
  }
  guikit::Define_Toolbar(Main_Toolbar, "", buttons);
}

}  // namespace

// Only declares the two dialogs; nothing is shown until they are loaded. Must run before
// Dialog_Load and Show_About_Box ask for them by id.
void Define_Main_Dialogs() {
  using guikit::Control;
  guikit::Dialog_Spec d;
  d.id = cmd::Main_Dialog;
  d.width = 519;
  d.height = 208;
  // Appends to d through the captured reference, so the controls stand in the dialog in the order
  // of the calls.
  auto add = [&d](int id, Control kind, std::string label, int x, int y, int w, int h) {
    guikit::Control_Spec c;
    c.id = id;
    c.kind = kind;
    c.label = std::move(label);
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    d.controls.push_back(c);
  };
  add(cmd::Picture, Control::Picture, "", 4, 4, 242, 176);
  // Empty here; Open_Main_Window writes the credit line into it once the dialog is loaded.
  add(cmd::Credit, Control::Label, "", 4, 190, 510, 10);
  add(1015, Control::Group, "Information", 250, 2, 184, 184);
  // Hides the Row of the command table inside this function. Each entry pairs a button with the
  // label that describes it, so the two always get the same y.
  struct Row {
    int button;
    const char* text;
    int label;
    const char* description;
  };
  const Row rows[] = {
      {cmd::General, "General", 1010,
       "Title, type of job: Rietveld, Integrated Intensities,  Simulated Annealing, ..."},
      {cmd::Patterns, "Patterns", 1011,
       "Type of Patterns, profile, background, diffraction geometry, user-given scattering factors ..."},
      {cmd::Phases, "Phases", 1012,
       "Phase name, type of calculations (JBT),  ATZ, contribution to patterns, symmetry, ..."},
      {cmd::Refinement, "Refinement", 1013,
       "Number of cycles, relaxation factors, access to patterns and phases (atoms and profile) parameters"},
      {cmd::Constraints, "Constraints", 1021, "Constraints definitions, adding, deleting, modifying..."},
      {cmd::Restraints, "Box/Restraints", 1014,
       "Fixing range of parameters, distances, angles, magnetic moments and linear restraints"},
      {cmd::Output, "Output", 1056,
       "Output options for patterns and phases:  Reflection lists, Fourier, distances, BVS..."},
  };
  // The seven rows are 25 apart: the buttons stand at y = 10, 35, ... 160. Each label starts 4
  // higher and is 25 tall, so the labels meet without a gap (6 to 31, 31 to 56) and the last ends
  // at 181, within the group box that ends at 186. An eighth row would reach 206 and run over that
  // box and the credit line at 190.
  int y = 10;
  for (const Row& r : rows) {
    // Three lines of text: the descriptions wrap in their column.
    add(r.label, Control::Label, r.description, 256, y - 4, 180, 25);
    add(r.button, Control::Push_Button, r.text, 440, y, 70, 14);
    y += 25;
  }
  guikit::Define_Dialog(d);

  guikit::Dialog_Spec about;
  about.id = About_Dialog;
  about.title = "About...";
  // Unlike add above, gives no position or size. A container other than 0 is the id of the group
  // box that holds the control.
  auto put = [&about](int id, Control kind, std::string label, int container = 0) {
    guikit::Control_Spec c;
    c.id = id;
    c.kind = kind;
    c.label = std::move(label);
    c.container = container;
    about.controls.push_back(c);
  };
  put(1289, Control::Picture, "");
  // This label and the next stay empty until Show_About_Box supplies the version and the release
  // month by these same ids.
  put(1351, Control::Label, "");
  put(1312, Control::Label, "");
  // The four credit lines in their group box.
  put(1290, Control::Group, "Authors");
  put(1291, Control::Label, "The Quorvane developers", 1290);
  put(1292, Control::Label, "Control-file editor of the Quorvane suite", 1290);
  put(1293, Control::Label, "Rietveld refinement of X-ray and neutron data", 1290);
  put(1294, Control::Label, "Free software", 1290);
  put(1, Control::Push_Button, "OK");
  guikit::Define_Dialog(about);
}

namespace {

// Field calls such as Put_Text name a field but no dialog, so they depend on which dialog is
// selected. Does nothing while the main dialog is not loaded.
void Main_Dialog_Current() {
  if (guikit::Dialog_Loaded(cmd::Main_Dialog)) guikit::Dialog_Select(cmd::Main_Dialog);
}

// Calling an empty std::function throws std::bad_function_call; the test makes a command whose
// dialog was not set do nothing instead.
void Run_If(Editor& ed, const std::function<void(Editor&)>& f) {
  if (f) f(ed);
}

// The main dialog's buttons and the dialogs they open.
void Main_Button(Editor& ed, int button) {
  Editor_Commands& c = ed.Commands;
  switch (button) {
    case cmd::General: Run_If(ed, c.General_Dialog); break;
    case cmd::Patterns: Run_If(ed, c.Patterns_Dialog); break;
    case cmd::Phases: Run_If(ed, c.Phase_Dialog); break;
    case cmd::Refinement: Run_If(ed, c.Refinement_Dialog); break;
    case cmd::Constraints: Run_If(ed, c.Constraints_Dialog); break;
    case cmd::Restraints: Run_If(ed, c.Restraints_Dialog); break;
    case cmd::Output: Run_If(ed, c.Output_Dialog); break;
    // Help and unknown buttons return at once, as no dialog of the model was opened and there is
    // nothing to restore.
    case 9: Show_Help_Page(ed, "dialog_main.htm"); return;
    default: return;
  }
  // Reached after each of the seven dialog buttons, even if its callback was not set.
  Main_Dialog_Current();
  if (button == cmd::Patterns || button == cmd::Phases) Update_Status_Line(ed);
}

// After an import or the template: the document items on only when the
// model has a pattern and a phase.
void After_Model_Replaced(Editor& ed) {
  Main_Dialog_Current();
  // Looks at the model, not at whether the dialog was accepted, since the callbacks return
  // nothing. With NPATT = 1 and Nph = 0 the menu and buttons stay as they were; they are not
  // turned off here.
  if (ed.rc.Model.NPATT >= 1 && ed.rc.Model.Nph >= 1) {
    Set_Document_Menu_State(true);
    Set_Main_Buttons_State(true);
    Update_Status_Line(ed);
    // A model made where there was no document is held by no file yet.
    if (!ed.Doc.Kept_Text) ed.Doc.Kept_Text = std::string();
  }
}

// The kind tells the dialog which command led to it: "cif" or "shelx" after the matching file
// selection.
void Simple_Calculation(Editor& ed, const std::string& kind) {
  if (ed.Commands.Simple_Calculation_Dialog) ed.Commands.Simple_Calculation_Dialog(ed, kind);
}

// Every user tool whose command number is `n` is started, not waited for.
void Run_User_Tools(Editor& ed, int n) {
  // Does not stop at the first match, and a number that no tool has is ignored without a message.
  for (const User_Tool& t : ed.Settings.Tools)
    if (t.command == n) Start_Program(ed, t.command_line);
}

void Add_Handlers(Main_Command_Table& t) {
  using E = Editor;
  // Stores the answer rather than setting true, so a refused exit leaves the flag false and the
  // loop goes on. Handle_Event reads it right after the command has run.
  t.Handle({cmd::Exit, cmd::Exit_Bar}, [](E& ed, int) { ed.Exit_Requested = Confirm_Exit(ed); });
  t.Handle(cmd::New, [](E& ed, int) { New_Document(ed); });
  t.Handle(cmd::Open, [](E& ed, int) { Open_Document(ed); });
  t.Handle(cmd::Close, [](E& ed, int) { Close_Document(ed); });
  t.Handle(cmd::Save, [](E& ed, int) { Save_Document(ed); });
  t.Handle(cmd::Save_As, [](E& ed, int) { Save_Document_As(ed); });
  t.Handle(cmd::Reload, [](E& ed, int) { Reload_Document(ed); });
  t.Handle(cmd::Print, [](E& ed, int) { Print_File(ed); });
  // One handler for each viewable file type. The extension is copied into the lambda, so the
  // handler owns its text and does not depend on the loop variable, which is gone when the command
  // is chosen.
  for (const View_Item& v : View_Items)
    t.Handle(v.command, [extension = std::string(v.extension)](E& ed, int) { View_Run_File(ed, extension); });
  t.Handle(cmd::Edit_Unsaved, [](E& ed, int) { Edit_Unsaved_Model(ed); });
  t.Handle({cmd::Pelgrax, cmd::Tessivar}, [](E&, int) {
    orbelin::messages::Info_Message_Box("Sorry! This option is under construction!");
  });
  t.Handle(cmd::Somneth, [](E& ed, int) { Start_Program(ed, "somneth", true); });
  t.Handle(cmd::Gombrix, [](E& ed, int) { Start_Program(ed, "gombrix"); });
  t.Handle(cmd::Run_Engine, [](E& ed, int) {
    editor::Run_Engine(ed);
    // Follows the run, so that the menu reflects the state the run leaves behind.
    Refresh_View_Menu(ed);
  });
  // Fits as a handler directly because it takes the editor and the command number. Tools after the
  // first are not in the table and reach the same function from Handle_Event.
  t.Handle(cmd::First_Tool, Run_User_Tools);
  t.Handle(cmd::Cif_To_Pcr, [](E& ed, int) {
    // The steps pass no result to each other: the calculation dialog is called even if no file was
    // selected, and what the two leave in the model decides what After_Model_Replaced does.
    Run_If(ed, ed.Commands.Select_Cif_Structure_File);
    Simple_Calculation(ed, "cif");
    After_Model_Replaced(ed);
  });
  t.Handle(cmd::Shelx_To_Pcr, [](E& ed, int) {
    Run_If(ed, ed.Commands.Select_Shelx_Structure_File);
    Simple_Calculation(ed, "shelx");
    After_Model_Replaced(ed);
  });
  t.Handle(cmd::Simple_Template, [](E& ed, int) {
    Simple_Calculation(ed, "");
    After_Model_Replaced(ed);
  });
  t.Handle(cmd::Irf_Template, [](E& ed, int) {
    Run_If(ed, ed.Commands.IRF_Editor_Dialog);
    // Only the selection is restored; the document items and buttons are not touched by this
    // command.
    Main_Dialog_Current();
  });
  t.Handle(cmd::Manual, [](E& ed, int) { Show_Help_Page(ed, "index.htm"); });
  t.Handle(cmd::About, [](E&, int) {
    Show_About_Box();
    Main_Dialog_Current();
  });
}

}  // namespace

// Built on the first call and kept for the life of the program. Callers get a reference to the
// same table, and the handlers hold no editor but receive it with each command.
Main_Command_Table& Main_Commands() {
  static Main_Command_Table table = [] {
    Main_Command_Table t;
    // The table takes the caption before the hint, the reverse of their order in Row; both are
    // text, so a swap would still compile.
    for (const Row& r : Main_Rows) t.Add({r.id, r.place, r.button, r.hint});
    Add_Handlers(t);
    return t;
  }();
  return table;
}

void Show_Help_Page(const Editor& ed, std::string_view page) {
  // The pages are in the folder tolvex_htman of the suite folder, or beside
  // the program when QUORVANE is unset; a page that is not there is named
  // with where it was looked for, and the user's guide offered instead.
  const std::string browser(orbelin::text::Trim(ed.Settings.Browser));
  std::vector<std::string> viewer;
  // The viewer stays empty on other systems or when the browser setting is blank. The setting goes
  // in as one element and is not split at spaces.
  if (ed.Settings.OS_Kind == "UNIX" && !browser.empty()) viewer = {browser};
  guikit::Show_Suite_Document(ed.Settings.Suite_Folder, "tolvex_htman/" + std::string(page), viewer);
}

void Open_Main_Window(Editor& ed) {
  Define_Main_Menu_And_Toolbar(Main_Commands());
  Define_Main_Dialogs();
  guikit::Window_Spec w;
  w.title = "Editor of PCR Files";
  w.menu = Main_Menu;
  w.toolbar = Main_Toolbar;
  // Five parts whose widths add up to 100: 64 + 4 x 9.
  w.status_parts = {64, 9, 9, 9, 9};
  guikit::Open_Main_Window(w);
  // The main dialog fills the window's client area: one pane that follows
  // the window's size.
  const std::vector<int> client =
      guikit::Split_Window(guikit::Main_Window, guikit::Split::Stacked, {1}, {guikit::Content::Canvas});
  // Has to come before the credit line is written, as the field exists only in a loaded dialog.
  guikit::Dialog_Load(cmd::Main_Dialog, guikit::Main_Window);
  guikit::Put_Text(cmd::Credit, Credit_Line);
  // If there is no pane, or the dialog cannot be placed in it, it is shown as a modeless dialog
  // instead. The test for empty comes first and guards client[0].
  if (client.empty() || !guikit::Dialog_In_Pane(cmd::Main_Dialog, client[0]))
    guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  Update_Status_Line(ed);
  Show_Code_Picture(ed);
}

void Show_About_Box() {
  guikit::Show_About_Box(About_Dialog, {{1351, Program_Version}, {1312, Release_Month}});
}

void Start_Editor(Editor& ed) {
  Take_Command_Line(ed);
  Read_Settings(ed);
  Open_Main_Window(ed);
  // Needs both the tools read by Read_Settings and the menu of the open window.
  Build_User_Tools_Menu(ed);
  // Both are turned off before the control file is opened, because opening one turns them on
  // again; in the other order a file from the command line would be left with its commands
  // disabled.
  Set_Document_Menu_State(false);
  Set_Main_Buttons_State(false);
  Open_Current_Code(ed);
  Main_Dialog_Current();
}

bool Handle_Event(Editor& ed, const guikit::Event& e) {
  using guikit::Event_Kind;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      // The commands of the table; the user tools after the first have
      // the numbers their menu items were given at the start.
      if (!Main_Commands().Run(ed, e.values[0])) Run_User_Tools(ed, e.values[0]);
      if (ed.Exit_Requested) return false;
      break;
    case Event_Kind::Push_Button:
      // Presses from other windows are ignored here, as their button numbers could coincide with
      // those of the main dialog.
      if (e.window == cmd::Main_Dialog) Main_Button(ed, e.values[0]);
      break;
    case Event_Kind::Expose:
    case Event_Kind::Resize:
      // The status line and the picture are written again after the window was uncovered or
      // changed size.
      Update_Status_Line(ed);
      Show_Code_Picture(ed);
      Main_Dialog_Current();
      break;
    case Event_Kind::Close_Request:
      // The user is asked only for the main window. A refusal, or a close request for another
      // window, falls through to the external-change check.
      if (e.window == guikit::Main_Window && Confirm_Exit(ed)) return false;
      break;
    default: break;
  }
  Check_External_Change(ed);
  return true;
}

void Editor_Main(Editor& ed) {
  Start_Editor(ed);
  // The body is empty because Handle_Event does all the work; its result alone ends the loop.
  while (Handle_Event(ed, guikit::Next_Event(true))) {
  }
  Write_Settings(ed);
  // Unloaded before the window that holds it is closed, and only if it is still loaded.
  if (guikit::Dialog_Loaded(cmd::Main_Dialog)) guikit::Dialog_Unload(cmd::Main_Dialog);
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace editor
