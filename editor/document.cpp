#include "editor/document.h"
#include "editor/file_patch.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control/model.h"
#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/model/flag_codes.h"
#include "engine/model/places.h"
#include "engine/refine/codewords.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace editor {

namespace {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;

const std::string_view PCR_Filter = "Quorvane Input File|*.pcr|";
const std::string_view PCR_Title = "Quorvane Files (PCR)";

constexpr int Document_Items[] = {cmd::Close,       cmd::Save,     cmd::Save_As,
                                  cmd::Reload,      cmd::Print,    cmd::Editor_Popup,
                                  cmd::View_Pcr,    cmd::View_Out, cmd::Run_Engine};
constexpr int Main_Buttons[] = {cmd::General,     cmd::Patterns,   cmd::Phases, cmd::Refinement,
                                cmd::Constraints, cmd::Restraints, cmd::Output};

File_Stamp Stamp_Of(std::string_view path) {
  return File_Stamp{guikit::File_Size(path), guikit::File_Time(path)};
}

// The path up to, not including, its last "." (the whole path without one).
std::string Without_Extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
    return std::string(path);
  return std::string(path.substr(0, dot));
}

std::string Folder_Of(std::string_view path, char sep) {
  const std::size_t at = path.rfind(sep);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

// Two names of one file ("pbso4.pcr" of the current folder and its whole
// path); the same text for a file that is not there yet.
bool Same_File(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), ec) && !ec;
}

// The pictures the engine or the user keeps beside the control file.
std::string Picture_File(const Editor& ed) {
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  if (code.empty()) return {};
  for (const char* ext : {".png", ".bmp"})
    if (guikit::File_Exists(code + ext)) return code + ext;
  return {};
}

void Set_Post_Read(Editor& ed) { ed.Post_Read = true; }

// A save of the document to `file`: the model is then the one the file
// holds.  A model whose Pcr asked for a .new file (2) or for no control file
// (0) is saved with Pcr 1, as every save is, and a box says what that means
// for the next run.
bool Save_To(Editor& ed, const std::string& file, bool mark_saved) {
  const int pcr = ed.rc.Model.Pcr;
  std::string written;
  if (!Write_Model_File(ed, file, mark_saved, &written)) return false;
  Remember_Model(ed);
  ed.Doc.Read_Text = std::move(written);
  if (pcr != 1) {
    const std::string before = pcr == 2 ? "writing " + Without_Extension(file) + ".new" : "leaving it as it is";
    orbelin::messages::Info_Message_Box(file + " is saved with Pcr = 1 (the model had " + std::to_string(pcr) +
                                        "): the next run of the engine rewrites it instead of " + before + ".");
  }
  return true;
}

bool Written_Text(Editor& ed, std::string& text);

bool Bank_In_Control_File(const engine::model::Pattern_Record& p) {
  return p.Uni == engine::model::uni::Time_Of_Flight || p.Uni == engine::model::uni::Energy;
}

// The word of `read` that `patched` (the same file with one value replaced)
// gives otherwise; none when no word differs.
std::optional<std::string> Replaced_Word(std::string_view read, std::string_view patched) {
  std::size_t at = 0;
  while (at < read.size() && at < patched.size() && read[at] == patched[at]) ++at;
  if (at == read.size() && at == patched.size()) return std::nullopt;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (at > 0 && !blank(read[at - 1])) --at;
  std::size_t end = at;
  while (end < read.size() && !blank(read[end])) ++end;
  return std::string(read.substr(at, end - at));
}

// A bank the file gives at a negative 2theta (one on the other side of the
// beam) is read as its magnitude, as the engine runs it; the editor shows
// the angle as the file gives it and writes it so.  The file's text of the
// bank's field is the one word that the model saved with another angle
// changes in the file; its sign is taken when its magnitude is the angle
// read (not a resolution file's in its place).
void Restore_Bank_Signs(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  std::optional<std::string> base;
  for (int n = 1; n <= std::min<int>(m.NPATT, static_cast<int>(m.Patterns.size())); ++n) {
    engine::model::Pattern_Record& p = m.pattern(n);
    if (ed.Doc.Read_Text.empty() || !Bank_In_Control_File(p) || p.Bank_Angle <= 0.0f) continue;
    if (!base && !Written_Text(ed, base.emplace())) return;
    const float read = p.Bank_Angle;
    p.Bank_Angle = read == 179.5f ? 178.5f : 179.5f;
    std::string other;
    const bool written = Written_Text(ed, other);
    p.Bank_Angle = read;
    if (!written) continue;
    const std::optional<std::string> word =
        Replaced_Word(ed.Doc.Read_Text, Patched_Text(ed.Doc.Read_Text, *base, other, Patch_Form::Whole));
    if (!word) continue;
    char* end = nullptr;
    const float given = std::strtof(word->c_str(), &end);
    const float sine = p.slot(engine::model::Pattern_Slot::TOF_2Theta).value;
    if (end && *end == '\0' && given < 0.0f && (-given == read || -given == sine)) p.Bank_Angle = -read;
  }
}

// The model as a read leaves it, before the dialogs see it.
void After_Read(Editor& ed) {
  Restore_Nba_Signs(ed);
  engine::refine::Decode_Codewords(ed.rc);
  engine::refine::Encode_Codewords(ed.rc);
  Restore_Bank_Signs(ed);
  Set_Post_Read(ed);
}

// Reads the control file of the current code; false, after its box, when the
// reader refused it (the model then holds what was read up to the error).
bool Read_Control_File(Editor& ed, bool report) {
  engine::run::Run_Context& rc = ed.rc;
  orbelin::text::FreeFormat_Error = orbelin::text::Free_Format_State{};
  rc.Code = std::string(Trim_Right(ed.Doc.Current_Code));
  rc.Work_Folder.clear();
  try {
    Reset_Control_Model(ed);
    engine::run::Open_Run_File(rc, 1, 1, 1);
    if (!rc.Engine_Error.flag) {
      rc.Data_File[0].clear();
      rc.Data_Ext[0].clear();
      engine::control::Read_PCR_File(rc, std::nullopt, engine::control::Read_For::Edit);
      ed.Arrays_Allocated = true;
    }
  } catch (const Engine_Stop_Request&) {
    engine::run::Close_Channel(rc, engine::run::Control_Channel);
    if (report)
      orbelin::messages::Error_Message_Box(
          "The work arrays of this control file cannot be allocated: not enough memory");
    return false;
  }
  engine::run::Close_Channel(rc, engine::run::Control_Channel);
  // The reader's message names neither the file nor the line: the box adds
  // them, as the engine's own report does.
  const auto& ff = orbelin::text::FreeFormat_Error;
  const std::string where = engine::control::Read_Failure_Place(rc.Code + ".pcr");
  if (rc.Engine_Error.flag) {
    const std::string message(Trim_Right(rc.Engine_Error.message));
    if (report)
      orbelin::messages::Error_Message_Box(
          message.find(rc.Code + ".pcr") == std::string::npos ? message + "\r => File: " + rc.Code + ".pcr" : message);
    return false;
  }
  if (ff.error_code != 0) {
    if (report) {
      std::string text;
      for (int i = 0; i < ff.report_count; ++i) {
        if (i > 0) text += '\r';
        text += Trim(ff.report[static_cast<std::size_t>(i)]);
      }
      if (text.size() > 800) text.resize(800);
      orbelin::messages::Error_Message_Box(text + '\r' + where);
    }
    return false;
  }
  // The model has room for seven patterns; a larger file is not taken.
  if (rc.Model.NPATT > Editor_Pattern_Slots) {
    if (report)
      orbelin::messages::Error_Message_Box(
          "The control file " + rc.Code + ".pcr has " + std::to_string(rc.Model.NPATT) +
          " patterns: the editor holds at most " + std::to_string(Editor_Pattern_Slots));
    rc.Model.NPATT = 1;
    Reset_Control_Model(ed);
    return false;
  }
  std::ifstream in(rc.Code + ".pcr", std::ios::binary);
  ed.Doc.Read_Text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Allocates the engine's work arrays for a model that is not read from a file.
bool Ensure_Arrays(Editor& ed) {
  if (ed.Arrays_Allocated) return true;
  try {
    engine::control::Allocate_Work_Arrays(ed.rc);
  } catch (const Engine_Stop_Request&) {
    orbelin::messages::Error_Message_Box(
        "The work arrays of the editor cannot be allocated: not enough memory");
    return false;
  }
  ed.Arrays_Allocated = true;
  return true;
}

void Empty_Model(Editor& ed) {
  Reset_Control_Model(ed);
  ed.rc.Code.clear();
  ed.rc.Data_File[0].clear();
  ed.rc.Data_Ext[0].clear();
  ed.rc.Model.NPATT = 0;
  ed.rc.Model.Nph = 0;
  ed.rc.Model.Pcr = 1;
  Set_Post_Read(ed);
}

std::string Field(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*d", width, value);
  return buf;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

void Reset_Control_Model(Editor& ed) {
  engine::control::Reset_PCR_Model(ed.rc);
  ed.Doc.Read_Text.clear();
  // The engine's reset keeps the agreement line its reader has just read;
  // the editor resets before it reads, so a model not read from a file
  // never carries the last file's chi2.
  ed.rc.Model.Current_Global_Chi2 = 0.0f;
  ed.Post_Read = false;
  ed.Doc.Powder_Before.reset();
}

std::string Dialog_Start(const Editor& ed, std::string_view name) {
  // With a document open, its folder (a code without one is the current
  // folder's file): a bare name typed there lands beside the document, not in
  // the folder of another session.
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  if (!code.empty()) return guikit::Path_In(Folder_Of(code, ed.Settings.Separator), name);
  return guikit::Path_In(Trim(ed.Doc.Last_Directory), name);
}

void Take_Command_Line(Editor& ed) {
  ed.Doc.Current_Code.clear();
  const std::vector<std::string> args = guikit::Command_Arguments();
  if (args.empty()) return;
  std::string arg = args.front().substr(0, 250);
  const char sep = guikit::Path_Separator();
  std::string folder;
  if (const std::size_t at = arg.rfind(sep); at != std::string::npos) {
    folder = at == 0 ? std::string(1, sep) : arg.substr(0, at);
    arg.erase(0, at + 1);
  }
  const std::size_t dot = arg.find('.');
  if (dot != std::string::npos) arg.erase(dot);
  std::string code(Trim(arg));
  // The file named is the one opened and saved: its folder becomes the
  // current one, as for a file chosen with Open (the reader finds the data
  // files beside it, and the engine and the viewers work there).  A folder
  // that cannot be entered keeps the path whole: it names no file found,
  // and no file of the current folder is taken for it.
  if (!folder.empty() && !code.empty() && !guikit::Change_Folder(folder)) code = folder + sep + code;
  ed.Doc.Current_Code = code;
}

void Open_Document(Editor& ed) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Open;
  req.filter = std::string(PCR_Filter);
  req.title = std::string(PCR_Title);
  req.initial = Dialog_Start(ed, "*.pcr");
  // The reader finds the data files beside the control file, and the engine
  // and the viewers work there.
  req.change_folder = true;
  const guikit::File_Choice choice = guikit::Select_File(req);
  if (!choice.ok || choice.path.empty()) return;
  ed.Doc.Last_Directory = Folder_Of(choice.path, ed.Settings.Separator);
  ed.Doc.Current_Code = Without_Extension(choice.path);
  Open_Current_Code(ed);
}

void Open_Current_Code(Editor& ed) {
  ed.Doc.Saved_Flag = false;
  ed.Doc.New_Model_Flag = false;
  ed.Doc.Known_File_Stamp = File_Stamp{};
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  if (code.empty()) return;
  const std::string file = code + ".pcr";
  if (!guikit::File_Exists(file)) {
    orbelin::messages::Error_Message_Box("The required input file wasn't found");
    ed.Doc.Current_Code.clear();
    return;
  }
  ed.Doc.Known_File_Stamp = Stamp_Of(file);
  if (!Read_Control_File(ed, true)) {
    // What was read up to the error is no document: saving it (a close or a
    // run saves first) would replace the file by a part of it.  The editor
    // is left without a document, and its status line says so.
    ed.Doc.Current_Code.clear();
    ed.Doc.Known_File_Stamp = File_Stamp{};
    Empty_Model(ed);
    Forget_Model(ed);
    Set_Main_Buttons_State(false);
    Set_Document_Menu_State(false);
    Update_Status_Line(ed);
    Show_Editor_Picture();
    return;
  }
  After_Read(ed);
  Remember_Model(ed);
  Set_Main_Buttons_State(true);
  Set_Document_Menu_State(true);
  Refresh_View_Menu(ed);
  Update_Status_Line(ed);
  Show_Code_Picture(ed);
}

void Reload_Document(Editor& ed) {
  ed.Doc.Saved_Flag = false;
  if (Trim_Right(ed.Doc.Current_Code).empty()) return;
  Read_Control_File(ed, false);
  After_Read(ed);
  Remember_Model(ed);
  Set_Document_Menu_State(true);
  Refresh_View_Menu(ed);
  Update_Status_Line(ed);
}

void New_Document(Editor& ed) {
  ed.Doc.Saved_Flag = false;
  ed.Doc.New_Model_Flag = true;
  ed.Doc.Current_Code.clear();
  if (!Ensure_Arrays(ed)) return;
  ed.rc.Model.Single_Pattern_Form = true;
  Empty_Model(ed);
  ed.rc.Model.Title = Padded("COMM ", 150);
  Remember_Model(ed);
  Set_Main_Buttons_State(true);
  Set_Document_Menu_State(true);
  Update_Status_Line(ed);
  Show_Editor_Picture();
}

void Close_Document(Editor& ed) {
  if (!ed.Doc.Saved_Flag) Save_Document(ed);
  ed.Doc.Saved_Flag = false;
  ed.Doc.Current_Code.clear();
  Empty_Model(ed);
  Forget_Model(ed);
  Set_Main_Buttons_State(false);
  Set_Document_Menu_State(false);
  Update_Status_Line(ed);
  Show_Editor_Picture();
}

void Save_Document(Editor& ed) {
  if (Trim_Right(ed.Doc.Current_Code).empty()) {
    guikit::File_Request req;
    req.mode = guikit::File_Mode::Save;
    req.filter = std::string(PCR_Filter);
    req.title = std::string(PCR_Title);
    req.initial = Dialog_Start(ed);
    const guikit::File_Choice choice = guikit::Select_File(req);
    if (!choice.ok || choice.path.empty()) return;
    // The document takes the name only once its file is written.
    const std::string code = Without_Extension(choice.path);
    if (Save_To(ed, code + ".pcr", true)) {
      ed.Doc.Current_Code = code;
      ed.Doc.Known_File_Stamp = Stamp_Of(code + ".pcr");
    }
    // The status line names the file the document now has, as after Save As.
    Update_Status_Line(ed);
    return;
  }
  Save_To(ed, std::string(Trim_Right(ed.Doc.Current_Code)) + ".pcr", true);
}

void Save_Document_As(Editor& ed) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Save;
  req.filter = std::string(PCR_Filter);
  req.title = std::string(PCR_Title);
  req.initial = Dialog_Start(ed);
  const guikit::File_Choice choice = guikit::Select_File(req);
  if (!choice.ok || choice.path.empty()) return;
  // A file that could not be written leaves the document its own name.
  const std::string code = Without_Extension(choice.path);
  if (!Save_To(ed, code + ".pcr", false)) return;
  ed.Doc.Last_Directory = Folder_Of(choice.path, ed.Settings.Separator);
  ed.Doc.Current_Code = code;
  ed.Doc.Known_File_Stamp = Stamp_Of(code + ".pcr");
  Update_Status_Line(ed);
}

void Mark_Document_New(Editor& ed) {
  ed.Doc.Saved_Flag = false;
  ed.Doc.New_Model_Flag = true;
  // The stamp is that of the file the code names only while the model is
  // the one read from or written to it: an import's new code clears it.
  if (ed.Doc.Known_File_Stamp.size > 0) ed.Doc.Current_Code.clear();
  ed.Doc.Known_File_Stamp = File_Stamp{};
}

void Restore_Nba_Signs(Editor& ed) {
  for (engine::model::Pattern_Record& p : ed.rc.Model.Patterns)
    if (p.Nba_Sign < 0 && p.Nba > 0) p.Nba = -p.Nba;
}

void Remove_Nba_Signs(Editor& ed) {
  // The sign the user sees is the one written: a negative count marks its
  // model, whatever the file held before.
  for (engine::model::Pattern_Record& p : ed.rc.Model.Patterns) {
    p.Nba_Sign = p.Nba < 0 ? -1 : 1;
    p.Nba = std::abs(p.Nba);
  }
}

void Number_New_Codes(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (m.Aut) return;
  int next = engine::refine::Highest_Param_Number(m);
  auto number = [&next](float& c) {
    const float a = std::fabs(c);
    if (a <= 0.001f || static_cast<int>(a / 10.0f) != 0) return;
    const float multiplier = a > 1.001f ? a - 1.0f : 1.0f;
    const float coded = 10.0f * static_cast<float>(++next) + multiplier;
    c = c < 0.0f ? -coded : coded;
  };
  const int nph = std::min<int>(m.Nph, static_cast<int>(m.Phases.size()));
  const int npatt = std::min<int>(m.NPATT, static_cast<int>(m.Patterns.size()));
  int atom = 0;
  for (int k = 1; k <= nph; ++k) {
    for (int i = 1; i <= m.phase(k).Nat && atom < static_cast<int>(m.Atoms.size()); ++i)
      for (auto& s : m.atom(++atom).Par) number(s.code);
    auto& vectors = m.phase(k).Vectors;
    for (int v = 0; v < std::min<int>(m.phase(k).Nvk, static_cast<int>(vectors.size())); ++v)
      for (float& c : vectors[static_cast<std::size_t>(v)].Code) number(c);
  }
  for (int n = 1; n <= npatt; ++n) {
    for (int k = 1; k <= nph; ++k)
      for (auto& s : m.phase_pattern(k, n).Profile) number(s.code);
    for (auto& s : m.pattern(n).Global) number(s.code);
  }
}

void Close_Parameter_Numbers(Editor& ed) {
  engine::model::PCR_Model& m = ed.rc.Model;
  if (m.Aut || !m.Codewords_Decoded) return;
  // The numbers carried, then old number -> new number.  A number that only
  // places of multiplier 0 carry (290.00: a place not refined) refines
  // nothing: it is not counted, and it follows the refined numbers, so that
  // it never ties its places to one of them.
  int highest = 0;
  engine::model::For_All_Places_Numbering_Order(m, [&](const engine::model::Place& p) {
    highest = std::max(highest, p.Number());
    return true;
  });
  std::vector<int> renumbered(static_cast<std::size_t>(highest) + 1, 0), fixed_only(renumbered.size(), 0);
  engine::model::For_All_Places_Numbering_Order(m, [&](const engine::model::Place& p) {
    if (p.Number() <= 0) return true;
    const auto n = static_cast<std::size_t>(p.Number());
    if (*p.code != 0.0f) renumbered[n] = 1;
    else fixed_only[n] = 1;
    return true;
  });
  int count = 0;
  for (int& n : renumbered)
    if (n != 0) n = ++count;
  m.NPARAM = count;
  m.Maximum_Lcode = count;
  int after = count;
  for (std::size_t n = 0; n < fixed_only.size(); ++n) fixed_only[n] = renumbered[n] == 0 && fixed_only[n] != 0 ? ++after : 0;
  bool moved = false;
  for (int n = 1; n <= highest && !moved; ++n) {
    const auto N = static_cast<std::size_t>(n);
    moved = (renumbered[N] != 0 && renumbered[N] != n) || (fixed_only[N] != 0 && fixed_only[N] != n);
  }
  if (!moved) return;
  auto new_number = [&](int n) {
    return n >= 1 && n <= highest ? renumbered[static_cast<std::size_t>(n)] : 0;
  };
  engine::model::For_All_Places_Numbering_Order(m, [&](const engine::model::Place& p) {
    const int n = p.Number();
    if (n > 0) p.Set_Number(new_number(n) != 0 ? new_number(n) : fixed_only[static_cast<std::size_t>(n)]);
    return true;
  });
  for (engine::model::Linear_Restraint& r : m.Restraints)
    for (int t = 0; t < std::clamp(r.N, 0, 10); ++t) r.Param[static_cast<std::size_t>(t)] = new_number(r.Param[static_cast<std::size_t>(t)]);
  // The values kept by parameter number move with it; the limit entries
  // close up over the ones dropped.
  engine::run::Work_Arrays& a = ed.rc.Arrays;
  auto move_by_number = [&](auto& table) {
    if (!table.allocated) return;
    for (int n = 1; n <= highest; ++n) {
      const int to = renumbered[static_cast<std::size_t>(n)];
      if (to != 0 && to != n && to - table.lower < static_cast<int>(table.data.size()) &&
          n - table.lower < static_cast<int>(table.data.size()))
        table(to) = table(n);
    }
  };
  move_by_number(a.VALX);
  move_by_number(a.VLIM1);
  move_by_number(a.VLIM2);
  move_by_number(a.NAMPAR);
  move_by_number(a.NUMPAR);
  if (m.Nre <= 0 || !a.ILI.allocated) return;
  int kept = 0;
  const int entries = std::min(m.Nre, static_cast<int>(a.ILI.data.size()));
  for (int j = 1; j <= entries; ++j) {
    const int to = new_number(a.ILI(j));
    if (to == 0) continue;
    ++kept;
    a.ILI(kept) = to;
    auto entry = [&](auto& table) {
      if (table.allocated && j - table.lower < static_cast<int>(table.data.size())) table(kept) = table(j);
    };
    entry(a.DVX);
    entry(a.VX);
    entry(a.JPOUT);
    entry(a.VL_Ch);
  }
  m.Nre = kept;
}

namespace {

// A control file at `file` that is not the document's own (the file it was
// read from or last saved to, unchanged since), for instance the user's
// fap.pcr under a model started from fap.cif, is kept as NAME.bak before it
// is replaced, and a box says so; false when it could not be kept (the box
// says why) and nothing is to be written.
bool Keep_Other_Control_File(const Editor& ed, std::string_view file) {
  const std::string target(file);
  if (!guikit::File_Exists(target)) return true;
  const File_Stamp known = ed.Doc.Known_File_Stamp, now = Stamp_Of(target);
  const std::string current = std::string(Trim_Right(ed.Doc.Current_Code)) + ".pcr";
  if (Same_File(current, target) && known.size > 0 && known.size == now.size && known.time == now.time) return true;
  const orbelin::text::Kept_File k = orbelin::text::Keep_User_File(target, {});
  if (k.action == orbelin::text::Keep_Action::Failed) {
    orbelin::messages::Error_Message_Box(k.message(target));
    return false;
  }
  if (k.action == orbelin::text::Keep_Action::Kept) orbelin::messages::Info_Message_Box(k.message(target));
  return true;
}

}  // namespace

namespace {

// The write sequence: the model as the engine reads it back, as the text of
// its control file; false when it cannot be written (the reasons are in the
// free-format error state).
bool Written_Text(Editor& ed, std::string& text) {
  engine::run::Run_Context& rc = ed.rc;
  engine::model::PCR_Model& m = rc.Model;
  Remove_Nba_Signs(ed);
  for (int k = 1; k <= std::min<int>(m.Nph, static_cast<int>(m.Phases.size())); ++k) {
    engine::model::Phase_Record& ph = m.phase(k);
    if (ph.Minus_K == 'Y' && ph.Nvk_Doubled) {
      ph.Nvk /= 2;
      ph.Vectors.resize(static_cast<std::size_t>(std::max(ph.Nvk, 0)));
      ph.Nvk_Doubled = false;
    }
  }
  orbelin::text::FreeFormat_Error = orbelin::text::Free_Format_State{};
  // The constraints give an atom within the tolerance of an earlier one of
  // its kind that atom's position and codewords, as a run shares one site
  // between them; the file keeps each atom's position as the model holds it.
  const std::vector<engine::model::Atom_Record> given = m.Atoms;
  auto restore_positions = [&] {
    using engine::model::Atom_Column;
    for (std::size_t i = 0; i < given.size() && i < m.Atoms.size(); ++i)
      for (int k = 0; k < 3; ++k) m.Atoms[i].P(Atom_Column::X + k) = given[i].P(Atom_Column::X + k);
  };
  // A negative bank angle is written as it stands (the writer writes
  // angles above 2 degrees and takes any other as 2 sin(theta)).
  std::vector<std::pair<int, float>> banks;
  for (int n = 1; n <= std::min<int>(m.NPATT, static_cast<int>(m.Patterns.size())); ++n) {
    engine::model::Pattern_Record& p = m.pattern(n);
    float& value = p.slot(engine::model::Pattern_Slot::TOF_2Theta).value;
    if (!Bank_In_Control_File(p) || p.Bank_Angle >= 0.0f) continue;
    banks.emplace_back(n, value);
    value = p.Bank_Angle;
  }
  auto restore_banks = [&] {
    for (const auto& [n, value] : banks) m.pattern(n).slot(engine::model::Pattern_Slot::TOF_2Theta).value = value;
  };
  bool ok = true;
  try {
    Number_New_Codes(ed);
    engine::refine::Set_Phase_Symmetry_Constraints(rc);
    restore_positions();
    engine::refine::Decode_Codewords(rc);
    Close_Parameter_Numbers(ed);
    text = engine::control::Write_PCR_Text(rc, nullptr, nullptr, engine::control::Write_For::Edit);
    engine::refine::Encode_Codewords(rc);
  } catch (const Engine_Stop_Request&) {
    restore_positions();
    ok = false;
  }
  restore_banks();
  Restore_Nba_Signs(ed);
  return ok;
}

// What the editor writes for the control file `text` read as the
// document's file (in its folder, with its code): none when it does not
// read.  The document and the reader's error state are left as they were.
std::optional<std::string> Text_Read_Back(const Editor& ed, const std::string& text) {
  const orbelin::text::Free_Format_State kept = orbelin::text::FreeFormat_Error;
  Editor scratch;
  scratch.rc.Code = ed.rc.Code;
  scratch.rc.Work_Folder = ed.rc.Work_Folder;
  std::optional<std::string> out;
  try {
    Reset_Control_Model(scratch);
    scratch.rc.Data_File[0].clear();
    scratch.rc.Data_Ext[0].clear();
    orbelin::text::FreeFormat_Error = orbelin::text::Free_Format_State{};
    engine::control::Read_PCR_Text(scratch.rc, text, std::nullopt, engine::control::Read_For::Edit);
    if (orbelin::text::FreeFormat_Error.error_code == 0 && !scratch.rc.Engine_Error.flag) {
      scratch.Doc.Read_Text = text;
      After_Read(scratch);
      if (std::string t; Written_Text(scratch, t)) out = std::move(t);
    }
  } catch (const Engine_Stop_Request&) {
    out.reset();
  }
  orbelin::text::FreeFormat_Error = kept;
  return out;
}

// The text a save writes for the model whose writing is `now`: the file the
// document was read from with the model's changes, in the first form of
// the patch that the engine reads to the same model as `now`; `now` itself
// for a model no file holds, or when no form does.
std::string Text_To_Save(const Editor& ed, const std::string& now) {
  const Document_State& doc = ed.Doc;
  if (doc.Read_Text.empty() || !doc.Kept_Text || doc.Kept_Text->empty()) return now;
  // Nothing changed since the file was read (or saved): the file as it is.
  if (now == *doc.Kept_Text) return doc.Read_Text;
  const std::optional<std::string> wanted = Text_Read_Back(ed, now);
  if (!wanted) return now;
  for (const Patch_Form form : {Patch_Form::Whole, Patch_Form::With_Writer_Lines, Patch_Form::Digits}) {
    std::string text = Patched_Text(doc.Read_Text, *doc.Kept_Text, now, form);
    if (text == now) return now;
    // It reads to the model that `now` writes, or to the one `now` reads to
    // (the writer's rules may write a model that reads back otherwise).
    const std::optional<std::string> back = Text_Read_Back(ed, text);
    if (back == now || back == wanted) return text;
  }
  return now;
}

// Writes the model to `file`; the text written in `written`.
bool Write_Control(Editor& ed, std::string_view file, std::string* written) {
  std::string now;
  if (!Written_Text(ed, now)) return false;
  const std::string text = Text_To_Save(ed, now);
  if (!engine::control::Write_Control_Text(ed.rc, file, text)) return false;
  if (written) *written = text;
  return true;
}

// The model as the control file it writes (empty when it cannot be
// written), for telling whether it changed since it was kept.
std::string Model_Text(Editor& ed) {
  std::string text;
  return Written_Text(ed, text) ? text : std::string();
}

}  // namespace

bool Write_Model_File(Editor& ed, std::string_view file, bool mark_saved, std::string* written) {
  if (!Keep_Other_Control_File(ed, file)) return false;
  ed.rc.Model.Pcr = 1;
  if (!Write_Control(ed, file, written)) {
    const auto& ff = orbelin::text::FreeFormat_Error;
    std::string text = "The control file " + std::string(file) + " could not be written";
    for (int i = 0; i < ff.report_count; ++i) text += "\r" + std::string(Trim(ff.report[static_cast<std::size_t>(i)]));
    orbelin::messages::Error_Message_Box(text);
    return false;
  }
  if (mark_saved) ed.Doc.Saved_Flag = true;
  const std::string current = std::string(Trim_Right(ed.Doc.Current_Code)) + ".pcr";
  if (!ed.Doc.Current_Code.empty() && Same_File(current, file)) ed.Doc.Known_File_Stamp = Stamp_Of(file);
  return true;
}

void Remember_Model(Editor& ed) { ed.Doc.Kept_Text = Model_Text(ed); }

void Forget_Model(Editor& ed) { ed.Doc.Kept_Text.reset(); }

bool Confirm_Exit(Editor& ed) {
  if (!ed.Doc.Kept_Text || Model_Text(ed) == *ed.Doc.Kept_Text) return true;
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  const std::string what = code.empty() ? std::string("The control model has changes that no file holds.")
                                        : "The changes to " + code + ".pcr are not saved.";
  guikit::Message_Box(guikit::Buttons_Yes_No_Cancel, guikit::Icon_Question, guikit::Button_Yes,
                      what + "\nSave them before leaving?", "Exit");
  const int answer = guikit::Last_Button();
  if (answer == guikit::Button_No) return true;
  if (answer != guikit::Button_Yes) return false;
  Save_Document(ed);
  // Leaving only once the changes are in a file.
  return ed.Doc.Kept_Text && Model_Text(ed) == *ed.Doc.Kept_Text;
}

bool Main_Window_Ends_Loop(const guikit::Event& e) {
  using guikit::Event_Kind;
  if (e.window != guikit::Main_Window) return false;
  const bool exit = e.kind == Event_Kind::Close_Request ||
                    (e.kind == Event_Kind::Menu_Select && (e.values[0] == cmd::Exit || e.values[0] == cmd::Exit_Bar));
  if (exit) guikit::Put_Back_Event(e);
  return exit;
}

void Update_Status_Line(Editor& ed) {
  guikit::Select_Window(guikit::Main_Window);
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  guikit::Status_Bar_Text(guikit::Main_Window, 1, code.empty() ? " " : code);
  guikit::Status_Bar_Text(guikit::Main_Window, 2, Padded("Profiles: " + Field(ed.rc.Model.NPATT, 2), 15));
  guikit::Status_Bar_Text(guikit::Main_Window, 3, Padded("Phases: " + Field(ed.rc.Model.Nph, 2), 15));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  guikit::Status_Bar_Text(guikit::Main_Window, 4,
                          Padded(Field(t.tm_mday, 2) + "/" + Field(t.tm_mon + 1, 2) + "/" +
                                     Field(t.tm_year + 1900, 4),
                                 15));
  guikit::Status_Bar_Text(
      guikit::Main_Window, 5,
      Padded(Field(t.tm_hour, 2) + ":" + Field(t.tm_min, 2) + ":" + Field(t.tm_sec, 2), 15));
}

void Note_Control_File_Seen(Editor& ed) {
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  if (!code.empty() && ed.Doc.Known_File_Stamp.size > 0) ed.Doc.Known_File_Stamp = Stamp_Of(code + ".pcr");
}

void Check_External_Change(Editor& ed) {
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  if (code.empty()) return;
  const File_Stamp found = Stamp_Of(code + ".pcr");
  if (found.size <= 0 || ed.Doc.Known_File_Stamp.size <= 0) return;
  const File_Stamp& known = ed.Doc.Known_File_Stamp;
  if (found.time < known.time) return;
  if (found.time == known.time && found.size == known.size) return;
  std::string question = "The PCR File was modified by external program";
  question += "\r\n";
  question += "Re-load PCR File?";
  orbelin::messages::Question_Box(question, "PCR File modified");
  const bool yes = guikit::Last_Button() == guikit::Button_Yes;
  if (yes) Open_Current_Code(ed);
  ed.Doc.Known_File_Stamp = found;
}

std::vector<std::string> Run_Files(const Editor& ed, std::string_view extension) {
  const std::string code(Trim_Right(ed.Doc.Current_Code));
  const std::size_t at = code.find_last_of(std::string{ed.Settings.Separator, '/'});
  const std::string folder = at == std::string::npos ? std::string() : code.substr(0, at + 1);
  const std::string name = at == std::string::npos ? code : code.substr(at + 1);
  std::vector<std::string> files =
      guikit::List_Files(name + "*." + std::string(extension), folder.empty() ? "." : folder);
  for (std::string& f : files) f = folder + f;
  return files;
}

void Refresh_View_Menu(Editor& ed) {
  for (const View_Item& item : View_Items)
    guikit::Menu_Set_Enabled(item.command, !Run_Files(ed, item.extension).empty());
}

void Set_Document_Menu_State(bool on) {
  for (int c : Document_Items) guikit::Menu_Set_Enabled(c, on);
}

void Set_Main_Buttons_State(bool on) {
  if (!guikit::Dialog_Loaded(cmd::Main_Dialog)) return;
  const int current = guikit::Current_Dialog();
  guikit::Dialog_Select(cmd::Main_Dialog);
  for (int b : Main_Buttons)
    guikit::Set_Field_State(b, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
  if (current != 0 && current != cmd::Main_Dialog && guikit::Dialog_Loaded(current))
    guikit::Dialog_Select(current);
}

void Show_Editor_Picture() {
  if (!guikit::Dialog_Loaded(cmd::Main_Dialog)) return;
  std::string image;
  if (const guikit::Dialog_Spec* spec = guikit::Dialog_Description(cmd::Main_Dialog))
    for (const guikit::Control_Spec& c : spec->controls)
      if (c.id == cmd::Picture) image = c.image;
  guikit::Dialog_Select(cmd::Main_Dialog);
  guikit::Put_Image(cmd::Picture, image);
}

void Show_Code_Picture(Editor& ed) {
  const std::string file = Picture_File(ed);
  if (file.empty() || !guikit::Dialog_Loaded(cmd::Main_Dialog)) return;
  guikit::Select_Window(guikit::Main_Window);
  guikit::Dialog_Select(cmd::Main_Dialog);
  guikit::Put_Image(cmd::Picture, file);
}

}  // namespace editor
