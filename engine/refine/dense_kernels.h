#pragma once
// The dense kernels of the normal equations: the rank-k update of the
// accumulated sums by a block of rows, and the row operations of the
// elimination.  Each has a portable form and, on x86-64 processors that have
// them, an AVX2 and FMA form chosen at run time; the two differ only in
// rounding.
#include <cstddef>

namespace engine::refine::detail {

// Columns per strip of the row block.
inline constexpr int strip_width = 4;

// The distance between two strips of a block of `capacity` rows, in
// doubles: the rows and one cache line more, so that the strips of one row
// do not fall on the same cache sets.
inline std::size_t Strip_Stride(int capacity) {
  return static_cast<std::size_t>(capacity) * strip_width + 8;
}

// c (column-major, leading dimension width) += B^T B over the upper
// triangle, B the rows x width block stored in strips of strip_width
// columns: element (k, q) at block[(q / 4) * Strip_Stride(capacity) + k * 4
// + q % 4].  Only columns below `used` are summed (the others are zero
// padding).
void Strip_Rank_Update(const double* block, int capacity, int rows, int width, int used,
                       double* c);

// Stores f * d[0..n) as one row of such a block, row at its first strip.
void Scale_Into_Strips(const float* d, int n, double f, double* row, std::size_t stride);
void Scale_Into_Strips(const double* d, int n, double f, double* row, std::size_t stride);

// row[0..n) *= f
void Scale_Row(double* row, double f, std::size_t n);
// row[0..n) += f * src[0..n)
void Axpy_Row(double* row, const double* src, double f, std::size_t n);

// Whether the AVX2 and FMA forms are in use; tests switch them off to check
// the portable forms (switching on is refused where the processor lacks them).
bool Vector_Kernels_In_Use();
void Use_Vector_Kernels(bool on);

}  // namespace engine::refine::detail
