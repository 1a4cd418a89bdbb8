#include "editor/editor_main.h"

#include "editor/document.h"
#include "editor/engine_run.h"
#include "editor/settings.h"
#include "guikit/dialogs.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor {

namespace {

using guikit::Menu_Item;

const char* const Credit_Line = "Tolvex: editor of the control files of Quorvane";
const char* const Program_Version = "Tolvex Version 1.00";
const char* const Release_Month = "December 2026";

void Define_Main_Menu() {
  std::vector<Menu_Item> m = {
      {0, cmd::File_Popup, "&File", "File"},
      {1, cmd::New, "&New", "New File"},
      {1, cmd::Open, "&Open ...", "Open File"},
      {1, cmd::Close, "&Close", "Close file"},
      {1, cmd::Save, "&Save", "Save File"},
      {1, cmd::Save_As, "Save &As...", "Save File as..."},
      {1, cmd::Reload, "&Reload", "Reload actual PCR File"},
      {1, cmd::Print, "&Print", "Print PCR File"},
      {1, cmd::Exit, "E&xit", "Exit"},
      {0, cmd::Editor_Popup, "&Editor", "Edit or View Files"},
      {1, cmd::View_Pcr, "Input Control File (.PCR)", "PCR File"},
      {1, cmd::View_Dat, "Input Data File (.DAT)", "DAT File"},
      {1, cmd::View_Irf, "Instrument Resolution File (.IRF)", "IRF File"},
      {1, cmd::View_Shp, "Numerical Profile File (.SHP)", "SHP File"},
      {1, cmd::View_Cor, "Intensity Correction File (.COR)", "COR File"},
      {1, cmd::View_Mic, "Microstructural File (.MIC)", "MIC File"},
      {1, cmd::Edit_Unsaved, "Unsaved Input File", "Edit Temporal PCR"},
      {1, cmd::View_Out, "General Output File (.OUT)", "OUT File"},
      {1, cmd::View_Sum, "Summary Information File (.SUM)", "SUM File"},
      {1, cmd::View_Bac, "Background File (.BAC)", "BAC File"},
      {1, cmd::View_Sub, "Profile Output File (.SUB)", "SUB File"},
      {1, cmd::View_Hkl, "Reflections Output File (.HKL)", "HKL File"},
      {1, cmd::View_Int, "Integrated Intensities File (.INT)", "INT File"},
      {1, cmd::View_Sym, "Symmetry Output File (.SYM)", "SYM File"},
      {1, cmd::View_Atm, "Atom List File (.ATM)", "ATM File"},
      {1, cmd::View_Dis, "Distances/Angles/BVS File (.DIS)", "DIS File"},
      {1, cmd::View_Inp, "Fourier Input File (.INP)", "INP File"},
      {0, cmd::Tools_Popup, "T&ools", "Tools"},
      {1, cmd::Pelgrax, "Pelgrax", "Crystallographic Calculator"},
      {1, cmd::Somneth, "Somneth", "Somneth Program"},
      {1, cmd::Run_Engine, "Quorvane", "Quorvane Program"},
      {1, cmd::Tessivar, "Tessivar", "Tessivar Program"},
      {1, cmd::User_Popup, "User Defined", "External Programs"},
      {2, cmd::First_Tool, "Empty", ""},
      {0, cmd::Conversions_Popup, "Conversions", "Conversions"},
      {1, cmd::Cif_To_Pcr, "CIF -> PCR", "Cif to Pcr"},
      {1, cmd::Shelx_To_Pcr, "INS -> PCR", "Shelx to Pcr"},
      {0, cmd::Templates_Popup, "&Templates", "Simple Calculations Template"},
      {1, cmd::Simple_Template, "Simple Calculations ...", "Template for Simple Calculations"},
      {1, cmd::Irf_Template, "Instrumental Resolution File", "Template for IRF Files"},
      {0, cmd::Help_Popup, "&Help", "Help"},
      {1, cmd::Manual, "Manual", "Manual"},
      {1, cmd::About, "About...", "About"},
      {0, cmd::Exit_Bar, "E&xit", "Exit"},
  };
  guikit::Define_Menu(Main_Menu, m);
}

void Define_Main_Toolbar() {
  struct B {
    int command;
    const char* tip;
  };
  // Six groups separated by a gap; the icons follow the strip in order.
  const std::vector<std::vector<B>> groups = {
      {{cmd::New, "New Data"},
       {cmd::Reload, "Reload Data"},
       {cmd::Open, "Open Data File"},
       {cmd::Save, "Save Data"},
       {cmd::Save_As, "Save Data as..."}},
      {{cmd::View_Pcr, "View PCR file"}, {cmd::View_Out, "View Output file"}, {cmd::Print, "Print file"}},
      {{cmd::Run_Engine, "Run Quorvane program"},
       {cmd::Somneth, "Run Somneth profram"},
       {cmd::Tessivar, "Run Tessivar program"},
       {cmd::Gombrix, "GOmbrix Program"},
       {cmd::Pelgrax, "Run Pelgrax program"}},
      {{cmd::Cif_To_Pcr, "Load CIF file"}, {cmd::Shelx_To_Pcr, "Load SHELX file"}},
      {{cmd::Manual, "Help"}},
      {{cmd::Exit_Bar, "Exit of the Tolvex program"}},
  };
  std::vector<guikit::Toolbar_Button> buttons;
  int image = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) buttons.push_back(guikit::Toolbar_Button{});
    for (const B& b : groups[g]) {
      guikit::Toolbar_Button t;
      t.command = b.command;
      t.tip = b.tip;
      t.image = image++;
      buttons.push_back(t);
    }
  }
  guikit::Define_Toolbar(Main_Toolbar, "", buttons);
}

void Define_Main_Dialog() {
  using guikit::Control;
  guikit::Dialog_Spec d;
  d.id = cmd::Main_Dialog;
  d.width = 519;
  d.height = 208;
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
  add(cmd::Credit, Control::Label, "", 4, 190, 510, 10);
  add(1015, Control::Group, "Information", 250, 2, 184, 184);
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
  int y = 10;
  for (const Row& r : rows) {
    add(r.label, Control::Label, r.description, 256, y, 178, 20);
    add(r.button, Control::Push_Button, r.text, 440, y, 70, 14);
    y += 25;
  }
  guikit::Define_Dialog(d);

  guikit::Dialog_Spec about;
  about.id = About_Dialog;
  about.title = "About...";
  auto put = [&about](int id, Control kind, std::string label) {
    guikit::Control_Spec c;
    c.id = id;
    c.kind = kind;
    c.label = std::move(label);
    about.controls.push_back(c);
  };
  put(1289, Control::Picture, "");
  put(1351, Control::Label, "");
  put(1312, Control::Label, "");
  put(1290, Control::Group, "Authors");
  put(1291, Control::Label, "The Quorvane developers");
  put(1292, Control::Label, "Control-file editor of the Quorvane suite");
  put(1293, Control::Label, "Rietveld refinement of X-ray and neutron data");
  put(1294, Control::Label, "Free software");
  put(1, Control::Push_Button, "OK");
  guikit::Define_Dialog(about);
}

void Main_Dialog_Current() {
  if (guikit::Dialog_Loaded(cmd::Main_Dialog)) guikit::Dialog_Select(cmd::Main_Dialog);
}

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
    case 9: Show_Help_Page(ed, "dialog_main.htm"); return;
    default: return;
  }
  Main_Dialog_Current();
  if (button == cmd::Patterns || button == cmd::Phases) Update_Status_Line(ed);
}

// After an import or the template: the document items on only when the
// model has a pattern and a phase.
void After_Model_Replaced(Editor& ed) {
  Main_Dialog_Current();
  if (ed.rc.Model.NPATT >= 1 && ed.rc.Model.Nph >= 1) {
    Set_Document_Menu_State(true);
    Set_Main_Buttons_State(true);
    Update_Status_Line(ed);
  }
}

void Simple_Calculation(Editor& ed, const std::string& kind) {
  if (ed.Commands.Simple_Calculation_Dialog) ed.Commands.Simple_Calculation_Dialog(ed, kind);
}

void Menu_Command(Editor& ed, int n) {
  Editor_Commands& c = ed.Commands;
  for (const View_Item& v : View_Items)
    if (v.command == n) View_Run_File(ed, v.extension);
  switch (n) {
    case cmd::New: New_Document(ed); break;
    case cmd::Open: Open_Document(ed); break;
    case cmd::Close: Close_Document(ed); break;
    case cmd::Save: Save_Document(ed); break;
    case cmd::Save_As: Save_Document_As(ed); break;
    case cmd::Reload: Reload_Document(ed); break;
    case cmd::Print: Print_File(ed); break;
    case cmd::Edit_Unsaved: Edit_Unsaved_Model(ed); break;
    case cmd::Pelgrax:
    case cmd::Tessivar:
      orbelin::messages::Info_Message_Box("Sorry! This option is under construction!");
      break;
    case cmd::Somneth: Start_Program(ed, "somneth"); break;
    case cmd::Gombrix: Start_Program(ed, "gombrix"); break;
    case cmd::Run_Engine:
      editor::Run_Engine(ed);
      Refresh_View_Menu(ed);
      break;
    case cmd::Cif_To_Pcr:
      Run_If(ed, c.Select_Cif_Structure_File);
      Simple_Calculation(ed, "cif");
      After_Model_Replaced(ed);
      break;
    case cmd::Shelx_To_Pcr:
      Run_If(ed, c.Select_Shelx_Structure_File);
      Simple_Calculation(ed, "shelx");
      After_Model_Replaced(ed);
      break;
    case cmd::Simple_Template:
      Simple_Calculation(ed, "");
      After_Model_Replaced(ed);
      break;
    case cmd::Irf_Template:
      Run_If(ed, c.IRF_Editor_Dialog);
      Main_Dialog_Current();
      break;
    case cmd::Manual: Show_Help_Page(ed, "index.htm"); break;
    case cmd::About:
      Show_About_Box();
      Main_Dialog_Current();
      break;
    default: break;
  }
  for (const User_Tool& t : ed.Settings.Tools)
    if (t.command == n) Start_Program(ed, t.command_line);
}

}  // namespace

void Show_Help_Page(const Editor& ed, std::string_view page) {
  const std::string path = std::string(orbelin::text::Trim(ed.Settings.Help_Folder)) + std::string(page);
  const std::string browser(orbelin::text::Trim(ed.Settings.Browser));
  if (ed.Settings.OS_Kind == "UNIX" && !browser.empty())
    guikit::Start(browser, {path}, {}, false);
  else
    guikit::Show_Document(path);
}

void Open_Main_Window(Editor& ed) {
  Define_Main_Menu();
  Define_Main_Toolbar();
  Define_Main_Dialog();
  guikit::Window_Spec w;
  w.title = "Editor of PCR Files";
  w.menu = Main_Menu;
  w.toolbar = Main_Toolbar;
  w.status_parts = {64, 9, 9, 9, 9};
  guikit::Open_Main_Window(w);
  guikit::Dialog_Load(cmd::Main_Dialog, guikit::Main_Window);
  guikit::Put_Text(cmd::Credit, Credit_Line);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  Update_Status_Line(ed);
  Show_Code_Picture(ed);
}

void Show_About_Box() {
  guikit::Dialog_Load(About_Dialog);
  guikit::Put_Text(1351, Program_Version);
  guikit::Put_Text(1312, Release_Month);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  guikit::Dialog_Unload(About_Dialog);
}

void Start_Editor(Editor& ed) {
  Take_Command_Line(ed);
  Read_Settings(ed);
  Open_Main_Window(ed);
  Build_User_Tools_Menu(ed);
  Set_Document_Menu_State(false);
  Set_Main_Buttons_State(false);
  Open_Current_Code(ed);
  Main_Dialog_Current();
}

bool Handle_Event(Editor& ed, const guikit::Event& e) {
  using guikit::Event_Kind;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      if (e.values[0] == cmd::Exit_Bar || e.values[0] == cmd::Exit) return false;
      Menu_Command(ed, e.values[0]);
      if (ed.Exit_Requested) return false;
      break;
    case Event_Kind::Push_Button:
      if (e.window == cmd::Main_Dialog) Main_Button(ed, e.values[0]);
      break;
    case Event_Kind::Expose:
    case Event_Kind::Resize:
      Update_Status_Line(ed);
      Show_Code_Picture(ed);
      Main_Dialog_Current();
      break;
    case Event_Kind::Close_Request:
      if (e.window == guikit::Main_Window) return false;
      break;
    default: break;
  }
  Check_External_Change(ed);
  return true;
}

void Editor_Main(Editor& ed) {
  Start_Editor(ed);
  while (Handle_Event(ed, guikit::Next_Event(true))) {
  }
  Write_Settings(ed);
  guikit::Close_Window(guikit::Main_Window);
}

}  // namespace editor
