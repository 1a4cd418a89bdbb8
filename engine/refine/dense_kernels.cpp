/*
 * Inner loops of dense linear algebra in double precision, each in a portable form and most also
 * in an AVX2 and FMA form, picked at run time by one shared switch. For a rank update, rows are
 * scaled into strips of W columns, and the strips are then multiplied against one another in tiles
 * and added to a matrix. For elimination, a pivot step clears one column and records its factors
 * with the sign the later row operations add them with. The packed route runs in order: count the
 * blocks, pack the pivots, update three rows at a time, then finish the remaining columns with the
 * plain row operation.
 */
#include "engine/refine/dense_kernels.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The instruction set is enabled function by function through the target attribute, so the rest of
// the program still runs on an x86-64 processor without AVX2. The marked functions must therefore
// be reached only when the switch is on.
#define QUORVANE_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace engine::refine::detail {

namespace {

// The AVX2 kernels are written out for four doubles to a register, so they hold only for W = 4;
// another strip width would need them rewritten, while the portable loops follow W.
constexpr int W = strip_width;

// Both features are required, since the kernels mix 256-bit operations with fused multiply-adds.
// The explicit initialisation matters when the first call comes during static initialisation,
// before the compiler's runtime has filled in its processor data.
bool detect() {
#ifdef QUORVANE_X86_KERNELS
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

// The choice is a property of the processor, made once.
bool& vector_switch() {
  // Handed out by reference so that Use_Vector_Kernels can overwrite it. The first initialisation
  // is thread-safe, but later changes are plain writes, so the switch should be set while no
  // kernel is running.
  static bool on = detect();
  return on;
}

// One tile: S strips of rows i (4 S columns) against the 4 columns of one
// strip j, over `rows` rows; the sums are added to c.
template <int S>
void tile_portable(const double* const* a, const double* b, int rows, double* c,
                   std::size_t ldc) {
  // The sums start from zero and reach c once at the end, so c is read and written once per tile
  // however many rows there are.
  double acc[S][W][W] = {};
  for (int k = 0; k < rows; ++k) {
    const double* bk = b + static_cast<std::size_t>(k) * W;
    for (int s = 0; s < S; ++s) {
      const double* ak = a[s] + static_cast<std::size_t>(k) * W;
      for (int jj = 0; jj < W; ++jj)
        for (int ii = 0; ii < W; ++ii) acc[s][jj][ii] += ak[ii] * bk[jj];
    }
  }
  // The column of b selects the row of c, and the strip and column of a select the place within
  // that row: strip s = 2, ii = 1 lands at offset 9 of row jj.
  for (int jj = 0; jj < W; ++jj)
    for (int s = 0; s < S; ++s)
      for (int ii = 0; ii < W; ++ii)
        c[static_cast<std::size_t>(jj) * ldc + static_cast<std::size_t>(s * W + ii)] +=
            acc[s][jj][ii];
}

#ifdef QUORVANE_X86_KERNELS
// The accumulators are named one by one so that they stay in registers:
// S x 4 sums, S row vectors and one broadcast, at most 16 registers.
template <int S>
__attribute__((target("avx2,fma"))) void tile_avx2(const double* const* a, const double* b,
                                                   int rows, double* c, std::size_t ldc) {
  // In cSJ, S is the strip of a and J the column of b; each holds four sums, one per column of the
  // strip.
  __m256d c00 = _mm256_setzero_pd(), c01 = c00, c02 = c00, c03 = c00;
  __m256d c10 = c00, c11 = c00, c12 = c00, c13 = c00;
  __m256d c20 = c00, c21 = c00, c22 = c00, c23 = c00;
  const double* a0 = a[0];
  // For S below 3 the spare pointers repeat strip 0, so a[1] and a[2] are not read when the tile
  // has no such strips.
  const double* a1 = a[S > 1 ? 1 : 0];
  const double* a2 = a[S > 2 ? 2 : 0];
  for (int k = 0; k < rows; ++k) {
    const std::size_t o = static_cast<std::size_t>(k) * W;
    const __m256d x0 = _mm256_loadu_pd(a0 + o);
    const __m256d x1 = S > 1 ? _mm256_loadu_pd(a1 + o) : x0;
    const __m256d x2 = S > 2 ? _mm256_loadu_pd(a2 + o) : x0;
    __m256d y = _mm256_broadcast_sd(b + o);
    c00 = _mm256_fmadd_pd(x0, y, c00);
    if constexpr (S > 1) c10 = _mm256_fmadd_pd(x1, y, c10);
    if constexpr (S > 2) c20 = _mm256_fmadd_pd(x2, y, c20);
    y = _mm256_broadcast_sd(b + o + 1);
    c01 = _mm256_fmadd_pd(x0, y, c01);
    if constexpr (S > 1) c11 = _mm256_fmadd_pd(x1, y, c11);
    if constexpr (S > 2) c21 = _mm256_fmadd_pd(x2, y, c21);
    y = _mm256_broadcast_sd(b + o + 2);
    c02 = _mm256_fmadd_pd(x0, y, c02);
    if constexpr (S > 1) c12 = _mm256_fmadd_pd(x1, y, c12);
    if constexpr (S > 2) c22 = _mm256_fmadd_pd(x2, y, c22);
    y = _mm256_broadcast_sd(b + o + 3);
    c03 = _mm256_fmadd_pd(x0, y, c03);
    if constexpr (S > 1) c13 = _mm256_fmadd_pd(x1, y, c13);
    if constexpr (S > 2) c23 = _mm256_fmadd_pd(x2, y, c23);
  }
  // Rows of this table from S on stay zero and are not stored, because the loop below stops at S.
  const __m256d sums[3][4] = {{c00, c01, c02, c03}, {c10, c11, c12, c13}, {c20, c21, c22, c23}};
  for (int jj = 0; jj < W; ++jj)
    for (int s = 0; s < S; ++s) {
      double* dst = c + static_cast<std::size_t>(jj) * ldc + static_cast<std::size_t>(s * W);
      _mm256_storeu_pd(dst, _mm256_add_pd(_mm256_loadu_pd(dst), sums[s][jj]));
    }
}

// Values are widened to double before the multiplication, so the product is not rounded to single
// precision.
__attribute__((target("avx2,fma"))) void strips_avx2(const float* d, int n, double f, double* row,
                                                     std::size_t stride) {
  const __m256d v = _mm256_set1_pd(f);
  int q = 0;
  for (; q + W <= n; q += W, row += stride)
    _mm256_storeu_pd(row, _mm256_mul_pd(v, _mm256_cvtps_pd(_mm_loadu_ps(d + q))));
  // After the full strips, row already points at the strip of the remainder. With n = 10, columns
  // 0 to 7 fill two strips and columns 8 and 9 go to places 0 and 1 of the third; places 2 and 3
  // keep what they held.
  for (int t = 0; q + t < n; ++t) row[t] = f * static_cast<double>(d[q + t]);
}

__attribute__((target("avx2,fma"))) void strips_avx2(const double* d, int n, double f, double* row,
                                                     std::size_t stride) {
  const __m256d v = _mm256_set1_pd(f);
  int q = 0;
  for (; q + W <= n; q += W, row += stride) _mm256_storeu_pd(row, _mm256_mul_pd(v, _mm256_loadu_pd(d + q)));
  for (int t = 0; q + t < n; ++t) row[t] = f * d[q + t];
}

// One multiplication rounds the same in a vector as alone, so the tail and the portable loop give
// the same values as the vector part.
__attribute__((target("avx2,fma"))) void scale_avx2(double* row, double f, std::size_t n) {
  const __m256d v = _mm256_set1_pd(f);
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) _mm256_storeu_pd(row + j, _mm256_mul_pd(_mm256_loadu_pd(row + j), v));
  for (; j < n; ++j) row[j] *= f;
}

// Four columns from j, the operations in turn; the four elements stay in
// one register through them.
__attribute__((target("avx2,fma"))) inline __m256d operations_4(__m256d x, const double* const* pivots,
                                                                const double* f, int count, std::size_t j) {
  for (int s = 0; s < count; ++s) x = _mm256_fmadd_pd(_mm256_set1_pd(f[s]), _mm256_loadu_pd(pivots[s] + j), x);
  return x;
}

__attribute__((target("avx2,fma"))) void operations_avx2(double* row, const double* const* pivots, const double* f,
                                                         int count, std::size_t lo, std::size_t hi, std::size_t n) {
  // Columns below the last multiple of W in n get fused operations, whichever loop handles them,
  // and those above it an ordinary product and sum. The boundary depends on n, not on lo or hi, so
  // splitting a row into ranges at other places does not change which arithmetic a column gets.
  const std::size_t fused_end = std::min(hi, n / W * W);
  std::size_t j = lo;
  // Sixteen columns at a time: four independent chains of multiply-adds.
  for (; j + 16 <= fused_end; j += 16) {
    __m256d x0 = _mm256_loadu_pd(row + j), x1 = _mm256_loadu_pd(row + j + 4);
    __m256d x2 = _mm256_loadu_pd(row + j + 8), x3 = _mm256_loadu_pd(row + j + 12);
    for (int s = 0; s < count; ++s) {
      const double* p = pivots[s] + j;
      const __m256d v = _mm256_set1_pd(f[s]);
      x0 = _mm256_fmadd_pd(v, _mm256_loadu_pd(p), x0);
      x1 = _mm256_fmadd_pd(v, _mm256_loadu_pd(p + 4), x1);
      x2 = _mm256_fmadd_pd(v, _mm256_loadu_pd(p + 8), x2);
      x3 = _mm256_fmadd_pd(v, _mm256_loadu_pd(p + 12), x3);
    }
    _mm256_storeu_pd(row + j, x0);
    _mm256_storeu_pd(row + j + 4, x1);
    _mm256_storeu_pd(row + j + 8, x2);
    _mm256_storeu_pd(row + j + 12, x3);
  }
  for (; j + 4 <= fused_end; j += 4) _mm256_storeu_pd(row + j, operations_4(_mm256_loadu_pd(row + j), pivots, f, count, j));
  // Scalar fused operations for what the four-wide loop leaves. With n = 10, lo = 1 and hi = 10,
  // fused_end is 8: columns 1 to 4 go as one vector, 5 to 7 come here, and 8 and 9 take the last
  // loop.
  for (; j < fused_end; ++j) {
    __m128d x = _mm_set_sd(row[j]);
    for (int s = 0; s < count; ++s) x = _mm_fmadd_sd(_mm_set_sd(f[s]), _mm_set_sd(pivots[s][j]), x);
    row[j] = _mm_cvtsd_f64(x);
  }
  for (; j < hi; ++j)
    for (int s = 0; s < count; ++s) row[j] += f[s] * pivots[s][j];
}

// The row operation of one pivot on the columns [lo, hi) of every other
// row (see Pivot_Operations).
__attribute__((target("avx2,fma"))) void pivot_avx2(double* a, std::size_t n, std::size_t pr, std::size_t k,
                                                    const double* prow, std::size_t lo, std::size_t hi,
                                                    double* factors, std::size_t stride, double* b) {
  // The same boundary as in operations_avx2, so a column updated here and one updated later from
  // the recorded factors get the same kind of arithmetic.
  const std::size_t fused_end = std::min(hi, n / W * W);
  const double bp = b[pr];
  for (std::size_t r = 0; r < n; ++r) {
    if (r == pr) continue;
    double* row = a + r * n;
    const double f = row[k];
    // Recorded before the zero test, so a row that needs no work still overwrites its entry and no
    // factor of an earlier pivot remains there. The entry of the pivot row itself is not written.
    factors[r * stride] = -f;
    if (f == 0.0) continue;
    // Cleared before the update because k may lie inside [lo, hi): the column then ends as g *
    // prow[k] alone. With f = 6 and prow[k] = 0.5 it becomes -3, where leaving f in place would
    // give 3.
    row[k] = 0.0;
    const double g = -f;
    const __m256d v = _mm256_set1_pd(g);
    std::size_t j = lo;
    for (; j + 4 <= fused_end; j += 4)
      _mm256_storeu_pd(row + j, _mm256_fmadd_pd(v, _mm256_loadu_pd(prow + j), _mm256_loadu_pd(row + j)));
    for (; j < fused_end; ++j)
      row[j] = _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(g), _mm_set_sd(prow[j]), _mm_set_sd(row[j])));
    for (; j < hi; ++j) row[j] += g * prow[j];
    b[r] -= f * bp;
  }
}

// Three rows with the same pivots on packed pivot columns (blocks of
// sixteen): twelve chains of multiply-adds sharing each load of the pivots.
__attribute__((target("avx2,fma"))) void operations3_packed_avx2(double* const* rows, const double* packed,
                                                                 const double* const* f, int count, std::size_t lo,
                                                                 std::size_t blocks) {
  const double* f0 = f[0];
  const double* f1 = f[1];
  const double* f2 = f[2];
  for (std::size_t c = 0; c < blocks; ++c) {
    double* r0 = rows[0] + lo + 16 * c;
    double* r1 = rows[1] + lo + 16 * c;
    double* r2 = rows[2] + lo + 16 * c;
    __m256d a0 = _mm256_loadu_pd(r0), a1 = _mm256_loadu_pd(r0 + 4);
    __m256d a2 = _mm256_loadu_pd(r0 + 8), a3 = _mm256_loadu_pd(r0 + 12);
    __m256d b0 = _mm256_loadu_pd(r1), b1 = _mm256_loadu_pd(r1 + 4);
    __m256d b2 = _mm256_loadu_pd(r1 + 8), b3 = _mm256_loadu_pd(r1 + 12);
    __m256d c0 = _mm256_loadu_pd(r2), c1 = _mm256_loadu_pd(r2 + 4);
    __m256d c2 = _mm256_loadu_pd(r2 + 8), c3 = _mm256_loadu_pd(r2 + 12);
    // Each block holds count runs of sixteen doubles, one run per pivot, so block c starts c *
    // count * 16 doubles in.
    const double* p = packed + c * static_cast<std::size_t>(count) * 16;
    for (int s = 0; s < count; ++s, p += 16) {
      // These are aligned loads: packed must start on a 32-byte boundary, or the processor faults.
      // The rows are loaded unaligned because lo can be any column.
      const __m256d p0 = _mm256_load_pd(p), p1 = _mm256_load_pd(p + 4);
      const __m256d p2 = _mm256_load_pd(p + 8), p3 = _mm256_load_pd(p + 12);
      __m256d v = _mm256_broadcast_sd(f0 + s);
      a0 = _mm256_fmadd_pd(v, p0, a0);
      a1 = _mm256_fmadd_pd(v, p1, a1);
      a2 = _mm256_fmadd_pd(v, p2, a2);
      a3 = _mm256_fmadd_pd(v, p3, a3);
      v = _mm256_broadcast_sd(f1 + s);
      b0 = _mm256_fmadd_pd(v, p0, b0);
      b1 = _mm256_fmadd_pd(v, p1, b1);
      b2 = _mm256_fmadd_pd(v, p2, b2);
      b3 = _mm256_fmadd_pd(v, p3, b3);
      v = _mm256_broadcast_sd(f2 + s);
      c0 = _mm256_fmadd_pd(v, p0, c0);
      c1 = _mm256_fmadd_pd(v, p1, c1);
      c2 = _mm256_fmadd_pd(v, p2, c2);
      c3 = _mm256_fmadd_pd(v, p3, c3);
    }
    _mm256_storeu_pd(r0, a0);
    _mm256_storeu_pd(r0 + 4, a1);
    _mm256_storeu_pd(r0 + 8, a2);
    _mm256_storeu_pd(r0 + 12, a3);
    _mm256_storeu_pd(r1, b0);
    _mm256_storeu_pd(r1 + 4, b1);
    _mm256_storeu_pd(r1 + 8, b2);
    _mm256_storeu_pd(r1 + 12, b3);
    _mm256_storeu_pd(r2, c0);
    _mm256_storeu_pd(r2 + 4, c1);
    _mm256_storeu_pd(r2 + 8, c2);
    _mm256_storeu_pd(r2 + 12, c3);
  }
}
#endif

// Chooses the form for each tile; S is a template argument so that the strip loops and unused
// accumulators disappear at compile time.
template <int S>
void tile(const double* const* a, const double* b, int rows, double* c, std::size_t ldc) {
#ifdef QUORVANE_X86_KERNELS
  if (vector_switch()) return tile_avx2<S>(a, b, rows, c, ldc);
#endif
  tile_portable<S>(a, b, rows, c, ldc);
}

}  // namespace

bool Vector_Kernels_In_Use() { return vector_switch(); }

// A request to switch on is honoured only where the processor has the instructions; switching off
// always works and makes the portable loops run, whose results can differ in the last digits
// because they do not call for fused operations.
void Use_Vector_Kernels(bool on) { vector_switch() = on && detect(); }

// Adds the product of the block's transpose with itself to c, a row-major matrix of the given
// width. Whole strips are processed even when the last is partly used: used = 10 gives three
// strips and touches 12 rows and columns of c, so c needs room for the rounded-up size.
void Strip_Rank_Update(const double* block, int capacity, int rows, int width, int used,
                       double* c) {
  const std::size_t strip_size = Strip_Stride(capacity);
  const std::size_t ldc = static_cast<std::size_t>(width);
  const int strips = (used + W - 1) / W;
  // Strips are taken three at a time, with a last group of one or two. Five strips give t = 0 with
  // S = 3 and t = 3 with S = 2.
  for (int t = 0; t < strips; t += 3) {
    const int S = strips - t < 3 ? strips - t : 3;
    const double* a[3] = {block + static_cast<std::size_t>(t) * strip_size,
                          block + static_cast<std::size_t>(t + (S > 1 ? 1 : 0)) * strip_size,
                          block + static_cast<std::size_t>(t + (S > 2 ? 2 : 0)) * strip_size};
    // Starting at u = t skips the tiles above the diagonal groups, so c is complete only on and
    // below its diagonal. Within a group of three some places above the diagonal are filled too,
    // and they should not be relied on.
    for (int u = t; u < strips; ++u) {
      const double* b = block + static_cast<std::size_t>(u) * strip_size;
      double* dst = c + static_cast<std::size_t>(u) * W * ldc + static_cast<std::size_t>(t) * W;
      if (S == 3) {
        tile<3>(a, b, rows, dst, ldc);
      } else if (S == 2) {
        tile<2>(a, b, rows, dst, ldc);
      } else {
        tile<1>(a, b, rows, dst, ldc);
      }
    }
  }
}

template <class T>
void strips_portable(const T* d, int n, double f, double* row, std::size_t stride) {
  int q = 0;
  for (; q + W <= n; q += W, row += stride)
    for (int t = 0; t < W; ++t) row[t] = f * static_cast<double>(d[q + t]);
  for (int t = 0; q + t < n; ++t) row[t] = f * static_cast<double>(d[q + t]);
}

// Writes one data row into consecutive strips, stride doubles apart. To match what
// Strip_Rank_Update reads, row k starts at k * W within the block and stride is
// Strip_Stride(capacity).
void Scale_Into_Strips(const float* d, int n, double f, double* row, std::size_t stride) {
#ifdef QUORVANE_X86_KERNELS
  if (vector_switch()) return strips_avx2(d, n, f, row, stride);
#endif
  strips_portable(d, n, f, row, stride);
}

void Scale_Into_Strips(const double* d, int n, double f, double* row, std::size_t stride) {
#ifdef QUORVANE_X86_KERNELS
  if (vector_switch()) return strips_avx2(d, n, f, row, stride);
#endif
  strips_portable(d, n, f, row, stride);
}

void Scale_Row(double* row, double f, std::size_t n) {
#ifdef QUORVANE_X86_KERNELS
  if (vector_switch()) return scale_avx2(row, f, n);
#endif
  for (std::size_t j = 0; j < n; ++j) row[j] *= f;
}

// Adds f[s] times pivot s to the columns [lo, hi) of one row, pivots in order of s. The row must
// not be one of the pivots, because the vector form holds its old values in registers while it
// reads them.
void Row_Operations(double* row, const double* const* pivots, const double* f, int count, std::size_t lo,
                    std::size_t hi, std::size_t n) {
  if (count <= 0 || lo >= hi) return;
#ifdef QUORVANE_X86_KERNELS
  if (vector_switch()) return operations_avx2(row, pivots, f, count, lo, hi, n);
#endif
  for (std::size_t j = lo; j < hi; ++j)
    for (int s = 0; s < count; ++s) row[j] += f[s] * pivots[s][j];
}

// An empty column range is not a shortcut here: column k is still cleared, the factors recorded
// and b updated. b[pr] must already carry the same scaling as prow, since both are multiplied by
// the same f.
void Pivot_Operations(double* a, std::size_t n, std::size_t pr, std::size_t k, const double* prow, std::size_t lo,
                      std::size_t hi, double* factors, std::size_t stride, double* b) {
#ifdef QUORVANE_X86_KERNELS
  if (vector_switch()) return pivot_avx2(a, n, pr, k, prow, lo, hi, factors, stride, b);
#endif
  for (std::size_t r = 0; r < n; ++r) {
    if (r == pr) continue;
    double* row = a + r * n;
    const double f = row[k];
    factors[r * stride] = -f;
    if (f == 0.0) continue;
    row[k] = 0.0;
    const double g = -f;
    for (std::size_t j = lo; j < hi; ++j) row[j] += g * prow[j];
    b[r] -= f * b[pr];
  }
}

// Zero means the packed route is not to be used, which is also the answer with the vector kernels
// off. For lo = 5 and hi = n = 50 the fused part ends at 48, giving (48 - 5) / 16 = 2 blocks,
// columns 5 to 36; columns 37 to 49 are left to Row_Operations.
std::size_t Packed_Blocks(std::size_t lo, std::size_t hi, std::size_t n) {
  if (!vector_switch()) return 0;
  const std::size_t fused_end = std::min(hi, n / W * W);
  // The comparison comes first because the subtraction is unsigned and would wrap round to a huge
  // count when lo lies beyond the fused part.
  return fused_end > lo ? (fused_end - lo) / 16 : 0;
}

// Fills count * blocks * 16 doubles, block by block and pivot by pivot within a block. With count
// = 8, element 5 of pivot 3 in block 2 lies at 2 * 128 + 3 * 16 + 5 = 309.
void Pack_Pivots(const double* const* pivots, int count, std::size_t lo, std::size_t blocks, double* packed) {
  for (std::size_t c = 0; c < blocks; ++c)
    for (int s = 0; s < count; ++s)
      for (std::size_t i = 0; i < 16; ++i) *packed++ = pivots[s][lo + 16 * c + i];
}

// Does not consult the switch itself: it relies on the block count from Packed_Blocks, which is
// zero whenever the vector form must not run. Without the x86 kernels it therefore has nothing to
// do.
void Row_Operations_3_Packed(double* const* rows, const double* packed, const double* const* f, int count,
                             std::size_t lo, std::size_t blocks) {
  if (count <= 0 || blocks == 0) return;
#ifdef QUORVANE_X86_KERNELS
  operations3_packed_avx2(rows, packed, f, count, lo, blocks);
#else
  (void)rows;
  (void)packed;
  (void)f;
  (void)lo;
#endif
}

}  // namespace engine::refine::detail
