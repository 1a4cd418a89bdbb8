#pragma once
// Operations on patterns: the width of a peak at half height, the merging of
// patterns on one grid, the background (estimated, read from a file, from
// points or a polynomial) and the removal of isolated spikes.  Each clears
// Pattern_Error on entry and reports failures there.  Point indices are
// 0-based; x is expected to increase.
#include <optional>
#include <span>
#include <string_view>

#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns {

// Full width at half maximum of the peak at x0 of top y_top over the
// background y_bkg, from the observed points: the crossings of the half
// level on each side of x0 within `window` (in x) are interpolated linearly.
// A side that does not fall below the level, two equal neighbours, or a
// crossing at an end of the pattern takes the x of the point itself.
// -1 and "The index for X(i1) <= x < X(i1+1) was zero!" for a pattern of
// fewer than two points.
float Peak_FWHM(const Diffraction_Pattern& pattern, float x0, float y_top, float y_bkg,
                float window = 0.5f);

// One pattern from the active ones among patterns[0..n-1]: a grid from the
// smallest x_min to the largest x_max at the smallest step, each pattern
// interpolated by its cubic spline (end slopes of its first and last
// interval) at the grid points inside its own range, scaled to the
// reference intensity (`norm`, or the largest y_max) over its own y_max and
// averaged; sigma adds the variances of the located points over the count
// squared; n_contrib counts the patterns of each point (a point no pattern
// covers has y 0, variance 1, n_contrib 0); monitor is the reference.
// Errors: "No active pattern to merge! ", "Number of Points in the new
// Pattern was zero! ", "Step size in the new Pattern was close to zero! ".
void Merge_Patterns(std::span<const Diffraction_Pattern> patterns, int n,
                    std::span<const bool> active, Diffraction_Pattern& merged,
                    std::optional<float> norm = std::nullopt);

// Background under the profile within [x_lo, x_hi] (default the whole
// pattern): n_iter passes of averaging over m points on each side that never
// rises above the observed counts, after clipping the data at mean + 2·(mean
// - min).  Outside the range the background is 0.  Errors: "No Pattern
// points are defined", "No background points was determined into the
// range", "Lower and Upper index for Xmin and Xmax are the same", "Error in
// total numbers of points into the defined range", "The averaging half-width
// must be at least one point".
void Estimate_Background_Range(Diffraction_Pattern& pattern, int n_iter, int m,
                               std::optional<float> x_lo = std::nullopt,
                               std::optional<float> x_hi = std::nullopt);

// Background from a file of "bx by" lines (free format; blank lines and
// lines beginning with "!" or "#" are comments, text after "!" or "#" on a
// data line too).  Mode (case ignored) "POL": background = sum of bx(k)·
// (x/50 - 1)^k; "INT": linear interpolation between the points (bx, by) as
// Background_From_Points does.  Errors: " The file <name> doesn't exist",
// " Error opening the file: <name>", " Error reading background file!",
// " Not a valid mode"; the background keeps its earlier values on failure.
void Read_Background_File(std::string_view file_name, std::string_view mode,
                          Diffraction_Pattern& pattern);

// Background by linear interpolation between the points (positions[k],
// values[k]), k < n, positions increasing: points before the first position
// take its value, points after the last one take the last value; a segment
// shorter than 1e-4 in x is flat.  The caller's arrays are not changed.
void Background_From_Points(Diffraction_Pattern& pattern, std::span<const float> values,
                            std::span<const float> positions, int n);

// Background = c[0] + c[1]·t + ... + c[m-1]·t^(m-1) with t = x/x0 - 1 (0 for
// m < 1).  x0 = 0 fails with " The reference x of the background polynomial
// is zero", leaving the background as it was.
void Background_Polynomial(Diffraction_Pattern& pattern, float x0,
                           std::span<const float> coefficients, int m);

// Replaces isolated spikes of y by the mean of their neighbours and returns
// their number in n_noisy: a point whose five counts y[i-2..i+2] are all
// positive, not monotonic, and whose second differences to both sides reach
// 4·sqrt of the sum of the four neighbours.  With `report_file` the rule and
// every spike are written to that file (the suite's NoisyPoints.inf); when
// it cannot be created nothing is changed and " Error opening the file:
// <name> for writing!" is reported.  Error "No Pattern points are defined".
void Remove_Noisy_Points(Diffraction_Pattern& pattern, int& n_noisy,
                         std::optional<std::string_view> report_file = std::nullopt);

}  // namespace orbelin::patterns
