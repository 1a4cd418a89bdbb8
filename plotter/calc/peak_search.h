#pragma once
// The automatic search of background points and peaks inside an abscissa
// window of one profile: a twice-as-fine spline resampling, a smoothed
// first-difference profile and a smoothed curvature profile; background
// points are the lowest points of equal intervals where the difference
// profile is flat, peaks its downward zero crossings and its shoulders,
// kept when they rise clearly above the background (and, for K-alpha
// doublets, without their alpha-2 partners).  Each search that finds
// something writes background.xy or peak.aps into the current folder.
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/patterns/pattern.h"

namespace plotter::calc {

using orbelin::patterns::Diffraction_Pattern;

struct Search_Parameters {
  float peak_threshold = 0.02f;
  float shoulder_threshold = 2.0f;
  float bkg_threshold = 0.05f;
  int iterations = 3;
  int peak_type = 1;  // 1 single peaks, 2 Cu, 3 Mo, 4 Co K-alpha doublets
};

// The module: its settings, error state and work lists (index 0 unused:
// entry i of a list is element i).
struct Search_Module {
  Search_Parameters params{};
  bool error = false;
  std::string message{};
  std::vector<float> bgr_x{}, bgr_y{}, peak_x{}, peak_y{}, peak_bgr{};
  int nb = 0, np = 0;
};

struct Search_Result {
  int count = 0;
  std::vector<float> x{}, y{}, bgr{};
};

// mode "background" (trailing blanks ignored) finds background points,
// "satellites" peaks of y - calculated y + background (negative values 0),
// anything else peaks of y.  On failure m.error is set with m.message and
// the result is left as it was.
void Auto_Search_Profile(Search_Module& m, const Diffraction_Pattern& pattern, float x_low, float x_high,
                         std::string_view mode, Search_Result& result);

// The steps of the search on 1-based arrays (element 0 unused).
void Select_Background_Points(Search_Module& m, const std::vector<float>& xw, const std::vector<float>& yw,
                              int n, const std::vector<float>& d, int M, int& count);
void Locate_Peaks(Search_Module& m, const std::vector<float>& xf, const std::vector<float>& yf,
                  const std::vector<float>& d, const std::vector<float>& c, int M);
void Background_Under_Peaks(Search_Module& m);
void Filter_Peaks_Above_Background(Search_Module& m, const std::vector<float>& xf,
                                   const std::vector<float>& yf, int M);
void Remove_Doublet_Peaks(Search_Module& m);

}  // namespace plotter::calc

// The plotter names them without the prefix.
namespace plotter {
using calc::Search_Parameters;
using calc::Search_Module;
using calc::Search_Result;
using calc::Auto_Search_Profile;
}  // namespace plotter
