#pragma once
// The point of a pattern at a position: the one index that the excluded
// regions, the reflections' peak windows, the background points, the
// Fourier-filtered background, the plot files and the listings take, so that
// a pattern's points are the same points whether its file gives a constant
// step or every abscissa.
#include <span>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::run {

// The point nearest the position v, 1-based (half-way between two points:
// the upper one).  With a constant step (`constant`, the first abscissa x0
// and the step) the integer part of (v - x0) / step + 1.5; with the
// abscissae x the same on the step between the two points about v.  Beyond
// the points the index goes on at the step of the first or the last
// interval, so that it may lie below 1 or above the number of points (kept
// within +-2e9): each caller keeps it within the points as it needs.  A
// position that is not a number gives 1, and so does any position when
// there is one abscissa.
int Point_Index(std::span<const float> x, bool constant, float x0, float step, float v);

// The same for the points of pattern p (1..NPTS), a constant step when its
// Const_Step is 1 and its Step above 0.
int Point_Index(const Run_Context& rc, int p, float v);

// The point of an excluded region's limit v for pattern p: Point_Index,
// but a limit within a hundredth of a step below half-way between two
// points takes the upper one.  A limit written half-way (32.01 on a step of
// 0.02 from 10) lies a little above or below it in single precision, on
// one side for a constant step and on the other for the abscissae of the
// same points: the region takes the same points whatever the file gives.
int Region_Limit_Index(const Run_Context& rc, int p, float v);

// The points of each pattern without a measurement (its data file gave a
// standard deviation of 0), marked by the data input: pattern p's at
// [p - 1], element i - 1 for point i.  The run does not fit them.
struct Unmeasured_Points {
  std::vector<std::vector<char>> of;
};

// The points of pattern p that the run does not fit (element i - 1 for
// point i of 1..NPTS): those its excluded regions leave out, each region the
// points from the index of its low limit to that of its high limit
// (Region_Limit_Index, kept within the points; a region whose high limit is
// not above the first abscissa leaves none out; every region counts, in
// whatever order the control file gives them), and those without a
// measurement.  The one set for the cycle's pass, the agreement factors, the
// Fourier-filtered background and the files written.
std::vector<char> Excluded_Points(const Run_Context& rc, int p);

}  // namespace engine::run
