#include "orbelin/crystal/lattice_type.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/sorting.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::crystal {

using math::Acos_Deg;

namespace {

float dot(const Vec3F& u, const Vec3F& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
float norm(const Vec3F& v) { return std::sqrt(dot(v, v)); }
Vec3F scaled(const Vec3F& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }

Vec3F combine(const Vec3I& n, const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  Vec3F t{};
  for (int r = 0; r < 3; ++r) t[r] = n[0] * a[r] + n[1] * b[r] + n[2] * c[r];
  return t;
}

Vec3I add(const Vec3I& u, const Vec3I& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }
Vec3I negated(const Vec3I& v) { return {-v[0], -v[1], -v[2]}; }

// Centred by v: its components share the factor 2 or 3.
bool centred_by(const Vec3I& v) { return !math::Coprime_Vector(v, 3); }

}  // namespace

void Twofold_Axes_Search(const Cell_Type& cell, float tol, Twofold_Axes_List& axes) {
  axes = Twofold_Axes_List{};
  for (int r = 0; r < 3; ++r) {
    axes.Basis_A[r] = cell.Cr_Orth_cel[r][0];
    axes.Basis_B[r] = cell.Cr_Orth_cel[r][1];
    axes.Basis_C[r] = cell.Cr_Orth_cel[r][2];
  }
  const Vec3F& a = axes.Basis_A;
  const Vec3F& b = axes.Basis_B;
  const Vec3F& c = axes.Basis_C;
  const float v = cell.Volume;
  const Vec3F as = scaled(math::Vector_Cross_R(b, c), 1.0f / v);
  const Vec3F bs = scaled(math::Vector_Cross_R(c, a), 1.0f / v);
  const Vec3F cs = scaled(math::Vector_Cross_R(a, b), 1.0f / v);

  struct Found {
    Vec3F t;
    Vec3I uvw, hkl;
    int product;
    float angle, length;
  };
  std::vector<Found> found;
  const Vec3I probe{17, 41, 71};
  for (int u = 2; u >= 0; --u)
    for (int vv = 2; vv >= -2; --vv)
      for (int w = 2; w >= -2; --w) {
        const Vec3I uvw{u, vv, w};
        if (!math::Coprime_Vector(uvw, 2)) continue;
        for (int h = 2; h >= 0; --h)
          for (int k = 2; k >= -2; --k)
            for (int l = 2; l >= -2; --l) {
              const Vec3I hkl{h, k, l};
              const int prod = std::abs(h * u + k * vv + l * w);
              if (!math::Coprime_Vector(hkl, 2) || (prod != 1 && prod != 2)) continue;
              const Vec3F t = combine(uvw, a, b, c);
              const Vec3F s = combine(hkl, as, bs, cs);
              const float angle =
                  math::Atan_Deg(norm(math::Vector_Cross_R(t, s)) / static_cast<float>(prod));
              if (tol >= angle) {
                bool known = false;
                for (const Found& f : found)
                  if (math::Triple_Product_I(probe, uvw, f.uvw) == 0) known = true;
                if (!known) found.push_back({t, uvw, hkl, prod, angle, norm(t)});
              }
              if (static_cast<int>(found.size()) == Twofold_Axes_List::capacity) goto sorted;
            }
      }
sorted:
  const int n = static_cast<int>(found.size());
  std::vector<float> lengths(n);
  for (int i = 0; i < n; ++i) lengths[i] = found[i].length;
  std::vector<int> order(n);
  if (n > 0) math::Sort_Index_R(lengths, n, order);
  for (int i = 0; i < n; ++i) {
    const Found& f = found[order[i]];
    axes.Cartesian_Axes[i] = f.t;
    axes.Direct_Indices[i] = f.uvw;
    axes.Reciprocal_Indices[i] = f.hkl;
    axes.Index_Product[i] = f.product;
    axes.Deviation[i] = f.angle;
    axes.Axis_Length[i] = f.length;
  }
  axes.Count = n;
  axes.Tolerance = tol;
}

void Lattice_Type_From_Axes(const Twofold_Axes_List& axes, Cell_Type& cell, Mat3I& p,
                            std::string& text, bool& ok, float length_tol) {
  const float tol = axes.Tolerance;
  const float sin_t = math::Cos_Deg(90.0f - tol);
  const int n = axes.Count;
  p = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ok = true;
  if (n != 1 && n != 3 && n != 5 && n != 7 && n != 9) {
    text = "Wrong number of two-fold axes! " + text::Write_I(n, 3);
    ok = false;
    return;
  }
  const Vec3F& ba = axes.Basis_A;
  const Vec3F& bb = axes.Basis_B;
  const Vec3F& bc = axes.Basis_C;
  auto unit = [&axes](int i) { return scaled(axes.Cartesian_Axes[i], 1.0f / axes.Axis_Length[i]); };
  auto angle = [&](int i, int j) { return Acos_Deg(dot(unit(i), unit(j))); };
  auto near = [tol](float x, float target) { return std::fabs(x - target) < tol; };
  auto cart = [&](const Vec3I& row) { return combine(row, ba, bb, bc); };
  auto det = [&p] { return math::Det3_I(p); };
  bool monoclinic_error = false;

  if (n == 1) {
    const Vec3F e1 = unit(0);
    p[1] = axes.Direct_Indices[0];
    std::vector<Vec3I> cand;
    std::vector<float> clen;
    for (int i = -3; i <= 3; ++i)
      for (int j = -3; j <= 3; ++j)
        for (int k = 0; k <= 3; ++k) {
          const Vec3I v{i, j, k};
          if (!math::Coprime_Vector(v, 3)) continue;
          const Vec3F t = cart(v);
          const float len = norm(t);
          if (std::fabs(dot(t, e1) / len) >= sin_t) continue;
          bool known = false;
          for (const Vec3I& w : cand)
            if (math::Proportional_Vectors_I(v, w, 3)) known = true;
          if (known || cand.size() == 48) continue;
          cand.push_back(v);
          clen.push_back(len);
        }
    if (cand.size() < 2) {
      text = "Error in monoclinic cell";
      ok = false;
      return;
    }
    std::size_t first = 0;
    for (std::size_t i = 1; i < cand.size(); ++i)
      if (clen[i] < clen[first]) first = i;
    std::size_t third = first == 0 ? 1 : 0;
    for (std::size_t i = 0; i < cand.size(); ++i)
      if (i != first && clen[i] < clen[third]) third = i;
    p[0] = cand[first];
    p[2] = cand[third];
    if (det() < 0) p[1] = negated(p[1]);
    if (dot(cart(p[0]), cart(p[2])) > 0.0f) {
      p[1] = negated(p[1]);
      p[2] = negated(p[2]);
    }
    const int d = det();
    if (d == 1) {
      text = "Monoclinic, primitive cell";
    } else if (d == 2) {
      if (centred_by(add(p[1], p[2])))
        text = "Monoclinic, A-centred cell";
      else if (centred_by(add(add(p[0], p[1]), p[2])))
        text = "Monoclinic, I-centred cell";
      else if (centred_by(add(p[0], p[1])))
        text = "Monoclinic, C-centred cell";
    } else if (d > 2) {
      text = "Error in monoclinic cell";
      ok = false;
      monoclinic_error = true;
    }
  } else if (n == 3) {
    const auto& l = axes.Axis_Length;
    int shortest = 0, longest = 0;
    for (int i = 1; i < 3; ++i) {
      if (l[i] < l[shortest]) shortest = i;
      if (l[i] > l[longest]) longest = i;
    }
    int middle = 3 - shortest - longest;
    if (shortest == longest) {
      shortest = 0;
      middle = 1;
      longest = 2;
    }
    p[0] = axes.Direct_Indices[shortest];
    p[1] = axes.Direct_Indices[middle];
    p[2] = axes.Direct_Indices[longest];
    auto cosine = [&](int r, int s) {
      const Vec3F u = cart(p[r]), v = cart(p[s]);
      return dot(u, v) / (norm(u) * norm(v));
    };
    if (std::fabs(cosine(1, 2)) < sin_t && std::fabs(cosine(2, 0)) < sin_t &&
        std::fabs(cosine(0, 1)) < sin_t) {
      if (det() < 0) p[2] = negated(p[2]);
      const int d = det();
      if (d == 1) {
        text = "Orthorhombic, Primitive cell";
      } else if (d == 2) {
        if (centred_by(add(p[1], p[2])))
          text = "Orthorhombic, A-centred cell";
        else if (centred_by(add(add(p[0], p[1]), p[2])))
          text = "Orthorhombic, I-centred cell";
        else if (centred_by(add(p[0], p[1])))
          text = "Orthorhombic, C-centred cell";
        else if (centred_by(add(p[0], p[2])))
          text = "Orthorhombic, B-centred cell";
      } else if (d > 2) {
        text = "Orthorhombic, F-centred cell";
      }
    } else {
      const float ang[3] = {Acos_Deg(cosine(1, 2)), Acos_Deg(cosine(2, 0)),
                            Acos_Deg(cosine(0, 1))};
      int which = -1, s = 1;
      for (int i = 0; i < 3 && which < 0; ++i)
        if (near(ang[i], 120.0f)) which = i;
      if (which < 0) {
        s = -1;
        for (int i = 0; i < 3 && which < 0; ++i)
          if (near(ang[i], 60.0f)) which = i;
      }
      const char* failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
      if (which < 0) {
        text = failed;
        ok = false;
        return;
      }
      const Mat3I old = p;
      auto sv = [s](const Vec3I& v) { return s > 0 ? v : negated(v); };
      if (which == 0) p = {old[1], sv(old[2]), old[0]};
      if (which == 1) p = {old[0], sv(old[2]), old[1]};
      if (which == 2) p = {old[0], sv(old[1]), old[2]};
      const Vec3F ua = scaled(cart(p[0]), 1.0f / norm(cart(p[0])));
      const Vec3F ub = scaled(cart(p[1]), 1.0f / norm(cart(p[1])));
      bool found = false;
      for (int i = -3; i <= 3 && !found; ++i)
        for (int j = -3; j <= 3 && !found; ++j)
          for (int k = 0; k <= 3 && !found; ++k) {
            const Vec3I v{i, j, k};
            if (!math::Coprime_Vector(v, 3)) continue;
            const Vec3F t = cart(v);
            const Vec3F u = scaled(t, 1.0f / norm(t));
            if (std::fabs(dot(u, ua)) < sin_t && std::fabs(dot(u, ub)) < sin_t) {
              p[2] = v;
              found = true;
            }
          }
      if (!found) {
        text = failed;
        ok = false;
        return;
      }
      if (det() < 0) p[2] = negated(p[2]);
      const int d = det();
      if (d == 1) {
        text = "Primitive hexagonal cell";
      } else if (d == 3) {
        const Vec3I v = add(add(add(p[0], p[0]), p[1]), p[2]);
        text = centred_by(v) ? "Rhombohedral, obverse setting cell"
                             : "Rhombohedral, reverse setting cell";
      }
    }
  } else if (n == 5) {
    std::array<bool, 12> used{};
    int ia = -1, ib = -1;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        const float t = angle(i, j);
        if (!near(t, 45.0f) && !near(t, 135.0f)) continue;
        used[i] = used[j] = true;
        const int shorter = axes.Axis_Length[i] <= axes.Axis_Length[j] ? i : j;
        if (ia < 0)
          ia = shorter;
        else
          ib = shorter;
      }
    int ic = -1;
    for (int i = 0; i < n && ic < 0; ++i)
      if (!used[i]) ic = i;
    if (ia < 0 || ib < 0) {
      ok = false;
      text = "Basis vectors a-b not found!";
      return;
    }
    if (ic < 0) {
      ok = false;
      text = "Error in tetragonal cell";
      return;
    }
    p = {axes.Direct_Indices[ia], axes.Direct_Indices[ib], axes.Direct_Indices[ic]};
    if (det() < 0) p[2] = negated(p[2]);
    const int d = det();
    if (d == 1) {
      text = "Tetragonal, Primitive cell";
    } else if (d == 2) {
      text = "Tetragonal, I-centred cell";
    } else if (d > 2) {
      text = "Error in tetragonal cell";
      ok = false;
      return;
    }
  } else if (n == 7) {
    int ia = -1, ib = -1;
    for (int i = 0; i < n && ia < 0; ++i)
      for (int j = i + 1; j < n && ia < 0; ++j)
        if (near(angle(i, j), 120.0f) &&
            std::fabs(axes.Axis_Length[i] - axes.Axis_Length[j]) < length_tol) {
          ia = i;
          ib = j;
        }
    if (ia < 0) {
      ok = false;
      return;
    }
    int ic = -1;
    for (int k = 0; k < n && ic < 0; ++k)
      if (near(angle(k, ia), 90.0f) && near(angle(k, ib), 90.0f)) ic = k;
    if (ic < 0) {
      ok = false;
      text = "The c-axis of a hexagonal cell was not found!";
      return;
    }
    p = {axes.Direct_Indices[ia], axes.Direct_Indices[ib], axes.Direct_Indices[ic]};
    if (det() < 0) p[2] = negated(p[2]);
    const int d = det();
    if (d == 1)
      text = "Hexagonal, Primitive cell";
    else if (d > 1)
      text = "Hexagonal, centred cell? possible mistake";
  } else {
    const auto& l = axes.Axis_Length;
    int ia = -1, ib = -1, ic = -1;
    for (int i = 0; i < n && ia < 0; ++i)
      for (int j = i + 1; j < n && ia < 0; ++j)
        for (int k = j + 1; k < n && ia < 0; ++k)
          if (near(angle(i, j), 90.0f) && near(angle(i, k), 90.0f) && near(angle(j, k), 90.0f) &&
              std::fabs(l[i] - l[j]) < length_tol && std::fabs(l[i] - l[k]) < length_tol &&
              std::fabs(l[j] - l[k]) < length_tol) {
            ia = i;
            ib = j;
            ic = k;
          }
    const char* pseudo = "Pseudo-cubic but tolerance too small ...";
    if (ia < 0) {
      text = pseudo;
      ok = false;
      return;
    }
    p = {axes.Direct_Indices[ia], axes.Direct_Indices[ib], axes.Direct_Indices[ic]};
    if (det() < 0) p[2] = negated(p[2]);
    const int d = det();
    if (d == 0) {
      text = pseudo;
      ok = false;
      return;
    }
    if (d == 1) {
      text = "Cubic, Primitive cell";
    } else if (d == 2) {
      if (centred_by(add(p[1], p[2])))
        text = "Cubic, A-centred cell";
      else if (centred_by(add(add(p[0], p[1]), p[2])))
        text = "Cubic, I-centred cell";
      else if (centred_by(add(p[0], p[1])))
        text = "Cubic, C-centred cell";
      else if (centred_by(add(p[0], p[2])))
        text = "Cubic, B-centred cell";
    } else if (d > 2) {
      text = "Cubic, F-centred cell";
    }
  }

  const Vec3F a = cart(p[0]), b = cart(p[1]), c = cart(p[2]);
  const float la = norm(a), lb = norm(b), lc = norm(c);
  const Vec3F ua = scaled(a, 1.0f / la), ub = scaled(b, 1.0f / lb), uc = scaled(c, 1.0f / lc);
  Build_Crystal_Cell({la, lb, lc}, {Acos_Deg(dot(ub, uc)), Acos_Deg(dot(uc, ua)), Acos_Deg(dot(ua, ub))},
                     cell);
  ok = !monoclinic_error;
}

void Crystal_Family_Of_Cell(const Cell_Type& cell, std::string& family, std::string& symbol,
                            std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  auto eq = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f; };
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float al = cell.Angles[0], be = cell.Angles[1], ga = cell.Angles[2];
  const int nl = 1 + eq(a, c) + eq(a, b);
  const int r = 1 + eq(al, ga) + eq(al, be);
  const bool right = eq(al, 90.0f);
  auto set = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  if (r == 1 && nl == 1) {
    set("Triclinic", "a", "Triclinic");
  } else if (r == 2 && !eq(al, be) && right) {
    set("Monoclinic", "m", "Monoclinic");
  } else if (r == 2 && eq(al, be) && right && eq(ga, 120.0f) && eq(a, b)) {
    set("Hexagonal", "h", "Hexagonal");
  } else if (r == 2 && eq(al, be) && right && !eq(ga, 120.0f)) {
    // alpha = beta = 90 with gamma free: unique axis c.
    set("Monoclinic", "m", "Monoclinic");
  } else if (r == 3 && !right && nl == 3) {
    set("Hexagonal", "h", "Trigonal");
  } else if (r == 3 && right && nl == 1) {
    set("Orthorhombic", "o", "Orthorhombic");
  } else if (r == 3 && right && nl == 2 && eq(a, b)) {
    set("Tetragonal", "t", "Tetragonal");
  } else if (r == 3 && right && nl == 3) {
    set("Cubic", "c", "Cubic");
  } else {
    Crystal_Metrics_Error.set(" Error obtaining Crystal Familiy");
  }
}

}  // namespace orbelin::crystal
