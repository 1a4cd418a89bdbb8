#pragma once
// The selected peaks and the background points written for other
// programs: a plain peak list, the input of the propagation-vector search
// Trovik (.sat), the inputs of the indexing programs Ondrel, ITO and TREOR,
// and a plain background list (.bgr).  Each program layout first asks for
// its parameters in a dialog.
#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Ondrel_Dialog = 150, Trovik_Dialog = 164, Ito_Dialog = 167, Treor_Dialog = 168;

// Declares the four parameter dialogs once.
void Define_Peak_List_Dialogs();

// Writes the selected peaks in the layout "FreeFormat", "trovikFormat",
// "OndrelFormat", "ItoFormat" or "TreorFormat".  status 0 and message the
// file written on success; otherwise -1 and the failure ("Cancelled" after
// a cancel, which callers do not show).  chosen_file, when given, is set
// blank and, for the program layouts, to the file written.
void Save_Peaks_File(Plotter_State& st, std::string_view layout, int& status, std::string& message,
                     std::string* chosen_file = nullptr);
// Writes the background points; status and message as above.
void Save_Background_File(Plotter_State& st, int& status, std::string& message);

// The date stamp of the program inputs: "dd/mm/yyyy at hh:mm:ss " with
// blank-padded two-column fields.
std::string Date_Stamp(const std::tm& t);

// The parameters of the program layouts as their dialogs give them, and
// the texts written.
struct Trovik_Fields {
  std::string title{}, lattice{}, cell{}, tolerance{}, k_range{}, points{}, wavelength{};
  int output = 0;  // 1 short, 2 long, 3 none; 0 not chosen
  bool commensurate = false;
};
// The title, cell and space-group presets from a title "text CELL: ... SPGR: ...".
void Trovik_Title_Presets(std::string_view title, Trovik_Fields& f);
std::string Trovik_Text(const Plotter_State& st, const Trovik_Fields& f, const std::string& stamp);

struct Ondrel_Fields {
  std::string title{};
  int lines = 0, spacing = 0;
  std::array<int, 6> symmetry{1, 1, 1, 1, 0, 0};
  float amax = 25, bmax = 25, cmax = 25, bemin = 90, bemax = 125, volmin = 0, volmax = 2500;
  float wavelength = 0, weight = 0, density = 0, density_error = 0, eps = 0.03f, fom = 10;
  int impurities = 0, zero_search = 0, zero_refinement = 1, ondrel06 = 0;
};
std::string Ondrel_Text(const Plotter_State& st, const Ondrel_Fields& f, const std::string& stamp);

struct Ito_Fields {
  std::string title{};
  float wavelength = 0, zero = 0;
};
std::string Ito_Text(const Plotter_State& st, const Ito_Fields& f);

struct Treor_Fields {
  std::string title{};
  int spacing = 2;  // 1 theta, 2 2theta, 3 d-spacing
  float cell_edge = 20, volume = 1500, beta = 125, wavelength = 0, zero = 0, fom = 10;
};
std::string Treor_Text(const Plotter_State& st, const Treor_Fields& f);

}  // namespace plotter
