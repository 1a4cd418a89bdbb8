#pragma once
// The input of the propagation-vector search: the satellite file (.sat), a
// keyword file that gives the cell, the lattice centring, the wavelength or
// time-of-flight constant with a tolerance, the search options and one list
// of observed satellite positions, each converted at once to d* = 1/d with
// its uncertainty.  Single precision throughout.
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools::trovik {

inline constexpr int Max_Observations = 80;
inline constexpr int Max_Solutions = 6000;
// The largest cell edge (angstrom) and the most points of the general grid
// a search takes on (the default 200 divisions give about 8.1 million).
inline constexpr float Max_Cell_Length = 1000.0f;
inline constexpr long long Max_Grid_Points = 100000000;

enum class Output_Mode { Short, Long, None };

struct Search_Setup {
  std::string title;         // upper case, at most 132 characters
  int lattice = 1;           // 1 P, 2 R, 3 F, 4 I, 5 C, 6 A, 7 B
  int harmonic = 0;          // 0: no harmonic
  int nsol = 10;             // solutions kept
  float lambda = 1.0f;       // wavelength (angstrom)
  float dtt1 = 0.0f;         // TOF = dtt1 d (microseconds per angstrom)
  float tolerance = 0.3f;    // degrees 2theta, or microseconds in TOF mode
  bool tof = false;          // time-of-flight mode
  Output_Mode output = Output_Mode::Short;
  bool commensurate_only = false;
  std::array<float, 6> k_range{0, 1, 0, 1, 0, 1};  // kxmin kxmax kymin kymax kzmin kzmax
  std::array<int, 3> divisions{200, 200, 200};
  std::array<float, 6> cell{};  // a b c alpha beta gamma
  bool cell_given = false;
  float r_expected = 0.0f;  // expected maximum R-factor (%)
  float acceptance = 0.0f;  // 2 r_expected
};

struct Satellite_List {
  // Per observation, in the order of the list (d* increasing for a list
  // given in either monotonic order).
  std::vector<float> sobs;      // d* (1/angstrom)
  std::vector<float> position;  // 2theta (degrees) or TOF (microseconds)
  std::vector<float> error;     // uncertainty of d*
  int count() const { return static_cast<int>(sobs.size()); }
};

// Reads the lines of a satellite file into the setup and the list.  The setup
// keeps on entry the output mode, the commensurate flag, the k range and the
// divisions (their program-start values); everything else is reset first.
// Returns false at the first fault, with its message (the reading stops
// there).  Notices that do not stop the reading (a capped NSOL) go to
// `notices`, one message a line.
bool Read_Satellite_Lines(const std::vector<std::string>& lines, Search_Setup& setup,
                          Satellite_List& list, std::string& message,
                          std::vector<std::string>* notices = nullptr);

// The steps of the general grid along each axis (0 on an axis whose range is
// narrower than 1.0E-6) and its number of points.
std::array<int, 3> Grid_Steps(const Search_Setup& setup);
long long Grid_Points(const Search_Setup& setup);

// The echo of a read input at the head of the results file; the line of the
// expected R-factor also goes to the console.
void Write_Echo(const Search_Setup& setup, const Satellite_List& list, std::ostream& results,
                std::ostream& console);

// The four banner lines of the program (asterisk frame, name, author).
std::array<std::string, 4> Banner();

}  // namespace tools::trovik
