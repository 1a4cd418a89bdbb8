/*
 * Turns a pointer position into a list of reflection numbers, compares it with the list kept from
 * the previous move, and repaints only when the two differ. Each search fills its own hover list
 * in the plotter state, so the profile ticks and the HKL Gen lines keep separate histories. The
 * drawing order is fixed: the refresh puts the plain plot back, then the markers and the label box
 * go on top. Logging works apart from this, on the numbers its caller passes.
 */
#include "plotter/reflection_labels.h"

#include <algorithm>

#include "guikit/dialogs.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/fault.h"
#include "plotter/graph2d.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// Both searches stop at this many hits, taken in list order and not by distance from the pointer.
constexpr std::size_t Max_Found = 28;

// Steps 5 and 6 of a search: the comparison with the previous list.
void compare(Plotter_State::Hover_List& h) {
  h.is_new = false;
  h.cleared = false;
  if (h.found.empty()) {
    // Clearing is reported once: the next empty search finds previous_set false and asks for no
    // further repaint.
    if (h.previous_set) {
      h.cleared = true;
      h.previous_set = false;
      h.previous.clear();
    }
    return;
  }
  if (!h.previous_set) {
    h.is_new = true;
  } else {
    // Only the first entries are compared: a shorter list that starts like
    // the previous one counts as no change.
    for (std::size_t i = 0; i < h.found.size(); ++i)
      if (i >= h.previous.size() || h.previous[i] != h.found[i]) h.is_new = true;
  }
  h.previous_set = true;
  // The shorter list is stored even when it counted as no change. After {1, 2} and then {1}, a
  // return to {1, 2} is new, because entry 2 now has no partner.
  h.previous = h.found;
}

}  // namespace

void Search_PRF_Refl(Plotter_State& st, float x, float y) {
  if (st.ProfilePRFactive < 1) Fault("Fault: /dvr_win_root/ ProfilePRFactive=0");
  if (st.ProfilePRFactive > st.nperfiles) Fault("Fault: /dvr_win_root/ ProfilePRFactive>nperfiles");
  Plotter_State::Hover_List& h = st.Hover_PRF;
  h.found.clear();
  const Profile_File_Record& r = st.record(st.ProfilePRFactive);
  // The reach is 2 % of the window on either side, both ends excluded: a window of 10 to 110 gives
  // 2, so x = 50.5 takes positions between 48.5 and 52.5.
  const float tol = 0.02f * (st.Plot_XMax - st.Plot_XMin);
  // The clamp keeps rows - 1 a valid index even with no phase counted. With three phases the band
  // runs from the bottom of row 3 to the top of row 1.
  const int rows = std::clamp(st.PRF_Phase_Count, 1, 16);
  const bool inside = x >= st.Plot_XMin && x <= st.Plot_XMax &&
                      y >= st.Diff_Baseline + st.Tick_Bottom[static_cast<std::size_t>(rows - 1)] &&
                      y <= st.Diff_Baseline + st.Tick_Top[0];
  if (r.nrefl > 0 && r.refl_pos && inside)
    for (int j = 1; j <= r.nrefl && h.found.size() < Max_Found; ++j) {
      const float p = (*r.refl_pos)[static_cast<std::size_t>(j - 1)];
      if (x - tol < p && p < x + tol) h.found.push_back(j);
    }
  compare(h);
  if (h.cleared) {
    Refresh_by_Mode(st);
  } else if (h.is_new) {
    std::vector<std::string> labels;
    for (int j : h.found)
      labels.push_back(r.refl_label ? (*r.refl_label)[static_cast<std::size_t>(j - 1)].substr(0, 30) : "");
    Refresh_by_Mode(st);
    Draw_Index_Markers(st, h.found);
    Draw_Legend_Box(st, x, y, 30, labels);
  }
}

void Search_HKLGen_Refl(Plotter_State& st, float x, float y) {
  Plotter_State::Hover_List& h = st.Hover_HKLGen;
  h.found.clear();
  // Half the reach of the tick search: 1 for a window 100 wide.
  const float tol = 0.01f * (st.Plot_XMax - st.Plot_XMin);
  const int n = std::min<int>(st.HKLGen_Count, static_cast<int>(st.HKLGen_Reflections.size()));
  if (x >= st.Plot_XMin && x <= st.Plot_XMax && y >= st.Plot_YMin && y <= st.Plot_YMax)
    for (int j = 1; j <= n && h.found.size() < Max_Found; ++j) {
      const HKLGen_Reflection& m = st.HKLGen_Reflections[static_cast<std::size_t>(j - 1)];
      // The pointer must be below the top of the line, so at one x a tall line can be hit where a
      // short one is not.
      if (x - tol < m.position && m.position < x + tol && y < m.height) h.found.push_back(j);
    }
  compare(h);
  if (h.cleared) {
    Refresh_by_Mode(st);
  } else if (h.is_new) {
    std::vector<std::string> labels;
    for (int j : h.found) labels.push_back(st.HKLGen_Reflections[static_cast<std::size_t>(j - 1)].label);
    Refresh_by_Mode(st);
    Draw_Point_Markers(st, h.found);
    Draw_Legend_Box(st, x, y, 12, labels);
  }
}

void Hover_Reflections(Plotter_State& st, float x, float y) {
  if (st.prefs.live_reflections && st.PRF_Loaded && st.Show_Reflections) Search_PRF_Refl(st, x, y);
  if (st.HKL_Gen_Dialog_Open && st.HKLGen_Count > 0) Search_HKLGen_Refl(st, x, y);
}

void Log_Reflection_Labels(Plotter_State& st, std::span<const int> reflections) {
  if (reflections.empty() || st.ProfilePRFactive < 1) return;
  if (!st.Clipboard_Open) {
    st.Clipboard_Open = true;
    guikit::Dialog_Load(Clipboard_Dialog);
    guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  }
  guikit::Dialog_Select(Clipboard_Dialog);
  const std::string previous(Trim_Right(guikit::Get_Text(Clipboard_Text)));
  const Profile_File_Record& r = st.record(st.ProfilePRFactive);
  // The lone blank is trimmed away at the first entry, so it never reaches the window.
  std::string block = " ";
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    const int j = reflections[i];
    const std::size_t u = static_cast<std::size_t>(j - 1);
    const std::string label = r.refl_label && u < r.refl_label->size() ? (*r.refl_label)[u] : "";
    const float pos = r.refl_pos && u < r.refl_pos->size() ? (*r.refl_pos)[u] : 0.0f;
    // Each entry goes in front of the earlier ones, so the last reflection passed ends up on top
    // while the numbers still follow the order of the argument.
    block = std::string(Trim_Right(orbelin::text::Write_I(static_cast<long long>(i + 1), 4))) + ") " +
            orbelin::text::Write_F(pos, 10, 4) + std::string(Trim_Right(label)) + "\r\n" +
            std::string(Trim_Right(block));
    // New entries stand at the front, so the cut drops the end of the block, the entries written
    // first.
    if (block.size() > 2000) block.resize(2000);
  }
  std::string text = std::string(Trim_Right(block)) + "---------\r\n" + previous;
  // The older blocks are at the end and are lost first.
  if (text.size() > 10000) text.resize(10000);
  guikit::Put_Text(Clipboard_Text, text);
}

}  // namespace plotter
