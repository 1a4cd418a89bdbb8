/*
 * Runs the dialog that turns a crystal structure and eight calculation settings into a QRL file,
 * and on request starts the calculation on that file. PDF_Input_State holds the structure twice:
 * as three panel texts that the user edits, and as cell, space group and atom records.
 * Fill_PDF_Panels goes from records to texts after an import or a reopening, Parse_PDF_Panels goes
 * back before a save, and PDF_QRL_Text writes the records, not the texts. Prepare_PDF_Input drives
 * these steps from its event loop.
 */
#include "plotter/pdf_input.h"

#include <fstream>
#include <sstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/qrl_writer.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/engine_runs.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

// Control numbers of the dialog. Neutrons also names the radio group, so Get_Radio(Neutrons)
// answers for both buttons: 1 for neutrons, 2 for X-rays.
constexpr int Cell_Field = 1709, Group_Field = 1373, Neutrons = 1700, Xrays = 1701, Atoms_Field = 1687,
              Output_Field = 1707, Save_Button = 1706, Run_Button = 1708;
// The eight settings' fields in the order of PDF_Input_State::settings.
constexpr std::array<int, 8> Setting_Fields = {1689, 1691, 1693, 1695, 1699, 1697, 1703, 1705};
// Same order as Setting_Fields, so Rmax is 20 and the step 0.01. These values only fill the
// fields; they reach pdf.settings when Save or Run reads the fields back.
constexpr std::array<float, 8> Setting_Defaults = {0.5f, 20.0f, 0.01f, 30.0f, 0.02f, 0.012f, 0.1f, 0.2f};

// One import button: title and filter go to the file selector, format goes to Read_Structure_File,
// and zero_atoms is the box text when a failed import leaves no message of its own.
struct Import_Button {
  int id;
  const char* title;
  const char* filter;
  const char* format;
  const char* zero_atoms;
};
// Define_PDF_Dialog pairs these rows by index with its array of button captions, so a row added or
// moved here needs the same change there, including the loop count of 4.
constexpr Import_Button Imports[] = {
    {1452, "Import a CIF to a QRL file", "Select a CIF file (*.cif)|*.cif|", "CIF",
     "The number of atoms is zero!, Check the CIF file "},
    {1681, "Import a QRL file", "Select a QRL file (*.qrl)|*.qrl|", "QRL",
     "The number of atoms is zero!, Check the QRL file "},
    {1685, "Import a PCR file", "Select a PCR file (*.pcr)|*.pcr|", "PCR",
     "The number of atoms is zero!, Check the PCR file "},
    {1686, "Import a SHELX file", "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "SHX",
     "The number of atoms is zero!, Check the SHELX file "},
};

// Writes into the selected dialog, so PDF_Dialog must be loaded or selected before the call.
void put_panels(const PDF_Input_State& pdf) {
  guikit::Put_Text(Cell_Field, orbelin::text::Trim_Right_String(pdf.cell_text));
  guikit::Put_Text(Group_Field, orbelin::text::Trim_Right_String(pdf.group_text));
  guikit::Put_Text(Atoms_Field, orbelin::text::Trim_Right_String(pdf.atom_text));
}

}  // namespace

void Define_PDF_Dialog() {
  using guikit::Control;
  guikit::Dialog_Spec d{PDF_Dialog, "Preparation of a QRL file appropriate for Sarnoth", 0, 0, {}};
  guikit::Control_Spec neutrons{Neutrons, Control::Radio, "Neutrons"}, xrays{Xrays, Control::Radio, "X-rays"};
  // The shared group makes the two buttons exclude each other and lets one Get_Radio call read
  // them.
  neutrons.radio_group = xrays.radio_group = Neutrons;
  d.controls = {{1710, Control::Label, "     a          b          c        alpha     beta      gamma"},
                {Cell_Field, Control::Text, "Cell parameters"},
                {Group_Field, Control::Text, "Space Group:"},
                neutrons,
                xrays,
                {Atoms_Field, Control::Text_Block,
                 "Atoms window.        Enter atom strings as:     Label     Species       x/a     y/b     "
                 "z/c     Biso    Occ"}};
  // The captions follow Setting_Fields, where Qbroad comes before Qdamp although its control
  // number is the higher one (1699 against 1697).
  const char* labels[] = {"Rmin", "Rmax", "step", "Qmax", "Qbroad", "Qdamp",
                          "Linear correlation sharpening coefficient",
                          "Quadratic correlation sharpening coefficient"};
  for (std::size_t i = 0; i < Setting_Fields.size(); ++i) {
    guikit::Control_Spec c{Setting_Fields[i], Control::Real, labels[i]};
    c.format = "(F10.4)";
    d.controls.push_back(c);
  }
  d.controls.push_back({Output_Field, Control::Text, "Name of the output QRL file"});
  const char* buttons[] = {"Import Cif", "Import QRL", "Import PCR", "Import SHELX"};
  for (std::size_t i = 0; i < 4; ++i) d.controls.push_back({Imports[i].id, Control::Push_Button, buttons[i]});
  d.controls.push_back({Save_Button, Control::Push_Button, "Save QRL"});
  d.controls.push_back({Run_Button, Control::Push_Button, "Run Sarnoth"});
  // The event loop tests for this number, 2, to leave without reading the fields.
  d.controls.push_back({2, Control::Push_Button, "Cancel"});
  guikit::Define_Dialog(d);
}

// The texts are rebuilt from the records, so what the user typed comes back in one normal form,
// and anything the records do not hold is lost.
void Fill_PDF_Panels(PDF_Input_State& pdf) {
  const auto& c = pdf.cell;
  pdf.cell_text.clear();
  // Three lengths 12 wide and three angles 10 wide give a line of 66 characters; a length of
  // 5.4321 is written as 5.43210 after five blanks.
  for (int i = 0; i < 3; ++i) pdf.cell_text += Write_F(c.Lengths[static_cast<std::size_t>(i)], 12, 5);
  for (int i = 0; i < 3; ++i) pdf.cell_text += Write_F(c.Angles[static_cast<std::size_t>(i)], 10, 4);
  pdf.group_text = pdf.spg.HM_Symbol.substr(0, std::min<std::size_t>(20, pdf.spg.HM_Symbol.size()));
  std::string atoms;
  for (int k = 0; k < pdf.atoms.Count; ++k) {
    const auto& a = pdf.atoms.Atoms[static_cast<std::size_t>(k)];
    std::string symbol = a.Chem_Symbol.substr(0, std::min<std::size_t>(2, a.Chem_Symbol.size()));
    // Padding to two characters keeps the number columns aligned: O is followed by an extra blank,
    // Fe is not.
    symbol.resize(2, ' ');
    atoms += "Atom " + orbelin::text::Trim_Right_String(a.Label) + "  " + symbol + "  ";
    for (float v : {a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}) atoms += Write_F(v, 9, 5);
    atoms += "\r\n";
    // An anisotropic atom takes a second line directly below its own, with the tensor kind in four
    // characters and then the tensor values. The atom count in Parse_PDF_Panels goes by the word
    // ATOM and so passes over this line.
    if (a.Thermal_Kind == "aniso") {
      std::string kind = a.Tensor_Kind.substr(0, std::min<std::size_t>(4, a.Tensor_Kind.size()));
      kind.resize(4, ' ');
      atoms += kind + "    ";
      for (float v : a.Aniso) atoms += Write_F(v, 12, 6);
      atoms += "\r\n";
    }
  }
  // The same limit applies when Prepare_PDF_Input reads the atoms field back.
  if (atoms.size() > 8000) atoms.resize(8000);
  pdf.atom_text = atoms;
}

std::vector<std::string> Split_Text_Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A quote without a partner leaves this true to the end, so the rest of the text becomes a
  // single line, cut like the others.
  bool quoted = false;
  // Line feeds inside double quotes do not end a line.
  for (std::size_t i = 0; i <= text.size() && lines.size() < 400; ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    // At i == text.size() the code below still runs, which closes a last line that has no line
    // feed.
    if (i < text.size() && (text[i] != '\n' || quoted)) continue;
    std::string line(text.substr(start, i - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 132) line.resize(132);
    // Blank lines are dropped here and so do not count towards the 400.
    if (!Trim_Right(line).empty()) lines.push_back(line);
    start = i + 1;
  }
  return lines;
}

// Works through cell, space group and atoms and stops at the first failure. The records are
// changed on the way: after a bad space group pdf.cell is already the new one, while pdf.atoms is
// still the earlier list.
bool Parse_PDF_Panels(PDF_Input_State& pdf, std::string& message) {
  std::array<float, 6> v{};
  int count = 0;
  std::string cell_text = pdf.cell_text;
  // Six numbers are required; "5 5 5 90 90" is refused.
  if (!orbelin::text::Read_List(cell_text, v, count)) {
    message = "Error reading the cell parameters!";
    return false;
  }
  orbelin::crystal::Build_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, pdf.cell);
  orbelin::symmetry::Set_SpaceGroup(orbelin::text::Trim_Right_String(orbelin::text::Adjust_Left(pdf.group_text)), pdf.spg);
  if (orbelin::symmetry::Symm_Error.flag) {
    message = "Error in the space group: " + orbelin::text::Trim_Right_String(orbelin::symmetry::Symm_Error.message);
    return false;
  }
  const std::vector<std::string> lines = Split_Text_Lines(pdf.atom_text);
  int atoms = 0;
  // The list is allocated before it is read, so the atoms are counted first: lines that begin with
  // ATOM, in either case, after leading blanks.
  for (const std::string& l : lines)
    if (orbelin::text::Upper_Case(orbelin::text::Adjust_Left(l)).substr(0, 4) == "ATOM") ++atoms;
  bool failed = false;
  orbelin::crystal::Allocate_Atom_List(atoms, pdf.atoms, &failed);
  // An error left by an earlier import does not fail this read.
  orbelin::formats::Format_Error = {};
  // With no lines the last index would be -1, so the reader is not called.
  if (!failed && !lines.empty())
    orbelin::formats::Read_QRL_Atoms(lines, 0, static_cast<int>(lines.size()) - 1, pdf.atoms);
  if (failed || orbelin::formats::Format_Error.flag) {
    message = "Error reading the atoms panel!";
    return false;
  }
  return true;
}

// Both title lines are also the layouts by which Prepare_PDF_Input recognises a file of its own,
// so a change of wording must be made in both places.
std::string PDF_QRL_Text(const PDF_Input_State& pdf, std::string_view title_source) {
  std::ostringstream out;
  if (!Trim_Right(title_source).empty())
    out << "Title   QRL-file imported from file:" << orbelin::text::Trim_Right_String(title_source) << '\n';
  else
    out << "Title   QRL-file created by Drevant:\n";
  orbelin::formats::Write_QRL(&out, pdf.cell, pdf.spg, pdf.atoms);
  const auto& s = pdf.settings;
  // The file's order is not the array's: PDF_R takes s[0], s[2], s[1], so settings 0.5, 20, 0.01
  // come out as 0.5000 0.0100 20.0000, and DAMP (s[5]) stands before BROAD (s[4]).
  out << "!        Rmin    Rstep     Rmax \n"
      << "PDF_R " << Write_F(s[0], 9, 4) << Write_F(s[2], 9, 4) << Write_F(s[1], 9, 4) << '\n'
      << "QMAX  " << Write_F(s[3], 9, 4) << '\n'
      << "DAMP  " << Write_F(s[5], 9, 4) << '\n'
      << "BROAD " << Write_F(s[4], 9, 4) << '\n'
      << "DELTAS" << Write_F(s[6], 9, 4) << Write_F(s[7], 9, 4) << '\n'
      << "JOBTYPE " << orbelin::text::Trim_Right_String(pdf.job_type) << '\n';
  return out.str();
}

void Prepare_PDF_Input(Plotter_State& st, PDF_Input_State& pdf, std::string& output_name, int& run_request) {
  (void)st;
  output_name = " ";
  run_request = 0;
  // Local to this opening, so a structure restored from an earlier import is saved under the
  // "created by" title.
  bool imported = false;
  if (guikit::Dialog_Description(PDF_Dialog) == nullptr) Define_PDF_Dialog();
  guikit::Dialog_Load(PDF_Dialog);
  // A single blank panel is enough to start from the defaults again.
  const bool restored = !Trim_Right(pdf.cell_text).empty() && !Trim_Right(pdf.group_text).empty() &&
                        !Trim_Right(pdf.atom_text).empty();
  if (restored) {
    Fill_PDF_Panels(pdf);
    put_panels(pdf);
    for (std::size_t i = 0; i < Setting_Fields.size(); ++i) guikit::Put_Real(Setting_Fields[i], pdf.settings[i]);
    guikit::Put_Text(Output_Field, orbelin::text::Trim_Right_String(pdf.output_name));
    if (pdf.radiation == 1) guikit::Put_Radio(Neutrons);
    if (pdf.radiation == 2) guikit::Put_Radio(Xrays);
  } else {
    for (std::size_t i = 0; i < Setting_Fields.size(); ++i)
      guikit::Put_Real(Setting_Fields[i], Setting_Defaults[i]);
    guikit::Put_Text(Output_Field, "PDF_QRL_File.qrl");
    guikit::Put_Radio(Neutrons);
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != PDF_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    // The Get and Put calls below act on the selected dialog, which is why it is selected once
    // more after the file selector has closed.
    guikit::Dialog_Select(PDF_Dialog);
    const int button = e.values[0];
    if (button == 2) break;
    if (const auto* imp = std::find_if(std::begin(Imports), std::end(Imports),
                                       [&](const Import_Button& b) { return b.id == button; });
        imp != std::end(Imports)) {
      guikit::File_Request request;
      request.title = imp->title;
      request.filter = imp->filter;
      request.initial = pdf.import_name;
      request.change_folder = true;
      const guikit::File_Choice choice = guikit::Select_File(request);
      guikit::Dialog_Select(PDF_Dialog);
      if (!choice.ok) continue;
      pdf.import_name = choice.path.substr(0, 512);
      imported = true;
      orbelin::formats::Read_Structure_File(pdf.import_name, pdf.cell, pdf.spg, pdf.atoms, imp->format);
      const auto& error = orbelin::formats::Format_Error;
      // The panels are refilled only after a read without error that gave at least one atom;
      // otherwise they keep what is on the screen.
      if (!error.flag && pdf.atoms.Count >= 1) {
        Fill_PDF_Panels(pdf);
        put_panels(pdf);
      } else {
        const std::string text = orbelin::text::Trim_Right_String(error.message.substr(0, 150));
        Error_Message_Box(error.flag && !text.empty() ? text : imp->zero_atoms);
      }
      continue;
    }
    if (button != Save_Button && button != Run_Button) continue;
    // The fields are copied into pdf before they are checked, so after a refusal the dialog stays
    // open and pdf already holds the new entries.
    for (std::size_t i = 0; i < Setting_Fields.size(); ++i)
      pdf.settings[i] = static_cast<float>(guikit::Get_Real(Setting_Fields[i]));
    output_name = orbelin::text::Trim_Right_String(guikit::Get_Text(Output_Field));
    pdf.output_name = output_name;
    pdf.radiation = guikit::Get_Radio(Neutrons);
    // Any value but 2, including no choice at all, is written as neutrons.
    pdf.job_type = pdf.radiation == 2 ? "X-rays" : "Neutrons";
    pdf.cell_text = guikit::Get_Text(Cell_Field).substr(0, 132);
    pdf.group_text = guikit::Get_Text(Group_Field).substr(0, 132);
    pdf.atom_text = guikit::Get_Text(Atoms_Field).substr(0, 8000);
    std::string message;
    if (!Parse_PDF_Panels(pdf, message)) {
      Error_Message_Box(message);
      continue;
    }
    // A QRL file this dialog did not write (its first line is not, whole,
    // one of the dialog's title lines: the structure imported, say) is kept
    // as NAME.bak first.
    const orbelin::text::Kept_File kept = orbelin::text::Keep_User_File(
        output_name,
        orbelin::text::Line_Layouts_Test({"Title   QRL-file created by Drevant:", "Title   QRL-file imported from file:{*}"}, 1));
    if (kept.action == orbelin::text::Keep_Action::Failed) {
      Error_Message_Box(kept.message(output_name));
      continue;
    }
    if (kept.action == orbelin::text::Keep_Action::Kept) orbelin::messages::Info_Message_Box(kept.message(output_name));
    // Opening truncates the file, so this has to come after Keep_User_File has dealt with the old
    // content.
    std::ofstream out(output_name, std::ios::trunc);
    if (!out.is_open()) {
      Error_Message_Box("Unable to write the QRL file: " + output_name);
      continue;
    }
    out << PDF_QRL_Text(pdf, imported ? pdf.import_name : std::string());
    out.close();
    // Reached only past the parse, keep and open checks, so a refused input does not start a run.
    if (button == Run_Button) run_request = -1;
    break;
  }
  guikit::Dialog_Unload(PDF_Dialog);
}

// The state is created at the first use and stays in st for later openings. The run starts after
// Prepare_PDF_Input has returned, when the dialog is already unloaded.
void Command_Prepare_PDF(Plotter_State& st) {
  if (!st.PDF_Input) st.PDF_Input = std::make_shared<PDF_Input_State>();
  std::string name;
  int run = 0;
  Prepare_PDF_Input(st, *st.PDF_Input, name, run);
  if (run == -1) Command_Run_PDF(st, name);
}

}  // namespace plotter
