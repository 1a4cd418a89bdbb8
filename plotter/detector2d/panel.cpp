// The control panel of the detector mode: its field changes, the scan of
// the data directory, the reading of numors, the stepping through numors,
// frames and views, the numor information and the typed UB matrix.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <iostream>
#include <sstream>

#include "guikit/dialogs.h"
#include "guikit/format.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/numor_location.h"
#include "orbelin/instrument/sxtal_readers.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/preferences_dialog.h"

namespace plotter::detector2d {

namespace inst = orbelin::instrument;
namespace f = field;
using guikit::Field_State;
using orbelin::messages::Error_Message_Box;
using orbelin::messages::Info_Message_Box;
using orbelin::text::Trim_Right;

namespace {

void state(int id, bool enabled) {
  guikit::Set_Field_State(id, enabled ? Field_State::Enabled : Field_State::Disabled);
}
void states(std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) state(id, enabled);
}

// The instrument-data module's error message, trimmed, and the error cleared.
std::string take_instrument_error() {
  std::string m(Trim_Right(inst::Instrm_Error.message));
  inst::Instrm_Error.flag = false;
  inst::Instrm_Error.message.clear();
  return m;
}

long nearest(double v) { return std::lround(v); }  // halves away from zero

// Current_Numor counts from 1, with 0 for none, so an index out of range gives a null pointer that
// callers have to test. The pointer goes into Numor_List and does not survive a resize of it.
const inst::SXtal_Numor_Type* current_numor(const Detector2D_State& d) {
  if (d.Current_Numor < 1 || d.Current_Numor > static_cast<int>(d.Numor_List.size())) return nullptr;
  return &d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)];
}

// A name that is a whole number, else -1.
int name_number(const std::string& name) {
  // The whole name must be digits, with an optional minus sign: "1000" gives 1000, while
  // "1000.dat", an empty name and a number too large for int give -1. Callers accept only values
  // above 0, so a negative name is left out too.
  int v = 0;
  const char* b = name.data();
  const char* e = b + name.size();
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e && !name.empty() ? v : -1;
}

// The viewing axis from the radio buttons; the number of slices along it.
void take_view(Detector2D_State& d) {
  // Only K and L are set from the buttons; H follows as the case where neither is on. With no
  // button pressed the earlier view stays.
  switch (guikit::Get_Radio(f::H_View)) {
    case 1: d.View_K = d.View_L = false; break;
    case 2: d.View_K = true; d.View_L = false; break;
    case 3: d.View_L = true; d.View_K = false; break;
    default: break;
  }
  d.View_H = !d.View_K && !d.View_L;
}
// The divisions are stored in the order h, k, l, and the viewing axis picks the one to count.
int slices(const Detector2D_State& d) {
  return d.View_L ? d.Grid_Ndiv[2] : d.View_K ? d.Grid_Ndiv[1] : d.Grid_Ndiv[0];
}

// The side windows show the frame that is about to be replaced. Their ids go back to -1 so that
// nothing later draws to a closed window, and drawing returns to the map pane.
void close_side_windows(Detector2D_State& d) {
  if (d.Win2D_Section > 0) guikit::Close_Window(d.Win2D_Section);
  if (d.Win2D_GL > 0) guikit::Close_Window(d.Win2D_GL);
  d.Win2D_Section = d.Win2D_GL = -1;
  guikit::Select_Target(d.Win2D_Graph);
}

// Called once the frame has been set to 1, so First stays usable and only Previous is off. A
// projection is a single image and leaves nothing to step through.
void frame_buttons_after_view(const Detector2D_State& d) {
  if (d.Projection_On) {
    states({f::First_Frame, f::Previous_Frame, f::Next_Frame, f::Last_Frame, f::Max_Frame}, false);
  } else {
    state(f::First_Frame, true);
    state(f::Previous_Frame, false);
    states({f::Next_Frame, f::Last_Frame, f::Max_Frame}, true);
  }
}

// The common end of every numor step. Finding a numor has set the frame to 1; here it becomes the
// brightest one, before the angles and the drawing that depend on it. The panel must already be
// the selected dialog.
void numor_step_end(Plotter_State& st, Detector2D_State& d) {
  guikit::Put_Integer(f::Display_Numor, d.Current_Numor_No);
  if (d.Current_Numor > 0) d.Current_Frame = Largest_Count_Frame(d);
  Show_Frame_Angles(d);
  Show_Numor_Info(d);
  close_side_windows(d);
  Refresh_2D_Views(st, d);
}

// Looks the number up; when it is not in the list the record on show stays.
void look_up(Detector2D_State& d) {
  // The second search is made for its side effects, not its result: it sets the frame count and
  // the range of the frame field to those of the numor that stays.
  const int keep = d.Current_Numor;
  d.Current_Numor = Find_Numor_Index(d, d.Current_Numor_No);
  if (d.Current_Numor == 0 && keep > 0) {
    d.Current_Numor = keep;
    d.Current_Numor_No = d.Numor_List[static_cast<std::size_t>(keep - 1)].numor;
    Find_Numor_Index(d, d.Current_Numor_No);
  }
}

// The numor's fixed angles are stored as phi, chi, omega, gamma but written as gamma, omega, chi,
// phi. An angle that moves during the scan is taken from the values of the given frame instead.
std::string angles_text(const inst::SXtal_Numor_Type& n, int frame) {
  float phi = n.angles[0], chi = n.angles[1], omega = n.angles[2], gamma = n.angles[3];
  const std::string scan(Trim_Right(n.scan_type));
  const int j = frame - 1;
  // A frame or row that the numor does not have reads as 0, so a short record gives a text instead
  // of an access outside the matrix.
  auto value = [&](int row) {
    return j >= 0 && j < n.frame_values.cols() && row < n.frame_values.rows() ? n.frame_values(row, j)
                                                                               : 0.0f;
  };
  if (scan == "omega") {
    omega = value(3);
  } else if (scan == "phi") {
    phi = value(3);
  } else if (scan == "q-scan") {
    // A q-scan moves all four angles, held in rows 3 to 6 in the order gamma, omega, chi, phi. The
    // other two scan types need row 3 alone.
    gamma = value(3);
    omega = value(4);
    chi = value(5);
    phi = value(6);
  }
  std::string t;
  for (float a : {gamma, omega, chi, phi}) t += guikit::Format_Real(a, "(F12.4)");
  return std::string(Trim_Right(t));
}

}  // namespace

// The fields that only make sense with a numor on show are switched as one group: off when the
// range to read changes, on after a reading that succeeded.
void Set_Numor_Fields_State(bool enabled) {
  states({f::First_Numor, f::Previous_Numor, f::Next_Numor, f::Last_Numor, f::Display_Numor,
          f::First_Frame, f::Previous_Frame, f::Next_Frame, f::Last_Frame, f::Max_Frame,
          f::Display_Frame, f::Header, f::Title, f::Reflection, f::Angles, f::N_Frames,
          f::Scan_Type, f::Wavelength},
         enabled);
}

void Set_Frame_Arrays(Detector2D_State& d) {
  // Settings loaded from an instrument file take precedence over the name and size that the caller
  // put into the state.
  if (d.Load_Instrm_Settings) {
    d.Instrm2D_Name = inst::Current_Instrm.name.substr(0, 12);
    d.Det_Nx = inst::Current_Instrm.horiz_pixels;
    d.Det_Ny = inst::Current_Instrm.vert_pixels;
    d.Instrm_Known = true;
  }
  d.Pixels_by_Frame = d.Det_Nx * d.Det_Ny;
  d.Image_Xmin = 1;
  d.Image_Xmax = static_cast<float>(d.Det_Nx);
  d.Image_Ymin = 1;
  d.Image_Ymax = static_cast<float>(d.Det_Ny);
  // Without pixels there is nothing to size, so the axes and counts keep what they had. Callers
  // recognise this case by Pixels_by_Frame being 0.
  if (d.Pixels_by_Frame <= 0) return;
  d.Image_X.resize(static_cast<std::size_t>(d.Det_Nx));
  d.Image_Y.resize(static_cast<std::size_t>(d.Det_Ny));
  // The axis values are pixel numbers from 1, so element 0 holds 1. The mouse read-out relies on
  // this when it rounds a position to a pixel.
  for (int i = 0; i < d.Det_Nx; ++i) d.Image_X[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  for (int j = 0; j < d.Det_Ny; ++j) d.Image_Y[static_cast<std::size_t>(j)] = static_cast<float>(j + 1);
  d.Image_Counts.assign(static_cast<std::size_t>(d.Pixels_by_Frame), 0.0f);
}

// Returns the position counted from 1, or 0 when the number is not in the list. A hit also goes
// back to frame 1 and takes over the numor's frame count, so a caller that wants another frame
// must set it afterwards. Of two records with the same number the first is found.
int Find_Numor_Index(Detector2D_State& d, int numor) {
  if (d.N_Numors_Read <= 0) return 0;
  const int n = std::min<int>(d.N_Numors_Read, static_cast<int>(d.Numor_List.size()));
  for (int i = 1; i <= n; ++i) {
    const auto& r = d.Numor_List[static_cast<std::size_t>(i - 1)];
    if (r.numor != numor) continue;
    guikit::Range_Integer(f::Display_Frame, 1, r.n_frames);
    d.Current_Frame = 1;
    d.N_Frames = r.n_frames;
    return i;
  }
  return 0;
}

int Largest_Count_Frame(Detector2D_State& d) {
  const auto* n = current_numor(d);
  d.Max_Pixel = d.Max_Frame = 1;
  if (!n) return 1;
  // Starting below every possible count makes the first pixel win in a numor full of zeros. The
  // strict comparison keeps the earliest frame when several share the largest count.
  double best = -std::numeric_limits<double>::infinity();
  for (int j = 0; j < n->counts.cols(); ++j)
    for (int p = 0; p < n->counts.rows(); ++p)
      if (static_cast<double>(n->counts(p, j)) > best) {
        best = n->counts(p, j);
        d.Max_Frame = j + 1;
        d.Max_Pixel = p + 1;
      }
  return d.Max_Frame;
}

// Lists the folder and offers its range in the panel. With keep_range the "from" and "to" values
// typed by the user stay; without it new ones are proposed.
void Scan_Numor_Directory(Plotter_State&, Detector2D_State& d, bool keep_range) {
  const std::string dir(Trim_Right(inst::Numor_Directory));
  if (dir.empty()) return;
  guikit::Dialog_Select(Panel_Dialog);
  // The folder is listed where it is: the program's current folder stays.
  std::vector<std::string> names;
  // With the error code in use, a folder that cannot be opened or listed throws nothing: the loop
  // ends and the names collected so far are used.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string().substr(0, 60));
  // A directory comes in no fixed order. Sorting settles which file supplies the proposed end of
  // the range and the order in which numors are read. It is a text order, so "999" comes after
  // "1000".
  std::sort(names.begin(), names.end());
  d.Dir_Names.clear();
  d.Dir_Numbers.clear();
  if (names.empty()) {
    guikit::Put_Integer(f::Numor_Initial, 0);
    guikit::Put_Integer(f::Numor_Final, 0);
    states({f::Read_From, f::Read_To, f::Read}, false);
    return;
  }
  d.Dir_Names = names;
  d.Dir_Numbers.clear();
  // Names and numbers run in parallel: the reading takes the file name from one and its number
  // from the other at the same position.
  for (const auto& n : names) d.Dir_Numbers.push_back(name_number(n));
  int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
  bool any = false;
  for (int v : d.Dir_Numbers) {
    // Names that are not numbers carry -1 and must not become the lower bound. The upper bound
    // needs no such test once there is one positive number.
    if (v > 0) {
      lo = std::min(lo, v);
      any = true;
    }
    hi = std::max(hi, v);
  }
  guikit::Put_Integer(f::Numor_Initial, lo);
  guikit::Put_Integer(f::Numor_Final, hi);
  // A folder without numor files leaves the reading off, whatever an
  // earlier folder offered.
  states({f::Read_From, f::Read_To, f::Read}, any);
  if (any) {
    guikit::Range_Integer(f::Read_From, lo, hi);
    guikit::Range_Integer(f::Read_To, lo, hi);
  }
  if (!keep_range) {
    guikit::Put_Integer(f::Read_From, lo);
    // The file at position n/2 of the listing (the only one for a single
    // file).
    const std::size_t k = std::max<std::size_t>(names.size() / 2, 1) - 1;
    guikit::Put_Integer(f::Read_To, d.Dir_Numbers[k]);
  }
}

void Panel2D_FieldChanged(Plotter_State& st, Detector2D_State& d, const guikit::Event& e) {
  // Only an event that carries the same field id twice is a change of that field; one with two
  // different ids is ignored.
  if (e.values[0] != e.values[1]) return;
  guikit::Dialog_Select(Panel_Dialog);
  switch (e.values[0]) {
    case f::Load_Settings:
      d.Load_Instrm_Settings = guikit::Get_Check(f::Load_Settings);
      states({f::Instrument_File, f::Instrument_Browse}, d.Load_Instrm_Settings);
      break;
    case f::Instrument: {
      struct Entry {
        const char* name;
        int nx, ny;
        bool known;
      };
      // The option number minus 1 is the row. Two rows share the name Nx07 and differ in size
      // only, so the size has to come from the row and cannot be looked up by name.
      static const Entry table[] = {{"", 0, 0, false},        {"Nx03", 3200, 128, true},
                                    {"Nx07", 32, 32, true},   {"Nx07", 128, 128, true},
                                    {"Nx08", 32, 32, true},   {"Nx12", 640, 256, true},
                                    {"Nx23", 0, 0, false},    {"2DMatrix", 0, 0, false}};
      const int k = std::clamp(guikit::Get_Option(f::Instrument), 1, 8);
      const Entry& t = table[k - 1];
      d.Instrm2D_Name = t.name;
      d.Det_Nx = t.nx;
      d.Det_Ny = t.ny;
      d.Instrm_Known = t.known;
      Set_Frame_Arrays(d);
      // An unknown instrument has no size and no data folder, so the search and folder fields are
      // left in the state they have.
      if (!d.Instrm_Known) break;
      states({f::Search_Numor, f::Year, f::Cycle, f::Search, f::Data_Directory, f::Directory_Browse},
             true);
      inst::Set_Numor_Directory(std::nullopt, std::string(Trim_Right(d.Instrm2D_Name)));
      if (inst::Instrm_Error.flag)
        Error_Message_Box(take_instrument_error() + " An instrument file should be given!");
      // Put_Text writes to the selected dialog, so the panel is selected again after a possible
      // message box.
      guikit::Dialog_Select(Panel_Dialog);
      guikit::Put_Text(f::Data_Directory, Trim_Right(inst::Numor_Directory));
      Scan_Numor_Directory(st, d, false);
      break;
    }
    case f::Read_From:
    case f::Read_To:
      // Red says that the range in the fields is no longer the one that was read.
      guikit::Field_Colour(f::Indicator, -1, guikit::Red);
      state(f::Read, true);
      // The scan is needed before the next reading, because Read_Numor_Files empties the listing
      // when it is done. Keeping the range preserves the value just typed.
      Scan_Numor_Directory(st, d, true);
      Set_Numor_Fields_State(false);
      break;
    case f::Space:
      if (guikit::Get_Option(f::Space) == 1) {
        d.Reciprocal_View = d.Projection_On = false;
        // Reciprocal space uses its own axes, so the pixel axes and the empty image are set up
        // again before the map is drawn.
        Set_Frame_Arrays(d);
        states({f::First_Numor, f::Previous_Numor, f::Next_Numor, f::Last_Numor, f::Max_Frame,
                f::First_Frame, f::Next_Frame, f::Last_Frame},
               true);
        states({f::H_View, f::K_View, f::L_View, f::Accept_View}, false);
        state(f::Projection, true);
        Refresh_2D_Views(st, d);
      } else if (guikit::Get_Option(f::Space) == 2) {
        d.Reciprocal_View = true;
        d.Projection_On = false;
        // The grid needs data. Without a loaded numor only the view fields change, and the frame
        // count stays as it was.
        if (d.Numors_Loaded && current_numor(d)) {
          Build_Reciprocal_Grid(d, std::cout);
          d.Current_Frame = 1;
          // In reciprocal space a frame is a slice of the grid, so the count comes from the
          // divisions along the viewing axis.
          d.N_Frames = slices(d);
          guikit::Put_Integer(f::N_Frames, d.N_Frames);
        }
        states({f::H_View, f::K_View, f::L_View, f::Accept_View, f::Projection}, true);
        states({f::First_Numor, f::Previous_Numor, f::Next_Numor, f::Last_Numor}, false);
        states({f::Data_Directory, f::Directory_Browse}, true);
        guikit::Put_Integer(f::Display_Frame, d.Current_Frame);
        Refresh_2D_Views(st, d);
      } else {
        d.Reciprocal_View = false;
      }
      break;
    default:
      break;
  }
}

// Reads the listed files whose number lies in the panel's range into Numor_List. Returns false
// when nothing could be started or a file failed. It needs a listing from Scan_Numor_Directory and
// uses it up.
bool Read_Numor_Files(Plotter_State&, Detector2D_State& d, bool busy) {
  guikit::Dialog_Select(Panel_Dialog);
  if (busy) guikit::Busy_Cursor(true);
  const int from = static_cast<int>(guikit::Get_Integer(f::Read_From));
  const int to = static_cast<int>(guikit::Get_Integer(f::Read_To));
  // Both ends count: 1000 to 1005 is 6 numors. This is the room to allocate and the length of the
  // progress bar; the number of files found may be smaller.
  const int n = to - from + 1;
  if (n <= 0 || d.Pixels_by_Frame <= 0) {
    Info_Message_Box(n <= 0 ? "No Numors for allocating are present!!!" : "Pixels by Frame is zero!!!");
    if (busy) guikit::Busy_Cursor(false);
    return false;
  }
  d.Numor_From = from;
  d.Numor_To = to;
  d.N_Numors_Read = n;
  const std::string name(Trim_Right(d.Instrm2D_Name));
  if (name != "Nx03")
    inst::Allocate_SXtal_Numors(n, 0, 0, 0, d.Numor_List);
  else
    inst::Allocate_Powder_Numors(n, 0, 0, 0, d.Powder_Numor_List);
  guikit::Dialog_Load(Progress_Dialog, d.Win2D_Main);
  guikit::Range_Progress(f::Progress, 1, n);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  int k = 0;
  bool failed = false;
  const std::string dir(Trim_Right(inst::Numor_Directory));
  for (std::size_t i = 0; i < d.Dir_Names.size(); ++i) {
    const int v = d.Dir_Numbers[i];
    if (v <= 0 || v < d.Numor_From || v > d.Numor_To) continue;
    ++k;
    // The list grows if more files match than it has room for, as names like "1000" and "01000"
    // stand for the same number.
    if (k > static_cast<int>(d.Numor_List.size())) d.Numor_List.resize(static_cast<std::size_t>(k));
    // Folder and file name are joined without a separator, so Numor_Directory has to end with one.
    inst::Read_SXtal_Numor(dir + std::string(Trim_Right(d.Dir_Names[i])), name,
                           d.Numor_List[static_cast<std::size_t>(k - 1)]);
    guikit::Dialog_Select(Progress_Dialog);
    guikit::Put_Progress(f::Progress, k);
    // The first failure ends the reading. Taking the message also clears the error flag, which
    // would otherwise make a later check report this old error.
    if (inst::Instrm_Error.flag) {
      Info_Message_Box(take_instrument_error());
      failed = true;
      break;
    }
  }
  if (!failed) d.Numors_Loaded = true;
  guikit::Dialog_Unload(Progress_Dialog);
  guikit::Dialog_Select(Panel_Dialog);
  // The range length is replaced by the number of files taken: two files in 1000 to 1005 turn 6
  // into 2.
  d.N_Numors_Read = k;
  d.Current_Numor_No = d.Numor_List.empty() ? 0 : d.Numor_List[0].numor;
  guikit::Range_Integer(f::Display_Numor, d.Numor_From, d.Numor_To);
  // From here a further reading finds nothing until the folder is scanned again, which a change of
  // "from" or "to" does.
  d.Dir_Names.clear();
  d.Dir_Numbers.clear();
  if (busy) guikit::Busy_Cursor(false);
  return !failed;
}

void Read_Numor_Range(Plotter_State& st, Detector2D_State& d) {
  // After a failed reading neither the indicator nor the fields are touched, and nothing is drawn.
  if (!Read_Numor_Files(st, d, true)) return;
  guikit::Field_Colour(f::Indicator, -1, guikit::Green);
  Set_Numor_Fields_State(true);
  d.Current_Numor = Find_Numor_Index(d, d.Current_Numor_No);
  if (d.Current_Numor == 0) return;
  guikit::Set_Toolbar(d.Win2D_Main, Mode_Toolbar);
  // This has to follow Find_Numor_Index, which sets the frame to 1 and would undo the choice of
  // the brightest frame.
  d.Current_Frame = Largest_Count_Frame(d);
  guikit::Put_Integer(f::Display_Numor, d.Current_Numor_No);
  states({f::First_Numor, f::Previous_Numor}, false);
  guikit::Put_Integer(f::Display_Frame, d.Current_Frame);
  states({f::First_Frame, f::Previous_Frame}, false);
  states({f::Space, f::Projection, f::Read_UB}, true);
  // The tool marks are set on the selected window, so the main window, with its tool bar attached
  // above, is selected before the reset.
  guikit::Select_Window(d.Win2D_Main);
  Reset_Tool_States();
  Show_Numor_Info(d);
  Refresh_2D_Views(st, d);
}

void Show_Frame_Angles(Detector2D_State& d) {
  // The omega scan and the projection show no single frame, so the frame buttons must stay as
  // those modes left them.
  if (d.Display_Kind == 1 || d.Projection_On) return;
  guikit::Dialog_Select(Panel_Dialog);
  if (d.Current_Frame == 1) {
    states({f::First_Frame, f::Previous_Frame}, false);
    states({f::Next_Frame, f::Last_Frame}, true);
  } else if (d.Current_Frame == d.N_Frames) {
    states({f::First_Frame, f::Previous_Frame}, true);
    states({f::Next_Frame, f::Last_Frame}, false);
  } else {
    states({f::First_Frame, f::Previous_Frame, f::Next_Frame, f::Last_Frame}, true);
  }
  guikit::Put_Integer(f::Display_Frame, d.Current_Frame);
  // A slice of reciprocal space is not one measured frame, so it has no setting angles to show.
  if (d.Reciprocal_View) return;
  if (const auto* n = current_numor(d)) guikit::Put_Text(f::Angles, angles_text(*n, d.Current_Frame));
}

// Besides filling the information fields, this hands the numor's wavelength and UB matrix to the
// instrument module. The mouse read-out of (h, k, l) uses them, so every change of numor has to
// come through here.
void Show_Numor_Info(Detector2D_State& d) {
  const auto* n = current_numor(d);
  if (!n) return;
  guikit::Dialog_Select(Panel_Dialog);
  guikit::Put_Text(f::Header, Trim_Right(n->header.substr(0, 32)));
  guikit::Put_Text(f::Title, Trim_Right(n->title.substr(0, 32)));
  std::string r;
  if (Trim_Right(n->scan_type) == "q-scan") {
    r = " => Q-scan: (";
    for (float v : n->hkl_min) r += guikit::Format_Real(v, "(F5.1)");
    r += ") --> (";
    for (float v : n->hkl_max) r += guikit::Format_Real(v, "(F5.1)");
    r += ")";
  } else {
    r = " ===> hkl: (";
    for (float v : n->hkl_min) r += guikit::Format_Integer(nearest(v), "(I4)");
    r += ")";
  }
  guikit::Put_Text(f::Reflection, r);
  if (d.Reciprocal_View) {
    guikit::Put_Integer(f::N_Frames, d.N_Frames);
  } else {
    guikit::Put_Text(f::Angles, angles_text(*n, d.Current_Frame));
    guikit::Put_Integer(f::N_Frames, n->n_frames);
    guikit::Put_Real(f::Wavelength, n->wavelength);
    guikit::Put_Text(f::Scan_Type, Trim_Right(n->scan_type));
  }
  if (!d.Instrm_Known) return;
  // A matrix typed by the user takes precedence over the one stored in the numor, and stays in
  // force for the numors shown later.
  inst::Set_Current_Instrm_UB(n->wavelength, d.UB_From_Dialog ? d.UB_Dialog_Matrix : n->ub);
  // With an instrument file loaded, the geometry comes from that file and not from the fixed
  // values below.
  if (d.Load_Instrm_Settings) {
    inst::Set_Diffractometer_Params();
    return;
  }
  const std::string& m = d.Instrm2D_Name;
  if (m == "nx07new" || m == "NX07NEW" || m == "Nx07new")
    inst::Set_Diffractometer_Params(488.0f, 1.0f, 1.0f, 128, 128, 2);
  else if (m == "nx12" || m == "Nx12")
    inst::Set_Diffractometer_Params(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    inst::Set_Diffractometer_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

std::string UB_Matrix_Text(const orbelin::Mat3F& ub, std::string_view eol) {
  std::string t;
  for (std::size_t i = 0; i < 3; ++i) {
    // The line end goes between rows and not after the last, so the text splits back into exactly
    // three rows.
    if (i > 0) t += eol;
    for (std::size_t j = 0; j < 3; ++j) t += guikit::Format_Real(ub[i][j], "(F10.6)");
  }
  return t;
}

void Read_UB_Dialog(Plotter_State&, Detector2D_State& d) {
  const std::string eol = guikit::OS_Kind().rfind("WIND", 0) == 0 ? "\r\n" : "\n";
  guikit::Dialog_Load(UB_Dialog, d.Win2D_Main);
  // The dialog starts from the matrix in use: the typed one if there is one, else that of the
  // numor on show. With neither, the text field is not filled.
  const orbelin::Mat3F* shown = d.UB_From_Dialog ? &d.UB_Dialog_Matrix : nullptr;
  if (!shown && d.Numors_Loaded)
    if (const auto* n = current_numor(d)) shown = &n->ub;
  if (shown) guikit::Put_Text(f::UB_Text, UB_Matrix_Text(*shown, eol));
  const int pressed = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  // The text must be fetched from the UB dialog before it is unloaded; afterwards the panel
  // becomes the selected dialog again for the caller.
  guikit::Dialog_Select(UB_Dialog);
  if (pressed != 1) {
    guikit::Dialog_Unload(UB_Dialog);
    guikit::Dialog_Select(Panel_Dialog);
    return;
  }
  std::string text = guikit::Get_Text(f::UB_Text).substr(0, 256);
  // The first and last line ends divide the text into rows. With two lines they are the same, so
  // the middle row is empty and the second line becomes row 3. With no line end at all no row can
  // be read.
  const std::size_t p1 = text.find('\n'), p2 = text.rfind('\n');
  // Reads three numbers from the half-open range of the text. An empty range, a missing item or
  // one that is not a number gives no row; anything after the third number is ignored.
  auto row = [&](std::size_t from, std::size_t to) -> std::optional<std::array<float, 3>> {
    if (from == std::string::npos || to == std::string::npos || to <= from) return std::nullopt;
    std::string part = text.substr(from, to - from);
    for (char& c : part)
      if (c == ',' || c == '\r' || c == '\t') c = ' ';
    std::istringstream in(part);
    std::array<float, 3> r{};
    for (float& v : r) {
      std::string item;
      double x = 0;
      if (!(in >> item) || !guikit::Parse_Real(item, x)) return std::nullopt;
      v = static_cast<float>(x);
    }
    return r;
  };
  const std::size_t none = std::string::npos;
  const std::optional<std::array<float, 3>> rows[3] = {
      row(0, p1), row(p1 == none ? none : p1 + 1, p2 == p1 ? none : p2),
      row(p2 == none ? none : p2 + 1, text.size())};
  bool all = true;
  // Rows that were read are stored even when another one fails. The flag that puts the typed
  // matrix in use is set only when all three are good, and otherwise keeps its earlier value.
  for (int i = 0; i < 3; ++i) {
    if (rows[i])
      d.UB_Dialog_Matrix[static_cast<std::size_t>(i)] = *rows[i];
    else
      all = false;
  }
  if (all)
    d.UB_From_Dialog = true;
  else
    Info_Message_Box(" Error reading the UB-Matrix");
  guikit::Dialog_Unload(UB_Dialog);
  guikit::Dialog_Select(Panel_Dialog);
}

namespace {

// ------------------------------------------------------------ the panel's buttons

void browse_instrument_file(Plotter_State&, Detector2D_State& d, int) {
  guikit::File_Choice c = guikit::Select_File(
      {.filter = "all files|*.*|", .title = "Open instrument file", .initial = d.Instrument_File});
  if (!c.ok) return;
  // Stored before the file is read, so the next file dialog starts from this path even if the
  // reading fails.
  d.Instrument_File = c.path;
  inst::Read_Current_Instrm(c.path);
  guikit::Dialog_Select(Panel_Dialog);
  if (!inst::Instrm_Error.flag)
    guikit::Put_Text(f::Instrument_File, Trim_Right(c.path));
  else
    Error_Message_Box(take_instrument_error());
}

// The year and the reactor cycle of a numor search; nothing when the two
// lists do not go together.  A year of "2000" is 0 and refused with the
// others.
struct Search_Period {
  // Both empty means a search without a period. search_period lets through both or neither, so one
  // is never set alone.
  std::optional<int> year, cycle;
};
std::optional<Search_Period> search_period() {
  Search_Period s;
  const int ye = guikit::Get_Option(f::Year), cy = guikit::Get_Option(f::Cycle);
  // Option 1 is the entry for no year. The last two digits of the text make the year: "1998" gives
  // 98 and "2014" gives 14.
  if (ye > 1) {
    const std::string y = guikit::Get_Option_Text(f::Year);
    s.year = y.size() >= 4 ? std::atoi(y.substr(2, 2).c_str()) : 0;
  }
  if (cy >= 1 && cy != 8) s.cycle = cy;
  // With a year, a cycle must be given; without one, there must be none. Year 14 with cycle 3
  // passes, and so do two unset lists, but cycle 3 alone does not.
  const bool bad = s.year ? (*s.year <= 0 || !s.cycle || *s.cycle < 1) : s.cycle.has_value();
  if (bad) return std::nullopt;
  return s;
}

void search_numor(Plotter_State& st, Detector2D_State& d, int) {
  const int numor = static_cast<int>(guikit::Get_Integer(f::Search_Numor));
  const std::optional<Search_Period> period = search_period();
  if (!period) {
    Info_Message_Box("Please, Select a Year and the Reactor cycle on the respective list!!");
    return;
  }
  inst::Set_Default_Data_Directory();
  guikit::Busy_Cursor(true);
  inst::Find_Numor_File(numor, Trim_Right(d.Instrm2D_Name), d.Found_Numor_Path, period->year, period->cycle);
  guikit::Busy_Cursor(false);
  guikit::Dialog_Select(Panel_Dialog);
  if (Trim_Right(d.Found_Numor_Path).empty()) {
    // The pending error is cleared and its text dropped, since the message below takes its place.
    if (inst::Instrm_Error.flag) take_instrument_error();
    Error_Message_Box("Given Numor not found! Please check it!");
    guikit::Dialog_Select(Panel_Dialog);
    guikit::Put_Integer(f::Search_Numor, 1);
    guikit::Put_Option(f::Year, 1);
    guikit::Put_Option(f::Cycle, 8);
    return;
  }
  const std::string& p = d.Found_Numor_Path;
  const std::size_t cut = p.find_last_of("/\\");
  // The last separator is kept, because the reading joins folder and file name directly:
  // "/data/a/1234" gives "/data/a/". A path without a separator gives an empty folder.
  inst::Set_Numor_Directory(p.substr(0, cut == std::string::npos ? 0 : cut + 1));
  guikit::Put_Text(f::Data_Directory, Trim_Right(inst::Numor_Directory));
  guikit::Busy_Cursor(true);
  Scan_Numor_Directory(st, d, true);
  guikit::Busy_Cursor(false);
  // Set after the scan, so that the range covers exactly the numor found and Read loads that one
  // file.
  guikit::Put_Integer(f::Read_From, numor);
  guikit::Put_Integer(f::Read_To, numor);
}

void browse_data_directory(Plotter_State& st, Detector2D_State& d, int) {
  const std::string now = guikit::Get_Text(f::Data_Directory);
  auto chosen = guikit::Select_Folder("Select Data Directory", now);
  // When the choice is cancelled the folder already in the field is used, so it is simply scanned
  // again and a new range is proposed.
  const std::string dir = chosen ? *chosen : now;
  inst::Set_Numor_Directory(std::string(Trim_Right(dir)));
  if (inst::Instrm_Error.flag) Error_Message_Box(take_instrument_error());
  guikit::Dialog_Select(Panel_Dialog);
  guikit::Put_Text(f::Data_Directory, Trim_Right(inst::Numor_Directory));
  Scan_Numor_Directory(st, d, false);
}

void read_numors(Plotter_State& st, Detector2D_State& d, int) { Read_Numor_Range(st, d); }
void read_ub(Plotter_State& st, Detector2D_State& d, int) { Read_UB_Dialog(st, d); }

void first_or_last_numor(Plotter_State& st, Detector2D_State& d, int button) {
  if (d.N_Numors_Read <= 0) return;
  // The target is the end of the range that was asked for. If no file had that number, look_up
  // keeps the numor on show.
  d.Current_Numor_No = button == f::First_Numor ? d.Numor_From : d.Numor_To;
  states({f::First_Numor, f::Previous_Numor}, button == f::Last_Numor);
  states({f::Next_Numor, f::Last_Numor}, button == f::First_Numor);
  look_up(d);
  numor_step_end(st, d);
}

void previous_numor(Plotter_State& st, Detector2D_State& d, int) {
  if (d.N_Numors_Read <= 0) return;
  const int keep = d.Current_Numor;
  d.Current_Numor_No = std::max(d.Current_Numor_No - 1, d.Numor_From);
  d.Current_Numor = Find_Numor_Index(d, d.Current_Numor_No);
  // Gaps are passed by looking further down, 11 looks in all: from 1004 with no 1003 the second
  // look finds 1002. The number never goes below Numor_From.
  for (int looks = 1; d.Current_Numor == 0 && looks < 11; ++looks) {
    d.Current_Numor_No = std::max(d.Current_Numor_No - 1, d.Numor_From);
    d.Current_Numor = Find_Numor_Index(d, d.Current_Numor_No);
  }
  if (d.Current_Numor == 0) {
    Error_Message_Box("Searched Numor is not loaded in the list, change the range and re-start reading!");
    guikit::Dialog_Select(Panel_Dialog);
    d.Current_Numor_No = d.Numor_From;
    // The old index has to be back in place before look_up, which falls back to it when the first
    // numor of the range was not read either.
    d.Current_Numor = keep;
    look_up(d);
  }
  if (d.Current_Numor_No == d.Numor_From) {
    states({f::First_Numor, f::Previous_Numor}, false);
    states({f::Next_Numor, f::Last_Numor}, true);
  } else if (d.Current_Numor_No == d.Numor_To - 1) {
    states({f::First_Numor, f::Previous_Numor, f::Next_Numor, f::Last_Numor}, true);
  }
  numor_step_end(st, d);
}

void next_numor(Plotter_State& st, Detector2D_State& d, int) {
  if (d.N_Numors_Read <= 0) return;
  const int keep = d.Current_Numor;
  // The number rises by one each time and is held at Numor_To, so the search ends there at the
  // latest, however wide the gap.
  do {
    d.Current_Numor_No = std::min(d.Current_Numor_No + 1, d.Numor_To);
    d.Current_Numor = Find_Numor_Index(d, d.Current_Numor_No);
  } while (d.Current_Numor == 0 && d.Current_Numor_No < d.Numor_To);
  if (d.Current_Numor == 0) {
    // No numor read above the one on show: it stays.
    d.Current_Numor = keep;
    look_up(d);
  }
  if (d.Current_Numor_No == d.Numor_To) {
    states({f::Next_Numor, f::Last_Numor}, false);
    states({f::Previous_Numor, f::First_Numor}, true);
  } else if (d.Current_Numor_No == d.Numor_From + 1) {
    states({f::First_Numor, f::Previous_Numor, f::Next_Numor, f::Last_Numor}, true);
  }
  numor_step_end(st, d);
}

// The slice of the reciprocal grid that holds its largest intensity, along
// the viewing axis.
int brightest_slice(const Detector2D_State& d) {
  double best = -std::numeric_limits<double>::infinity();
  std::size_t at = 0;
  for (std::size_t c = 0; c < d.Grid_Intensity.size(); ++c)
    if (d.Grid_Intensity[c] > best) {
      best = d.Grid_Intensity[c];
      at = c;
    }
  // The h index runs fastest, then k, then l. With 4 by 3 divisions, position 17 gives h = 17 % 4
  // + 1 = 2, k = 4 % 3 + 1 = 2 and l = 4 / 3 + 1 = 2. The lower limit of 1 avoids a division by
  // zero for an empty grid, which gives slice 1.
  const std::size_t nh = static_cast<std::size_t>(std::max(d.Grid_Ndiv[0], 1));
  const std::size_t nk = static_cast<std::size_t>(std::max(d.Grid_Ndiv[1], 1));
  const int h = static_cast<int>(at % nh) + 1, k = static_cast<int>(at / nh % nk) + 1,
            l = static_cast<int>(at / nh / nk) + 1;
  return d.View_L ? l : d.View_K ? k : h;
}

void step_frame(Plotter_State& st, Detector2D_State& d, int button) {
  if (button == f::First_Frame) d.Current_Frame = 1;
  if (button == f::Previous_Frame) d.Current_Frame = std::max(d.Current_Frame - 1, 1);
  // Previous and Next are held inside 1 to N_Frames, whatever the state of the buttons. In
  // reciprocal space the same steps go through slices.
  if (button == f::Next_Frame) d.Current_Frame = std::min(d.Current_Frame + 1, d.N_Frames);
  if (button == f::Last_Frame) d.Current_Frame = d.N_Frames;
  if (button == f::Max_Frame) d.Current_Frame = d.Reciprocal_View ? brightest_slice(d) : Largest_Count_Frame(d);
  Show_Frame_Angles(d);
  close_side_windows(d);
  Refresh_2D_Views(st, d);
}

void accept_view(Plotter_State& st, Detector2D_State& d, int) {
  take_view(d);
  // Another axis can have another number of slices, so the count is taken after the view, and the
  // old slice number, which might not exist there, is replaced by 1.
  d.N_Frames = slices(d);
  d.Current_Frame = 1;
  guikit::Put_Integer(f::Display_Frame, 1);
  guikit::Put_Integer(f::N_Frames, d.N_Frames);
  frame_buttons_after_view(d);
  Refresh_2D_Views(st, d);
}

// Switches between a projection, which counts as one frame, and the separate frames or slices.
// Both ways start at frame 1, since the earlier frame number is not kept.
void toggle_projection(Plotter_State& st, Detector2D_State& d, int) {
  d.Projection_On = !d.Projection_On;
  if (d.Reciprocal_View) take_view(d);
  d.Current_Frame = 1;
  if (d.Projection_On) {
    d.N_Frames = 1;
    guikit::Put_Integer(f::Display_Frame, 1);
    guikit::Put_Integer(f::N_Frames, 1);
    states({f::First_Frame, f::Previous_Frame, f::Next_Frame, f::Last_Frame}, false);
  } else {
    const auto* n = current_numor(d);
    // The count lost to the projection is taken anew: the slices in reciprocal space, else the
    // frames of the numor. Without a numor it stays as it is.
    d.N_Frames = d.Reciprocal_View ? slices(d) : n ? n->n_frames : d.N_Frames;
    guikit::Put_Integer(f::Display_Frame, 1);
    guikit::Put_Integer(f::N_Frames, d.N_Frames);
    frame_buttons_after_view(d);
  }
  Refresh_2D_Views(st, d);
}

void show_preferences(Plotter_State& st, Detector2D_State& d, int) {
  st.Plot_Mode = Plot_Mode::Detector_Contour;
  Show_Preferences(st, d.Win2D_Main);
  guikit::Dialog_Select(Panel_Dialog);
  // Redrawing makes the new preferences visible, but only if a map has been drawn already.
  if (d.Plot_Ready) Refresh_2D_Views(st, d);
}

// The panel's push buttons and what each does; the handler is given the
// button, for those that serve several.
struct Panel_Button {
  int button;
  void (*handler)(Plotter_State&, Detector2D_State&, int);
};
// Each button has one row here. A button without a row does nothing when pressed, with no message,
// so a new button must be added to this table.
constexpr Panel_Button Panel_Buttons[] = {
    {f::Instrument_Browse, browse_instrument_file},
    {f::Search, search_numor},
    {f::Directory_Browse, browse_data_directory},
    {f::Read, read_numors},
    {f::Read_UB, read_ub},
    {f::First_Numor, first_or_last_numor},
    {f::Last_Numor, first_or_last_numor},
    {f::Previous_Numor, previous_numor},
    {f::Next_Numor, next_numor},
    {f::First_Frame, step_frame},
    {f::Previous_Frame, step_frame},
    {f::Next_Frame, step_frame},
    {f::Last_Frame, step_frame},
    {f::Max_Frame, step_frame},
    {f::Accept_View, accept_view},
    {f::Projection, toggle_projection},
    {f::Preferences, show_preferences},
};

}  // namespace

void Panel2D_PushButton(Plotter_State& st, Detector2D_State& d, int button) {
  // Several handlers read panel fields at once without selecting a dialog, so the panel has to be
  // selected before any of them is called.
  guikit::Dialog_Select(Panel_Dialog);
  for (const Panel_Button& b : Panel_Buttons)
    if (b.button == button) {
      b.handler(st, d, button);
      return;
    }
}

}  // namespace plotter::detector2d
