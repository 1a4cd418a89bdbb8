#pragma once
// The instrumental resolution file (.irf) as the plotter's peak-fitting
// dialogs read it: keywords and numbers only, no value checked for sense;
// each value comes with a presence flag that the callers test.
#include <array>
#include <string>
#include <string_view>

namespace plotter {

struct IRF_Record {
  // Presence flags, in this order: JOBT, PROF, GEOM, THRG, six-value table,
  // WAVE, CTHM, RKK, ASYM, TOFRG, SIGMA, D2TOT, ALFBE, ALFBT, TWOTH, D2TOF,
  // GAMMA.
  enum Flag { JOBT, PROF, GEOM, THRG, SIX, WAVE, CTHM, RKK, ASYM, TOFRG, SIGMA, D2TOT, ALFBE,
              ALFBT, TWOTH, D2TOF, GAMMA, Flag_Count };
  std::array<int, Flag_Count> present{};
  std::string title{};
  int resolution_type = 0;
  int job = 0, profile_code = 0, geometry = 0;
  int single_value = 0, six_rows = 0;
  float geometry_parameter = 0, cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 3> profile{}, range{}, wavelengths{}, unused{}, sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::array<std::array<float, 6>, 2> six{};
  std::array<std::array<float, 3>, 60> three{};
};

// Reads name + ".irf" into the record (cleared first); error 0 when the file
// opened and its title line was read, 1 otherwise (with a message box).
// Rows of the tables beyond their room are dropped.
void Read_IRF_File(std::string_view name, IRF_Record& irf, int& error);

}  // namespace plotter
