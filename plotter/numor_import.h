#pragma once
// Numors of the institute's instruments in the plotter: the data-retrieval
// dialog (instrument, data folder, numor range, and the instruction file of
// the data-retrieval program Praxet), the two imports that load powder
// numors as profiles (by range or chosen files; compressed ".Z" numors
// expanded on the way) and the viewer of numor headers.
#include <string>
#include <string_view>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Instrument_Dialog = 160, Praxet_Dialog = 161;

// Declares the instrument and data-retrieval dialogs once.
void Define_Numor_Dialogs();

// What the data-retrieval dialog gathers for the command line of Praxet.
struct Praxet_Choices {
  std::string instrument{}, data_folder{};
  int first = 0, last = 0;
  float monitor = 10000.0f;
  bool xy_sigma = true;  // the output format "X,Y, Sigma", else "Inst=5 Format"
  bool use_code_file = false;
  std::string code_file{};
  bool temperature_label = false;
  int adding_mode = 1;  // 1 each numor, 2 blocks of N, 3 a single file, 4 by temperature
  int block_size = 0;
  float temperature_interval = 0.5f;
};
// The arguments of Praxet for these choices, one line without trailing
// blanks.
std::string Praxet_Command_Line(const Praxet_Choices& c);

// The dialog "QXV 2-axes Diffractometer and Numors": the instrument (blank
// after Cancel), the data folder, the numor range, the compression switch
// and the save-only switch; writes the input file of Praxet when asked.
struct Numor_Range_Request {
  std::string instrument{}, data_folder{};
  int first = 999999, last = 0;
  bool compressed = false, save_only = false;
};
Numor_Range_Request Praxet_Input_Dialog(Plotter_State& st);

// The dialog "QXV Instrument": the chosen instrument name (4 characters),
// blank after Cancel.
std::string Ask_Instrument_Name();

// The instrument named by a path: the first four characters of the
// component after a "data", "data-1" or three-digit cycle component; blank
// when there is none.
std::string Instrument_From_Path(std::string_view path, char sep);

// The two File-menu imports; both replace the loaded profiles.
void Import_Instrument_Numors(Plotter_State& st);
void Import_Numor_Files(Plotter_State& st);

// Shows the headers of chosen numors in a viewer window.
void View_Numor_Headers(Plotter_State& st);

}  // namespace plotter
