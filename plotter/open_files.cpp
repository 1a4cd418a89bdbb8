/*
 * Turns file names, or a selection made in the file dialog, into new entries at the end of the
 * profile table. The loaders fill the slots after the present count and put st.nperfiles back when
 * a step fails, so that count alone decides which slots are valid; a rejected slot may still hold
 * old data. Several names travel as one text, a folder followed by names each after a NUL, which
 * Selection_Text builds and Open_Data_Files takes apart. Files that are accepted go into the
 * last-files list, and problems are shown in message boxes rather than returned.
 */
#include "plotter/open_files.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/patterns/read_pattern_file.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/axis_titles.h"
#include "plotter/buffer_files.h"
#include "plotter/data_formats.h"
#include "plotter/fault.h"
#include "plotter/last_files.h"
#include "plotter/plot_modes.h"
#include "plotter/profile_file.h"
#include "plotter/raw_data.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::patterns::Pattern_Error;
using orbelin::text::Trim_Right;

// Separates the names of a multiple selection. Such texts have to stay std::string or string_view
// with their length, since a C string would end at the folder.
constexpr char Nul = '\0';

// The format of an upper-cased extension (with its point), 0 to ask.
int format_of_extension(std::string_view ext) {
  // The numbers are positions in Data_Formats counted from 1, so reordering that table breaks
  // them. Extensions left out here, such as .DAT or .GSS, give 0 and lead to the format dialog.
  if (ext == ".CSV" || ext == ".UDF" || ext == ".JCP" || ext == ".XRDML") return 12;
  if (ext == ".XY" || ext == ".XYS" || ext == ".XYE") return 9;
  if (ext == ".UXD") return 8;
  if (ext == ".SIM") return 1;
  return 0;
}

// Accepts the newest profile n; false (and the profile dropped) when its
// x-space cannot be set up.
bool accept(Plotter_State& st, int n, const std::string& folder, const std::string& name,
            const std::string& full, int format, bool single_pattern_format) {
  // The caller must already have raised st.nperfiles to n, because a refusal lowers it by one.
  Diffraction_Pattern& p = st.pattern(n);
  // A reader may leave arrays longer than the number of points it found; they are cut so that the
  // size of x and n_points agree.
  if (static_cast<std::size_t>(p.n_points) != p.x.size()) orbelin::patterns::Trim_Arrays(p);
  Profile_File_Record& r = st.record(n);
  Init_Profile_File_Record(r);
  r.file_name = name.substr(0, Profile_File_Record::name_length);
  r.file_path = folder.substr(0, Profile_File_Record::name_length);
  bool calc = false;
  // Decides whether the file brought a calculated curve by summing the second to the tenth value.
  // Nine zeros leave the profile "DATA"; nine values of 0.01 sum to 0.09, above 1e-4, and make it
  // "RIETV". Profiles after the 20th and the banks of multi-pattern files are not tested and stay
  // "DATA".
  if (single_pattern_format && n <= 20 && p.ycalc.size() >= 10) {
    const double sum = std::accumulate(p.ycalc.begin() + 1, p.ycalc.begin() + 10, 0.0);
    calc = sum > 1e-4;
  }
  Set_Profile_Kind(r, calc ? "RIETV" : "DATA", Data_Formats[static_cast<std::size_t>(format - 1)].name);
  if (calc) st.Profile_Has_Calc[static_cast<std::size_t>(n - 1)] = true;
  r.refl_code = std::vector<int>{};
  r.refl_phase = std::vector<int>{};
  r.refl_pos = std::vector<float>{};
  r.refl_label = std::vector<std::string>{};
  std::string message;
  // The x-space setup refuses a pattern whose scattering variable differs from that of the
  // profiles shown. The flag for a calculated curve may have been set above, so it is cleared
  // together with the count; otherwise the next profile in this slot would inherit it.
  if (Setup_XSpace(st, p, r, message) != 0) {
    Error_Message_Box(message);
    st.Profile_Has_Calc[static_cast<std::size_t>(n - 1)] = false;
    --st.nperfiles;
    return false;
  }
  Add_To_Last_Files(st, full);
  Update_Last_Files_Menu(st);
  return true;
}

// A selection cut of a trailing NUL pair: false, with the message shown,
// when it still holds several names.
bool single_name(std::string& name) {
  name = std::string(Trim_Right(name));
  if (name.size() >= 2 && name[name.size() - 2] == Nul) name.resize(name.size() - 2);
  if (name.find(Nul) != std::string::npos) {
    Error_Message_Box("Trying to select more than one file!");
    return false;
  }
  return true;
}

}  // namespace

std::string Check_Loaded_Pattern(const Diffraction_Pattern& p, std::string_view name, bool bank) {
  const std::string head = "ERROR Opening file: " + std::string(name) + '\r';
  // Written as a negated comparison so that a NaN limit fails too.
  if (!(p.x_min < p.x_max)) return head + "xmin value >= xmax value";
  // This has to come before the comparison of x below, which reads the first element and the one
  // at n_points - 1.
  if (p.n_points < 1 || p.x.size() < static_cast<std::size_t>(p.n_points))
    return (bank ? "ERROR in file: " + std::string(name) + '\r' : head) + "npts<1";
  if (!(p.x.front() < p.x[static_cast<std::size_t>(p.n_points - 1)])) return head + "x(1)>=x(npts)";
  return {};
}

// Two files a.xy and b.xy in /d become "/d", NUL, "a.xy", NUL, "b.xy". The folder is taken from
// the first path alone, so the chosen files have to share it. An empty or single choice is
// returned as its path.
std::string Selection_Text(const guikit::File_Choice& choice) {
  if (choice.paths.size() <= 1) return choice.path;
  std::string folder, name;
  orbelin::patterns::Split_File_Name(choice.paths.front(), folder, name);
  // Split_File_Name leaves the separator at the end of the folder; Open_Data_Files puts one back
  // when it joins folder and name.
  if (!folder.empty()) folder.pop_back();
  std::string list = folder;
  for (const std::string& p : choice.paths) {
    std::string f, nm;
    orbelin::patterns::Split_File_Name(p, f, nm);
    list += Nul + nm;
  }
  return list;
}

void Open_File_By_Extension(Plotter_State& st, std::string_view name) {
  const std::string n(Trim_Right(name));
  if (n.empty()) return Error_Message_Box("Bad name: len_trim=0");
  const std::size_t dot = n.rfind('.');
  if (dot == std::string::npos) return Error_Message_Box("Bad name: without extension");
  // At most ten characters, the point included, are kept. The comparisons below are exact, so
  // ".Dat" in mixed case ends at the unknown-extension message.
  const std::string ext = n.substr(dot, 10);
  static const char* const data_ext[] = {".dat", ".DAT", ".xy", ".xys", ".XY",
                                         ".XYS", ".bac", ".BAC", ".gss", ".GSS"};
  if (ext == ".buf" || ext == ".BUF") return Load_Buffer_File(st, n);
  if (std::find(std::begin(data_ext), std::end(data_ext), ext) != std::end(data_ext))
    return Open_Data_Files(st, n);
  if (ext == ".prf" || ext == ".PRF") return Open_Prf_File(st, n);
  Error_Message_Box("Unknown file extension ");
}

// The file is read into a fresh slot even when it will replace the loaded profile file, so the old
// profile survives a failed read or a refusal. This needs one free slot, and a full table is
// refused before the file is read.
void Open_Prf_File(Plotter_State& st, std::string_view name) {
  std::string n(name.substr(0, 250));
  if (!single_name(n)) return;
  if (st.nperfiles >= Max_Profiles) return Error_Message_Box("The maximum number of profiles has been attained!");
  ++st.nperfiles;
  const int slot = st.nperfiles;
  int status = -1;
  std::string message;
  Read_Profile_File(n, st.pattern(slot), st.record(slot), status, message, st.config.dir_sep);
  if (status != 0) {
    Error_Message_Box(message);
    --st.nperfiles;
    return;
  }
  Set_Axis_Titles(st, st.pattern(slot).scat_var, true);
  if (st.PRF_Loaded) {
    // Once a profile file is loaded, its position must be known, since the question names it and
    // the copy goes there.
    if (st.ProfilePRFactive < 1) Fault("Fault /dvr_io_files/Open_Prf_File/37");
    const std::string question = std::string("The main window contain a PRF profile:") + "\r\r" +
                                 std::string(Trim_Right(st.record(st.ProfilePRFactive).file_name)) +
                                 "\r\r" + "Do you want overwrite this profile?";
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Exclamation, 2, question, "Warning");
    // An answer other than Yes leaves the old profile as it was. Either way the extra slot is
    // given up below: with three profiles loaded, the new file is read into slot 4 and the count
    // returns to 3.
    if (guikit::Last_Button() == guikit::Button_Yes) {
      Copy_Diffraction_Pattern(st.pattern(slot), st.pattern(st.ProfilePRFactive));
      Copy_Profile_File_Record(st.record(slot), st.record(st.ProfilePRFactive));
    }
    --st.nperfiles;
  }
  Add_To_Last_Files(st, n);
  Update_Last_Files_Menu(st);
  st.PRF_Loaded = true;
}

void Open_Raw_Data_File(Plotter_State& st, std::string_view name) {
  std::string n(name.substr(0, 250));
  if (!single_name(n)) return;
  if (guikit::Dialog_Description(Raw_Data_Dialog) == nullptr) Define_Raw_Data_Dialog();
  guikit::Dialog_Load(Raw_Data_Dialog);
  // The choice starts at 1526 each time the dialog is loaded. The answer is read before the
  // unload, while the dialog still exists.
  guikit::Put_Radio(1526);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  if (guikit::Get_Radio(1525) == 1) st.Efficiency_Correction = true;
  guikit::Dialog_Unload(Raw_Data_Dialog);
  // Kept so that the file is taken whole or not at all. With 3 profiles loaded and detectors read
  // into 4 to 10, a failed x-space at 6 sets the count back to 3 and drops 4 and 5 as well.
  const int old_count = st.nperfiles;
  bool failed = true;
  std::string message;
  Read_Raw_Data_File(st, n, Raw_Detector_Count(n), failed, message);
  if (failed) {
    Error_Message_Box(message.substr(0, 200));
    st.nperfiles = old_count;
    return;
  }
  for (int i = old_count + 1; i <= st.nperfiles; ++i) {
    std::string problem;
    if (Setup_XSpace(st, st.pattern(i), st.record(i), problem) != 0) {
      Error_Message_Box(problem.substr(0, 200));
      st.nperfiles = old_count;
      return;
    }
  }
  Add_To_Last_Files(st, n);
  Update_Last_Files_Menu(st);
}

// Brings each kind of input into one form, a folder and a list of names each after a NUL, and then
// reads the names from the end. A file that fails is reported and skipped, while the files after
// it are still tried.
void Open_Data_Files(Plotter_State& st, std::string_view names) {
  std::string list(names.substr(0, 600));
  if (Trim_Right(list).empty()) {
    guikit::File_Request request;
    request.mode = guikit::File_Mode::Open_Multiple;
    request.title = "Select data files to open";
    request.filter =
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim|";
    const guikit::File_Choice choice = guikit::Select_File(request);
    if (!choice.ok) return;
    list = Selection_Text(choice);
  }
  const int old_count = st.nperfiles;
  const char sep = st.config.dir_sep;

  list = std::string(Trim_Right(list));
  while (!list.empty() && list.back() == Nul) list.pop_back();
  // Joins the folder and the first name into an ordinary path. "/d", NUL, "a.xy", NUL, "b.xy"
  // becomes "/d/a.xy", NUL, "b.xy", and a single full path passes unchanged, so the split below
  // serves both.
  if (const std::size_t first = list.find(Nul); first != std::string::npos)
    list = list.substr(0, first) + sep + list.substr(first + 1);
  std::string folder;
  // The last separator now stands before the first name. The list becomes the separator, NUL,
  // "a.xy", NUL, "b.xy"; the leading piece has no NUL before it and so is not read as a name. A
  // bare name without a separator is looked for in the current folder.
  if (const std::size_t s = list.rfind(sep); s == std::string::npos) {
    folder = guikit::Current_Folder();
    list = std::string(1, Nul) + list;
  } else {
    folder = list.substr(0, s);
    list = std::string(1, sep) + Nul + list.substr(s + 1);
  }

  std::string ext;
  if (const std::size_t dot = list.rfind('.'); dot != std::string::npos) {
    ext = orbelin::text::Upper_Case(list.substr(dot));
    // When the last name has no point, the one found belongs to an earlier name, and the text
    // after it runs on into the next name. For "a.xy", NUL, "b" the cut leaves ".XY".
    if (const std::size_t z = ext.find(Nul); z != std::string::npos) ext.resize(z);
  }
  int format = format_of_extension(ext);
  if (format == 0) format = Ask_Data_Format(st);
  // Cancel in the format dialog ends here, before the remembered format or the table has changed.
  if (format == 0) return;
  st.Data_Format = format;
  const char* const format_name = Data_Formats[static_cast<std::size_t>(format - 1)].name;

  for (;;) {
    // Takes the last name and shortens the list, so "b.xy" is loaded before "a.xy". The loop ends
    // when no NUL is left.
    const std::size_t z = list.rfind(Nul);
    if (z == std::string::npos) break;
    const std::string name = list.substr(z + 1);
    list.resize(z);
    if (st.nperfiles + 1 > Max_Profiles) {
      Error_Message_Box("The maximum number of profiles has been attained!");
      break;
    }
    const std::string full = folder + sep + name;
    // Formats up to 13 hold one pattern per file; higher ones are read as a set of up to seven
    // banks.
    if (format <= 13) {
      ++st.nperfiles;
      Diffraction_Pattern& p = st.pattern(st.nperfiles);
      // The slot may still hold a rejected or replaced pattern, so it is emptied first.
      p = Diffraction_Pattern{};
      // Pattern_Error is shared by the readers; without this reset the error of an earlier file
      // would be charged to this one.
      orbelin::patterns::Init_Err_Pattern();
      orbelin::patterns::Read_Pattern_File(full, p, format_name);
      std::string problem;
      if (Pattern_Error.flag)
        problem = "ERROR in file: " + name + '\r' + std::string(Trim_Right(Pattern_Error.message));
      else
        problem = Check_Loaded_Pattern(p, name, false);
      if (!problem.empty()) {
        Error_Message_Box(problem);
        --st.nperfiles;
        continue;
      }
      // The result can be ignored, since accept has already shown the message and lowered the
      // count when it refuses.
      accept(st, st.nperfiles, folder, name, full, format, true);
    } else {
      std::vector<Diffraction_Pattern> banks(7);
      int count = 7;
      orbelin::patterns::Init_Err_Pattern();
      orbelin::patterns::Read_Patterns_Multi(full, banks, count, format_name);
      if (Pattern_Error.flag) {
        Error_Message_Box("ERROR in file: " + name + '\r' +
                          std::string(Trim_Right(Pattern_Error.message)));
        continue;
      }
      for (int b = 0; b < count; ++b) {
        if (st.nperfiles + 1 > Max_Profiles) {
          Error_Message_Box("The maximum number of profiles has been attained!");
          // Leaves the loop over the banks but not the one over the files: if names remain, the
          // next one meets the same limit and shows the message again.
          break;
        }
        ++st.nperfiles;
        st.pattern(st.nperfiles) = banks[static_cast<std::size_t>(b)];
        const std::string problem = Check_Loaded_Pattern(st.pattern(st.nperfiles), name, true);
        if (!problem.empty()) {
          Error_Message_Box(problem);
          --st.nperfiles;
          // A bad bank is passed over and the other banks of the file are kept.
          continue;
        }
        accept(st, st.nperfiles, folder, name, full, format, false);
      }
    }
  }
  // The mode depends on the final count: 20 profiles give "RIETV", 21 give "DATA".
  if (st.nperfiles >= 1)
    orbelin::patterns::Set_Pattern_Mode(st.pattern(st.nperfiles), st.nperfiles <= 20 ? "RIETV" : "DATA");
  // Uniform means that this one call filled an empty table with at least two profiles. Adding a
  // file later makes it false again.
  st.Uniform_Profiles = old_count == 0 && st.nperfiles >= 2;
}

}  // namespace plotter
