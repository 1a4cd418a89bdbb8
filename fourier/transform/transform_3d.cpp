#include "fourier/transform/transform_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fourier::transform {

namespace {

// The quarter-wave sine table T(1..o-1), T(k) = sin(k pi / (2 o)), and the
// bit-reversal table B(0..o-1) of h-bit numbers, o = 2^h.
struct Tables {
  int h = 2;
  int o = 4;
  std::vector<float> T;  // T[k] for k = 1 .. o - 1 (T[0] and T[o] unused)
  std::vector<int> B;    // B[j]: j with its h binary digits reversed
};

Tables Build_Tables(int m) {
  Tables t;
  t.h = std::max(m - 2, 2);
  t.o = 1 << t.h;
  const int o = t.o;
  t.T.assign(static_cast<std::size_t>(o) + 1, 0.0f);
  float alpha = 0.78539816f;  // pi / 4
  t.T[static_cast<std::size_t>(o / 2)] = std::sin(alpha);
  for (int level = 2; level <= t.h; ++level) {
    alpha *= 0.5f;
    const int s = o >> level;
    t.T[static_cast<std::size_t>(s)] = std::sin(alpha);
    t.T[static_cast<std::size_t>(o - s)] = std::cos(alpha);
    // The odd multiples of s between them by angle addition from the even
    // multiples filled at the earlier levels.
    for (int u = 2 * s; u <= o - 4 * s; u += 2 * s)
      t.T[static_cast<std::size_t>(s + u)] =
          t.T[static_cast<std::size_t>(o - s)] * t.T[static_cast<std::size_t>(u)] +
          t.T[static_cast<std::size_t>(s)] * t.T[static_cast<std::size_t>(o - u)];
  }
  t.B.assign(static_cast<std::size_t>(o), 0);
  t.B[1] = o / 2;
  for (int u = 2; u <= o / 2; u *= 2) {
    const int v = o / (2 * u);
    for (int j = 0; j < u; ++j)
      t.B[static_cast<std::size_t>(u + j)] = t.B[static_cast<std::size_t>(j)] + v;
  }
  return t;
}

// cos and sin of the angle a pi / (2 o), 0 <= a < 3 o, read from the table by
// quadrant.
struct Rotation {
  float c = 1.0f, s = 0.0f;
};

Rotation Angle(const Tables& t, int a) {
  const int o = t.o;
  auto T = [&](int k) { return t.T[static_cast<std::size_t>(k)]; };
  if (a == 0) return {1.0f, 0.0f};
  if (a < o) return {T(o - a), T(a)};
  if (a == o) return {0.0f, 1.0f};
  if (a < 2 * o) return {-T(a - o), T(2 * o - a)};
  if (a == 2 * o) return {-1.0f, 0.0f};
  return {-T(3 * o - a), -T(a - 2 * o)};
}

// The rotations of the sub-blocks of one radix-4 pass.
struct Pass {
  std::size_t length = 0;  // sub-block length, in indices of the dimension
  std::vector<std::array<Rotation, 3>> w;  // w1, w2, w3 of sub-block j
};

// Two complex values (real and imaginary parts interleaved) in one vector of
// the processor's base instruction set.
typedef float Vec __attribute__((vector_size(16)));
constexpr std::size_t vec_complex = 2;

inline Vec Load(const float* p) {
  Vec v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(float* p, Vec v) { __builtin_memcpy(p, &v, sizeof v); }
// (re, im) -> (im, re) in every complex value.
inline Vec Swap(Vec a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }
// (even, odd, even, odd, ...): a value for the real parts and one for the
// imaginary parts.
inline Vec Alternate(float even, float odd) {
  Vec v;
  for (std::size_t k = 0; k < 2 * vec_complex; k += 2) v[k] = even, v[k + 1] = odd;
  return v;
}
inline Vec Splat(float x) { return Alternate(x, x); }
// (re, im) -> (-im, re): times i.
inline Vec Times_I(Vec a) { return Swap(a) * Alternate(-1.0f, 1.0f); }
// a (c + i s), with cs = splat(c) and ss = (-s, s, -s, s, ...).
inline Vec Rotate(Vec a, Vec cs, Vec ss) { return a * cs + Swap(a) * ss; }

// Radix-2 butterflies on two runs of len complex values: a + b, a - b.
void Radix2_Run(float* __restrict a, float* __restrict b, std::size_t len) {
  std::size_t i = 0;
  for (; i + vec_complex <= len; i += vec_complex) {
    const Vec x = Load(a + 2 * i), y = Load(b + 2 * i);
    Store(a + 2 * i, x + y);
    Store(b + 2 * i, x - y);
  }
  for (; i < len; ++i)
    for (std::size_t c = 2 * i; c < 2 * i + 2; ++c) {
      const float x = a[c], y = b[c];
      a[c] = x + y;
      b[c] = x - y;
    }
}

// The butterfly of four complex values x0 .. x3 after their rotations.
inline void Butterfly(Vec A, Vec B, Vec C, Vec D, float* p0, float* p1, float* p2, float* p3) {
  const Vec apc = A + C, amc = A - C, bpd = B + D, ibmd = Times_I(B - D);
  Store(p0, apc + bpd);
  Store(p1, apc - bpd);
  Store(p2, amc + ibmd);
  Store(p3, amc - ibmd);
}

struct Scalar_Complex {
  float r, i;
};
inline void Butterfly(Scalar_Complex A, Scalar_Complex B, Scalar_Complex C, Scalar_Complex D, float* p0,
                      float* p1, float* p2, float* p3) {
  const float apcr = A.r + C.r, apci = A.i + C.i, amcr = A.r - C.r, amci = A.i - C.i;
  const float bpdr = B.r + D.r, bpdi = B.i + D.i, bmdr = B.r - D.r, bmdi = B.i - D.i;
  p0[0] = apcr + bpdr, p0[1] = apci + bpdi;
  p1[0] = apcr - bpdr, p1[1] = apci - bpdi;
  // (A - C) +- i (B - D)
  p2[0] = amcr - bmdi, p2[1] = amci + bmdr;
  p3[0] = amcr + bmdi, p3[1] = amci - bmdr;
}

// Radix-4 butterflies on four runs of len complex values with the rotations
// of sub-block j: kind 0 none, kind 1 the eighth turn (w1 = (1 + i)/sqrt 2,
// w2 = i, w3 = (-1 + i)/sqrt 2), kind 2 the general rotations w.
void Radix4_Run(float* __restrict p0, float* __restrict p1, float* __restrict p2,
                float* __restrict p3, std::size_t len, int kind, const std::array<Rotation, 3>& w) {
  constexpr float root2 = 1.4142135f;
  std::size_t i = 0;
  if (kind == 0) {
    for (; i + vec_complex <= len; i += vec_complex) {
      const std::size_t c = 2 * i;
      Butterfly(Load(p0 + c), Load(p1 + c), Load(p2 + c), Load(p3 + c), p0 + c, p1 + c, p2 + c, p3 + c);
    }
  } else if (kind == 1) {
    const Vec flip = Alternate(-1.0f, 1.0f), r2 = Splat(root2);
    for (; i + vec_complex <= len; i += vec_complex) {
      const std::size_t c = 2 * i;
      const Vec x1 = Load(p1 + c), x2 = Load(p2 + c), x3 = Load(p3 + c);
      const Vec B = (x1 + Swap(x1) * flip) / r2;  // (re - im, re + im) / sqrt 2
      const Vec D = (Swap(x3) * flip - x3) / r2;  // (-re - im, re - im) / sqrt 2
      Butterfly(Load(p0 + c), B, Times_I(x2), D, p0 + c, p1 + c, p2 + c, p3 + c);
    }
  } else {
    const Vec c1 = Splat(w[0].c), s1 = Alternate(-w[0].s, w[0].s);
    const Vec c2 = Splat(w[1].c), s2 = Alternate(-w[1].s, w[1].s);
    const Vec c3 = Splat(w[2].c), s3 = Alternate(-w[2].s, w[2].s);
    for (; i + vec_complex <= len; i += vec_complex) {
      const std::size_t c = 2 * i;
      Butterfly(Load(p0 + c), Rotate(Load(p1 + c), c1, s1), Rotate(Load(p2 + c), c2, s2),
                Rotate(Load(p3 + c), c3, s3), p0 + c, p1 + c, p2 + c, p3 + c);
    }
  }
  for (; i < len; ++i) {
    const std::size_t r = 2 * i, m = r + 1;
    Scalar_Complex A{p0[r], p0[m]}, B, C, D;
    if (kind == 0) {
      B = {p1[r], p1[m]}, C = {p2[r], p2[m]}, D = {p3[r], p3[m]};
    } else if (kind == 1) {
      B = {(p1[r] - p1[m]) / root2, (p1[r] + p1[m]) / root2};
      C = {-p2[m], p2[r]};
      D = {(-p3[r] - p3[m]) / root2, (p3[r] - p3[m]) / root2};
    } else {
      B = {w[0].c * p1[r] - w[0].s * p1[m], w[0].c * p1[m] + w[0].s * p1[r]};
      C = {w[1].c * p2[r] - w[1].s * p2[m], w[1].c * p2[m] + w[1].s * p2[r]};
      D = {w[2].c * p3[r] - w[2].s * p3[m], w[2].c * p3[m] + w[2].s * p3[r]};
    }
    Butterfly(A, B, C, D, p0 + r, p1 + r, p2 + r, p3 + r);
  }
}

// The rotations of every radix-4 pass along one dimension of extent n.
std::vector<Pass> Plan_Passes(int n, int e, const Tables& t) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const int n_passes = (e % 2) == 1 ? (e - 1) / 2 : e / 2;
  std::vector<Pass> passes(static_cast<std::size_t>(n_passes));
  std::size_t length = (e % 2) == 1 ? nn / 2 : nn;
  for (Pass& p : passes) {
    p.length = length;
    const std::size_t blocks = nn / length;
    p.w.resize(blocks);
    for (std::size_t j = 0; j < blocks; ++j) {
      const int k = t.B[j];
      p.w[j] = {Angle(t, k), Angle(t, 2 * k), Angle(t, 3 * k)};
    }
    length /= 4;
  }
  return passes;
}

// The passes along one dimension of extent n (exponent e) over the values
// at base + stride j + f, j = 0 .. n - 1, f = 0 .. width - 1.
void Line_Group_Passes(Complex* base, std::size_t stride, std::size_t width, std::size_t nn, bool radix2,
                       const std::vector<Pass>& passes) {
  auto F = [](Complex* c) { return reinterpret_cast<float*>(c); };
  const bool full = width == stride;
  if (radix2) {
    const std::size_t half = stride * (nn / 2);
    if (full) {
      Radix2_Run(F(base), F(base + half), half);
    } else {
      for (std::size_t j = 0; j < nn / 2; ++j) Radix2_Run(F(base + stride * j), F(base + stride * j + half), width);
    }
  }
  for (const Pass& p : passes) {
    const std::size_t blocks = nn / p.length, q = p.length / 4, qs = stride * q;
    for (std::size_t j = 0; j < blocks; ++j) {
      const int kind = j < 2 ? static_cast<int>(j) : 2;
      Complex* block = base + stride * j * p.length;
      if (full) {
        Radix4_Run(F(block), F(block + qs), F(block + 2 * qs), F(block + 3 * qs), qs, kind, p.w[j]);
      } else {
        for (std::size_t u = 0; u < q; ++u) {
          Complex* b = block + stride * u;
          Radix4_Run(F(b), F(b + qs), F(b + 2 * qs), F(b + 3 * qs), width, kind, p.w[j]);
        }
      }
    }
  }
}

// The reversed e_d-digit indices of one dimension from the h-digit table:
// directly for n <= o, by splitting the index into its low h digits and the
// one or two digits above them for n = 2 o or 4 o.
std::vector<std::uint32_t> Reversed_Indices(const Tables& t, int n) {
  std::vector<std::uint32_t> r(static_cast<std::size_t>(n));
  const int o = t.o;
  for (int k = 0; k < n; ++k) {
    int v;
    if (n <= o) {
      v = t.B[static_cast<std::size_t>(k)] / (o / n);
    } else {
      const int low = k % o, high = k / o;
      const int extra = n / o;  // 2 or 4
      const int high_reversed = extra == 2 ? high : ((high & 1) << 1) | (high >> 1);
      v = high_reversed + extra * t.B[static_cast<std::size_t>(low)];
    }
    r[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(v);
  }
  return r;
}

// Rows of the first dimension transformed together: they are copied into a
// scratch block with the row index fastest, so that every pass works on runs
// of rows_per_batch values, and copied back with each row digit-reversed.
constexpr std::size_t rows_per_batch = 16;

// Complex values of one line group of a slower dimension: how many
// neighbouring lines (along the faster dimensions) are taken at once, so
// that the group stays in the processor's cache across its passes and the
// digit reversal that follows them.
constexpr std::size_t chunk_values = 16384;

// The first dimension; with inverse, the conjugate divided by N first.
void First_Dimension(Complex* work, std::size_t total, int n, int e, const Tables& t, bool inverse) {
  const std::size_t nn = static_cast<std::size_t>(n), B = rows_per_batch;
  const std::vector<Pass> passes = Plan_Passes(n, e, t);
  const std::vector<std::uint32_t> r = Reversed_Indices(t, n);
  // conj(x) / N; N is a power of two, so the product with 1/N is exact.
  const float scale = inverse ? 1.0f / static_cast<float>(total) : 1.0f;
  std::vector<Complex> scratch(nn * B);
  // Every grid holds a multiple of 64 rows.
  for (Complex* rows = work; rows < work + total; rows += nn * B) {
    for (std::size_t b = 0; b < B; ++b)
      for (std::size_t k = 0; k < nn; ++k) {
        const Complex v = rows[nn * b + k];
        scratch[B * k + b] = inverse ? Complex(v.real() * scale, -(v.imag() * scale)) : v;
      }
    Line_Group_Passes(scratch.data(), B, B, nn, (e % 2) == 1, passes);
    for (std::size_t b = 0; b < B; ++b)
      for (std::size_t k = 0; k < nn; ++k) rows[nn * b + r[k]] = scratch[B * k + b];
  }
}

// A slower dimension, in chunks of neighbouring lines that stay in the cache
// across all the passes and the exchange of every line with the line at its
// digit-reversed index; with conjugate (the last dimension of direction -1)
// every imaginary part is then negated.
void Slower_Dimension(Complex* work, std::size_t total, std::size_t stride, int n, int e, const Tables& t,
                      bool conjugate) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::vector<Pass> passes = Plan_Passes(n, e, t);
  const std::vector<std::uint32_t> r = Reversed_Indices(t, n);
  const std::size_t span = stride * nn, chunk = std::min(stride, std::max<std::size_t>(vec_complex, chunk_values / nn));
  const Vec sign = Alternate(1.0f, conjugate ? -1.0f : 1.0f);
  for (std::size_t rep = 0; rep < total; rep += span)
    for (std::size_t c0 = 0; c0 < stride; c0 += chunk) {
      Complex* base = work + rep + c0;
      const std::size_t width = std::min(chunk, stride - c0);
      // The next group is fetched while this one is transformed (eight
      // complex values make a cache line).
      const std::size_t next_c0 = c0 + chunk < stride ? c0 + chunk : 0;
      const std::size_t next = (next_c0 == 0 ? rep + span : rep) + next_c0;
      if (next < total)
        for (std::size_t j = 0; j < nn; ++j)
          for (std::size_t c = 0; c < std::min(chunk, stride - next_c0); c += 8)
            __builtin_prefetch(work + next + stride * j + c, 1);
      Line_Group_Passes(base, stride, width, nn, (e % 2) == 1, passes);
      for (std::size_t j = 0; j < nn; ++j) {
        if (r[j] < j || (r[j] == j && !conjugate)) continue;
        float* a = reinterpret_cast<float*>(base + stride * j);
        float* b = reinterpret_cast<float*>(base + stride * r[j]);
        std::size_t c = 0;
        for (; c + 2 * vec_complex <= 2 * width; c += 2 * vec_complex) {
          const Vec x = Load(a + c), y = Load(b + c);
          Store(a + c, y * sign);
          Store(b + c, x * sign);
        }
        for (; c < 2 * width; c += 2) {
          const float xr = a[c], xi = a[c + 1];
          a[c] = b[c], a[c + 1] = conjugate ? -b[c + 1] : b[c + 1];
          b[c] = xr, b[c + 1] = conjugate ? -xi : xi;
        }
      }
    }
}

bool Packed(const Grid3_View& g) {
  return g.stride[0] == 1 && g.stride[1] == g.n[0] &&
         g.stride[2] == static_cast<std::ptrdiff_t>(g.n[0]) * g.n[1];
}

}  // namespace

Grid3_View Packed_Grid(std::span<Complex> data, int n1, int n2, int n3) {
  return {data.data(), {n1, n2, n3}, {1, n1, static_cast<std::ptrdiff_t>(n1) * n2}};
}

int Pow2_Exponent(int n) {
  for (int k = 3; k <= 20; ++k)
    if (n == (1 << k)) return k;
  return 0;
}

void Transform_3D_Pow2(const Grid3_View& grid, int direction, int& status) {
  status = 1;
  if (direction < -1 || direction > 1) return;
  std::array<int, 3> e{};
  for (std::size_t d = 0; d < 3; ++d) {
    e[d] = Pow2_Exponent(std::max(grid.n[d], 0));
    if (e[d] == 0) return;
  }
  status = 0;
  const Tables t = Build_Tables(std::max({e[0], e[1], e[2]}));
  if (direction == 0) return;

  const std::size_t n1 = static_cast<std::size_t>(grid.n[0]), n2 = static_cast<std::size_t>(grid.n[1]),
                    n3 = static_cast<std::size_t>(grid.n[2]);
  const std::size_t total = n1 * n2 * n3;
  const bool in_place = Packed(grid);
  std::vector<Complex> copy;
  Complex* work = grid.data;
  auto at = [&](std::size_t j1, std::size_t j2, std::size_t j3) -> Complex& {
    return grid.data[static_cast<std::ptrdiff_t>(j1) * grid.stride[0] +
                     static_cast<std::ptrdiff_t>(j2) * grid.stride[1] +
                     static_cast<std::ptrdiff_t>(j3) * grid.stride[2]];
  };
  if (!in_place) {
    copy.resize(total);
    work = copy.data();
    for (std::size_t j3 = 0, p = 0; j3 < n3; ++j3)
      for (std::size_t j2 = 0; j2 < n2; ++j2)
        for (std::size_t j1 = 0; j1 < n1; ++j1, ++p) work[p] = at(j1, j2, j3);
  }

  const bool inverse = direction == -1;
  First_Dimension(work, total, grid.n[0], e[0], t, inverse);
  Slower_Dimension(work, total, n1, grid.n[1], e[1], t, false);
  Slower_Dimension(work, total, n1 * n2, grid.n[2], e[2], t, inverse);

  if (!in_place) {
    for (std::size_t j3 = 0, p = 0; j3 < n3; ++j3)
      for (std::size_t j2 = 0; j2 < n2; ++j2)
        for (std::size_t j1 = 0; j1 < n1; ++j1, ++p) at(j1, j2, j3) = work[p];
  }
}

}  // namespace fourier::transform
