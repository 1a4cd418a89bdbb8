/*
 * Writes the selected profile either as a free-format file on an even x grid or as an xys table of
 * its own points. Both exports pick a slot, get a file name from the shared save dialog, build the
 * whole text in memory and hand it to one writer that reports failures. The xys export first asks
 * for an x range and a linear background in its own dialog. An empty name means the user gave up,
 * and the export then ends without a message.
 */
#include "plotter/exports.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/math/splines.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

constexpr int Field_Xmin = 1674, Field_Xmax = 1681, Field_A = 1685, Field_B = 1686;

// The common start of both exports: the save dialog, the extension, the
// question before overwriting.  The chosen name, or blank when the user
// gave up.
std::string ask_output(const char* filter, const char* extension, const char* overwrite_title) {
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Save;
  request.title = "Export Pattern File";
  request.filter = filter;
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return {};
  std::string name(Trim_Right(choice.path.substr(0, 255)));
  if (name.empty()) return {};
  // The extension is added to a file name without any point (the folder's
  // points do not count).
  const std::size_t sep = name.find_last_of("/\\");
  // The search starts after the last separator: "/my.runs/cor" becomes "/my.runs/cor.dat", while
  // "cor.xy" keeps its ending. This comes before the existence test so that the question concerns
  // the file that will really be written.
  if (name.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos) name += extension;
  if (guikit::File_Exists(name)) {
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Stop, 2,
                        "The file exist,\rDo you want overwrite it?", overwrite_title);
    if (guikit::Last_Button() != guikit::Button_Yes) return {};
  }
  return name;
}

// Binary mode keeps the line ends as plain newlines on every platform. The stream is closed before
// it is tested, because buffered text may fail to reach the disk only at that point.
bool write_file(const std::string& name, const std::string& text, const char* failure) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    Error_Message_Box(failure);
    return false;
  }
  out << text;
  out.close();
  if (!out) {
    Error_Message_Box(failure);
    return false;
  }
  return true;
}

}  // namespace

void Define_Export_Dialogs() {
  using guikit::Control;
  guikit::Dialog_Spec d{Export_Xys_Dialog, "Export Data as *.xys", 0, 0, {}};
  d.controls.push_back({Field_Xmin, Control::Real, "Xmin ="});
  d.controls.push_back({Field_Xmax, Control::Real, "Xmax ="});
  d.controls.push_back({1690, Control::Group, "Subtract a linear background"});
  d.controls.push_back({1691, Control::Label, "Backg=  A  *  X  +  B", 1690});
  d.controls.push_back({Field_A, Control::Real, "A =", 1690});
  d.controls.push_back({Field_B, Control::Real, "B =", 1690});
  d.controls.push_back({1, Control::Push_Button, "OK"});
  d.controls.push_back({2, Control::Push_Button, "Cancel"});
  // One loop gives the four number fields the same format after all controls are in place, so a
  // Real field added above gets it too.
  for (auto& c : d.controls)
    if (c.kind == Control::Real) c.format = "(F10.4)";
  guikit::Define_Dialog(d);
}

// Returns a slot counted from 1, or 0 when nothing is loaded. Entries beyond the loaded profiles
// are ignored: the list 0, 1, 1 with three profiles gives 2.
int First_Selected_Profile(const Plotter_State& st) {
  const std::size_t n = std::min(st.Selection_List.size(), static_cast<std::size_t>(std::max(0, st.nperfiles)));
  for (std::size_t i = 0; i < n; ++i)
    if (st.Selection_List[i] == 1) return static_cast<int>(i) + 1;
  // No choice made in a selection dialog: the first loaded profile.
  return st.nperfiles >= 1 ? 1 : 0;
}

// Needs at least two points and x and y arrays of that length, which the caller checks; one point
// would divide by zero in the step. The header line gives only start, step and end, so the
// intensities are interpolated onto an even grid with the same number of points.
std::string Free_Dat_Text(const Diffraction_Pattern& p) {
  const int n = p.n_points;
  std::vector<float> y2(static_cast<std::size_t>(n));
  orbelin::math::Spline_Setup_Secant(p.x, p.y, n, y2);
  // There are n - 1 intervals between n points: 11 points from 10 to 20 give a step of 1.
  const float step = (p.x_max - p.x_min) / static_cast<float>(n - 1);
  std::vector<float> values(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    values[static_cast<std::size_t>(j)] =
        orbelin::math::Spline_Value(p.x, p.y, y2, n, p.x_min + static_cast<float>(j) * step);
  // The largest value sets the decimals for the whole file so that numbers fit in 8 columns: 850
  // gets three, as "850.000". Rounding comes first, so 999.6 counts as 1000 and gets two, as
  // "1000.00".
  const long largest = std::lround(*std::max_element(values.begin(), values.end()));
  const int decimals = largest < 0 ? 1 : largest <= 99 ? 4 : largest <= 999 ? 3 : largest <= 9999 ? 2 : 1;
  std::string text = " " + Write_F(p.x_min, 14, 6) + " " + Write_F(step, 14, 6) + " " +
                     Write_F(p.x_max, 14, 6) + "  " + std::string(Trim_Right(p.title)) + "\n";
  for (int j = 0; j < n; ++j) {
    text += Write_F(values[static_cast<std::size_t>(j)], 8, decimals);
    // Ten values go on a line. When the count is a multiple of ten both conditions hold at the
    // last value, and still only one line end is written.
    if (j % 10 == 9 || j == n - 1) text += '\n';
  }
  return text;
}

std::string Xys_Text(const Diffraction_Pattern& p, const std::string& file_name, float xmin,
                     float xmax, float a, float b) {
  const std::string var(Trim_Right(p.scat_var));
  std::string text = "XYDATA\nTITLE: " + std::string(Trim_Right(p.title)) +
                     "\n! File saved from Drevant\n! File name: " + file_name +
                     "\n! Scattering variable: " + var + "\n! " + var + "     Intensity\n";
  for (int i = 0; i < p.n_points; ++i) {
    const float x = p.x[static_cast<std::size_t>(i)];
    // Both bounds are inclusive, and points outside are left out without changing the rest of the
    // table.
    if (x < xmin || x > xmax) continue;
    // With a = 2 and b = 10, a point at x = 30 with intensity 120 is written as 120 - 70 = 50.
    const float y = p.y[static_cast<std::size_t>(i)] - (a * x + b);
    // sigma holds variances, so the root is what goes into the third column; a point without an
    // entry gets 0.
    const float variance = i < static_cast<int>(p.sigma.size()) ? p.sigma[static_cast<std::size_t>(i)] : 0.0f;
    text += Write_F(x, 14, 4) + "  " + Write_F(y, 16, 4) + Write_F(std::sqrt(variance), 16, 4) + "\n";
  }
  return text;
}

void Export_Free_Dat(Plotter_State& st) {
  const std::string name = ask_output("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat",
                                      "Overwrite DAT file?");
  if (name.empty()) return;
  const int slot = First_Selected_Profile(st);
  if (slot == 0) return Error_Message_Box("No profile is selected!");
  const Diffraction_Pattern& p = st.pattern(slot);
  // Guards the spline and the step in Free_Dat_Text, which index both arrays up to n_points
  // without checks of their own.
  if (p.n_points < 2 || p.x.size() < static_cast<std::size_t>(p.n_points) ||
      p.y.size() < static_cast<std::size_t>(p.n_points))
    return Error_Message_Box("Number of Points to Save was Wrong!");
  const std::string text = Free_Dat_Text(p);
  write_file(name, text, "Unable to write Free Format Pattern File!");
}

// The profile is looked up first here because its x range fills the dialog; the file name is asked
// only after the range is accepted.
void Export_Xys(Plotter_State& st) {
  const int slot = First_Selected_Profile(st);
  if (slot == 0) return Error_Message_Box("No profile is selected!");
  const Diffraction_Pattern& p = st.pattern(slot);
  // The dialog is defined on first use if nothing has defined it yet.
  if (guikit::Dialog_Description(Export_Xys_Dialog) == nullptr) Define_Export_Dialogs();
  guikit::Dialog_Load(Export_Xys_Dialog);
  guikit::Put_Real(Field_Xmin, p.x_min);
  guikit::Put_Real(Field_Xmax, p.x_max);
  guikit::Put_Real(Field_A, 0.0);
  guikit::Put_Real(Field_B, 0.0);
  if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) == 2) {
    guikit::Dialog_Unload(Export_Xys_Dialog);
    return;
  }
  // The fields are read before the dialog is unloaded, and they are used as typed, without a check
  // that Xmin is below Xmax; a reversed range leaves only the header lines.
  const auto xmin = static_cast<float>(guikit::Get_Real(Field_Xmin));
  const auto xmax = static_cast<float>(guikit::Get_Real(Field_Xmax));
  const auto a = static_cast<float>(guikit::Get_Real(Field_A));
  const auto b = static_cast<float>(guikit::Get_Real(Field_B));
  guikit::Dialog_Unload(Export_Xys_Dialog);
  const std::string name =
      ask_output("XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?");
  if (name.empty()) return;
  write_file(name, Xys_Text(p, name, xmin, xmax, a, b), "Unable to write XY Pattern File!");
}

}  // namespace plotter
