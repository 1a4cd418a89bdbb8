/*
 * Settles the control file and the first data file of a job, leaving their names in the run
 * context held by the shell. Choose_Job_Files asks for the control file, puts an updated one in
 * place on consent, then scans its opening lines to decide whether a data file has to be looked
 * for. If so, Data_File_Search tries names built from Code and falls back on a dialog. Code must
 * therefore have lost its extension before that search starts.
 */
#include "engine/window/open_dialogs.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::window {

using orbelin::text::Adjust_Left;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;

namespace fs = std::filesystem;

namespace {

bool exists(const run::Run_Context& rc, const std::string& name) {
  std::error_code ec;
  // The error code overload does not throw on a file system error: it gives false, as a folder of
  // that name does.
  return fs::is_regular_file(run::Run_Path(rc, name), ec);
}

const char* const data_filter = "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";

// The data-file dialog; false when cancelled (the name is then blank).
bool choose_data_file(Shell& shell) {
  run::Run_Context& rc = shell.rc;
  guikit::File_Request req;
  req.title = "Select data file";
  req.filter = data_filter;
  req.initial = rc.Data_File[0];
  const guikit::File_Choice c = guikit::Select_File(req);
  if (!c.ok) {
    rc.Data_File[0].clear();
    rc.Data_Ext[0].clear();
    return false;
  }
  // The files of the run are opened in the working folder: a data file of
  // another folder keeps its folder in its name, so that the control file
  // is still found where it is.
  std::string name, folder;
  run::Split_Path(rc, c.path, name, folder);
  std::size_t start = 0;
  if (folder != rc.Work_Folder) {
    name = folder + name;
    // Only a dot at or after this position starts an extension: in "/a.b/run" the last dot is at
    // 2, before start 5, so the name has none.
    start = folder.size();
  }
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot >= start) {
    // Six characters are the dot and up to five more, just enough for ".xrdml".
    rc.Data_Ext[0] = name.substr(dot, 6);
    rc.Data_File[0] = name.substr(0, dot);
  } else {
    rc.Data_File[0] = name;
  }
  return true;
}

}  // namespace

bool Data_File_Search(Shell& shell, const std::optional<std::string>& argument) {
  run::Run_Context& rc = shell.rc;
  bool found = false;
  if (argument) {
    std::string a = *argument;
    const std::size_t q1 = a.find('"'), q2 = a.rfind('"');
    // Text outside the quotes is dropped; with a single quote mark, q2 equals q1 and everything
    // after it is taken.
    if (q1 != std::string::npos) a = q2 > q1 ? a.substr(q1 + 1, q2 - q1 - 1) : a.substr(q1 + 1);
    a = Adjust_Left(Trim_Right(a));
    const std::size_t dot = a.rfind('.');
    if (dot != std::string::npos) {
      rc.Data_File[0] = a.substr(0, dot);
      rc.Data_Ext[0] = a.substr(dot, 6);
    } else {
      rc.Data_File[0] = a;
      rc.Data_Ext[0] = ".dat";
    }
    found = exists(rc, rc.Data_File[0] + rc.Data_Ext[0]) || exists(rc, rc.Data_File[0] + ".int");
  }
  if (!argument || rc.Data_File[0].empty() || !found) {
    // The order is the priority: with both x.csv and x.xys present, x.csv wins. The pair's second
    // part is the extension recorded, so x1.int is stored as "x" and ".int".
    static const std::pair<const char*, const char*> tried[] = {
        {".dat", ".dat"}, {".uxd", ".uxd"}, {".int", ".int"},     {"1.int", ".int"},
        {".udf", ".udf"}, {".csv", ".csv"}, {".xrdml", ".xrdml"}, {".xys", ".xys"}};
    for (const auto& [ending, ext] : tried)
      if (exists(rc, rc.Code + ending)) {
        rc.Data_File[0] = rc.Code;
        rc.Data_Ext[0] = ext;
        return true;
      }
    return choose_data_file(shell);
  }
  return true;
}

int Choose_Job_Files(Shell& shell) {
  run::Run_Context& rc = shell.rc;
  rc.Sequential_Mode = 0;
  // The data-file dialog starts from this name, so one left by an earlier job must not survive.
  rc.Data_File[0].clear();
  rc.Code = std::string(Trim_Right(rc.Work_Folder));
  guikit::File_Request req;
  req.title = "Select input PCR file";
  req.filter = "PCR files|*.pcr;*.new|";
  req.initial = rc.Code;
  const guikit::File_Choice c = guikit::Select_File(req);
  if (!c.ok) return -1;
  run::Split_Path(rc, c.path, rc.Code, rc.Work_Folder);
  guikit::Change_Folder(Trim_Right(rc.Work_Folder));

  // An updated control file replaces the .pcr only when the user agrees;
  // the replaced file is kept as a backup.
  const std::size_t last_dot = rc.Code.rfind('.');
  if (last_dot != std::string::npos) {
    const std::string ext = rc.Code.substr(last_dot + 1);
    // A case-sensitive substring test: "new" and "NEW" match, "New" does not and is loaded as it
    // stands.
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
      const std::string pcr = rc.Code.substr(0, last_dot + 1) + "pcr";
      if (exists(rc, pcr)) {
        guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, guikit::Button_No,
                            "Replace " + pcr + " by " + rc.Code + "?\n(" + pcr + " is kept as " + pcr + ".bak)",
                            "Updated PCR file");
        if (guikit::Last_Button() != guikit::Button_Yes) return -1;
        // An older copy is kept too: this one then takes the next number.
        const orbelin::text::Kept_File kept = orbelin::text::Keep_User_File(run::Run_Path(rc, pcr), {});
        // Without a backup the load ends here, before the .pcr is replaced.
        if (kept.action == orbelin::text::Keep_Action::Failed) {
          run::Error_Box(rc, "! Error keeping a backup of " + pcr + " !\n" + kept.message(pcr));
          return -1;
        }
      }
      // The control file is replaced whole, as the end of a run replaces it:
      // the copy goes to a new file renamed over it.
      std::ifstream from(run::Run_Path(rc, rc.Code), std::ios::binary);
      std::ostringstream text;
      text << from.rdbuf();
      // This text stands when reading fails, since the || below then skips Replace_File.
      std::string reason = "the file cannot be read";
      if (!from || from.bad() ||
          orbelin::text::Replace_File(run::Run_Path(rc, pcr), text.str(), reason) !=
              orbelin::text::Replace_Outcome::Done) {
        run::Error_Box(rc, "! Error copying " + rc.Code + " to " + pcr + " !\n(" + reason + ")");
        return -1;
      }
      rc.Code = pcr;
    }
  }

  rc.Multi_Pattern = false;
  bool have_job = false;
  int job = 0;
  {
    orbelin::text::Text_Input in(run::Run_Path(rc, rc.Code));
    const std::string read_error = "! Error reading the " + rc.Code + " file !";
    std::string line;
    if (!in) {
      run::Error_Box(rc, "! error opening the " + rc.Code + " file !");
    } else if (!std::getline(in, line)) {
      run::Error_Box(rc, read_error);
    } else {
      bool found = false;
      while (orbelin::text::Read_Text_Line(in, line)) {
        if (line.rfind("NPATT", 0) == 0) rc.Multi_Pattern = true;
        // The first line that passes this test, even an empty one, ends the scan and must yield
        // the job number.
        if ((!line.empty() && line[0] == '!') || line.rfind("NPATT", 0) == 0 || line.rfind("W_PAT", 0) == 0)
          continue;
        found = true;
        break;
      }
      if (!found || !run::Read_Free_Form(line, job))
        run::Error_Box(rc, read_error);
      else
        have_job = true;
    }
  }
  const std::size_t dot = rc.Code.rfind('.');
  // The search appends its endings to Code, so "x.pcr" has to become "x" first.
  if (dot != std::string::npos) rc.Code.resize(dot);
  // After a read error have_job is false and the data search still runs, unless NPATT was seen.
  if ((have_job && (job == model::job::X_Ray_Calculation || std::abs(job) == model::job::Neutron_Calculation)) || rc.Multi_Pattern) {
    rc.Data_File[0] = rc.Code;
    rc.Data_Ext[0].clear();
    return 0;
  }
  return Data_File_Search(shell, std::nullopt) ? 0 : -1;
}

}  // namespace engine::window
