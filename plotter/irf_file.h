#pragma once
// The instrumental resolution file (.irf) as the peak-fitting dialogs use
// it: keywords with their values, lines of three or six numbers as tables,
// a presence flag for each.  The reader checks no value for sense.
#include <array>
#include <string>
#include <string_view>

namespace plotter {

struct IRF_Record {
  // The presence flags, 0 or 1, in this order.
  enum Flag {
    Jobt, Prof, Geom, Thrg, Six_Table, Wave, Cthm, Rkk, Asym, Tofrg, Sigma, D2tot, Alfbe, Alfbt,
    Twoth, D2tof, Gamma, Flag_Count
  };
  std::array<int, Flag_Count> present{};
  std::string title{};       // the first line, left-adjusted (150 characters)
  int resolution_type = 0;   // the number after "ireso" in the first line
  int job = 0;               // 1 XR ... 6 TOFC
  int profile = 0;
  int geometry = 0;          // 1 BRAG ... 6 TRMF
  int single_value = 0;      // a line of exactly one number
  int six_rows = 0;
  float geometry_parameter = 0, cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 3> profile_parameters{}, range{}, wavelengths{}, unused{}, sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::array<std::array<float, 6>, 2> six_table{};
  std::array<std::array<float, 3>, 60> three_table{};
  int three_rows = 0;  // rows of three_table filled (not part of the file's record)

  bool operator==(const IRF_Record&) const = default;
};

// Reads name + ".irf" (the name trimmed) into the record, cleared first.
// error is 0 when the file was opened and its title line read, else 1 with
// the error box ("Error when openning the IRF File: ..." or "Error reading
// IRF File: ...") and the record cleared.  Rows of the tables beyond their
// room are dropped.
void Read_IRF_File(std::string_view name, IRF_Record& record, int& error);

}  // namespace plotter
