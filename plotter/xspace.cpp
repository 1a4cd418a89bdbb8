#include "plotter/xspace.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "orbelin/text/string_utilities.h"
#include "plotter/axis_titles.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The general abscissas.
constexpr std::array<std::string_view, 6> General = {"Lambda",      "Energy", "Temperature",
                                                     "Frequency",   "Time",   "Distance"};

bool general(std::string_view v) { return std::find(General.begin(), General.end(), v) != General.end(); }

struct Refusal {
  std::string_view present, file;  // file "G" for a general abscissa
  std::string_view first, second;
};

constexpr Refusal Refusals[] = {
    {"2theta", "TOF", "Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables "},
    {"2theta", "mono", "Present Space: 2theta, file type Integrated Intensity,", "conversion of xspace is not permitted"},
    {"2theta", "G", "Present Space: 2theta, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"TOF", "2theta", "Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables"},
    {"TOF", "mono", "Present space: TOF, file type Integrated Intensity,", "conversion of xspace is not permitted"},
    {"TOF", "G", "Present Space: TOF, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"mono", "2theta", "Present space: Integrated Intensity, file in 2theta,", "conversion of xspace is not permitted"},
    {"mono", "TOF", "Present space: Integrated Intensity, file in TOF,", "conversion of xspace is not permitted"},
    {"mono", "mono", "Present space: Integrated Intensity, file type Integrated Intensity,", "only one profile of type Integrated Intensity can be plotted at same time"},
    {"mono", "G", "Present Space: Integrated Intensity, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"d-space", "mono", "Present space: d-spacing, file type Integrated Intensity,", "only a single Integrated Intensity type is allowed at the same time"},
    {"d-space", "G", "Present Space: d-spacing, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"q-space", "mono", "Present Space: q-space, file type Integrated Intensity ,", "only one profile of type Integrated Intensity is allowed at same time"},
    {"q-space", "G", "Present Space: q-space, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
    {"s-space", "mono", "Present Space: s-space, file type Integrated Intensity,", "only one Integrated Intensity pattern is allowed at the same time"},
    {"s-space", "G", "Present Space: s-space, file type: General Abcisa,", "It is not possible to merge different x-spaces"},
};

}  // namespace

int Setup_XSpace(Plotter_State& st, const Diffraction_Pattern& pattern, std::string& message) {
  const std::string file(Trim_Right(pattern.scat_var));
  const std::string present(Trim_Right(st.Present_XSpace));
  const bool known_file = file == "2theta" || file == "TOF" || file == "mono" || general(file);
  if (!known_file) {
    message = "Unknown scattering variable: " + file;
    return -1;
  }
  const bool known_present = present == "----" || present == "2theta" || present == "TOF" ||
                             present == "mono" || present == "d-space" || present == "q-space" ||
                             present == "s-space" || general(present);
  if (!known_present) {
    message = "Drevant in unknown X-space ";
    return -1;
  }
  if (present == "----") {
    Set_Axis_Titles(st, file);
    message = "noerror";
    return 0;
  }
  if (file == present && file != "mono") {
    message = "noerror";
    return 0;
  }
  const std::string_view file_class = general(file) ? "G" : std::string_view(file);
  for (const Refusal& r : Refusals)
    if (r.present == present && r.file == file_class) {
      message = std::string(r.first) + '\r' + std::string(r.second);
      return -1;
    }
  if (general(present)) {
    std::string first = file == "2theta" ? "Present space: " + present + ", file in 2Theta,"
                        : file == "TOF"  ? "Present space: " + present + ", file in TOF,"
                        : file == "mono" ? "Present Space: " + present + ", file type Integrated Intensity "
                                         : "Present Space: " + present + ", file type General Abcisa ";
    message = first + '\r' + "It is not possible to merge different x-spaces";
    return -1;
  }
  // A 2theta or time-of-flight profile into d, Q or s needs the x-space
  // conversions, which this build does not make.
  message = "Present space: " + present + ", file in " + file + "," + '\r' +
            "conversion of xspace is not permitted";
  return -1;
}

}  // namespace plotter
