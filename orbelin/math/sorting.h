#pragma once
// Sorting: index sorts of integer and real keys (the keys stay in place and a
// permutation of their positions orders them), an in-place sort of texts, and
// exchanges of scalars, vectors and matrices.
#include <complex>
#include <span>
#include <string>

#include "orbelin/math/arrays.h"

namespace orbelin::math {

// indx[0..n-1] := the permutation of the positions 0..n-1 for which
// arr[indx[0]] <= arr[indx[1]] <= ...; arr is not changed.  Equal keys keep no
// particular order.  Clears Math_Error on entry; sets it (" NSTACK too small in
// SORT") when the work stack of 25 pending ranges runs out, leaving a partly
// ordered permutation.  n <= 0 leaves indx untouched.
void Sort_Index_I(std::span<const int> arr, int n, std::span<int> indx);
void Sort_Index_R(std::span<const float> arr, int n, std::span<int> indx);

// Sorts texts in place by character codes, a shorter text counting as padded
// with blanks.
void Sort_Text_Array(std::span<std::string> a);
// One partition step of Sort_Text_Array with the first element as pivot:
// afterwards every a[0 .. marker-1] is <= every a[marker ..].
void Partition_Text_Array(std::span<std::string> a, int& marker);

void Swap_Int(int& a, int& b);
void Swap_Real(float& a, float& b);
void Swap_Complex(std::complex<float>& a, std::complex<float>& b);
void Swap_Int_Vector(std::span<int> a, std::span<int> b);
void Swap_Real_Vector(std::span<float> a, std::span<float> b);
void Swap_Complex_Vector(std::span<std::complex<float>> a, std::span<std::complex<float>> b);
void Swap_Int_Matrix(Matrix<int>& a, Matrix<int>& b);
void Swap_Real_Matrix(Matrix<float>& a, Matrix<float>& b);
void Swap_Complex_Matrix(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b);

// Exchange only where the mask is true.  The matrix mask holds one flag per
// element, by rows.
void Masked_Swap_Real(float& a, float& b, bool mask);
void Masked_Swap_Real_Vector(std::span<float> a, std::span<float> b, std::span<const bool> mask);
void Masked_Swap_Real_Matrix(Matrix<float>& a, Matrix<float>& b, std::span<const bool> mask);

}  // namespace orbelin::math
