#pragma once
// Radial functions of the harmonics module: spherical Bessel functions with
// their derivatives by backward recurrence (Miller's algorithm) normalised
// to the closed forms of j0 or j1, the estimates of the starting order, and
// the radial integral of a Slater-type density against j_l.
#include <vector>

namespace orbelin::reflections {

// sj[k] = j_k(x), dj[k] = j_k'(x) for k = 0..n (the vectors are enlarged to
// n + 1 entries when shorter).  nm is the highest order computed; entries
// above nm, whose values are below 1e-200, are set to 0.  n < 0: nm = n and
// nothing is written.  Below |x| = 0.5, j1 and j0' come from the power series
// of j1 (their closed forms cancel); the downward recurrence is rescaled as
// it grows, so that large arguments (thousands and beyond) stay finite.
void Spherical_Bessel(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj);

// 0.5 log10(6.28 n) - n log10(1.36 x / n).
double Bessel_Envelope(int n, double x);
// Order at which j_n(x) falls to about 10^(-mp).
int Bessel_Start_Order(double x, int mp);
// Starting order that gives every j_k(x), k <= n, about mp significant digits.
int Bessel_Start_Order_Digits(double x, int n, int mp);

// Integral over r from 0 to infinity of r^(n+2) exp(-a r) j_l(b r); 0 for
// n < -1, l < 0 or l > n + 1.  a > 0 is expected.
float Radial_Bessel_Integral(int n, int l, float a, float b);
// The same in double precision, for callers that scale it by large powers.
double Radial_Bessel_Integral_Double(int n, int l, double a, double b);

}  // namespace orbelin::reflections
