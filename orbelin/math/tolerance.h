#pragma once
// The numerical module's tolerance, its error state and the small predicates
// every crystallographic routine uses to decide whether a number is zero,
// integral or equal to another within that tolerance.
//
// A value is within the tolerance when its absolute value (or the absolute
// difference compared) is at most Global_Tolerance; a NaN difference passes,
// since only a difference greater than the tolerance fails.  The arithmetic of
// the tests is single precision.
#include <complex>
#include <span>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::math {

// The state of the numerical module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Math_Module_State {
  // Process-wide tolerance of the zero and equality tests; 1e-5 at start.
  float Global_Tolerance = 1.0e-5f;
  // Error state of the numerical module.
  Error_State Math_Error;
};
inline Math_Module_State Math_Module;
inline float& Global_Tolerance = Math_Module.Global_Tolerance;
inline Error_State& Math_Error = Math_Module.Math_Error;

void Set_Tolerance(float tol);
void Set_Default_Tolerance();
void Init_Err_Math();

// Nearest integer with halves away from zero, as a 4-byte integer.
int Nint(float x);
int Nint(double x);

bool Is_Zero_Tol(float x);
bool Is_Zero_Tol_C(std::complex<float> z);
bool Integral_Value(float x);
bool Integral_Vector(std::span<const float> v);
bool Integral_Vector(std::span<const double> v);
// a is rows x cols; every element is tested.
bool Integral_Matrix(const Matrix<float>& a);
bool Integral_Matrix(const Mat3& a);

bool Same_Vector_I(std::span<const int> a, std::span<const int> b, int n);
bool Same_Vector_R(std::span<const float> a, std::span<const float> b, int n);
bool Same_Matrix_I(const Matrix<int>& a, const Matrix<int>& b, int n);
bool Same_Matrix_R(const Matrix<float>& a, const Matrix<float>& b, int n);
bool Same_Matrix_I(const Mat3I& a, const Mat3I& b, int n = 3);
bool Same_Matrix_R(const Mat3F& a, const Mat3F& b, int n = 3);

bool Proportional_Vectors_I(std::span<const int> a, std::span<const int> b, int n);
bool Proportional_Vectors_R(std::span<const float> a, std::span<const float> b, int n);
bool Proportional_Vectors_C(std::span<const std::complex<float>> a,
                            std::span<const std::complex<float>> b, int n);

// limits has 2 rows (lower, upper) and at least n columns: limits[i] = {low, high}.
bool Values_In_Limits_I(int n, std::span<const std::array<int, 2>> limits,
                        std::span<const int> v);
bool Values_In_Limits(int n, std::span<const std::array<float, 2>> limits,
                      std::span<const float> v);
bool Values_In_Limits_Dp(int n, std::span<const std::array<double, 2>> limits,
                         std::span<const double> v);

// Texts of the two sets are compared as declared: a set carries the declared
// length of its elements (len), and every element is blank-padded to it.
struct Text_Set {
  std::vector<std::string> texts;
  std::size_t length = 0;
};
bool Equal_Text_Sets(const Text_Set& a, int na, const Text_Set& b, int nb);

}  // namespace orbelin::math
