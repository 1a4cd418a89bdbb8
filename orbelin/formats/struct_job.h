#pragma once
// The job description of a QRL text: the title, the phases by name, free
// command lines and the diffraction patterns with their kind, wavelengths and
// limits.  From the few numbers of a pattern statement the reader derives the
// limits of the pattern in every scattering variable at once (sin(theta)/
// lambda, Q, d-spacing, and 2theta, energy or time of flight), so that a
// calculating program can generate reflections without knowing the
// instrument.
//
// Job statements, recognised by the first characters of the left-adjusted
// line in any case (the line is taken upper-cased and cut to 120 characters):
//   TITLE   "TITLE", one more character, the title
//   NPATT   "NPATT" and a number (no lasting effect)
//   PHASE_  "PHASE_", two characters, the phase name (case kept)
//   CMDL    "CMDL", three characters, a command line (case kept)
//   PATT_   "PATT_", two characters, a kind word and five numbers p1..p5
#include <array>
#include <span>
#include <string>
#include <vector>

namespace orbelin::formats {

using Limits = std::array<float, 2>;  // lower, upper

struct Struct_Job {
  std::string Job_Title;  // 120
  int Phase_Count = 0;
  int Pattern_Count = 0;
  int Command_Count = 0;
  std::vector<std::string> Pattern_Kind;  // 16 each
  std::vector<std::string> Phase_Name;    // 128 each
  std::vector<std::string> Command_Line;  // 128 each
  std::vector<Limits> Sinthl_Limits;      // 1/Angstrom
  std::vector<Limits> Q_Limits;           // 4 pi sin(theta)/lambda
  std::vector<Limits> D_Limits;           // Angstrom
  std::vector<Limits> Two_Theta_Limits;   // degrees
  std::vector<Limits> Energy_Limits;
  std::vector<Limits> Tof_Limits;
  std::vector<Limits> Wavelengths;  // first and second wavelength
  std::vector<float> Wavelength_Ratio;
  std::vector<float> Dtt1;  // d to time of flight, or the energy-wavelength constant
  std::vector<float> Dtt2;

  friend bool operator==(const Struct_Job&, const Struct_Job&) = default;
};

// The empty job: title empty, counts 0, no arrays.
void Reset_Struct_Job(Struct_Job& job);

// The d-spacing of a time of flight, TOF = dtt1 d + dtt2 d^2 (the positive
// root; d = TOF/dtt1 when dtt2 is 0).
float Tof_To_D(float tof, float dtt1, float dtt2);

// The job of the lines first..last (0-based, inclusive).  A pattern line
// that cannot be read keeps its kind and zeros; the other lines are still
// read and Format_Error names the first line that failed (the free-format
// reader's FreeFormat_Error holds its own report).  Format_Error is not
// touched otherwise.
void Read_Struct_Job(std::span<const std::string> lines, int first, int last, Struct_Job& job);

}  // namespace orbelin::formats
