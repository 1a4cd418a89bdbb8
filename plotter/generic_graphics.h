#pragma once
// The generic graphics window: tabulated curves of a generic data file
// (.gdf) drawn as lines, scatter, histograms, polar plots or a pie chart, in
// a child window with its own menu, toolbar and message loop.
#include <array>
#include <string>
#include <vector>

#include "guikit/commands.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int Generic_Menu = 30004, Generic_Toolbar = 30108;
namespace generic_cmd {
inline constexpr int Open = 40200, Close = 40203, Reload = 40198, Print = 40201, Export_PS = 40195,
                     Export_EMF = 40196, Exit = 40205, Preferences = 40206;
}
inline constexpr int Max_Generic_Curves = 40;

struct Generic_Graphics_State {
  int window = 0;
  std::string plot_type = "polyl";
  std::array<bool, Max_Generic_Curves> legend{}, errbar{}, marker{}, scatter{};
  std::array<std::string, Max_Generic_Curves> names{};
  int curves = 0;
  std::array<int, Max_Generic_Curves> points{};
  std::string title{}, x_legend{}, y_legend{}, file_name{};
  int max_points = 0;
  // Point p of curve c at [c * max_points + p] (0-based).
  std::vector<float> x{}, y{}, e{};
  std::vector<std::string> lines{};
  // A sequential-refinement file: its blocks (first and last line, 0-based),
  // the phase count of block 1, the quantity names and the dialog's five
  // choice columns (abscissa, curve, error bar, marker, legend).
  std::vector<std::array<int, 2>> seq_blocks{};
  int seq_phases = 0;
  std::vector<std::string> seq_names{};
  std::array<std::vector<int>, 5> seq_choice{};
  float at(const std::vector<float>& v, int c, int p) const {
    return v[static_cast<std::size_t>(c * max_points + p)];
  }
};

// What a command of the window acts on; a sequential file is parsed anew
// unless `reread` is false; `leave` ends the mode.
struct Generic_Window {
  Plotter_State& st;
  Generic_Graphics_State& g;
  bool reread = true;
  bool leave = false;
};
using Generic_Command_Table = guikit::Command_Table<Generic_Window>;
// The window's menu, toolbar and handlers.
const Generic_Command_Table& Generic_Commands();

void Define_Generic_Resources();
void Define_Sequential_Dialog();

// Runs the mode until the user leaves it: load_at_once < 0 asks for a file
// at once, 0 starts on the title screen.
void Generic_Graphics_Mode(Plotter_State& st, Generic_Graphics_State& g, int load_at_once);
// 0, or 1 with a message box.
int Read_Generic_Data_File(Generic_Graphics_State& g, const std::string& file);
inline constexpr int Sequential_Dialog = 175;
// A sequential-refinement file: reread parses the file anew, otherwise the
// dialog is shown again on the quantities kept; 0 when curves were built.
int Read_Sequential_File(Generic_Graphics_State& g, const std::string& file, bool reread);
// The line (0-based) of quantity k (1-based) in the block starting at s, at
// the offsets of the first block.
int Sequential_Line(const Generic_Graphics_State& g, int s, int k);
// The line (0-based) of quantity k in block b (0-based): the temperature,
// the chi-square and the first phase's three at their offsets, a refined
// parameter found by its name; -1 when the block does not hold it.
int Sequential_Quantity_Line(const Generic_Graphics_State& g, int b, int k);

// Draws the curves by the plot type into the present target.
void Redraw_Generic_Plot(const Plotter_State& st, const Generic_Graphics_State& g);
// The name an export of the kind ("ps" or "emf") is written to.
std::string Export_Name(const std::string& name, const std::string& kind);

}  // namespace plotter
