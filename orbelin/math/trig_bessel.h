#pragma once
// Trigonometry in degrees, single and double precision, and the Bessel
// functions of the first kind J0, J1 and Jn of a single-precision argument.
//
// The direct functions convert the angle to radians in double precision; the
// inverse functions give fixed answers for arguments outside [-1, 1] instead
// of a domain error (arccosine 0 above 1 and 180 below -1, arcsine 90 and -90).
namespace orbelin::math {

float Cos_Deg(float angle);
double Cos_Deg_Dp(double angle);
float Sin_Deg(float angle);
double Sin_Deg_Dp(double angle);
float Tan_Deg(float angle);
double Tan_Deg_Dp(double angle);

float Acos_Deg(float x);
double Acos_Deg_Dp(double x);
float Asin_Deg(float x);
double Asin_Deg_Dp(double x);
float Atan_Deg(float x);
double Atan_Deg_Dp(double x);
// Arctangent of y/x in degrees, -180..180, quadrant from the signs of both.
float Atan2_Deg(float y, float x);
double Atan2_Deg_Dp(double y, double x);

float Bessel_J0(float x);
float Bessel_J1(float x);
// Jn(x) for n >= 0 (upward recurrence when |x| > n, downward otherwise).
float Bessel_Jn(int n, float x);

}  // namespace orbelin::math
