/*
 * Blends two packed RGB colours into an evenly spaced list, then paints such a list as a stack of
 * labelled bands, one per entry in list order.
 */
#include "plotter/colour_key.h"

#include <cmath>
#include <string>

#include "guikit/graphics.h"

namespace plotter {

std::vector<int> Graded_Colours(int from, int to, int n) {
  std::vector<int> out;
  for (int k = 0; k < n; ++k) {
    const double t = n > 1 ? static_cast<double>(k) / (n - 1) : 0.0;
    const auto part = [&](int shift) {
      const int a = (from >> shift) & 255, b = (to >> shift) & 255;
      // Three colours from 0 to 255 give t = 0.5 and lround(127.5) = 128 for the middle one.
      return static_cast<int>(std::lround(a + t * (b - a))) << shift;
    };
    out.push_back(part(0) | part(8) | part(16));
  }
  return out;
}

void Draw_Colour_Key(const std::vector<int>& colours, double x0, double y0, double band, double W, int text_colour) {
  const int g = static_cast<int>(colours.size());
  for (int k = 0; k < g; ++k) {
    const double y = y0 + k * band;
    guikit::Set_Fill(guikit::Fill::Solid);
    guikit::Set_Colour(colours[static_cast<std::size_t>(k)]);
    guikit::Draw_Rectangle(x0, y, x0 + 0.02 * W, y + band);
    guikit::Set_Colour(text_colour);
    // A single colour takes the first branch, so it reads "1 Min" with no "Max".
    const std::string label = k == 0 ? "1 Min" : k == g - 1 ? std::to_string(g) + " Max" : std::to_string(k + 1);
    guikit::Draw_Text(x0 + 0.025 * W, y + 0.3 * band, label);
  }
  guikit::Set_Fill(guikit::Fill::Outline);
}

}  // namespace plotter
