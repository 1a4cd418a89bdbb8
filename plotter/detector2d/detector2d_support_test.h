#pragma once
// Helpers of the detector mode's tests: synthetic numors of a 32 by 32
// pixel area detector written in the Nx07 layout, a fresh state of the
// instrument-data modules, and the mode entered on the scripted backend.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "guikit/scripted_backend.h"
#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/numor_location.h"
#include "orbelin/instrument/numor_records.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/calc/test_support_test.h"

namespace plotter::detector2d::testing {

struct Synthetic_Numor {
  int numor = 1000;
  std::string title = "synthetic crystal scan";
  std::string scan_type = "omega";
  int frames = 3;
  int pixels = 32 * 32;
  std::array<float, 3> hkl_min{1.5f, -2.5f, 0.4f}, hkl_max{1.5f, -2.5f, 0.4f};
  std::array<float, 5> angles{10, 20, 30, 40, 0};  // phi, chi, omega, gamma, psi
  std::array<std::array<float, 3>, 3> ub{{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  float wavelength = 1.5f;
  // The four angles of frame f (from 1): omega of an omega scan first.
  std::function<std::array<float, 4>(int)> frame_angles = [](int f) {
    return std::array<float, 4>{30.0f + 0.1f * static_cast<float>(f), 0, 0, 0};
  };
  // The count of pixel p (from 0) of frame f (from 1).
  std::function<int(int, int)> count = [](int, int) { return 1; };
};

inline std::string reals_block(const std::vector<float>& v) {
  std::string s = std::string(80, 'F') + "\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8zu%8d\n", v.size(), 0);
  s += buf;
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%16.5f", static_cast<double>(v[i]));
    s += buf;
    if (i % 5 == 4 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

inline std::string ints_block(const std::vector<int>& v) {
  std::string s = std::string(80, 'I') + "\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8zu%8d\n", v.size(), 0);
  s += buf;
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%8d", v[i]);
    s += buf;
    if (i % 10 == 9 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

inline std::string text_block(const std::string& line) {
  std::string l = line;
  while (!l.empty() && l.back() == ' ') l.pop_back();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8zu%8d\n", l.size(), 0);
  return std::string(80, 'A') + "\n" + buf + l + "\n";
}

// The numor file text of an Nx07 area-detector numor.
inline std::string Nx07_Text(const Synthetic_Numor& n) {
  char buf[64];
  std::string s = std::string(80, 'R') + "\n";
  std::snprintf(buf, sizeof buf, "%8d%8d%8d\n", n.numor, 0, 0);
  s += buf;
  s += text_block("Nx07SX07      06-Sep-14 15:00:00");
  std::string title = n.title;
  title.resize(72, ' ');
  s += text_block(title + n.scan_type);
  std::vector<int> ints(31, 0);
  ints[1] = 2;
  ints[3] = 4;
  // Frames of a q-scan hold four angles, others two (six values or more
  // make the reader take a q-scan).
  const bool q_scan = n.scan_type == "q-scan";
  ints[4] = q_scan ? 4 : 2;
  ints[6] = n.frames;
  ints[8] = 2;
  ints[23] = n.pixels;
  s += ints_block(ints);
  std::vector<float> f(50, 0.0f);
  for (int k = 0; k < 3; ++k) {
    f[static_cast<std::size_t>(k)] = n.hkl_min[static_cast<std::size_t>(k)];
    f[static_cast<std::size_t>(21 + k)] = n.hkl_max[static_cast<std::size_t>(k)];
  }
  for (int k = 0; k < 5; ++k) f[static_cast<std::size_t>(3 + k)] = n.angles[static_cast<std::size_t>(k)];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      f[static_cast<std::size_t>(8 + 3 * i + j)] = n.ub[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  f[17] = n.wavelength;
  s += reals_block(f);
  for (int fr = 1; fr <= n.frames; ++fr) {
    const auto a = n.frame_angles(fr);
    // Time and angles in thousandths, as the files hold them.
    std::vector<float> v{1000.0f, 20000.0f, 5000.0f, 1000 * a[0], 1000 * a[1]};
    if (q_scan) v.insert(v.end(), {1000 * a[2], 1000 * a[3]});
    s += reals_block(v);
    std::vector<int> c(static_cast<std::size_t>(n.pixels));
    for (int p = 0; p < n.pixels; ++p) c[static_cast<std::size_t>(p)] = n.count(fr, p);
    s += ints_block(c);
  }
  return s;
}

// The instrument-data modules as at program start.
inline void Reset_Instrument_Modules() {
  namespace inst = orbelin::instrument;
  inst::Reset_Numor_Location();
  inst::Reset_Current_Instrm();
  inst::Reset_Detector_Params();
  inst::Instrm_Error.clear();
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> Boxes(const guikit::Script& s) {
  std::vector<std::string> out;
  for (const auto& c : s.Calls("message_box"))
    if (!c.texts.empty()) out.push_back(c.texts[0]);
  return out;
}

// A scripted run of the mode, entered but not looping: the tests dispatch
// events themselves.
class Mode_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    Reset_Instrument_Modules();
    guikit::Open_Main_Window({.title = "Drevant", .width = 1200, .height = 800});
    Enter_Detector2D(st, d);
  }
  void TearDown() override { Reset_Instrument_Modules(); }

  void field_change(int id, const std::string& value) {
    guikit::User_Set_Field(Panel_Dialog, {id, value});
    guikit::Event e;
    e.kind = guikit::Event_Kind::Field_Changed;
    e.window = Panel_Dialog;
    e.values[0] = e.values[1] = id;
    Detector2D_Dispatch(st, d, e);
  }
  void press(int button) {
    guikit::Event e;
    e.kind = guikit::Event_Kind::Push_Button;
    e.window = Panel_Dialog;
    e.values[0] = button;
    Detector2D_Dispatch(st, d, e);
  }
  void command(int c) {
    guikit::Event e;
    e.kind = guikit::Event_Kind::Menu_Select;
    e.window = d.Win2D_Main;
    e.values[0] = c;
    Detector2D_Dispatch(st, d, e);
  }
  // Writes the numors into the folder, chooses Nx07 and the folder, and
  // reads the range.
  void load(const std::vector<Synthetic_Numor>& numors, int from, int to) {
    for (const auto& n : numors) folder.file(std::to_string(n.numor), Nx07_Text(n));
    field_change(field::Instrument, "3");
    script->folders.push_back(folder.path());
    press(field::Directory_Browse);
    guikit::Dialog_Select(Panel_Dialog);
    // A range wider than the listing, as a user may type it.
    guikit::Range_Integer(field::Read_From, 0, 999999);
    guikit::Range_Integer(field::Read_To, 0, 999999);
    guikit::Put_Integer(field::Read_From, from);
    guikit::Put_Integer(field::Read_To, to);
    press(field::Read);
    guikit::Dialog_Select(Panel_Dialog);
  }
  std::string field_text(int id) {
    guikit::Dialog_Select(Panel_Dialog);
    return guikit::Get_Text(id);
  }
  bool enabled(int id) {
    guikit::Dialog_Select(Panel_Dialog);
    return guikit::Get_Field_State(id) == guikit::Field_State::Enabled;
  }

  guikit::Script* script = nullptr;
  Plotter_State st;
  Detector2D_State d;
  plotter::testing::Temp_Folder folder;
};

}  // namespace plotter::detector2d::testing
