/*
 * Turns a density grid into iso-surface vertices by classifying samples as bits and visiting only
 * the cells that the surface crosses. Each axis is first laid out as a run of cell coordinates,
 * and wrapped sample indices are looked up once per cell. For each level the samples become bit
 * columns along z, which are regrouped into masks over cells, so that 64 cells are tested with a
 * few word operations. The eight corner bits of a crossed cell then select a table row, whose edge
 * midpoints are scaled and appended. The bit buffers and the output position are shared by all
 * levels, so levels run strictly in turn.
 */
#include "orbelin/contour/isosurface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace orbelin::contour {

const Cube_Case_Table& Build_Cube_Case_Table() {
  // Built once on the first call and kept for the life of the program, so the reference stays
  // valid. The included text has to be an initializer list in row order, because the row number is
  // the corner pattern; a row left out at the end would have count 0 and its cells would be
  // skipped.
  static const Cube_Case_Table table = {{
#include "orbelin/contour/cube_case_table.inc"
  }};
  return table;
}

namespace {

// Entry 0 is a filler so that the 1-based edge numbers index directly.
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
// Vertices per group, indexed by kind; kind 3 is a triangle plus a quadrilateral, 3 + 4 = 7. Entry
// 0 belongs to no kind.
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
  // Counts both ends: the whole cell with n = 4 has first = -2 and last = 4, giving 7 cells at
  // step 1 and (4 + 2 + 2) / 2 = 4 cells at step 2, namely -2, 0, 2 and 4.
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
  // Levels without a slot in `counts` are not walked. The counts are cleared before the grid is
  // checked, so a rejected grid reports zeros.
  const std::size_t n_levels = std::min(levels.size(), counts.size());
  std::fill(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(n_levels), 0);
  const int nx = grid[0], ny = grid[1], nz = grid[2];
  const std::array<int, 3> st = steps.value_or(std::array<int, 3>{1, 1, 1});
  if (nx < 1 || ny < 1 || nz < 1 || nx > rho.nx || ny > rho.ny || nz > rho.nz || st[0] < 1 ||
      st[1] < 1 || st[2] < 1)
    return result;
  std::size_t t = mode.find_first_not_of(' ');
  // Only two characters after the blanks are compared, so longer words starting with TR also
  // select triangles; an all-blank mode gives the mixed form.
  const std::string_view m = t == std::string_view::npos ? std::string_view() : mode.substr(t, 2);
  const bool triangles = m == "TR" || m == "tr";
  const std::array<float, 6> b = box.value_or(std::array<float, 6>{0, 1, 0, 1, 0, 1});
  const Axis_Walk wx = Walk_Of(b[0], b[1], nx, st[0]), wy = Walk_Of(b[2], b[3], ny, st[1]),
                  wz = Walk_Of(b[4], b[5], nz, st[2]);
  const float rx = 1.0f / static_cast<float>(nx), ry = 1.0f / static_cast<float>(ny),
              rz = 1.0f / static_cast<float>(nz);
  const float sx = static_cast<float>(st[0]) * rx, sy = static_cast<float>(st[1]) * ry,
              sz = static_cast<float>(st[2]) * rz;
  // The span size is capped by `capacity` before it is narrowed to int, so a very long span cannot
  // overflow it.
  const int limit = std::min<int>(capacity, static_cast<int>(std::min<std::size_t>(
                                                vertices.size(), static_cast<std::size_t>(capacity))));
  // Sample index of every cell coordinate of an axis for its two corners,
  // wrapped once: the walk then reads no sample twice through a division.
  auto corner_indices = [](const Axis_Walk& w, int n) {
    std::vector<std::array<int, 2>> idx(static_cast<std::size_t>(w.count));
    for (int c = 0; c < w.count; ++c) {
      const int g = w.first + c * w.step;
      idx[static_cast<std::size_t>(c)] = {Grid3<float>::Wrap(g, n), Grid3<float>::Wrap(g + w.step, n)};
    }
    return idx;
  };
  const auto ix = corner_indices(wx, nx), iy = corner_indices(wy, ny), iz = corner_indices(wz, nz);
  // Per column (x, y) of the grid and level: a bit mask over the samples
  // along z of those at or above the level (NaN below), made in one pass in
  // memory order; then masks over the walk's cells of the lower and the
  // upper corner.  A cell whose eight corners lie all on one side gives no
  // polygon in either form, so the walk visits only the cells whose masks
  // differ, in the order of the plain loops (x, then y, then z).
  using Word = std::uint64_t;
  const std::size_t columns = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const std::size_t sample_words = (static_cast<std::size_t>(nz) + 63) / 64;
  const std::size_t cell_words = (static_cast<std::size_t>(wz.count) + 63) / 64;
  std::vector<Word> samples(columns * sample_words), lower(columns * cell_words),
      upper(columns * cell_words);
  // Strides come from the map's own extents, not from `grid`, which may be smaller; the bit
  // columns below are packed by nx instead.
  const std::size_t row = static_cast<std::size_t>(rho.nx),
                    plane = static_cast<std::size_t>(rho.nx) * static_cast<std::size_t>(rho.ny);
  const float* data = rho.v.data();
  // A full last word needs its own case because shifting a 64-bit word by 64 is undefined; 7 cells
  // give the mask 0x7F.
  const Word last_mask = wz.count % 64 == 0 ? ~Word{0} : (Word{1} << (wz.count % 64)) - 1;
  // Runs on across levels, so the vertices of level l start at the sum of the counts before it.
  int v = 0;
  for (std::size_t l = 0; l < n_levels; ++l) {
    const float level = levels[l];
    // Bits are only ever OR-ed in, so what the previous level left must be cleared first.
    std::fill(samples.begin(), samples.end(), Word{0});
    for (int k = 0; k < nz; ++k) {
      const std::size_t word = static_cast<std::size_t>(k) / 64;
      const Word bit = Word{1} << (k % 64);
      for (int j = 0; j < ny; ++j) {
        const float* line = data + static_cast<std::size_t>(k) * plane + static_cast<std::size_t>(j) * row;
        Word* col = samples.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) * sample_words + word;
        for (int i = 0; i < nx; ++i, col += sample_words)
          if (line[i] >= level) *col |= bit;
      }
    }
    std::fill(lower.begin(), lower.end(), Word{0});
    std::fill(upper.begin(), upper.end(), Word{0});
    for (std::size_t c = 0; c < columns; ++c) {
      const Word* s_col = samples.data() + c * sample_words;
      Word* lo_col = lower.data() + c * cell_words;
      Word* up_col = upper.data() + c * cell_words;
      // Bit ck stands for a cell of the walk, not a sample: the walk may begin outside the grid,
      // skip samples or meet the same one twice. With nz = 4 and a whole-cell walk at step 1, bit
      // 0 is cell -2, whose corners wrap to samples 2 and 3.
      for (int ck = 0; ck < wz.count; ++ck) {
        const auto z0 = static_cast<std::size_t>(iz[static_cast<std::size_t>(ck)][0]);
        const auto z1 = static_cast<std::size_t>(iz[static_cast<std::size_t>(ck)][1]);
        const Word bit = Word{1} << (ck % 64);
        if (s_col[z0 / 64] >> (z0 % 64) & 1) lo_col[ck / 64] |= bit;
        if (s_col[z1 / 64] >> (z1 % 64) & 1) up_col[ck / 64] |= bit;
      }
    }
    for (int ci = 0; ci < wx.count; ++ci) {
      const auto x0 = static_cast<std::size_t>(ix[static_cast<std::size_t>(ci)][0]);
      const auto x1 = static_cast<std::size_t>(ix[static_cast<std::size_t>(ci)][1]);
      // Uses the unwrapped coordinate, so a periodic image keeps its own position, below 0 or
      // above 1, although its samples are wrapped.
      const float px0 = static_cast<float>(wx.first + ci * wx.step) * rx;
      for (int cj = 0; cj < wy.count; ++cj) {
        const auto y0 = static_cast<std::size_t>(iy[static_cast<std::size_t>(cj)][0]);
        const auto y1 = static_cast<std::size_t>(iy[static_cast<std::size_t>(cj)][1]);
        const float py0 = static_cast<float>(wy.first + cj * wy.step) * ry;
        const std::size_t nxs = static_cast<std::size_t>(nx);
        // Columns of corners 1 (5), 2 (6), 3 (7) and 4 (8).
        const std::size_t c1 = (x0 + nxs * y0) * cell_words, c2 = (x1 + nxs * y0) * cell_words,
                          c3 = (x1 + nxs * y1) * cell_words, c4 = (x0 + nxs * y1) * cell_words;
        for (std::size_t w = 0; w < cell_words; ++w) {
          const Word l1 = lower[c1 + w], l2 = lower[c2 + w], l3 = lower[c3 + w], l4 = lower[c4 + w];
          const Word u1 = upper[c1 + w], u2 = upper[c2 + w], u3 = upper[c3 + w], u4 = upper[c4 + w];
          // A bit survives when at least one corner, but not all eight, is at or above the level.
          Word mixed = (l1 | l2 | l3 | l4 | u1 | u2 | u3 | u4) & ~(l1 & l2 & l3 & l4 & u1 & u2 & u3 & u4);
          if (w + 1 == cell_words) mixed &= last_mask;
          while (mixed != 0) {
            const int b = std::countr_zero(mixed);
            // Clears the lowest set bit, so the cells of a word come out in rising z.
            mixed &= mixed - 1;
            const int ck = static_cast<int>(w) * 64 + b;
            // Corner c sets bit c - 1, with the lower z face in bits 0 to 3. Corners 1, 2 and 3
            // alone give 1 + 2 + 4 = 7.
            int index = static_cast<int>((l1 >> b & 1) | (l2 >> b & 1) << 1 | (l3 >> b & 1) << 2 |
                                         (l4 >> b & 1) << 3 | (u1 >> b & 1) << 4 | (u2 >> b & 1) << 5 |
                                         (u3 >> b & 1) << 6 | (u4 >> b & 1) << 7);
            // A pattern and its complement cut the same edges, so each form needs just half of the
            // rows. Corner 1 alone is row 1 in mixed form and row 254 as triangles. Vertex order
            // therefore does not tell which side is above the level.
            if (triangles ? index <= 127 : index >= 128) index = 255 - index;
            const Cube_Case& cube = table[static_cast<std::size_t>(index)];
            if (cube.count == 0 || cube.kind < 1 || cube.kind > 6) continue;
            const int size = group_vertices[static_cast<std::size_t>(cube.kind)];
            const float pz0 = static_cast<float>(wz.first + ck * wz.step) * rz;
            int slot = 0;
            for (int g = 0; g < cube.count; ++g) {
              // A group is written whole or not at all. The break leaves only this cell; later
              // cells are still tried, since a smaller group may fit.
              if (v + size > limit) {
                result.truncated = true;
                break;
              }
              for (int e = 0; e < size; ++e, ++slot) {
                const Vec3F& p = midpoints[static_cast<std::size_t>(cube.edges[static_cast<std::size_t>(slot)])];
                // The midpoint is stretched by the step and moved to the cell's lower corner: with
                // n = 4, step 1 and cell 1, edge 1 has x = 0.5 * 0.25 + 0.25 = 0.375.
                vertices[static_cast<std::size_t>(v++)] = {p[0] * sx + px0, p[1] * sy + py0,
                                                           p[2] * sz + pz0, static_cast<float>(cube.kind)};
              }
              counts[l] += size;
            }
          }
        }
      }
    }
  }
  result.total = v;
  return result;
}

}  // namespace orbelin::contour
