#include "orbelin/math/small_systems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "orbelin/math/integer_vector.h"

namespace orbelin::math {

namespace {

// View of a result being filled: x, t and ts of the whole system; the rules
// below write the variables whose 0-based positions they are given, and put
// 1-based variable numbers into ts.
struct Result {
  float* x;
  float* t;
  int* ts;
  void fixed(int i, float value) {
    x[i] = value;
    t[i] = 0.0f;
  }
  void free_variable(int i) { ts[i] = i + 1; }
  void dependent(int i, float value, float coefficient, int on) {
    x[i] = value;
    t[i] = coefficient;
    ts[i] = on + 1;
  }
};

template <std::size_t N>
void reset(std::array<float, N>& x, std::array<float, N>& t, std::array<int, N>& ts) {
  x.fill(0.0f);
  t.fill(1.0f);
  ts.fill(0);
}

// One equation a u_p + b u_q = c.
void one_by_two(float a, float b, float c, int p, int q, Result r) {
  if (a != 0.0f && b != 0.0f) {
    r.free_variable(p);
    r.dependent(q, c / b, -a / b, p);
  } else if (a == 0.0f && b != 0.0f) {
    r.free_variable(p);
    r.fixed(q, c / b);
  } else if (b == 0.0f && a != 0.0f) {
    r.fixed(p, c / a);
    r.free_variable(q);
  } else if (std::fabs(c) < Tolerance_3D) {
    r.free_variable(p);
    r.free_variable(q);
  } else {
    Math3D_Error.set("Inconsistent solution (1x2)");
  }
}

// One equation a . u = d in the three variables.
void one_by_three(const Vec3I& a, float d, Result r) {
  int zeros = static_cast<int>(std::count(a.begin(), a.end(), 0));
  if (zeros == 3) {
    if (std::fabs(d) < Tolerance_3D) {
      for (int i = 0; i < 3; ++i) r.free_variable(i);
    } else {
      Math3D_Error.set("Inconsistent solution (1 x 3)");
    }
  } else if (zeros == 2) {
    for (int i = 0; i < 3; ++i) {
      if (a[i] != 0)
        r.fixed(i, d / static_cast<float>(a[i]));
      else
        r.free_variable(i);
    }
  } else if (zeros == 1) {
    int z = static_cast<int>(std::find(a.begin(), a.end(), 0) - a.begin());
    int p = z == 0 ? 1 : 0;
    int q = z == 2 ? 1 : 2;
    r.free_variable(z);
    r.free_variable(p);
    float aq = static_cast<float>(a[q]);
    r.dependent(q, d / aq, -static_cast<float>(a[p]) / aq, p);
  } else {
    Math3D_Error.set("Inconsistent case ax+by+cz=t (1x3)");
  }
}

// Two equations in the variables p and q: rows (n11, n12), (n21, n22).
void two_by_two(const Mat2I& n, float b1, float b2, int p, int q, Result r) {
  const int var[2] = {p, q};
  int det = n[0][0] * n[1][1] - n[0][1] * n[1][0];
  if (det != 0) {
    float fd = static_cast<float>(det);
    r.fixed(p, (static_cast<float>(n[1][1]) * b1 - static_cast<float>(n[0][1]) * b2) / fd);
    r.fixed(q, (static_cast<float>(n[0][0]) * b2 - static_cast<float>(n[1][0]) * b1) / fd);
    r.ts[p] = r.ts[q] = 0;
    return;
  }
  bool row_zero[2] = {n[0][0] == 0 && n[0][1] == 0, n[1][0] == 0 && n[1][1] == 0};
  bool col_zero[2] = {n[0][0] == 0 && n[1][0] == 0, n[0][1] == 0 && n[1][1] == 0};
  if (row_zero[0] && row_zero[1]) {
    if (std::fabs(b1) <= Tolerance_3D && std::fabs(b2) <= Tolerance_3D) {
      r.free_variable(p);
      r.free_variable(q);
    } else {
      Math3D_Error.set("Inconsistent solution (2x2)");
    }
  } else if (row_zero[0] || row_zero[1]) {
    int k = row_zero[0] ? 1 : 0;
    one_by_two(static_cast<float>(n[k][0]), static_cast<float>(n[k][1]), k == 0 ? b1 : b2, p,
               q, r);
  } else if (col_zero[0] != col_zero[1]) {
    int k = col_zero[0] ? 1 : 0;
    float value = n[0][k] != 0 ? b1 / static_cast<float>(n[0][k])
                               : b2 / static_cast<float>(n[1][k]);
    r.fixed(var[k], value);
    r.free_variable(var[1 - k]);
  } else {
    // Proportional rows: the first equation holds the whole information.
    one_by_two(static_cast<float>(n[0][0]), static_cast<float>(n[0][1]), b1, p, q, r);
  }
}

void two_by_three(const Mat23I& m, const Vec2F& b, Result r) {
  bool col_zero[3];
  int zero_columns = 0;
  for (int j = 0; j < 3; ++j) {
    col_zero[j] = m[0][j] == 0 && m[1][j] == 0;
    zero_columns += col_zero[j];
  }
  if (zero_columns == 3) {
    if (std::fabs(b[0]) <= Tolerance_3D && std::fabs(b[1]) <= Tolerance_3D) {
      for (int i = 0; i < 3; ++i) r.free_variable(i);
    } else {
      Math3D_Error.set("Inconsistent solution in (2x3)");
    }
    return;
  }
  if (zero_columns == 2) {
    for (int k = 0; k < 3; ++k) {
      if (col_zero[k]) {
        r.free_variable(k);
      } else {
        r.fixed(k, m[0][k] != 0 ? b[0] / static_cast<float>(m[0][k])
                                : b[1] / static_cast<float>(m[1][k]));
      }
    }
    return;
  }
  if (zero_columns == 1) {
    int j = static_cast<int>(std::find(col_zero, col_zero + 3, true) - col_zero);
    int p = j == 0 ? 1 : 0;
    int q = j == 2 ? 1 : 2;
    r.free_variable(j);
    two_by_two({{{m[0][p], m[0][q]}, {m[1][p], m[1][q]}}}, b[0], b[1], p, q, r);
    return;
  }
  auto zeros_in = [&](int row) {
    return static_cast<int>(std::count(m[row].begin(), m[row].end(), 0));
  };
  int z0 = zeros_in(0), z1 = zeros_in(1);
  if ((z0 == 3) != (z1 == 3)) {
    int k = z0 == 3 ? 1 : 0;
    one_by_three(m[k], b[k], r);
    return;
  }
  // Neither row nor column is zero: R1 is the row with more zeros.
  int i1 = z1 > z0 ? 1 : 0;
  const auto& r1 = m[i1];
  const auto& r2 = m[1 - i1];
  float br1 = b[i1], br2 = b[1 - i1];
  int zr1 = std::max(z0, z1);
  if (zr1 == 2) {
    int k = static_cast<int>(std::find_if(r1.begin(), r1.end(), [](int v) { return v != 0; }) -
                             r1.begin());
    float xk = br1 / static_cast<float>(r1[k]);
    r.fixed(k, xk);
    int p = k == 0 ? 1 : 0;
    int q = k == 2 ? 1 : 2;
    one_by_two(static_cast<float>(r2[p]), static_cast<float>(r2[q]),
               br2 - static_cast<float>(r2[k]) * xk, p, q, r);
  } else if (zr1 == 1) {
    const float a12 = static_cast<float>(r1[1]), a13 = static_cast<float>(r1[2]);
    const float a22 = static_cast<float>(r2[1]), a23 = static_cast<float>(r2[2]);
    const float a11 = static_cast<float>(r1[0]), a21 = static_cast<float>(r2[0]);
    int det = r1[1] * r2[2] - r1[2] * r2[1];
    if (det != 0) {
      // Variables 2 and 3 as functions of the free variable 1.
      float fd = static_cast<float>(det);
      r.free_variable(0);
      r.dependent(1, (a23 * br1 - a13 * br2) / fd, (a13 * a21 - a23 * a11) / fd, 0);
      r.dependent(2, (a12 * br2 - a22 * br1) / fd, (a22 * a11 - a12 * a21) / fd, 0);
    } else {
      // R1 = (0, a12, a13) and R2 without zero, with R2(2:3) proportional to
      // R1(2:3): eliminating variable 3 leaves variable 1 fixed.
      r.fixed(0, (br2 - a23 * br1 / a13) / a21);
      r.ts[0] = 0;
      r.free_variable(1);
      r.dependent(2, br1 / a13, -a12 / a13, 1);
    }
  } else {
    one_by_three(r1, br1, r);
  }
}

bool same_row(const Vec3I& a, const Vec3I& b) { return a == b; }

// Whether x + t u solves A u = b for every value of the free variables: the
// residual at u = 0 and A times each free direction vanish.
bool solves(const Mat3I& a, const Vec3F& b, const Vec3F& x, const Vec3F& t, const Vec3I& ts) {
  const double tol = Tolerance_3D;
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0, scale = std::fabs(static_cast<double>(b[i]));
    for (int j = 0; j < 3; ++j) {
      double term = static_cast<double>(a[i][j]) * x[j];
      sum += term;
      scale += std::fabs(term);
    }
    if (std::fabs(sum - b[i]) > tol * std::max(1.0, scale)) return false;
  }
  for (int k = 0; k < 3; ++k) {
    if (ts[k] != k + 1) continue;
    for (int i = 0; i < 3; ++i) {
      double sum = 0.0, scale = 0.0;
      for (int j = 0; j < 3; ++j) {
        double d = j == k ? 1.0 : (ts[j] == k + 1 ? static_cast<double>(t[j]) : 0.0);
        double term = static_cast<double>(a[i][j]) * d;
        sum += term;
        scale += std::fabs(term);
      }
      if (std::fabs(sum) > tol * std::max(1.0, scale)) return false;
    }
  }
  return true;
}

// The reduction by rows of Solve_System3; the result is checked afterwards.
void solve_three(Mat3I a, Vec3F b, Result r) {
  int det = Det3_I(a);
  if (det != 0) {
    Mat3F af{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) af[i][j] = static_cast<float>(a[i][j]);
    float fd = static_cast<float>(det);
    for (int k = 0; k < 3; ++k) {
      Mat3F ak = af;
      for (int i = 0; i < 3; ++i) ak[i][k] = b[i];
      r.fixed(k, Det3_R(ak) / fd);
    }
    return;
  }
  bool row_zero[3];
  int zero_rows = 0;
  for (int i = 0; i < 3; ++i) {
    row_zero[i] = a[i] == Vec3I{0, 0, 0};
    zero_rows += row_zero[i];
  }
  if (zero_rows == 3) {
    if (std::fabs(b[0]) < Tolerance_3D && std::fabs(b[1]) < Tolerance_3D &&
        std::fabs(b[2]) < Tolerance_3D) {
      for (int i = 0; i < 3; ++i) r.free_variable(i);
    } else {
      Math3D_Error.set("Inconsistent system (3 x 3)");
    }
    return;
  }
  if (zero_rows == 2) {
    int k = static_cast<int>(std::find(row_zero, row_zero + 3, false) - row_zero);
    one_by_three(a[k], b[k], r);
    return;
  }
  if (zero_rows == 1) {
    int rows[2], n = 0;
    for (int i = 0; i < 3; ++i)
      if (!row_zero[i]) rows[n++] = i;
    two_by_three({a[rows[0]], a[rows[1]]}, {b[rows[0]], b[rows[1]]}, r);
    return;
  }
  // Rows that are integer multiples of one another are made equal.
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pr : pairs) {
    Vec3I& ra = a[pr[0]];
    Vec3I& rb = a[pr[1]];
    for (int k = 0; k < 3; ++k) {
      bool done = false;
      if (std::abs(rb[k]) < std::abs(ra[k])) {
        if (rb[k] != 0) {
          int f = ra[k] / rb[k];
          if (f != 0 && ra == Vec3I{f * rb[0], f * rb[1], f * rb[2]}) {
            ra = rb;
            b[pr[0]] = b[pr[1]];
            done = true;
          }
        }
      } else if (ra[k] != 0) {
        int f = rb[k] / ra[k];
        if (f != 0 && rb == Vec3I{f * ra[0], f * ra[1], f * ra[2]}) {
          rb = ra;
          b[pr[1]] = b[pr[0]];
          done = true;
        }
      }
      if (done) break;
    }
  }
  if (same_row(a[0], a[1]) && same_row(a[1], a[2])) {
    one_by_three(a[0], b[0], r);
  } else if (same_row(a[0], a[1])) {
    two_by_three({a[1], a[2]}, {b[1], b[2]}, r);
  } else {
    two_by_three({a[0], a[1]}, {b[0], b[1]}, r);
  }
}

}  // namespace

void Solve_System_1x2(const Vec2I& a, float c, Vec2F& x, Vec2F& t, Vec2I& ts) {
  Math3D_Error.clear();
  reset(x, t, ts);
  one_by_two(static_cast<float>(a[0]), static_cast<float>(a[1]), c, 0, 1,
             {x.data(), t.data(), ts.data()});
}

void Solve_System_1x3(const Vec3I& a, float d, Vec3F& x, Vec3F& t, Vec3I& ts) {
  Math3D_Error.clear();
  reset(x, t, ts);
  one_by_three(a, d, {x.data(), t.data(), ts.data()});
}

void Solve_System_2x2(const Mat2I& n, const Vec2F& b, Vec2F& x, Vec2F& t, Vec2I& ts) {
  Math3D_Error.clear();
  reset(x, t, ts);
  two_by_two(n, b[0], b[1], 0, 1, {x.data(), t.data(), ts.data()});
}

void Solve_System_2x3(const Mat23I& m, const Vec2F& b, Vec3F& x, Vec3F& t, Vec3I& ts) {
  Math3D_Error.clear();
  reset(x, t, ts);
  two_by_three(m, b, {x.data(), t.data(), ts.data()});
}

void Solve_System3(const Mat3I& a, const Vec3F& b, Vec3F& x, Vec3F& t, Vec3I& ts) {
  Math3D_Error.clear();
  reset(x, t, ts);
  solve_three(a, b, {x.data(), t.data(), ts.data()});
  if (Math3D_Error.flag || solves(a, b, x, t, ts)) return;
  // The reduction leaves out rows it takes for dependent; when the result does
  // not satisfy every equation, solve each pair of rows and keep a solution of
  // the whole system, else the system has none.
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pr : pairs) {
    reset(x, t, ts);
    two_by_three({a[pr[0]], a[pr[1]]}, {b[pr[0]], b[pr[1]]}, {x.data(), t.data(), ts.data()});
    bool failed = Math3D_Error.flag;
    Math3D_Error.clear();
    if (!failed && solves(a, b, x, t, ts)) return;
  }
  reset(x, t, ts);
  Math3D_Error.set("Inconsistent system (3 x 3)");
}

namespace {

Vec3F difference(const Vec3F& p, const Vec3F& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
float dot3(const Vec3F& p, const Vec3F& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

// Area of the convex hull of coplanar points with unit normal u: the points
// projected on their plane, their hull by the monotone chain (points inside
// it, such as a vertex at the centre of a face, and points on its edges drop
// out), then the shoelace formula.
float convex_polygon_area(const std::vector<Vec3F>& points, const Vec3F& u) {
  Vec3F c{0.0f, 0.0f, 0.0f};
  for (const Vec3F& p : points)
    for (int i = 0; i < 3; ++i) c[i] += p[i] / static_cast<float>(points.size());
  // The reference direction: towards the point farthest from the mean.
  Vec3F e1{0.0f, 0.0f, 0.0f};
  float l1 = 0.0f;
  for (const Vec3F& p : points) {
    const Vec3F d = difference(p, c);
    const float l = std::sqrt(dot3(d, d));
    if (l > l1) {
      e1 = d;
      l1 = l;
    }
  }
  if (l1 == 0.0f) return 0.0f;
  for (float& v : e1) v /= l1;
  Vec3F e2 = Vector_Cross_R(u, e1);
  std::vector<std::array<float, 2>> planar;
  for (const Vec3F& p : points) {
    Vec3F d = difference(p, c);
    planar.push_back({dot3(d, e1), dot3(d, e2)});
  }
  std::sort(planar.begin(), planar.end());
  auto turn = [](const std::array<float, 2>& o, const std::array<float, 2>& a,
                 const std::array<float, 2>& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  // Turns this small (relative to the face) count as straight.
  const float straight = 1.0e-6f * l1 * l1;
  std::vector<std::array<float, 2>> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (std::size_t a = 0; a < planar.size(); ++a) {
      const auto& p = pass == 0 ? planar[a] : planar[planar.size() - 1 - a];
      while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= straight)
        hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
  }
  float twice = 0.0f;
  for (std::size_t a = 0; a < hull.size(); ++a) {
    const auto& p = hull[a];
    const auto& q = hull[(a + 1) % hull.size()];
    twice += p[0] * q[1] - p[1] * q[0];
  }
  return std::fabs(twice) / 2.0f;
}

bool spans_plane(const Vec3F& p1, const Vec3F& p2, const Vec3F& p3, Vec3F& normal, float& length);

// True when (i, j, k) is the first triple, in the order of the volume loop,
// of the face made of i, j, k and the further vertices `others` on its
// plane that spans that plane: a face of five or more vertices is counted at
// that triple only (its lowest three vertices may lie on one line, as a
// corner, the centre of a face and the opposite corner do).
bool first_spanning_triple(const std::vector<Vec3F>& r, int i, int j, int k,
                           const std::vector<int>& others) {
  std::vector<int> f{i, j, k};
  f.insert(f.end(), others.begin(), others.end());
  std::sort(f.begin(), f.end());
  Vec3F normal;
  float length = 0.0f;
  for (std::size_t a = 0; a < f.size(); ++a)
    for (std::size_t b = a + 1; b < f.size(); ++b)
      for (std::size_t c = b + 1; c < f.size(); ++c)
        if (spans_plane(r[f[a]], r[f[b]], r[f[c]], normal, length))
          return f[a] == i && f[b] == j && f[c] == k;
  return false;
}

// The normal (p2 - p1) x (p3 - p1) of three points and its length; false when
// the points lie on one line (the sine of their angle at p1 below 1e-5,
// rounding included), so that they span no plane.
bool spans_plane(const Vec3F& p1, const Vec3F& p2, const Vec3F& p3, Vec3F& normal, float& length) {
  const Vec3F e1 = difference(p2, p1), e2 = difference(p3, p1);
  normal = Vector_Cross_R(e1, e2);
  length = std::sqrt(dot3(normal, normal));
  return length > 1.0e-5f * std::sqrt(dot3(e1, e1) * dot3(e2, e2));
}

}  // namespace

float Polyhedron_Volume(int n, std::span<const Vec3F> vertices, const Vec3F& centre) {
  Math3D_Error.clear();
  if (n < 4) {
    Math3D_Error.set("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  std::vector<Vec3F> r(n);
  for (int i = 0; i < n; ++i) r[i] = difference(vertices[i], centre);
  // Every vertex triple whose plane has no vertex beyond it lies on a face and
  // adds the pyramid of its triangle over the centre.  A face of four vertices
  // is covered twice by its four triangles (divisor 6 instead of 3); a face of
  // five or more is taken once, as a polygon, at its first triple of vertices
  // that spans its plane.
  float volume = 0.0f;
  std::vector<int> coplanar;
  for (int i = 0; i < n - 2; ++i)
    for (int j = i + 1; j < n - 1; ++j)
      for (int k = j + 1; k < n; ++k) {
        Vec3F normal;
        float length = 0.0f;
        // Three points on a line span no face.
        if (!spans_plane(r[i], r[j], r[k], normal, length)) continue;
        float area = length / 2.0f;
        float h = dot3(r[i], normal) / length;
        if (std::fabs(h) < 1.0e-5f) continue;
        bool face = true;
        coplanar.clear();
        for (int m = 0; m < n && face; ++m) {
          if (m == i || m == j || m == k) continue;
          float s = (dot3(difference(r[i], r[m]), normal) / length) * h;
          if (s < -0.001f)
            face = false;
          else if (std::fabs(s) < 0.001f)
            coplanar.push_back(m);
        }
        if (!face) continue;
        if (coplanar.empty()) {
          volume += area * std::fabs(h) / 3.0f;
        } else if (coplanar.size() == 1) {
          volume += area * std::fabs(h) / 6.0f;
        } else if (first_spanning_triple(r, i, j, k, coplanar)) {
          std::vector<Vec3F> polygon{r[i], r[j], r[k]};
          for (int m : coplanar) polygon.push_back(r[m]);
          Vec3F u{normal[0] / length, normal[1] / length, normal[2] / length};
          volume += convex_polygon_area(polygon, u) * std::fabs(h) / 3.0f;
        }
      }
  return volume;
}

void Centre_And_Centroid(int n, std::span<const Vec3F> points, Vec3F& centre, Vec3F& mean) {
  Math3D_Error.clear();
  centre = {0.0f, 0.0f, 0.0f};
  mean = {0.0f, 0.0f, 0.0f};
  if (n < 3) {
    Math3D_Error.set("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  auto cramer = [](const Mat3F& m, const Vec3F& rhs, float det) {
    Vec3F s{};
    for (int k = 0; k < 3; ++k) {
      Mat3F mk = m;
      for (int i = 0; i < 3; ++i) mk[i][k] = rhs[i];
      s[k] = Det3_R(mk) / det;
    }
    return s;
  };
  if (n == 3) {
    const Vec3F &p1 = points[0], &p2 = points[1], &p3 = points[2];
    float a, b, c, dn;
    Plane_Through_Points(p1, p2, p3, a, b, c, dn);
    Vec3F normal{a, b, c};
    if (Norm_Safe(3, normal) <= 1.0e-4f) {
      Math3D_Error.set("Imposible to define a Plane with the three given points ");
      return;
    }
    Vec3F e1{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    Vec3F e2{p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    float l1 = Norm_Safe(3, e1), l2 = Norm_Safe(3, e2);
    if (l1 <= 1.0e-4f || l2 <= 1.0e-4f) {
      Math3D_Error.set("Check your points! Seems that two of them are equal");
      return;
    }
    // The planes bisecting p1p2 and p1p3, with the plane of the points.
    Vec3F u1{e1[0] / l1, e1[1] / l1, e1[2] / l1};
    Vec3F u2{e2[0] / l2, e2[1] / l2, e2[2] / l2};
    float c1 = 0.0f, c2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
      c1 -= u1[i] * (p1[i] + e1[i] / 2.0f);
      c2 -= u2[i] * (p1[i] + e2[i] / 2.0f);
    }
    Mat3F m{normal, u1, u2};
    float det = Det3_R(m);
    if (std::fabs(det) <= 1.0e-4f) {
      Math3D_Error.set("Determinant is singular to calculate Centroid point");
      return;
    }
    centre = cramer(m, {-dn, -c1, -c2}, det);
  } else {
    // Centre of the sphere fitted to the points by least squares.
    float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    float sxxx = 0, syyy = 0, szzz = 0, sxyy = 0, sxzz = 0, sxxy = 0, syzz = 0, sxxz = 0,
          syyz = 0;
    for (int k = 0; k < n; ++k) {
      float x = points[k][0], y = points[k][1], z = points[k][2];
      sx += x;
      sy += y;
      sz += z;
      sxx += x * x;
      syy += y * y;
      szz += z * z;
      sxy += x * y;
      sxz += x * z;
      syz += y * z;
      sxxx += x * x * x;
      syyy += y * y * y;
      szzz += z * z * z;
      sxyy += x * y * y;
      sxzz += x * z * z;
      sxxy += x * x * y;
      syzz += y * z * z;
      sxxz += x * x * z;
      syyz += y * y * z;
    }
    const float fn = static_cast<float>(n);
    Mat3F q{};
    q[0][0] = sxx - sx * sx / fn;
    q[0][1] = q[1][0] = sxy - sx * sy / fn;
    q[0][2] = q[2][0] = sxz - sx * sz / fn;
    q[1][1] = syy - sy * sy / fn;
    q[1][2] = q[2][1] = syz - sy * sz / fn;
    q[2][2] = szz - sz * sz / fn;
    float s2 = sxx + syy + szz;
    Vec3F g{(sxxx - sx * s2 / fn + sxyy + sxzz) / 2.0f,
            (syyy - sy * s2 / fn + sxxy + syzz) / 2.0f,
            (szzz - sz * s2 / fn + sxxz + syyz) / 2.0f};
    float det = Det3_R(q);
    if (std::fabs(det) <= 1.0e-4f) {
      Math3D_Error.set("Determinant is singular to calculate Centroid point");
      return;
    }
    centre = cramer(q, g, det);
  }
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) mean[i] += points[k][i];
  for (int i = 0; i < 3; ++i) mean[i] /= static_cast<float>(n);
}

}  // namespace orbelin::math
