/*
 * Turns reciprocal coordinates into window pixels and draws what surrounds a plot: start-up
 * picture, axis arrows and caption. INIT_DISPLAY puts the unit square in force; SET_SCALE_LIMITS
 * later replaces it with units that match the pixels and leaves the factor in Plot_Scale.
 * PLOT_SYSTEM and WRITE_INFO_INPLOT can follow that scaling because they borrow the unit square
 * and then put the former units back.
 */
#include "visualiser/plot/plot_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "visualiser/reciprocal/metric.h"
#include "visualiser/window/main_window.h"

namespace visualiser::plot {

namespace gk = guikit;
using orbelin::Vec3F;
using orbelin::Vec3I;

void Default_Font() { gk::Set_Font(Font_Main, gk::Font_Style::Normal, 0.013333, 0.033333); }

void INIT_DISPLAY() {
  gk::Set_Background(gk::Black);
  gk::Set_Area(0, 0, 1, 1);
  gk::Set_Units(0, 0, 1, 1);
  gk::Clear_Area();
}

// Places its texts in fractions of the window without setting units itself, so the unit square of
// INIT_DISPLAY must be in force when it runs.
void WRITE_LOGO_QUENDRA() {
  gk::Set_Background(gk::Black);
  gk::Clear_Area();
  gk::Set_Colour(gk::Yellow);
  gk::Set_Justify(gk::Justify::Centre);
  gk::Set_Font(Font_Title, gk::Font_Style::Bold, 0.04, 0.06);
  gk::Draw_Text(0.5, 0.65, "Reciprocal Lattice Visualizer");
  gk::Set_Font(Font_Main, gk::Font_Style::Bold, 0.015, 0.03);
  gk::Draw_Text(0.5, 0.35, std::string(window::Quendra_Version) + "  " + orbelin::text::Release_Date(" - "));
  gk::Set_Font(Font_Main, gk::Font_Style::Normal, 0.015, 0.03);
}

void SET_SCALE_LIMITS(state::Quendra_State& st, Plot_Ranges& r) {
  const auto& rs = st.Recip;
  st.Plot_Scale = 1.0f;
  const gk::Pixel_Size size = gk::Window_Size(gk::Current_Target());
  const double w = size.width, h = size.height;
  auto range_of = [&](auto begin, auto end, auto x_of, auto y_of) {
    // Each bound starts at the far infinity, so the first point replaces it whatever its sign.
    r.x_low = r.y_low = HUGE_VAL;
    r.x_high = r.y_high = -HUGE_VAL;
    for (auto it = begin; it != end; ++it) {
      r.x_low = std::min(r.x_low, double(x_of(*it)));
      r.x_high = std::max(r.x_high, double(x_of(*it)));
      r.y_low = std::min(r.y_low, double(y_of(*it)));
      r.y_high = std::max(r.y_high, double(y_of(*it)));
    }
  };
  if (st.Plot_2D) {
    // Takes the smaller of list length and counter, with a negative counter read as zero, so the
    // end iterator stays inside Gen_Cartesian even if the two disagree.
    const auto n = std::min<std::size_t>(
        rs.Gen_Cartesian.size(), static_cast<std::size_t>(std::max(rs.Gen_Reflections.NRef, 0)));
    range_of(
        rs.Gen_Cartesian.begin(), rs.Gen_Cartesian.begin() + static_cast<long>(n),
        [](const Vec3F& p) { return p[0]; }, [](const Vec3F& p) { return p[1]; });
  }
  // Runs after the 2-D case and overwrites its ranges when both flags are set; with neither set,
  // the ranges of the former call are scaled again.
  if (st.Plot_3D) {
    if (rs.Ed_Mode) {
      r.x_high = r.y_high = 1.0 / rs.D_Min;
      r.x_low = r.y_low = -1.0 / rs.D_Min;
    } else {
      const auto n = std::min<std::size_t>(rs.Spots.Values.size(),
                                           static_cast<std::size_t>(std::max(rs.Spots.N_Spots, 0)));
      range_of(
          rs.Spots.Values.begin(), rs.Spots.Values.begin() + static_cast<long>(n),
          [](const auto& p) { return p[0]; }, [](const auto& p) { return p[1]; });
      // Moves the nearer bound out to the distance of the farther one, which puts the origin in
      // the middle: -0.2 to 0.6 becomes -0.6 to 0.6.
      auto symmetric = [](double& low, double& high) {
        if (std::fabs(low) >= std::fabs(high))
          high = -low;
        else
          low = -high;
      };
      symmetric(r.x_low, r.x_high);
      symmetric(r.y_low, r.y_high);
    }
  }
  // The tighter direction decides, so both axes share one scale and angles stay true. In a window
  // of 800 by 400 with both ranges -1 to 1, s is min(360, 180) = 180, gx is 220 and gy is 20; the
  // units then run from -400 to 400 and from -200 to 200.
  const double s = std::min(0.9 * w / (r.x_high - r.x_low), 0.9 * h / (r.y_high - r.y_low));
  st.Plot_Scale = static_cast<float>(s);
  const double gx = (w - (r.x_high - r.x_low) * s) / 2.0;
  const double gy = (h - (r.y_high - r.y_low) * s) / 2.0;
  gk::Set_Units(r.x_low * s - gx, r.y_low * s - gy, r.x_high * s + gx, r.y_high * s + gy);
}

namespace {

// Three indices in four columns each, trailing blanks dropped.
std::string Index_Label(const Vec3I& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4d%4d%4d", v[0], v[1], v[2]);
  return std::string(orbelin::text::Trim_Right(buffer));
}

}  // namespace

void PLOT_SYSTEM(const state::Quendra_State& st) {
  const gk::Rect kept = gk::Units();
  gk::Set_Units(0, 0, 1, 1);
  gk::Set_Colour(gk::White);
  gk::Set_Justify(gk::Justify::Left);
  gk::Set_Font(Font_Main, gk::Font_Style::Bold_Italic, 0.008, 0.02);
  Vec3F u{}, v{};
  std::string first, second;
  // The first axis runs to the right of the plot (along U1), the second up it.
  static constexpr const char* Names[3][2] = {{"b*", "c*"}, {"a*", "c*"}, {"a*", "b*"}};
  static constexpr int Axes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const int d = st.View_Direction;
  if (d >= 1 && d <= 3) {
    const auto& axes = Axes[d - 1];
    u[static_cast<std::size_t>(axes[0])] = 1;
    v[static_cast<std::size_t>(axes[1])] = 1;
    first = Names[d - 1][0];
    second = Names[d - 1][1];
  } else if (d == 4) {
    u = reciprocal::To_Real(st.Zone_Basis_1), v = reciprocal::To_Real(st.Zone_Basis_2);
    first = Index_Label(st.Zone_Basis_1), second = Index_Label(st.Zone_Basis_2);
  }
  if (!first.empty()) {
    const auto& gr = st.Recip.Display_Cells[0].GR;
    const double lu = reciprocal::Metric_Norm(u, gr), lv = reciprocal::Metric_Norm(v, gr);
    // A vector of length zero gives cosine 0, hence an upright second arrow. The clamp keeps
    // rounding from putting a negative number under the root. At 60 degrees the tip lands near
    // (0.06, 0.089).
    double c = lu > 0 && lv > 0 ? reciprocal::Metric_Dot(u, gr, v) / (lu * lv) : 0.0;
    c = std::clamp(c, -1.0, 1.0);
    const double s = std::sqrt(1.0 - c * c);
    const double ox = 0.02, oy = 0.02;
    gk::Draw_Arrow(ox, oy, 0.08, 0.02);
    gk::Draw_Text(0.09, 0.02, first);
    const double tx = ox + 0.08 * c, ty = oy + 0.08 * s;
    gk::Draw_Arrow(ox, oy, tx, ty);
    // Zone labels start at the tip itself, since Index_Label pads short indices with leading
    // blanks.
    gk::Draw_Text(st.View_Direction == 4 ? tx : tx + 0.01, ty, second);
  }
  Default_Font();
  gk::Set_Units(kept.x1, kept.y1, kept.x2, kept.y2);
}

void WRITE_INFO_INPLOT(std::string_view caption) {
  const gk::Rect kept = gk::Units();
  gk::Set_Units(0, 0, 1, 1);
  gk::Set_Justify(gk::Justify::Right);
  gk::Set_Font(Font_Main, gk::Font_Style::Bold, 0.01, 0.03);
  gk::Set_Colour(gk::Yellow);
  gk::Draw_Text(0.95, 0.95, orbelin::text::Trim_Right(caption));
  Default_Font();
  gk::Set_Units(kept.x1, kept.y1, kept.x2, kept.y2);
}

}  // namespace visualiser::plot
