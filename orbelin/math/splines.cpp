/*
 * Sets up and evaluates cubic splines, smooths arrays and spaces points along a plane segment.
 * Both set-up routines reduce their end conditions to a right-hand side and pass it to one
 * tridiagonal solver, which fills y2. Evaluation needs that y2 together with the same x, y and n,
 * and the slope estimate is built from pairs of such evaluations. The smoothing and segment
 * routines are independent of the splines.
 */
#include "orbelin/math/splines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orbelin::math {

namespace {

// An absolute limit in coordinate units, used both for the whole length and for deciding that a
// segment is parallel to an axis.
constexpr float segment_floor = 1.0e-4f;

// The tridiagonal system of the interpolating spline.  natural_low/high give
// a zero second derivative at that end; otherwise the slope at the end (or,
// for the secant ends, the difference of slopes u0/un already formed) is used.
void spline_solve(std::span<const float> x, std::span<const float> y, int n, bool natural_low,
                  float u_low, bool natural_high, float u_high, std::span<float> y2) {
  if (n <= 0) return;
  // A single point has no neighbour; the end formula below would read index n - 2 = -1.
  if (n == 1) {
    y2[0] = 0.0f;
    return;
  }
  // During elimination y2 holds the multipliers and u the right-hand sides, so that y2[k] = y2[k]
  // * y2[k + 1] + u[k] remains to be solved.
  std::vector<float> u(static_cast<std::size_t>(n), 0.0f);
  if (natural_low) {
    y2[0] = 0.0f;
    u[0] = 0.0f;
  } else {
    y2[0] = -0.5f;
    u[0] = u_low;
  }
  for (int i = 1; i < n - 1; ++i) {
    // With increasing x, sig lies between 0 and 1 and the multipliers stay in (-1, 0], so p stays
    // above 1 and no pivoting is needed. Natural ends with x = 0, 1, 3 and y = 0, 1, 9 give sig =
    // 1/3, p = 2, u[1] = 3 and finally y2 = 0, 3, 0.
    const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[i] = (6.0f * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                (x[i + 1] - x[i - 1]) -
            sig * u[i - 1]) /
           p;
  }
  float qn = 0.0f;
  float un = 0.0f;
  if (!natural_high) {
    qn = 0.5f;
    un = u_high;
  }
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
  // Runs downwards because each step needs the finished y2[k + 1] and overwrites the multiplier in
  // y2[k].
  for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// One smoothing pass of y[0..n-1] (n >= 6) into s.
void smooth_pass(std::span<const float> y, int n, std::span<float> s) {
  // Neighbours at distance 1, 2 and 3 weigh 10, 5 and 1; each divisor (16, 26, 31 or 32) is the
  // sum of the weights used, so constants are kept. s must not overlap y, whose old values are
  // still read.
  s[0] = (10.0f * y[1] + 5.0f * y[2] + y[3]) * 0.0625f;
  s[1] = (10.0f * (y[0] + y[2]) + 5.0f * y[3] + y[4]) / 26.0f;
  s[2] = (10.0f * (y[1] + y[3]) + 5.0f * (y[0] + y[4]) + y[5]) / 31.0f;
  for (int i = 3; i <= n - 4; ++i)
    s[i] = (10.0f * (y[i - 1] + y[i + 1]) + 5.0f * (y[i - 2] + y[i + 2]) + y[i - 3] + y[i + 3]) *
           0.03125f;
  s[n - 3] = (10.0f * (y[n - 2] + y[n - 4]) + 5.0f * (y[n - 1] + y[n - 5]) + y[n - 6]) / 31.0f;
  s[n - 2] = (10.0f * (y[n - 1] + y[n - 3]) + 5.0f * y[n - 4] + y[n - 5]) / 26.0f;
  s[n - 1] = (10.0f * y[n - 2] + 5.0f * y[n - 3] + y[n - 4]) * 0.0625f;
}

// Smallest number of points for which every weight of the smoothing falls
// inside the array.
constexpr int smooth_min_points = 6;

}  // namespace

void Spline_Setup(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
                  std::span<float> y2) {
  if (n <= 1) {
    spline_solve(x, y, n, true, 0.0f, true, 0.0f, y2);
    return;
  }
  const float h1 = x[1] - x[0];
  const float hn = x[n - 1] - x[n - 2];
  const float u_low = (3.0f / h1) * ((y[1] - y[0]) / h1 - yp1);
  const float u_high = (3.0f / hn) * (ypn - (y[n - 1] - y[n - 2]) / hn);
  // For a natural end the solver ignores the u value computed above. The comparison is strict: a
  // slope of exactly 1e30 is used as a slope.
  spline_solve(x, y, n, yp1 > Spline_Natural_Threshold, u_low, ypn > Spline_Natural_Threshold,
               u_high, y2);
}

void Spline_Setup_Secant(std::span<const float> x, std::span<const float> y, int n,
                         std::span<float> y2) {
  // An end slope equal to that of its own interval makes the slope difference zero. This is not a
  // natural end: it gives y2[0] = -0.5 * y2[1].
  spline_solve(x, y, n, n <= 1, 0.0f, n <= 1, 0.0f, y2);
}

float Spline_Value(std::span<const float> x, std::span<const float> y, std::span<const float> y2,
                   int n, float xv) {
  if (n <= 0) return 0.0f;
  if (n == 1) return y[0];
  int klo = 0;
  int khi = n - 1;
  // Keeps klo < khi, so values outside the table end in the first or last interval. At an inner
  // knot the right-hand interval is chosen: for x = 0, 1, 2, 4 and xv = 1, klo = 1 and khi = 2.
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (xv < x[k])
      khi = k;
    else
      klo = k;
  }
  const float h = x[khi] - x[klo];
  const float a = (x[khi] - xv) / h;
  const float b = (xv - x[klo]) / h;
  return a * y[klo] + b * y[khi] +
         h * h * ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) / 6.0f;
}

void Spline_Derivative(std::span<const float> x, std::span<const float> y, int n,
                       std::span<const float> y2, std::span<float> d) {
  if (n == 1) d[0] = 0.0f;
  if (n <= 1) return;
  float h = 0.0f;
  for (int i = 0; i < n; ++i) {
    // The last point has no interval to its right and keeps the h of the step before.
    if (i < n - 1) h = x[i + 1] - x[i];
    const float lo = Spline_Value(x, y, y2, n, x[i] - 0.5f * h);
    const float hi = Spline_Value(x, y, y2, n, x[i] + 0.5f * h);
    d[i] = (hi - lo) / h;
  }
}

void Smooth_Array(std::span<float> y, int n, int passes) {
  if (passes <= 0 || n < smooth_min_points) return;
  std::vector<float> s(static_cast<std::size_t>(n));
  for (int pass = 0; pass < passes; ++pass) {
    smooth_pass(y, n, s);
    std::copy(s.begin(), s.end(), y.begin());
  }
}

void Smooth_Array(std::span<const float> y, int n, int passes, std::span<float> ys) {
  if (passes <= 0 || n <= 0) return;
  std::vector<float> work(y.begin(), y.begin() + n);
  Smooth_Array(work, n, passes);
  std::copy(work.begin(), work.end(), ys.begin());
}

void Points_On_Segment(const std::array<float, 2>& p1, const std::array<float, 2>& p2, int n,
                       Matrix<float>& pts) {
  // Both branches replace the matrix, which clears old values. A 2 x 6 matrix keeps its size for n
  // = 4, leaving columns 4 and 5 zero; a 3 x 2 one becomes 2 x 3 for n = 3.
  if (pts.rows() < 2 || pts.cols() < static_cast<std::size_t>(std::max(n, 0)))
    pts = Matrix<float>(2, static_cast<std::size_t>(std::max(n, 0)));
  else
    pts = Matrix<float>(pts.rows(), pts.cols());
  if (n <= 1) return;
  const float dx = p2[0] - p1[0];
  const float dy = p2[1] - p1[1];
  const float dist = std::sqrt(dx * dx + dy * dy);
  if (dist <= segment_floor) return;
  pts(0, 0) = p1[0];
  pts(1, 0) = p1[1];
  pts(0, n - 1) = p2[0];
  pts(1, n - 1) = p2[1];
  if (n == 2) return;
  const float steps = static_cast<float>(n - 1);
  if (std::fabs(dy) <= segment_floor) {
    const float step = std::fabs(dx) / steps;
    for (int j = 1; j < n - 1; ++j) {
      pts(0, j) = p2[0] > p1[0] ? pts(0, j - 1) + step : pts(0, j - 1) - step;
      pts(1, j) = p1[1];
    }
  } else if (std::fabs(dx) <= segment_floor) {
    const float step = std::fabs(dy) / steps;
    for (int j = 1; j < n - 1; ++j) {
      pts(0, j) = p1[0];
      pts(1, j) = p2[1] > p1[1] ? pts(1, j - 1) + step : pts(1, j - 1) - step;
    }
  } else {
    // The point at distance r from p1 on the line y = t x + u: the root of
    // A x^2 + B x + C = 0 that lies between the ends.
    const float t = dy / dx;
    const float u = p1[1] - p1[0] * t;
    const float qa = 1.0f + t * t;
    const float qb = 2.0f * ((u - p1[1]) * t - p1[0]);
    for (int j = 1; j < n - 1; ++j) {
      const float frac = static_cast<float>(j) / steps;
      const float qc = p1[0] * p1[0] + (u - p1[1]) * (u - p1[1]) - dist * dist * frac * frac;
      const float root = std::sqrt(qb * qb - 4.0f * qa * qc);
      const float xp = (-qb + root) / (2.0f * qa);
      const float xm = (-qb - root) / (2.0f * qa);
      // A segment running left fails this test and takes the smaller root. From (2,2) to (0,0)
      // with n = 3 and j = 1, the roots are 3 and 1, and 1 is used.
      const float xj = (p1[0] <= xp && xp <= p2[0]) ? xp : xm;
      pts(0, j) = xj;
      pts(1, j) = t * xj + u;
    }
  }
}

}  // namespace orbelin::math
