#pragma once
// The instrumental resolution-file editor: a dialog that creates, shows and
// changes a resolution file (.irf) for constant-wavelength, time-of-flight
// or tabulated widths, and the file layout it writes and reads.
#include <array>
#include <istream>
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Irf_Dialog_Id = 136;

// The fields of the dialog.
namespace irf {
enum Field : int {
  Group_File = 3500,
  Field_Name = 3501,
  Button_Browse = 3502,
  Button_Load = 3503,
  Button_Save = 3504,
  Group_General = 3505,
  Field_Title = 3506,
  Spin_Ireso = 3507,
  Button_Exit = 3508,
  Tabs = 3510,
  Page_CW = 3511,
  Page_TOF = 3512,
  Page_Table = 3513,
  // Constant wavelength.
  Check_Job = 3520, List_Job = 3521,
  Check_Prof = 3522, List_Prof = 3523, Grid_Shapes = 3524,
  Check_Wave = 3525, Grid_Wave = 3526,
  Check_Geom = 3527, List_Geom = 3528, Field_Geom = 3529,
  Check_Cthm = 3530, Field_Cthm = 3531,
  Check_Rkk = 3532, Field_Rkk = 3533,
  Check_Asym = 3534, Grid_Asym = 3535,
  Check_Thrg = 3536, Grid_Thrg = 3537,
  Check_Uvw = 3538, Grid_Uvw = 3539,
  // Time of flight.
  Check_Tjob = 3540, List_Tjob = 3541,
  Check_Twoth = 3542, Field_Twoth = 3543,
  Check_Tofrg = 3544, Grid_Tofrg = 3545,
  Check_D2tof = 3546, Grid_D2tof = 3547,
  Check_Sigma = 3548, Grid_Sigma = 3549,
  Check_Gamma = 3550, Grid_Gamma = 3551,
  Check_D2tot = 3552, Grid_D2tot = 3553,
  Check_Alfbe = 3554, Grid_Alfbe = 3555,
  Check_Alfbt = 3556, Grid_Alfbt = 3557,
  // Table.
  Spin_Points = 3560, Grid_Points = 3561,
};
}  // namespace irf

// What the editor keeps of a resolution file: a value of each keyword and
// whether the file had (or the dialog ticked) it.
struct Irf_File {
  std::string title;
  int ireso = 0;
  int job = 0;       // 1..6: XR, XRC, NEUT, NEUC, TOF, TOFC; 0 none
  int profile = 0;   // the code after PROF
  int geometry = 0;  // 1..6: BRAG, DEBY, SYNC, PSD, TRMB, TRMF; 0 none
  std::array<float, 3> shapes{}, wave{}, range{}, sigma{}, gamma{};
  float geometry_value = 0, cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::vector<std::array<float, 6>> uvw;    // one or two rows
  std::vector<std::array<float, 3>> points;  // 2-Theta, Gaussian-HW, Lorentzian-HW
  int point_count = 0;
  // The keywords present or ticked.
  bool has_job = false, has_prof = false, has_wave = false, has_geom = false, has_thrg = false, has_cthm = false,
       has_rkk = false, has_asym = false, has_uvw = false, has_twoth = false, has_tofrg = false, has_d2tof = false,
       has_sigma = false, has_gamma = false, has_d2tot = false, has_alfbe = false, has_alfbt = false;
};

// What the file lacks that the engine needs of a file of its kind (the six
// widths of a constant-wavelength file, the TWOTH and D2TOF lines of a
// time-of-flight file), as a message; empty when nothing.
std::string Irf_Missing_Line(const Irf_File& f);
// The file's text as the editor writes it.
std::string Irf_Text(const Irf_File& f);
// Reads a file; `ireso` decides how many values D2TOF has.  False when the
// first line cannot be read.
bool Read_Irf(std::istream& in, int ireso, Irf_File& f);
// The number after the word "ireso" of a first line, 0 when none.
int Ireso_Of_Title(const std::string& line);

void IRF_Editor_Dialog(Editor& ed);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Irf_Dialog();

}  // namespace editor::dialogs
