#include "orbelin/contour/isosurface.h"

#include <algorithm>
#include <cmath>

namespace orbelin::contour {

const Cube_Case_Table& Build_Cube_Case_Table() {
  static const Cube_Case_Table table = {{
#include "orbelin/contour/cube_case_table.inc"
  }};
  return table;
}

namespace {

constexpr std::array<Vec3F, 13> midpoints = {{{0, 0, 0},
                                              {0.5f, 0, 0},
                                              {1, 0.5f, 0},
                                              {0.5f, 1, 0},
                                              {0, 0.5f, 0},
                                              {0.5f, 0, 1},
                                              {1, 0.5f, 1},
                                              {0.5f, 1, 1},
                                              {0, 0.5f, 1},
                                              {0, 0, 0.5f},
                                              {1, 0, 0.5f},
                                              {0, 1, 0.5f},
                                              {1, 1, 0.5f}}};
constexpr std::array<int, 7> group_vertices = {0, 3, 4, 7, 10, 4, 7};

// Cell coordinates of one axis, 0-based (cell g spans the samples g and
// g + step, wrapped): first = nint(lo / r) - 2 .. last = nint(hi / r) in
// steps of s, so the whole cell walks -2 .. n, one cell beyond each face.
struct Axis_Walk {
  int first = 0, count = 0, step = 1;
};

Axis_Walk Walk_Of(float a, float b, int n, int step) {
  const float r = 1.0f / static_cast<float>(n);
  const float lo = std::min(a, b), hi = std::max(a, b);
  Axis_Walk w;
  w.step = step;
  w.first = static_cast<int>(std::lround(lo / r)) - 2;
  const int last = static_cast<int>(std::lround(hi / r));
  w.count = std::max(0, (last - w.first + step) / step);
  return w;
}

}  // namespace

Vec3F Edge_Midpoint(int edge) {
  return edge >= 1 && edge <= 12 ? midpoints[static_cast<std::size_t>(edge)] : Vec3F{0, 0, 0};
}

Isosurface_Result Calc_Isosurface(const Rho_Map& rho, const std::array<int, 3>& grid,
                                  std::span<const float> levels, std::string_view mode,
                                  std::span<int> counts, std::span<Iso_Vertex> vertices,
                                  const std::optional<std::array<float, 6>>& box,
                                  const std::optional<std::array<int, 3>>& steps, int capacity) {
  const Cube_Case_Table& table = Build_Cube_Case_Table();
  Isosurface_Result result;
  if (levels.empty()) return result;
  const std::size_t n_levels = std::min(levels.size(), counts.size());
  std::fill(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(n_levels), 0);
  const int nx = grid[0], ny = grid[1], nz = grid[2];
  const std::array<int, 3> st = steps.value_or(std::array<int, 3>{1, 1, 1});
  if (nx < 1 || ny < 1 || nz < 1 || nx > rho.nx || ny > rho.ny || nz > rho.nz || st[0] < 1 ||
      st[1] < 1 || st[2] < 1)
    return result;
  std::size_t t = mode.find_first_not_of(' ');
  const std::string_view m = t == std::string_view::npos ? std::string_view() : mode.substr(t, 2);
  const bool triangles = m == "TR" || m == "tr";
  const std::array<float, 6> b = box.value_or(std::array<float, 6>{0, 1, 0, 1, 0, 1});
  const Axis_Walk wx = Walk_Of(b[0], b[1], nx, st[0]), wy = Walk_Of(b[2], b[3], ny, st[1]),
                  wz = Walk_Of(b[4], b[5], nz, st[2]);
  const float rx = 1.0f / static_cast<float>(nx), ry = 1.0f / static_cast<float>(ny),
              rz = 1.0f / static_cast<float>(nz);
  const float sx = static_cast<float>(st[0]) * rx, sy = static_cast<float>(st[1]) * ry,
              sz = static_cast<float>(st[2]) * rz;
  const int limit = std::min<int>(capacity, static_cast<int>(std::min<std::size_t>(
                                                vertices.size(), static_cast<std::size_t>(capacity))));
  // Sample index of every cell coordinate of an axis for its two corners,
  // wrapped once: the walk then reads the map without any division.
  auto corner_indices = [](const Axis_Walk& w, int n) {
    std::vector<std::array<int, 2>> idx(static_cast<std::size_t>(w.count));
    for (int c = 0; c < w.count; ++c) {
      const int g = w.first + c * w.step;
      idx[static_cast<std::size_t>(c)] = {Grid3<float>::Wrap(g, n), Grid3<float>::Wrap(g + w.step, n)};
    }
    return idx;
  };
  const auto ix = corner_indices(wx, nx), iy = corner_indices(wy, ny), iz = corner_indices(wz, nz);
  const std::size_t sxs = 1, sys = static_cast<std::size_t>(rho.nx),
                    szs = static_cast<std::size_t>(rho.nx) * static_cast<std::size_t>(rho.ny);
  const float* data = rho.v.data();
  int v = 0;
  for (std::size_t l = 0; l < n_levels; ++l) {
    const float level = levels[l];
    for (int ci = 0; ci < wx.count; ++ci) {
      const std::size_t x0 = static_cast<std::size_t>(ix[static_cast<std::size_t>(ci)][0]) * sxs,
                        x1 = static_cast<std::size_t>(ix[static_cast<std::size_t>(ci)][1]) * sxs;
      const float px0 = static_cast<float>(wx.first + ci * wx.step) * rx;
      for (int cj = 0; cj < wy.count; ++cj) {
        const std::size_t y0 = static_cast<std::size_t>(iy[static_cast<std::size_t>(cj)][0]) * sys,
                          y1 = static_cast<std::size_t>(iy[static_cast<std::size_t>(cj)][1]) * sys;
        const float py0 = static_cast<float>(wy.first + cj * wy.step) * ry;
        for (int ck = 0; ck < wz.count; ++ck) {
          const std::size_t z0 = static_cast<std::size_t>(iz[static_cast<std::size_t>(ck)][0]) * szs,
                            z1 = static_cast<std::size_t>(iz[static_cast<std::size_t>(ck)][1]) * szs;
          // Corners at or above the level set their bits; NaN counts below.
          int index = (data[x0 + y0 + z0] >= level) | (data[x1 + y0 + z0] >= level) << 1 |
                      (data[x1 + y1 + z0] >= level) << 2 | (data[x0 + y1 + z0] >= level) << 3 |
                      (data[x0 + y0 + z1] >= level) << 4 | (data[x1 + y0 + z1] >= level) << 5 |
                      (data[x1 + y1 + z1] >= level) << 6 | (data[x0 + y1 + z1] >= level) << 7;
          if (triangles ? index <= 127 : index >= 128) index = 255 - index;
          const Cube_Case& row = table[static_cast<std::size_t>(index)];
          if (row.count == 0 || row.kind < 1 || row.kind > 6) continue;
          const int size = group_vertices[static_cast<std::size_t>(row.kind)];
          const float pz0 = static_cast<float>(wz.first + ck * wz.step) * rz;
          int slot = 0;
          for (int g = 0; g < row.count; ++g) {
            if (v + size > limit) {
              result.truncated = true;
              break;
            }
            for (int s = 0; s < size; ++s, ++slot) {
              const Vec3F& p = midpoints[static_cast<std::size_t>(row.edges[static_cast<std::size_t>(slot)])];
              vertices[static_cast<std::size_t>(v++)] = {p[0] * sx + px0, p[1] * sy + py0,
                                                         p[2] * sz + pz0,
                                                         static_cast<float>(row.kind)};
            }
            counts[l] += size;
          }
        }
      }
    }
  }
  result.total = v;
  return result;
}

}  // namespace orbelin::contour
