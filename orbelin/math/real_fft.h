#pragma once
// The radix-2 fast Fourier transforms of single-precision data with their
// twiddle factors carried in double precision: the complex transform of nn
// complex values (real and imaginary parts alternating) by bit-reversal
// ordering and Danielson-Lanczos passes, and the packed transform of n real
// values made from it (the complex transform of the n/2 pairs and the split
// of a real sequence into its even and odd halves).
//
// Real_FFT(+1): X_k = sum_t x_t exp(+2 pi i k t / n), stored as data[0] =
// X_0, data[1] = X_n/2, data[2k], data[2k+1] = Re, Im X_k (k = 1 .. n/2-1).
// Real_FFT(-1) is its inverse times n/2: x_t = (X_0 + (-1)^t X_n/2) / 2 +
// sum_k (Re X_k cos + Im X_k sin)(2 pi k t / n).  n and nn are powers of two.
#include <span>

namespace orbelin::math {

// In place over the first 2 nn values; isign +1 or -1 is the sign of the
// exponent; unscaled.
void Complex_FFT(std::span<float> data, int nn, int isign);
// In place over the first n values; isign +1 forward, -1 inverse.
void Real_FFT(std::span<float> data, int n, int isign);

}  // namespace orbelin::math
