#include "engine/refine/normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>

#include "engine/refine/agreement.h"
#include "engine/refine/dense_kernels.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::refine {

using run::Run_Context;
using run::Work_Arrays;

namespace {

constexpr int strip = detail::strip_width;

int round_up(int v, int m) { return (v + m - 1) / m * m; }

void write_listing(Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
}

// The parameter a singular matrix stops at, by number and name, on the
// listing and the screen.
void singular_parameter(Run_Context& rc, int k) {
  const std::string name =
      rc.Arrays.NAMPAR.allocated && k >= 1 && static_cast<std::size_t>(k) <= rc.Arrays.NAMPAR.data.size()
          ? std::string(orbelin::text::Trim_Right(rc.Arrays.NAMPAR(k)))
          : std::string();
  write_listing(rc, " ==> Singular matrix!!, problem with parameter no.:" + orbelin::text::Write_I(k, 5) + " ->" +
                        name);
  run::Write_Msg_Num(rc, " ==> Singular matrix!!, problem with " + name + " no.:", k, 0.0f, 1);
}

// Messages and stop of a pivot below 1e-37 at parameter k: parameter k
// depends on the parameters before it.
[[noreturn]] void singular_pivot_stop(Run_Context& rc, int k) {
  write_listing(rc, " ==> Singular matrix!!, fix some parameters!");
  run::Write_Msg(rc, " Singular matrix!!, fix some parameters!");
  singular_parameter(rc, k);
  Say_End_Above_Lowest(rc, false);
  run::Stop_Warning_Box(rc, " Singular Matrix!! ", 1);
  run::Stop_Program(rc, 1);  // not reached: the box stops
}

// Gauss-Jordan inversion with scaled partial pivoting in double precision.
// a is n x n by rows, b the right-hand side.  On return, with p the row
// permutation, the inverse of the original matrix is inv(k, p(j)) =
// a(p(k), j) / s(p(j)) and the solution x(k) = b(p(k)).  Returns false on a
// pivot below 1e-37, with the column of that pivot in failed.
struct Elimination {
  int n = 0;
  int failed = -1;
  std::vector<double> a, b, s;
  std::vector<int> p;
  double norm = 0.0;  // infinity norm of the matrix before the scaling
};

// The scaling of the rows by their largest elements, and the identity
// permutation.
void scale_rows(Elimination& e) {
  const auto N = static_cast<std::size_t>(e.n);
  e.s.assign(N, 0.0);
  e.p.resize(N);
  e.norm = 0.0;
  for (std::size_t i = 0; i < N; ++i) {
    double* row = &e.a[i * N];
    double big = 0.0, sum = 0.0;
    for (std::size_t j = 0; j < N; ++j) {
      big = std::max(big, std::abs(row[j]));
      sum += std::abs(row[j]);
    }
    e.norm = std::max(e.norm, sum);
    e.s[i] = big;
    // A zero row leaves its scale at 1: its pivot then fails the test.
    const double inv = big > 0.0 ? 1.0 / big : 1.0;
    if (big == 0.0) e.s[i] = 1.0;
    for (std::size_t j = 0; j < N; ++j) row[j] *= inv;
    e.b[i] *= inv;
    e.p[i] = static_cast<int>(i);
  }
}

// The pivots of one panel of columns [first, first + width): each pivot's
// row operation reaches the panel's columns of every row at once, the other
// columns of a row only when its turn comes (its own pivot, or the end of
// the panel), all of the panel's operations together.  Every element takes
// the same operations in the same order as with one pivot after another:
// the same numbers, the matrix read once a panel instead of once a pivot.
struct Panel {
  static constexpr std::size_t width_max = 32;
  std::size_t first = 0, width = 0;
  std::vector<double> f;              // f[r * width_max + t]: row r's factor at pivot t, 0 for none
  std::vector<const double*> pivot;   // pivot t's row after its scaling
  std::vector<double> pivot_rows;     // their copies
  std::vector<std::size_t> done;      // row r's other columns hold the panel's pivots before done[r]
  // Each row's pending operations: the factors and pivot rows of the
  // pivots with one, row r's at [r * width_max, r * width_max + count[r]).
  std::vector<double> f_list;
  std::vector<const double*> p_list;
  std::vector<int> count;
  // The pivot rows' columns outside the panel, packed (before and after it).
  std::vector<double> packed[2];
  static double* aligned(std::vector<double>& v) {
    auto p = reinterpret_cast<std::uintptr_t>(v.data());
    return reinterpret_cast<double*>((p + 31) / 32 * 32);
  }
};

// Gathers row r's pending operations, pivots done[r] .. to - 1.
void pending(Panel& q, std::size_t r, std::size_t to) {
  int n = 0;
  for (std::size_t t = q.done[r]; t < to; ++t) {
    const double f = q.f[r * Panel::width_max + t];
    if (f == 0.0) continue;
    q.f_list[r * Panel::width_max + static_cast<std::size_t>(n)] = f;
    q.p_list[r * Panel::width_max + static_cast<std::size_t>(n)] = q.pivot[t];
    ++n;
  }
  q.count[r] = n;
  q.done[r] = to;
}

// Row r's pending operations on the columns [lo, hi) outside the panel.
void operate(Elimination& e, const Panel& q, std::size_t r, std::size_t lo, std::size_t hi) {
  const auto N = static_cast<std::size_t>(e.n);
  double* row = &e.a[r * N];
  const double* f = &q.f_list[r * Panel::width_max];
  const double* const* p = &q.p_list[r * Panel::width_max];
  const std::size_t end = q.first + q.width;
  detail::Row_Operations(row, p, f, q.count[r], lo, std::min(hi, q.first), N);
  detail::Row_Operations(row, p, f, q.count[r], std::max(lo, end), hi, N);
}

// Row r's columns outside the panel take the panel's pivots done[r] .. to - 1.
void catch_up(Elimination& e, Panel& q, std::size_t r, std::size_t to) {
  pending(q, r, to);
  operate(e, q, r, 0, static_cast<std::size_t>(e.n));
}

// Every row's columns outside the panel take the rest of the panel's
// pivots.  The rows that take every pivot of the panel (most of them) go by
// three on the pivots' columns packed in blocks of sixteen; the columns
// beyond the last block, and the other rows, one row at a time.
void end_of_panel(Elimination& e, Panel& q) {
  const auto N = static_cast<std::size_t>(e.n);
  std::vector<std::size_t> all, other;
  for (std::size_t r = 0; r < N; ++r) {
    const bool every = q.done[r] == 0;
    pending(q, r, q.width);
    (every && q.count[r] == static_cast<int>(q.width) ? all : other).push_back(r);
  }
  while (all.size() % 3 != 0) {
    other.push_back(all.back());
    all.pop_back();
  }
  const int count = static_cast<int>(q.width);
  const std::size_t range[2][2] = {{0, q.first}, {q.first + q.width, N}};
  std::size_t blocks[2];
  for (int g = 0; g < 2; ++g) {
    blocks[g] = detail::Packed_Blocks(range[g][0], range[g][1], N);
    q.packed[g].resize(blocks[g] * static_cast<std::size_t>(count) * 16 + 4);
    detail::Pack_Pivots(q.pivot.data(), count, range[g][0], blocks[g], Panel::aligned(q.packed[g]));
  }
  for (std::size_t i = 0; i < all.size(); i += 3) {
    double* rows[3];
    const double* f[3];
    for (std::size_t k = 0; k < 3; ++k) {
      rows[k] = &e.a[all[i + k] * N];
      f[k] = &q.f_list[all[i + k] * Panel::width_max];
    }
    for (int g = 0; g < 2; ++g) {
      detail::Row_Operations_3_Packed(rows, Panel::aligned(q.packed[g]), f, count, range[g][0], blocks[g]);
      for (std::size_t k = 0; k < 3; ++k)
        detail::Row_Operations(rows[k], q.pivot.data(), f[k], count, range[g][0] + 16 * blocks[g], range[g][1], N);
    }
  }
  for (const std::size_t r : other) operate(e, q, r, 0, N);
}

// Pivot k of the panel; false on a pivot below 1e-37.
bool pivot_step(Elimination& e, Panel& q, std::size_t k) {
  const auto N = static_cast<std::size_t>(e.n);
  const std::size_t t = k - q.first;
  std::size_t best = k;
  double big = std::abs(e.a[static_cast<std::size_t>(e.p[k]) * N + k]);
  for (std::size_t i = k + 1; i < N; ++i) {
    const double v = std::abs(e.a[static_cast<std::size_t>(e.p[i]) * N + k]);
    if (v > big) {
      big = v;
      best = i;
    }
  }
  std::swap(e.p[k], e.p[best]);
  const auto pr = static_cast<std::size_t>(e.p[k]);
  double* prow = &e.a[pr * N];
  const double pivot = prow[k];
  if (std::abs(pivot) < 1.0e-37) return false;
  catch_up(e, q, pr, t);
  const double pinv = 1.0 / pivot;
  prow[k] = 1.0;
  detail::Scale_Row(prow, pinv, N);  // the pivot element becomes 1/pivot
  e.b[pr] *= pinv;
  double* kept = &q.pivot_rows[t * N];
  std::copy(prow, prow + N, kept);
  q.pivot[t] = kept;
  q.f[pr * Panel::width_max + t] = 0.0;
  q.done[pr] = t + 1;
  // Every other row's column k becomes -f / pivot.
  detail::Pivot_Operations(e.a.data(), N, pr, k, kept, q.first, q.first + q.width, &q.f[t], Panel::width_max,
                           e.b.data());
  return true;
}

// Gauss-Jordan elimination with scaled partial pivoting, by panels of
// columns.
bool eliminate(Elimination& e) {
  const auto N = static_cast<std::size_t>(e.n);
  scale_rows(e);
  Panel q;
  q.f.assign(N * Panel::width_max, 0.0);
  q.pivot.assign(Panel::width_max, nullptr);
  q.pivot_rows.assign(Panel::width_max * N, 0.0);
  q.done.assign(N, 0);
  q.f_list.assign(N * Panel::width_max, 0.0);
  q.p_list.assign(N * Panel::width_max, nullptr);
  q.count.assign(N, 0);
  for (q.first = 0; q.first < N; q.first += Panel::width_max) {
    q.width = std::min(Panel::width_max, N - q.first);
    std::fill(q.done.begin(), q.done.end(), 0);
    for (std::size_t k = q.first; k < q.first + q.width; ++k)
      if (!pivot_step(e, q, k)) {
        e.failed = static_cast<int>(k);
        return false;
      }
    end_of_panel(e, q);
  }
  return true;
}

// Writes the inverse and the solution back (single precision) and returns
// the condition number.
float write_back(const Elimination& e, float* m, std::size_t ld, float* v) {
  const auto N = static_cast<std::size_t>(e.n);
  for (std::size_t k = 0; k < N; ++k) {
    const auto pk = static_cast<std::size_t>(e.p[k]);
    v[k] = static_cast<float>(e.b[pk]);
    const double* row = &e.a[pk * N];
    for (std::size_t j = 0; j < N; ++j) {
      const auto pj = static_cast<std::size_t>(e.p[j]);
      m[pj * ld + k] = static_cast<float>(row[j] / e.s[pj]);
    }
  }
  double inorm = 0.0;
  for (std::size_t k = 0; k < N; ++k) {
    double sum = 0.0;
    for (std::size_t j = 0; j < N; ++j) sum += std::abs(static_cast<double>(m[j * ld + k]));
    inorm = std::max(inorm, sum);
  }
  return static_cast<float>(e.norm * inorm);
}

// The inverse of the n x n normal matrix m (column-major, leading dimension
// ld) in place, the solution in v, and the condition estimate.
void invert(Run_Context& rc, float* m, std::size_t ld, float* v, int n, float& condition) {
  if (n < 1) {
    condition = 0.0f;
    return;
  }
  if (n == 1) {
    m[0] = 1.0f / m[0];
    v[0] *= m[0];
    condition = 1.0f;
    return;
  }
  Elimination e;
  e.n = n;
  const auto N = static_cast<std::size_t>(n);
  e.a.resize(N * N);
  e.b.resize(N);
  for (std::size_t j = 0; j < N; ++j)
    for (std::size_t i = 0; i < N; ++i) e.a[i * N + j] = m[j * ld + i];
  for (std::size_t i = 0; i < N; ++i) e.b[i] = v[i];
  if (!eliminate(e)) singular_pivot_stop(rc, e.failed + 1);
  condition = write_back(e, m, ld, v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Accumulation

void Normal_Accumulator::Free::operator()(double* p) const { std::free(p); }

void Normal_Accumulator::Reset(int nparam) {
  n_ = std::max(nparam, 0);
  width_ = round_up(n_ + 1, strip);
  rows_ = 0;
  const std::size_t count = static_cast<std::size_t>(width_ / strip) * detail::Strip_Stride(block_rows);
  block_.reset(static_cast<double*>(std::aligned_alloc(64, count * sizeof(double))));
  if (!block_) throw std::bad_alloc();
  std::fill(block_.get(), block_.get() + count, 0.0);
  c_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(width_), 0.0);
}

template <class T>
void Normal_Accumulator::add_row(const T* d, double weight, double residual) {
  if (n_ == 0 || !(weight > 0.0)) return;
  const double sw = std::sqrt(weight);
  const std::size_t stride = detail::Strip_Stride(block_rows);
  double* row = block_.get() + static_cast<std::size_t>(rows_) * strip;
  detail::Scale_Into_Strips(d, n_, sw, row, stride);
  row[static_cast<std::size_t>(n_ / strip) * stride + static_cast<std::size_t>(n_ % strip)] = sw * residual;
  if (++rows_ == block_rows) Flush();
}

void Normal_Accumulator::Add_Row(std::span<const float> d, double weight, double residual) {
  if (static_cast<int>(d.size()) < n_) return;
  add_row(d.data(), weight, residual);
}

void Normal_Accumulator::Add_Row(std::span<const double> d, double weight, double residual) {
  if (static_cast<int>(d.size()) < n_) return;
  add_row(d.data(), weight, residual);
}

void Normal_Accumulator::Flush() {
  if (rows_ == 0) return;
  detail::Strip_Rank_Update(block_.get(), block_rows, rows_, width_, n_ + 1, c_.data());
  rows_ = 0;
}

double Normal_Accumulator::Matrix(int i, int j) const { return c(i - 1, j - 1); }
double Normal_Accumulator::Vector(int i) const { return c(i - 1, n_); }
double Normal_Accumulator::Residual_Sum() const { return c(n_, n_); }

void Normal_Accumulator::Store(Work_Arrays& arrays) {
  Flush();
  for (int j = 1; j <= n_; ++j) {
    for (int i = 1; i <= j; ++i)
      arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) +=
          static_cast<float>(c(i - 1, j - 1));
    arrays.VX(j) += static_cast<float>(c(j - 1, n_));
  }
}

Normal_Accumulator& Normal_Equations(Run_Context& rc) { return rc.State<Normal_Accumulator>(); }

// ---------------------------------------------------------------------------
// Solution

void Symmetrize_Normal_Matrix(Work_Arrays& arrays, int nparam) {
  for (int c = 1; c <= nparam; ++c)
    for (int r = c + 1; r <= nparam; ++r)
      arrays.RJAC(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) =
          arrays.RJAC(static_cast<std::size_t>(c), static_cast<std::size_t>(r));
}

int Zero_Diagonal_Parameter(const Work_Arrays& arrays, int nparam) {
  for (int k = 1; k <= nparam; ++k)
    if (!(arrays.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)) >= 1.0e-30f)) return k;
  return 0;
}

double Covariance_Scale(std::span<const Observation_Set> sets, int nparam) {
  double residual = 0.0, weighted_count = 0.0;
  long long count = 0;
  for (const Observation_Set& s : sets) {
    // A set of weight 0 (a pattern whose W_PAT is 0) takes no part in the
    // fit: its observations are no degrees of freedom of it.
    if (!(s.multiplier > 0.0)) continue;
    residual += s.multiplier * s.residual;
    weighted_count += s.multiplier * s.count;
    count += s.count;
  }
  const double floor = count > 0 ? weighted_count / static_cast<double>(count) : 1.0;
  const double dof = static_cast<double>(std::max<long long>(1, count - nparam));
  return std::max(floor, residual / dof);
}

Solve_Result Solve_Normal_Equations(Run_Context& rc, int nparam, float covariance_scale,
                                    std::vector<float>& shift_history, float& condition) {
  Work_Arrays& w = rc.Arrays;
  if (nparam < 1) return Solve_Result::Solved;
  Symmetrize_Normal_Matrix(w, nparam);
  if (const int k = Zero_Diagonal_Parameter(w, nparam); k != 0) {
    singular_parameter(rc, k);
    run::Stop_Warning_Box(rc, " Singular Matrix!! ", 0);
    return Solve_Result::Singular_Diagonal;
  }
  const std::size_t ld = w.RJAC.rows;
  invert(rc, w.RJAC.data.data(), ld, &w.VX(1), nparam, condition);
  for (int j = 1; j <= nparam; ++j)
    for (int i = 1; i <= nparam; ++i)
      w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) *= covariance_scale;
  if (static_cast<int>(shift_history.size()) < nparam)
    shift_history.resize(static_cast<std::size_t>(nparam), 0.0f);
  // Damping of oscillating shifts: a shift that reverses the direction of
  // the last applied shift of its parameter with at least 0.75 of its
  // magnitude is halved.  A parameter without an applied shift yet (history
  // 0) has no direction to reverse, and the history keeps the shift applied,
  // halved or not, so that the next cycle compares with what was done.
  for (int k = 1; k <= nparam; ++k) {
    float& v = w.VX(k);
    float& h = shift_history[static_cast<std::size_t>(k - 1)];
    const bool reverses = h != 0.0f && v != 0.0f && (v < 0.0f) != (h < 0.0f);
    if (reverses && std::abs(v) >= 0.75f * std::abs(h)) v *= 0.5f;
    h = v;
  }
  return Solve_Result::Solved;
}

void Invert_Normal_Matrix(Run_Context& rc, std::span<float> matrix, std::size_t ld,
                          std::span<float> vector, int n, float& condition) {
  if (n >= 1 && (matrix.size() < (static_cast<std::size_t>(n) - 1) * ld + static_cast<std::size_t>(n) ||
                 vector.size() < static_cast<std::size_t>(n) || ld < static_cast<std::size_t>(n))) {
    condition = 0.0f;
    return;
  }
  invert(rc, matrix.data(), ld, vector.data(), n, condition);
}

namespace {

// Solves a z = y in place for a small matrix (row-major, n x n) by
// elimination with partial pivoting; false when a pivot vanishes.
bool solve_small(std::vector<double>& a, std::vector<double>& y, std::size_t n) {
  double largest = 0.0;
  for (const double x : a) largest = std::max(largest, std::fabs(x));
  if (!(largest > 0.0)) return false;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
    if (!(std::fabs(a[p * n + c]) > 1e-12 * largest)) return false;
    if (p != c) {
      for (std::size_t j = 0; j < n; ++j) std::swap(a[c * n + j], a[p * n + j]);
      std::swap(y[c], y[p]);
    }
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      for (std::size_t j = c; j < n; ++j) a[r * n + j] -= f * a[c * n + j];
      y[r] -= f * y[c];
    }
  }
  for (std::size_t c = n; c-- > 0;) {
    for (std::size_t j = c + 1; j < n; ++j) y[c] -= a[c * n + j] * y[j];
    y[c] /= a[c * n + c];
  }
  return true;
}

}  // namespace

bool Condition_Steps(Work_Arrays& w, int nparam, const std::vector<float>& solved, const std::vector<Given_Step>& given) {
  const std::size_t c = given.size();
  if (c == 0 || nparam < 1 || solved.size() <= static_cast<std::size_t>(nparam)) return false;
  std::vector<double> a(c * c), z(c);
  for (std::size_t i = 0; i < c; ++i) {
    const auto ki = static_cast<std::size_t>(given[i].number);
    for (std::size_t j = 0; j < c; ++j) a[i * c + j] = w.RJAC(ki, static_cast<std::size_t>(given[j].number));
    z[i] = static_cast<double>(given[i].step) - solved[ki];
  }
  if (!solve_small(a, z, c)) return false;
  for (int k = 1; k <= nparam; ++k) {
    if (std::any_of(given.begin(), given.end(), [k](const Given_Step& g) { return g.number == k; })) continue;
    double v = solved[static_cast<std::size_t>(k)];
    for (std::size_t j = 0; j < c; ++j)
      v += static_cast<double>(w.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(given[j].number))) * z[j];
    w.VX(k) = static_cast<float>(v);
  }
  return true;
}

}  // namespace engine::refine
