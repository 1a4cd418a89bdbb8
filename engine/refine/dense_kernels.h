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

// c (column-major, leading dimension width) += B^T B over the upper
// triangle, B the rows x width block stored in strips of strip_width
// columns: element (k, q) at block[(q / 4) * capacity * 4 + k * 4 + q % 4].
// Only columns below `used` are summed (the others are zero padding).
void Strip_Rank_Update(const double* block, int capacity, int rows, int width, int used,
                       double* c);

// row[0..n) *= f
void Scale_Row(double* row, double f, std::size_t n);
// row[0..n) += f * src[0..n)
void Axpy_Row(double* row, const double* src, double f, std::size_t n);

// Whether the AVX2 and FMA forms are in use; tests switch them off to check
// the portable forms (switching on is refused where the processor lacks them).
bool Vector_Kernels_In_Use();
void Use_Vector_Kernels(bool on);

}  // namespace engine::refine::detail
