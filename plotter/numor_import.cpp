/*
 * Brings instrument data files, called numors, into the plotter as profiles, and shows their
 * headers in a text viewer. A range import takes its request from a dialog, which can also write a
 * Praxet command file, and builds the file names from the numbers; the other two commands start
 * from a file selection and work out the instrument from the path or ask for it. Both imports
 * clear the loaded profiles, pass numors one by one through load_numor and end with final_steps,
 * unless a read error stops them first. Compressed numors are read from a temporary expanded copy
 * that lasts as long as its Expanded_Numor object.
 */
#include "plotter/numor_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/instrument/numor_info.h"
#include "orbelin/instrument/numor_location.h"
#include "orbelin/instrument/numor_records.h"
#include "orbelin/instrument/powder_patterns.h"
#include "orbelin/instrument/powder_readers.h"
#include "orbelin/instrument/sxtal_readers.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/engine_runs.h"
#include "plotter/last_files.h"
#include "plotter/open_files.h"
#include "plotter/plot_modes.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

namespace fs = std::filesystem;
using orbelin::messages::Error_Message_Box;
using orbelin::messages::Info_Message_Box;
using orbelin::text::Adjust_Left;
using orbelin::text::Trim_Right;

// Separates the folder from the file names in a multiple selection. It is a char and not a string
// literal because a "\0" literal would be taken as an empty string by the std::string searches.
constexpr char Nul = '\0';

// Fields of the instrument dialog.
constexpr int Group_List = 1701, Type_List = 1702, Name_List = 1703;
// Fields of the data-retrieval dialog.
constexpr int P_Instrument = 1601, P_Data_Folder = 1602, P_Browse_Data = 1603, P_First = 1604,
              P_Last = 1605, P_Uncompressed = 1606, P_Compressed = 1607, P_Save_Only = 1608,
              P_Save_Input = 1609, P_Input_Name = 1610, P_Input_Folder = 1611,
              P_Browse_Input = 1612, P_Monitor = 1613, P_Format_XY = 1614, P_Format_Inst5 = 1615,
              P_Use_Code = 1616, P_Code_File = 1617, P_Temperature_Label = 1618, P_Add_Each = 1619,
              P_Add_Blocks = 1620, P_Add_Single = 1621, P_Add_Temperature = 1622,
              P_Block_Size = 1623, P_Temperature_Interval = 1624, P_Group = 1630;

// One entry of the group list. The two vectors run in parallel: names[t] holds the instruments of
// types[t], so a type without instruments still needs its own empty list in names.
struct Instrument_Group {
  const char* group;
  std::vector<std::string> types;
  std::vector<std::vector<std::string>> names;
};
// Built on the first call and shared afterwards, so references into it stay valid for the whole
// run. The dialog code relies on its shape, four groups of two types each: Ask_Instrument_Name
// clamps its choices to 1..4 and 1..2, and those limits must change together with this table. The
// blank second type of the last group keeps that shape.
const std::vector<Instrument_Group>& instrument_groups() {
  static const std::vector<Instrument_Group> groups = {
      {"Diffraction (DIF)",
       {"Powder Diffractometers", "Single-crystal Diffractometers"},
       {{"Nx01", "Nx02", "Nx03", "Nx05", "Nx13", "Nx22"},
        {"Nx24", "Nx04", "Nx07", "Nx08", "Nx10", "Nx12", "Nx15", "Nx25", "Nx23"}}},
      {"Large Scale Structures (LSS)",
       {"Large-scale structure Diffractometers", "Reflectometers"},
       {{"Nx09", "Nx11", "Nx14", "Nx26"}, {"Nx27", "Nx28", "Nx29"}}},
      {"Time of Flight (TOF / HR)",
       {"Time of Flight Spectrometers", "High-resolution Spectometers"},
       {{"Nx30", "Nx16", "Nx17", "Nx06", "Nx31"}, {"Nx32", "Nx33", "Nx34", "Nx35", "Nx36"}}},
      {"Triple Axis (TAS)",
       {"Three-axis Spectrometers", " "},
       {{"Nx37", "Nx18", "Nx19", "Nx38", "Nx20", "Nx21"}, {}}},
  };
  return groups;
}

// The folder of the current numor command, where the header file goes:
// the current folder when a numor command is first used.
const std::string& import_folder(Plotter_State& st) {
  // The flag, not an empty string, tells whether the folder was fixed. Once set it no longer
  // follows the current folder, so a later change of folder by a dialog does not move the header
  // file.
  if (!st.Numor_Folder_Set) {
    st.Numor_Folder = guikit::Current_Folder() + st.config.dir_sep;
    st.Numor_Folder_Set = true;
  }
  return st.Numor_Folder;
}

// A compressed numor expanded for reading.  The archive is copied into a
// folder of its own made inside the temporary folder (never a fixed name
// in a shared folder), the compressor runs there, and everything is
// removed afterwards; the numor's own folder is not touched.
class Expanded_Numor {
 public:
  // False when there is no temporary folder (after the information box).
  bool expand(const Plotter_State& st, const std::string& archive, std::string name) {
    // The configured name may carry trailing blanks, which would make the directory test below
    // fail.
    const std::string temp(Trim_Right(orbelin::instrument::Temp_Directory));
    if (temp.empty() || !fs::is_directory(temp)) {
      Info_Message_Box("No temporary directory was found in your system");
      return false;
    }
    std::random_device rd;
    std::error_code ec;
    // create_directory returns false when the name already exists, so a folder made earlier by
    // someone else is not adopted; another random number is tried instead. folder_ is set only for
    // a folder created here, which is what lets the destructor delete its contents. After 100
    // failures the caller gets false.
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
      const fs::path candidate = fs::path(temp) / ("drevant-numor-" + std::to_string(rd()));
      if (fs::create_directory(candidate, ec)) folder_ = candidate;
    }
    if (folder_.empty()) {
      Info_Message_Box("No temporary directory was found in your system");
      return false;
    }
    // Replaces the permission bits, so that on systems with owner, group and other rights only the
    // owner can enter the folder. This comes before the archive is copied in.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
    // Only the last component is kept, with either kind of slash taken as separator, so the copy
    // lands directly in folder_ whatever folder the name carried.
    if (const std::size_t s = name.find_last_of("/\\"); s != std::string::npos) name.erase(0, s + 1);
    fs::copy_file(archive, folder_ / name, fs::copy_options::overwrite_existing, ec);
    // The archiver preference may hold options as well as the program. The first word becomes the
    // program, the rest stay as its arguments and the archive name is added last; a preference
    // "prog -d" with 012345.Z gives the program prog with the arguments -d and 012345.Z. The bare
    // name is enough because the program is started in folder_.
    std::vector<std::string> words = guikit::Split_Command_Line(Trim_Right(st.prefs.archiver));
    if (!words.empty()) {
      const std::string program = words.front();
      words.erase(words.begin());
      words.push_back(name);
      guikit::Start(program, words, folder_.string(), true);
    }
    // The expanded file is expected under the archive's name without its ending: 012345.Z leaves
    // 012345 in the same folder.
    if (const std::size_t z = name.rfind(".Z"); z != std::string::npos) name.resize(z);
    path_ = (folder_ / name).string();
    return true;
  }
  // The file exists only while this object lives, so it must be read before the object goes out of
  // scope. Empty until expand has succeeded.
  const std::string& path() const { return path_; }
  // Removes the files directly inside the folder and then the folder itself. The folder must come
  // last, since fs::remove does not delete a directory that still has entries. Errors go into ec
  // because a destructor must not throw.
  ~Expanded_Numor() {
    if (folder_.empty()) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
      // An expanded file may be marked read-only, and on Windows such a file cannot be deleted
      // until the mark is cleared.
      guikit::Set_Read_Only(entry.path().string(), false);
      fs::remove(entry.path(), ec);
    }
    fs::remove(folder_, ec);
  }

 private:
  // Stays empty until a folder has been created; the destructor takes that as nothing to remove.
  fs::path folder_{};
  std::string path_{};
};

// Tells the import loops how to go on. Next covers a loaded numor as well as a skipped one;
// Stop_With_Final_Steps means the profile table is full, so what was loaded is kept and finished;
// Stop follows a read error and leaves the command without the final steps.
enum class Load_Outcome { Next, Stop_With_Final_Steps, Stop };

// Loads one numor (path, file name) as a new profile.
Load_Outcome load_numor(Plotter_State& st, std::string path, std::string name,
                        const std::string& instrument, bool compressed, bool range_import) {
  namespace oi = orbelin::instrument;
  // Declared outside the if so that the temporary folder outlives the block and is still there
  // when Read_Powder_Numor opens the file. For an uncompressed numor it stays empty and its
  // destructor does nothing.
  Expanded_Numor expanded;
  if (compressed) {
    if (!expanded.expand(st, path, name)) return Load_Outcome::Next;
    path = expanded.path();
    if (const std::size_t z = name.rfind(".Z"); z != std::string::npos) name.resize(z);
  }
  oi::Powder_Numor_Type numor;
  oi::Read_Powder_Numor(path, instrument, numor);
  // The reader reports through the shared Instrm_Error, which has to be looked at before another
  // reader call. A failure ends the whole import, whereas a numor that cannot be expanded or
  // plotted is only skipped.
  if (oi::Instrm_Error.flag) {
    Error_Message_Box(oi::Instrm_Error.message.substr(0, 150));
    return Load_Outcome::Stop;
  }
  if (st.nperfiles >= Max_Profiles) {
    Info_Message_Box("The maximum number of profiles has been attained!");
    return Load_Outcome::Stop_With_Final_Steps;
  }
  // The new slot is claimed before it is filled, because pattern and record are addressed by the
  // count. Each failure from here on must lower the count again, or an unusable profile would
  // remain as the last one.
  ++st.nperfiles;
  Diffraction_Pattern& p = st.pattern(st.nperfiles);
  // The slot may still hold a profile from earlier, so it starts from an empty pattern.
  p = Diffraction_Pattern{};
  oi::Powder_Numors_to_Pattern(std::span<const oi::Powder_Numor_Type>(&numor, 1), 1, {true}, p);
  if (const std::string problem = Check_Loaded_Pattern(p, path, true); !problem.empty()) {
    Error_Message_Box(problem);
    --st.nperfiles;
    return Load_Outcome::Next;
  }
  // The arrays can be longer than the number of points in use; they are cut so that their size and
  // n_points agree before the plotting range is set up.
  if (static_cast<std::size_t>(p.n_points) != p.x.size()) orbelin::patterns::Trim_Arrays(p);
  Profile_File_Record& r = st.record(st.nperfiles);
  Init_Profile_File_Record(r);
  r.file_name = (range_import ? path : name).substr(0, Profile_File_Record::name_length);
  Set_Profile_Kind(r, "DATA", numor.instrument.substr(0, std::min<std::size_t>(12, numor.instrument.size())));
  // A numor brings no reflections, so the four reflection lists are left empty, and equally long.
  r.refl_code = std::vector<int>{};
  r.refl_phase = std::vector<int>{};
  r.refl_pos = std::vector<float>{};
  r.refl_label = std::vector<std::string>{};
  std::string message;
  // A nonzero result means the profile cannot be shown. The slot is given back, and since the
  // last-files list is updated only after this test, a rejected numor does not get into it.
  if (Setup_XSpace(st, p, r, message) != 0) {
    Error_Message_Box(message.substr(0, 200));
    --st.nperfiles;
    return Load_Outcome::Next;
  }
  Add_To_Last_Files(st, range_import ? path : name);
  Update_Last_Files_Menu(st);
  return Load_Outcome::Next;
}

// Runs once after the loop and sets the mode of the last profile only: "RIETV" for up to 20 loaded
// profiles, "DATA" from 21 on. With nothing loaded there is no pattern to touch, hence the test.
void final_steps(Plotter_State& st) {
  if (st.nperfiles >= 1)
    orbelin::patterns::Set_Pattern_Mode(st.pattern(st.nperfiles), st.nperfiles <= 20 ? "RIETV" : "DATA");
  st.Uniform_Profiles = true;
}

// A chosen selection split into its folder and names (a single path: the
// folder before its last separator).
void split_selection(const std::string& selection, char sep, std::string& folder,
                     std::vector<std::string>& names) {
  names.clear();
  // With several files the selection reads folder, Nul, name, Nul, name. "/d/x", "012345" and
  // "012346" joined by Nul give the folder /d/x and two names. Empty pieces between two Nuls are
  // dropped, and a missing last Nul is replaced by the end of the string.
  if (const std::size_t z = selection.find(Nul); z != std::string::npos) {
    folder = selection.substr(0, z);
    std::size_t at = z + 1;
    while (at <= selection.size()) {
      const std::size_t next = std::min(selection.find(Nul, at), selection.size());
      if (next > at) names.push_back(selection.substr(at, next - at));
      at = next + 1;
    }
    return;
  }
  // A single path such as /d/x/012345 splits into /d/x and 012345. Without a separator the folder
  // is empty and the whole selection is the name.
  const std::size_t s = selection.rfind(sep);
  folder = s == std::string::npos ? std::string() : selection.substr(0, s);
  names.push_back(s == std::string::npos ? selection : selection.substr(s + 1));
}

// The numor selection of a file dialog, its instrument from the path or
// asked for: false when cancelled.
bool choose_numors(Plotter_State& st, std::size_t length, std::string& instrument,
                   std::string& folder, std::vector<std::string>& names) {
  orbelin::instrument::Set_Default_Data_Directory();
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Open_Multiple;
  request.title = "Select Numors to open";
  request.filter = "Numor Data File |*.*;*.Z|";
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return false;
  // The callers set the longest selection they accept, 512 or 1024 characters; anything beyond is
  // cut off before the names are split. A closing Nul is removed next so that a single path is not
  // mistaken for a folder with a list of names.
  std::string selection(Trim_Right(Selection_Text(choice).substr(0, length)));
  if (!selection.empty() && selection.back() == Nul) selection.pop_back();
  const char sep = st.config.dir_sep;
  // Only the part before the first Nul is a path: the folder of a multiple selection, or the whole
  // string for a single file, since find then returns npos. One instrument therefore applies to
  // all the chosen numors. The dialog is the fallback, and an empty answer from it cancels the
  // command.
  instrument = Instrument_From_Path(selection.substr(0, selection.find(Nul)), sep);
  if (instrument.empty()) instrument = Ask_Instrument_Name();
  if (instrument.empty()) return false;
  split_selection(selection, sep, folder, names);
  return true;
}

// group and type count from 1, as the dialog options do, and must lie inside the table. A type
// without instruments leaves the name list as it was.
void fill_instrument_lists(int group, int type) {
  const auto& g = instrument_groups()[static_cast<std::size_t>(group - 1)];
  guikit::Put_Options(Type_List, g.types, type);
  const auto& names = g.names[static_cast<std::size_t>(type - 1)];
  if (!names.empty()) guikit::Put_Options(Name_List, names, 1);
}

}  // namespace

// Defines both dialogs at once, so whichever of them is needed first also prepares the other. The
// two dialog functions call it only when their own dialog has no description yet.
void Define_Numor_Dialogs() {
  using guikit::Control;
  {
    guikit::Dialog_Spec d{Instrument_Dialog, "QXV Instrument", 0, 0, {}};
    guikit::Control_Spec group{Group_List, Control::Drop_Down, "Instrument Group:"};
    for (const auto& g : instrument_groups()) group.items.push_back(g.group);
    d.controls = {group,
                  {Type_List, Control::Drop_Down, "Instrument Type:"},
                  {Name_List, Control::Drop_Down, "Instrument Name:"},
                  {1, Control::Push_Button, "OK"},
                  {2, Control::Push_Button, "Cancel"}};
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Praxet_Dialog, "QXV 2-axes Diffractometer and Numors", 0, 0, {}};
  guikit::Control_Spec instrument{P_Instrument, Control::Drop_Down, "Instrument Name:"};
  instrument.items = {"Nx02", "Nx13", "Nx03", "Nx05", "Nx01", "Nx22"};
  // Buttons belong together when they carry the same radio_group, which is the id of the first
  // button of the set. That id is also what Get_Radio is asked with, and the answer is the
  // position in the set: 2 for P_Uncompressed means the Compressed button.
  auto radio = [](int id, const char* label, int group, int container = 0) {
    guikit::Control_Spec c{id, Control::Radio, label, container};
    c.radio_group = group;
    return c;
  };
  guikit::Control_Spec first{P_First, Control::Integer, "Initial Numor"};
  first.minimum = 0;
  first.maximum = 2147483647;
  // Copied to take over the control kind and the limits; the upper limit is the largest 32-bit
  // int, so the later casts to int keep the value.
  guikit::Control_Spec last = first;
  last.id = P_Last;
  last.label = "Final Numor";
  guikit::Control_Spec monitor{P_Monitor, Control::Real, "Monitor for normalization in Praxet", P_Group};
  monitor.format = "(F14.2)";
  guikit::Control_Spec interval{P_Temperature_Interval, Control::Real,
                                "Temperature interval to add numors (in K)", P_Group};
  interval.format = "(F8.3)";
  // A name field on the row of the check box whose text captions it.
  auto beside = [](guikit::Control_Spec c) {
    c.same_row = true;
    return c;
  };
  d.controls = {
      instrument,
      {P_Data_Folder, Control::Text, "Data Directory"},
      {P_Browse_Data, Control::Push_Button, ".Browse..."},
      first,
      last,
      radio(P_Uncompressed, "Un-Compressed", P_Uncompressed),
      radio(P_Compressed, "Compressed", P_Uncompressed),
      {P_Save_Only, Control::Check, "Save only the Praxet file"},
      {P_Save_Input, Control::Check, "Save file to run Praxet       File Name:"},
      beside({P_Input_Name, Control::Text, ""}),
      {P_Input_Folder, Control::Text, "Directory for saving input file for Praxet and data files"},
      {P_Browse_Input, Control::Push_Button, ".Browse.."},
      {P_Group, Control::Group, "Items for running Praxet for powder instruments"},
      monitor,
      {1640, Control::Label, "Format of the data files", P_Group},
      radio(P_Format_XY, "X,Y, Sigma", P_Format_XY, P_Group),
      radio(P_Format_Inst5, "Inst=5 Format", P_Format_XY, P_Group),
      {P_Use_Code, Control::Check, "Prepend a CodeFile to names     Codefile:", P_Group},
      beside({P_Code_File, Control::Text, "", P_Group}),
      {P_Temperature_Label, Control::Check,
       "Append the Temperature (in 0.01K) to the name of the files", P_Group},
      radio(P_Add_Each, "Save each Numor independently", P_Add_Each, P_Group),
      radio(P_Add_Blocks, "Add blocks of N Numors", P_Add_Each, P_Group),
      radio(P_Add_Single, "Add Numors into a single file", P_Add_Each, P_Group),
      radio(P_Add_Temperature, "Adds Numors with temperatures within a range of +/- dT", P_Add_Each,
            P_Group),
      {P_Block_Size, Control::Spin, "Number of numors in each block to be added:", P_Group},
      interval,
      {1, Control::Push_Button, "OK"},
      {2, Control::Push_Button, "Cancel"},
  };
  guikit::Define_Dialog(d);
}

std::string Praxet_Command_Line(const Praxet_Choices& c) {
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  std::string line;
  // Trailing blanks of the line are removed before each addition, so the padding left by the
  // fixed-width number formats does not build up. For that reason every later piece begins with
  // its own blank.
  auto add = [&](const std::string& piece) { line = std::string(Trim_Right(line)) + piece; };
  // Both numbers are written in fields of eight, and only the blanks in front of the first are
  // removed: 12345 and 12350 give "12345   12350".
  const std::string range(Trim_Right(Adjust_Left(Write_I(c.first, 8) + Write_I(c.last, 8))));
  add("-ins " + std::string(Trim_Right(c.instrument)) + " -dir " + '"' +
      std::string(Trim_Right(c.data_folder)) + '"' + " -num " + range);
  // A monitor of 99 or less leaves the normalization option out. The dialog's starting value 10000
  // gives -nor 10000.00.
  if (c.monitor > 99.0f) add(" -nor " + orbelin::text::Adjust_Left(Write_F(c.monitor, 12, 2)));
  add(c.xy_sigma ? " -fmt 1" : " -fmt 2");
  if (c.use_code_file)
    add(" -cod \"" + std::string(Trim_Right(c.code_file.substr(0, std::min<std::size_t>(20, c.code_file.size())))) +
        '"');
  if (c.temperature_label) add(" -lab T");
  // Mode 1, each numor on its own, adds no option. Blocks of 4 give -add N 4, a single file gives
  // -add alone, and an interval of 0.5 K gives -add T 0.500.
  if (c.adding_mode == 2) add(" -add N " + orbelin::text::Adjust_Left(Write_I(c.block_size, 4)));
  if (c.adding_mode == 3) add(" -add ");
  if (c.adding_mode == 4) add(" -add T " + orbelin::text::Adjust_Left(Write_F(c.temperature_interval, 8, 3)));
  return std::string(Trim_Right(line));
}

// Runs its own event loop until OK, Cancel or a close request. Cancelling returns the request as
// constructed, which the caller recognizes by its blank instrument. The dialog is unloaded on one
// path after the loop, so every way out must be a break and all fields must be read before it.
Numor_Range_Request Praxet_Input_Dialog(Plotter_State& st) {
  Numor_Range_Request out;
  if (guikit::Dialog_Description(Praxet_Dialog) == nullptr) Define_Numor_Dialogs();
  guikit::Dialog_Load(Praxet_Dialog);
  guikit::Put_Option(P_Instrument, 1);
  guikit::Put_Integer(P_First, 0);
  guikit::Put_Integer(P_Last, 0);
  guikit::Put_Radio(P_Uncompressed);
  guikit::Put_Text(P_Input_Name, "praxet.inp");
  guikit::Put_Real(P_Monitor, 10000.0);
  guikit::Put_Radio(P_Format_XY);
  guikit::Put_Radio(P_Add_Each);
  guikit::Put_Integer(P_Block_Size, 0);
  guikit::Put_Real(P_Temperature_Interval, 0.5);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // Opposite extremes, so the first numor found replaces both; 999999 is the largest six-digit
  // number. If a folder holds no numors the fields show 999999 and 0, a range that OK refuses
  // because the last is below the first.
  int low = 999999, high = 0;
  std::string input_folder;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Praxet_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Praxet_Dialog);
    const int button = e.values[0];
    if (button == P_Browse_Data) {
      const auto chosen = guikit::Select_Folder("Select Data Directory", guikit::Get_Text(P_Data_Folder), true);
      // The folder chooser may have taken over as the current dialog, so this one is selected
      // again before any of its fields is used, also when the choice was cancelled.
      guikit::Dialog_Select(Praxet_Dialog);
      if (!chosen) continue;
      guikit::Put_Text(P_Data_Folder, *chosen);
      std::vector<std::string> files = guikit::List_Files("*", ".");
      if (files.size() > 90000) files.resize(90000);
      for (const std::string& f : files) {
        long long number = 0;
        // A numor file is recognized by six leading characters that read as an integer. 012345 and
        // 012345.Z both count as 12345, while shorter names and names starting with text are
        // passed over.
        const std::string head = f.substr(0, std::min<std::size_t>(6, f.size()));
        if (head.size() < 6 || !orbelin::text::Read_I(head, number)) continue;
        low = std::min(low, static_cast<int>(number));
        high = std::max(high, static_cast<int>(number));
      }
      guikit::Put_Integer(P_First, low);
      guikit::Put_Integer(P_Last, high);
    } else if (button == P_Browse_Input) {
      const auto chosen = guikit::Select_Folder("Select Directory to store dat files and Praxet input file",
                                                guikit::Get_Text(P_Input_Folder), true);
      guikit::Dialog_Select(Praxet_Dialog);
      if (!chosen) continue;
      input_folder = *chosen;
      guikit::Put_Text(P_Input_Folder, input_folder);
    } else if (button == 2) {
      break;
    } else if (button == 1) {
      out.instrument = guikit::Get_Option_Text(P_Instrument).substr(0, 4);
      out.data_folder = guikit::Get_Text(P_Data_Folder).substr(0, 512);
      out.first = static_cast<int>(guikit::Get_Integer(P_First));
      out.last = static_cast<int>(guikit::Get_Integer(P_Last));
      if (out.last < out.first) {
        Info_Message_Box("No Numors for allocating are present!!!");
        break;
      }
      out.compressed = guikit::Get_Radio(P_Uncompressed) == 2;
      bool save_input = guikit::Get_Check(P_Save_Input);
      // Saving only the command file implies writing it, whatever the other check box says.
      // save_only then tells Import_Instrument_Numors to return before the loaded profiles are
      // cleared.
      if (guikit::Get_Check(P_Save_Only)) {
        out.save_only = true;
        save_input = true;
      }
      if (save_input) {
        Praxet_Choices c;
        c.instrument = out.instrument;
        c.data_folder = out.data_folder;
        c.first = out.first;
        c.last = out.last;
        c.monitor = static_cast<float>(guikit::Get_Real(P_Monitor));
        c.xy_sigma = guikit::Get_Radio(P_Format_XY) == 1;
        c.use_code_file = guikit::Get_Check(P_Use_Code);
        c.code_file = guikit::Get_Text(P_Code_File);
        c.temperature_label = guikit::Get_Check(P_Temperature_Label);
        // An answer below 1 is taken as mode 1, which adds no numors together.
        c.adding_mode = std::max(1, guikit::Get_Radio(P_Add_Each));
        c.block_size = static_cast<int>(guikit::Get_Integer(P_Block_Size));
        c.temperature_interval = static_cast<float>(guikit::Get_Real(P_Temperature_Interval));
        const std::string command = Praxet_Command_Line(c);
        std::string name(Trim_Right(guikit::Get_Text(P_Input_Name).substr(0, 40)));
        const std::string folder(Trim_Right(input_folder));
        const std::string file = folder.empty() ? name : folder + st.config.dir_sep + name;
        std::ofstream outf(file, std::ios::trunc);
        if (!outf.is_open()) {
          Error_Message_Box("Unable to write the Praxet input file: " + file);
        } else {
          outf << command << '\n';
          // Closed before the message, so the file is complete by the time the user is told that
          // it exists.
          outf.close();
          if (folder.empty())
            Info_Message_Box("Input File for Praxet: " + name + " has been created \rThe written command line is: \r" +
                             command);
          else
            Info_Message_Box("Input File for Praxet: " + name +
                             " has been created \rThe directory to store data files is: \r" + folder +
                             "\rThe written command line is: \r" + command);
        }
      }
      break;
    }
  }
  guikit::Dialog_Unload(Praxet_Dialog);
  return out;
}

// Returns the first four characters of the chosen name, or an empty string after Cancel or a close
// request; callers treat empty as cancelled.
std::string Ask_Instrument_Name() {
  if (guikit::Dialog_Description(Instrument_Dialog) == nullptr) Define_Numor_Dialogs();
  guikit::Dialog_Load(Instrument_Dialog);
  std::vector<std::string> groups;
  for (const auto& g : instrument_groups()) groups.push_back(g.group);
  guikit::Put_Options(Group_List, groups, 1);
  fill_instrument_lists(1, 1);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  std::string name;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Instrument_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    guikit::Dialog_Select(Instrument_Dialog);
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      const int group = std::clamp(guikit::Get_Option(Group_List), 1, 4);
      // A new group invalidates both lower lists, so they are refilled from its first type. A new
      // type, handled next, replaces the names only and keeps the type the user has just picked.
      if (e.values[0] == Group_List) fill_instrument_lists(group, 1);
      if (e.values[0] == Type_List) {
        const int type = std::clamp(guikit::Get_Option(Type_List), 1, 2);
        const auto& names = instrument_groups()[static_cast<std::size_t>(group - 1)].names[static_cast<std::size_t>(type - 1)];
        if (!names.empty()) guikit::Put_Options(Name_List, names, 1);
      }
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    if (e.values[0] == 1) {
      const std::string chosen = guikit::Get_Option_Text(Name_List);
      name = chosen.substr(0, std::min<std::size_t>(4, chosen.size()));
      break;
    }
    if (e.values[0] == 2) break;
  }
  guikit::Dialog_Unload(Instrument_Dialog);
  return name;
}

// Looks for the first folder that marks a data tree and returns up to four characters of the
// folder after it. Markers are "data", names beginning with "data-1", and three-character positive
// numbers. In /data/Nx02/123/012345 the marker is data and the result Nx02; in /x/123/Nx02/012345
// it is 123, with the same result. Empty when no marker is found or nothing follows it.
std::string Instrument_From_Path(std::string_view path, char sep) {
  std::vector<std::size_t> seps;
  for (std::size_t i = 0; i < path.size() && seps.size() < 30; ++i)
    if (path[i] == sep) seps.push_back(i);
  // The text between separator k and the next one, or the end of the path for the last. Anything
  // before the first separator is not looked at.
  auto component = [&](std::size_t k) {
    const std::size_t start = seps[k] + 1;
    const std::size_t end = k + 1 < seps.size() ? seps[k + 1] : path.size();
    return std::string(path.substr(start, end - start));
  };
  for (std::size_t k = 0; k < seps.size(); ++k) {
    const std::string c = component(k).substr(0, 6);
    long long cycle = 0;
    const bool marker = c == "data" || c == "data-1" ||
                        (c.size() == 3 && c.find(' ') == std::string::npos &&
                         orbelin::text::Read_I(c, cycle) && cycle > 0);
    if (!marker) continue;
    if (k + 1 >= seps.size()) return {};
    const std::string next = component(k + 1);
    return next.substr(0, std::min<std::size_t>(4, next.size()));
  }
  return {};
}

void Import_Instrument_Numors(Plotter_State& st) {
  import_folder(st);
  orbelin::instrument::Set_Default_Data_Directory();
  const Numor_Range_Request request = Praxet_Input_Dialog(st);
  if (Trim_Right(request.instrument).empty() || request.save_only) return;
  Clear_All_Profiles(st);
  for (int n = request.first; n <= request.last; ++n) {
    // Numor files have six-digit names, so the number is padded with zeros: 1234 becomes 001234,
    // or 001234.Z when compressed.
    std::string name = orbelin::text::Write_I(n, 6, 6);
    if (request.compressed) name += ".Z";
    const std::string path = std::string(Trim_Right(request.data_folder)) + st.config.dir_sep + name;
    const Load_Outcome o = load_numor(st, path, name, request.instrument, request.compressed, true);
    if (o == Load_Outcome::Stop) return;
    if (o == Load_Outcome::Stop_With_Final_Steps) break;
  }
  final_steps(st);
}

void Import_Numor_Files(Plotter_State& st) {
  import_folder(st);
  std::string instrument, folder;
  std::vector<std::string> names;
  // The selection comes before the clearing, so a cancelled dialog leaves the loaded profiles in
  // place.
  if (!choose_numors(st, 512, instrument, folder, names)) return;
  Clear_All_Profiles(st);
  for (const std::string& name : names) {
    const std::string path = std::string(Trim_Right(folder)) + st.config.dir_sep + name;
    const Load_Outcome o =
        load_numor(st, path, name, instrument, path.find(".Z") != std::string::npos, false);
    if (o == Load_Outcome::Stop) return;
    if (o == Load_Outcome::Stop_With_Final_Steps) break;
  }
  final_steps(st);
}

void View_Numor_Headers(Plotter_State& st) {
  namespace oi = orbelin::instrument;
  // The folder is fixed before the file dialog opens, so browsing to the data does not change
  // where the header file is written.
  const std::string header_file = import_folder(st) + "headerinfo.tmp";
  std::string instrument, folder;
  std::vector<std::string> names;
  if (!choose_numors(st, 1024, instrument, folder, names)) return;
  std::ofstream out(header_file, std::ios::trunc);
  // The name may come from a folder in either case, so it is compared in capitals; the readers
  // still get it as found.
  const std::string kind = orbelin::text::Upper_Case(instrument);
  const bool powder = kind == "NX02" || kind == "NX13" || kind == "NX05" || kind == "NX01" || kind == "NX03";
  const bool sxtal = kind == "NX07" || kind == "NX12";
  for (const std::string& name : names) {
    std::string path = std::string(Trim_Right(folder)) + st.config.dir_sep + name;
    // Lives for one pass of the loop, so each temporary folder is gone before the next numor is
    // expanded.
    Expanded_Numor expanded;
    if (path.find(".Z") != std::string::npos) {
      if (!expanded.expand(st, path, name)) continue;
      path = expanded.path();
    }
    if (powder) {
      oi::Powder_Numor_Type numor;
      oi::Read_Powder_Numor(path, instrument, numor, true);
      if (!oi::Instrm_Error.flag) oi::Write_PowderNumor_Info(numor, out);
    } else if (sxtal) {
      oi::SXtal_Numor_Type numor;
      oi::Read_SXtal_Numor(path, instrument, numor, true);
      if (!oi::Instrm_Error.flag) oi::Write_SXtalNumor_Info(numor, out);
    } else {
      // The instrument is the same for the whole selection, so one message is enough and the
      // remaining numors are not tried.
      Info_Message_Box("Impossible to read Numor of Instrument " + instrument);
      break;
    }
    if (oi::Instrm_Error.flag) {
      Error_Message_Box(oi::Instrm_Error.message.substr(0, 150));
      return;
    }
  }
  // Writes out what is still buffered; the viewer opens the file by name and would otherwise miss
  // the end of it.
  out.close();
  const int window = guikit::Open_Text_Window("Internal Viewer Window", header_file, false);
  // Waits until the viewer or the main window is asked to close, ignoring other events. The header
  // file is deleted only after the window has been closed.
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Close_Request && (e.window == window || e.window == guikit::Main_Window))
      break;
  }
  guikit::Close_Window(window);
  std::error_code ec;
  fs::remove(header_file, ec);
}

}  // namespace plotter
