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
// The row operations of `count` pivots, in turn, on the columns [lo, hi) of
// a row of length n: row[j] += f[s] * pivot_s[j] for s = 0, 1, ..., with
// pivot_s = pivots[s].  Each element takes them one after another, rounded
// alike whatever the range: with the vector forms a fused multiply-add for
// the columns below the last multiple of 4 of n, a product and a sum for
// the others (and everywhere in the portable form).
void Row_Operations(double* row, const double* const* pivots, const double* f, int count, std::size_t lo,
                    std::size_t hi, std::size_t n);
// The row operation of one pivot, row pr of the n x n matrix a (by rows;
// prow its values, which may be a copy), on the columns [lo, hi) of every
// other row r: with f = a(r, k), factors[r * stride] = -f; when f is not 0,
// a(r, k) = 0, the row operation with the factor -f as Row_Operations
// forms it, and b(r) -= f b(pr).
void Pivot_Operations(double* a, std::size_t n, std::size_t pr, std::size_t k, const double* prow, std::size_t lo,
                      std::size_t hi, double* factors, std::size_t stride, double* b);
// The same for three rows with the same pivots, on the columns
// [lo, lo + 16 blocks) of the fused range: the pivots' columns packed first
// (Pack_Pivots: block c holds, for each pivot s in turn, its columns
// lo + 16 c .. lo + 16 c + 15; packed aligned to 32 bytes), rows[r] taking
// the factors f[r]: the same numbers as Row_Operations on each row.
// Packed_Blocks gives the number of whole blocks of [lo, hi) within the
// fused columns of a row of length n, 0 when the vector forms are not in
// use (the packed form has no other).
std::size_t Packed_Blocks(std::size_t lo, std::size_t hi, std::size_t n);
void Pack_Pivots(const double* const* pivots, int count, std::size_t lo, std::size_t blocks, double* packed);
void Row_Operations_3_Packed(double* const* rows, const double* packed, const double* const* f, int count,
                             std::size_t lo, std::size_t blocks);

// Whether the AVX2 and FMA forms are in use; tests switch them off to check
// the portable forms (switching on is refused where the processor lacks them).
bool Vector_Kernels_In_Use();
void Use_Vector_Kernels(bool on);

}  // namespace engine::refine::detail
