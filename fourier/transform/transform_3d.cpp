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

// Radix-2 butterflies on two runs of len complex values: a + b, a - b.
void Radix2_Run(float* __restrict a, float* __restrict b, std::size_t len) {
  for (std::size_t i = 0; i < 2 * len; ++i) {
    const float x = a[i], y = b[i];
    a[i] = x + y;
    b[i] = x - y;
  }
}

// Radix-4 butterflies on four runs of len complex values with the rotations
// of sub-block j (kind 0: none; kind 1: the eighth turn; else general).
void Radix4_Run(float* __restrict p0, float* __restrict p1, float* __restrict p2,
                float* __restrict p3, std::size_t len, int kind, const std::array<Rotation, 3>& w) {
  constexpr float root2 = 1.4142135f;
  const float c1 = w[0].c, s1 = w[0].s, c2 = w[1].c, s2 = w[1].s, c3 = w[2].c, s3 = w[2].s;
  for (std::size_t i = 0; i < len; ++i) {
    const std::size_t r = 2 * i, m = r + 1;
    const float ar = p0[r], ai = p0[m];
    float br, bi, cr, ci, dr, di;
    if (kind == 0) {
      br = p1[r], bi = p1[m];
      cr = p2[r], ci = p2[m];
      dr = p3[r], di = p3[m];
    } else if (kind == 1) {
      // w1 = (1 + i)/sqrt 2, w2 = i, w3 = (-1 + i)/sqrt 2.
      br = (p1[r] - p1[m]) / root2, bi = (p1[r] + p1[m]) / root2;
      cr = -p2[m], ci = p2[r];
      dr = (-p3[r] - p3[m]) / root2, di = (p3[r] - p3[m]) / root2;
    } else {
      br = c1 * p1[r] - s1 * p1[m], bi = c1 * p1[m] + s1 * p1[r];
      cr = c2 * p2[r] - s2 * p2[m], ci = c2 * p2[m] + s2 * p2[r];
      dr = c3 * p3[r] - s3 * p3[m], di = c3 * p3[m] + s3 * p3[r];
    }
    const float apcr = ar + cr, apci = ai + ci, amcr = ar - cr, amci = ai - ci;
    const float bpdr = br + dr, bpdi = bi + di, bmdr = br - dr, bmdi = bi - di;
    p0[r] = apcr + bpdr, p0[m] = apci + bpdi;
    p1[r] = apcr - bpdr, p1[m] = apci - bpdi;
    // (A - C) +- i (B - D)
    p2[r] = amcr - bmdi, p2[m] = amci + bmdr;
    p3[r] = amcr + bmdi, p3[m] = amci - bmdr;
  }
}

// Complex values of one line held by a chunk: how many neighbouring lines
// (along the faster dimensions) the passes of a slower dimension take at
// once, so that the chunk stays in the processor's cache across its passes.
constexpr std::size_t chunk_values = 16384;

// Every pass along one dimension of extent n (exponent e) whose neighbours
// lie `stride` complex values apart, on the packed work array of `total`
// values.
void Dimension_Passes(Complex* work, std::size_t total, std::size_t stride, int n, int e,
                      const Tables& t) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const bool radix2 = (e % 2) == 1;
  const int n_passes = radix2 ? (e - 1) / 2 : e / 2;
  std::vector<Pass> passes(static_cast<std::size_t>(n_passes));
  std::size_t length = radix2 ? nn / 2 : nn;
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
  const std::size_t span = stride * nn;
  const std::size_t repetitions = total / span;
  const std::size_t chunk = std::max<std::size_t>(1, std::min(stride, chunk_values / nn));
  auto F = [](Complex* c) { return reinterpret_cast<float*>(c); };
  for (std::size_t rep = 0; rep < repetitions; ++rep) {
    for (std::size_t c0 = 0; c0 < stride; c0 += chunk) {
      const std::size_t width = std::min(chunk, stride - c0);
      const bool full = width == stride;
      Complex* base = work + rep * span + c0;
      if (radix2) {
        const std::size_t half = stride * (nn / 2);
        if (full) {
          Radix2_Run(F(base), F(base + half), half);
        } else {
          for (std::size_t j = 0; j < nn / 2; ++j)
            Radix2_Run(F(base + stride * j), F(base + stride * j + half), width);
        }
      }
      for (const Pass& p : passes) {
        const std::size_t blocks = nn / p.length, q = p.length / 4;
        for (std::size_t j = 0; j < blocks; ++j) {
          const int kind = j < 2 ? static_cast<int>(j) : 2;
          Complex* block = base + stride * j * p.length;
          const std::size_t qs = stride * q;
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

void Negate_Imaginary(Complex* row, std::size_t n) {
  float* f = reinterpret_cast<float*>(row);
  for (std::size_t i = 0; i < n; ++i) f[2 * i + 1] = -f[2 * i + 1];
}

// Every element moved from (k1, k2, k3) to its digit-reversed position, each
// pair of rows exchanged once; with conjugate, the imaginary parts negated.
void Reorder(Complex* work, const std::array<int, 3>& n, const Tables& t, bool conjugate) {
  const auto r1 = Reversed_Indices(t, n[0]);
  const auto r2 = Reversed_Indices(t, n[1]);
  const auto r3 = Reversed_Indices(t, n[2]);
  const std::size_t n1 = static_cast<std::size_t>(n[0]), n2 = static_cast<std::size_t>(n[1]);
  for (std::size_t k3 = 0; k3 < static_cast<std::size_t>(n[2]); ++k3)
    for (std::size_t k2 = 0; k2 < n2; ++k2) {
      const std::size_t row = k2 + n2 * k3, partner = r2[k2] + n2 * r3[k3];
      if (partner < row) continue;
      Complex* a = work + n1 * row;
      Complex* b = work + n1 * partner;
      for (std::size_t k1 = 0; k1 < n1; ++k1) {
        const std::size_t k1r = r1[k1];
        if (k1r < k1) continue;
        if (row == partner) {
          std::swap(a[k1], a[k1r]);
        } else if (k1r == k1) {
          std::swap(a[k1], b[k1]);
        } else {
          const Complex x = a[k1], xr = a[k1r], y = b[k1], yr = b[k1r];
          a[k1] = yr, a[k1r] = y, b[k1] = xr, b[k1r] = x;
        }
      }
      if (conjugate) {
        Negate_Imaginary(a, n1);
        if (partner != row) Negate_Imaginary(b, n1);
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
  if (inverse) {
    // conj(x) / N; N is a power of two, so the product with 1/N is exact.
    const float r = 1.0f / static_cast<float>(total);
    float* f = reinterpret_cast<float*>(work);
    for (std::size_t i = 0; i < total; ++i) {
      f[2 * i] *= r;
      f[2 * i + 1] *= -r;
    }
  }
  Dimension_Passes(work, total, 1, grid.n[0], e[0], t);
  Dimension_Passes(work, total, n1, grid.n[1], e[1], t);
  Dimension_Passes(work, total, n1 * n2, grid.n[2], e[2], t);
  Reorder(work, grid.n, t, inverse);

  if (!in_place) {
    for (std::size_t j3 = 0, p = 0; j3 < n3; ++j3)
      for (std::size_t j2 = 0; j2 < n2; ++j2)
        for (std::size_t j1 = 0; j1 < n1; ++j1, ++p) at(j1, j2, j3) = work[p];
  }
}

}  // namespace fourier::transform
