#include "orbelin/contour/contour_lines.h"

#include <algorithm>

namespace orbelin::contour {

namespace {

// Case of a triangle by the signs of (corner, centre, next corner).
constexpr std::array<int, 27> Contour_Case_Table = {0, 0, 9, 0, 1, 5, 7, 4, 8, 0, 3, 6, 2, 3,
                                                    2, 6, 3, 0, 8, 4, 7, 5, 1, 0, 9, 0, 0};

int Sign(float h) { return h > 0.0f ? 1 : (h < 0.0f ? -1 : 0); }

}  // namespace

float Level_Crossing(int p1, int p2, const std::array<float, 5>& h, const std::array<float, 5>& c) {
  const auto a = static_cast<std::size_t>(p1), b = static_cast<std::size_t>(p2);
  return (h[b] * c[a] - h[a] * c[b]) / (h[b] - h[a]);
}

bool Contour_Lines(const Matrix<float>& d, std::span<const float> x, std::span<const float> y,
                   std::span<const float> levels, std::vector<Contour_Point>& points, int capacity) {
  bool truncated = false;
  const std::size_t ni = std::min(d.rows(), x.size()), nj = std::min(d.cols(), y.size());
  if (ni < 2 || nj < 2 || levels.empty()) return false;
  const float first = levels.front(), last = levels.back();
  for (std::size_t jj = nj - 1; jj-- > 0;) {
    for (std::size_t i = 0; i + 1 < ni; ++i) {
      const float c1 = d(i, jj), c2 = d(i + 1, jj), c3 = d(i + 1, jj + 1), c4 = d(i, jj + 1);
      const float dmin = std::min({c1, c2, c3, c4}), dmax = std::max({c1, c2, c3, c4});
      if (!(first <= dmax && dmin <= last)) continue;
      const std::array<float, 5> xh = {0.5f * (x[i] + x[i + 1]), x[i], x[i + 1], x[i + 1], x[i]};
      const std::array<float, 5> yh = {0.5f * (y[jj] + y[jj + 1]), y[jj], y[jj], y[jj + 1], y[jj + 1]};
      for (std::size_t k = 0; k < levels.size(); ++k) {
        const float z = levels[k];
        if (!(dmin <= z && z <= dmax)) continue;
        std::array<float, 5> h{};
        h[4] = c4 - z;
        h[3] = c3 - z;
        h[2] = c2 - z;
        h[1] = c1 - z;
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        std::array<int, 5> s{};
        for (std::size_t m = 0; m < 5; ++m) s[m] = Sign(h[m]);
        for (int m = 1; m <= 4; ++m) {
          const int v1 = m, v2 = 0, v3 = m == 4 ? 1 : m + 1;
          const int kase = Contour_Case_Table[static_cast<std::size_t>(
              (s[static_cast<std::size_t>(v1)] + 1) + 3 * (s[static_cast<std::size_t>(v2)] + 1) +
              9 * (s[static_cast<std::size_t>(v3)] + 1))];
          if (kase == 0) continue;
          auto at = [&](int v) { return std::array<float, 2>{xh[static_cast<std::size_t>(v)], yh[static_cast<std::size_t>(v)]}; };
          auto cross = [&](int p, int q) {
            return std::array<float, 2>{Level_Crossing(p, q, h, xh), Level_Crossing(p, q, h, yh)};
          };
          // A level through grid values draws some segments in two
          // triangles: the centre-corner segment of case 2 is also case 1 of
          // the next triangle unless the corner after that lies on the level
          // too, and a box side on the level (case 3) is also a side of the
          // neighbouring box, which draws it when the side is its bottom or
          // left one.  Each is drawn once.
          if (kase == 2) {
            const int after = v3 == 4 ? 1 : v3 + 1;
            if (s[static_cast<std::size_t>(after)] != 0) continue;
          }
          if (kase == 3 && ((m == 2 && i + 2 < ni) || (m == 3 && jj + 2 < nj))) continue;
          std::array<float, 2> a{}, b{};
          switch (kase) {
            case 1: a = at(v1); b = at(v2); break;
            case 2: a = at(v2); b = at(v3); break;
            case 3: a = at(v3); b = at(v1); break;
            case 4: a = at(v1); b = cross(v2, v3); break;
            case 5: a = at(v2); b = cross(v3, v1); break;
            case 6: a = at(v3); b = cross(v1, v2); break;
            case 7: a = cross(v1, v2); b = cross(v2, v3); break;
            case 8: a = cross(v2, v3); b = cross(v3, v1); break;
            default: a = cross(v3, v1); b = cross(v1, v2); break;
          }
          if (points.size() + 2 > static_cast<std::size_t>(std::max(capacity, 0))) {
            truncated = true;
            continue;
          }
          const float number = static_cast<float>(k + 1);
          points.push_back({a[0], a[1], number});
          points.push_back({b[0], b[1], number});
        }
      }
    }
  }
  return truncated;
}

}  // namespace orbelin::contour
