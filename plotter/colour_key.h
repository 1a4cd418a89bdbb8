#pragma once
// The graded colours and the colour key of the maps drawn in custom colours:
// the contour graphs of several patterns and the detector mode's frames.

#include <vector>

namespace plotter {

// n colours graded from `from` to `to` (RGB packed as red + 256 green +
// 65536 blue), both ends included; one colour is `from`.
std::vector<int> Graded_Colours(int from, int to, int n);

// The key beside a map filled in custom colours: a band of height `band` a
// colour, stacked from y0 upward at x0, 0.02 W wide, labelled "1 Min", 2, ...,
// "n Max" in text_colour.  Leaves the fill as outline.
void Draw_Colour_Key(const std::vector<int>& colours, double x0, double y0, double band, double W, int text_colour);

}  // namespace plotter
