/*
 * Builds up one scene held in the kit's shared state: each vertex and line end is carried through
 * the current transformation as it is added, so a later rotation or reset does not move it, while
 * a text is stored with a copy of the matrix. Scene_Setup has to come first, because the sizes
 * start at 0 and an addition that does not fit sets the overflow flag and stores nothing.
 * Scene_Draw passes just the target and the view to the backend, which can read the geometry
 * through Scene().
 */
#include "guikit/scene3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "guikit/kit_state.h"

namespace guikit {

namespace {

Matrix4 identity() {
  Matrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(4 * i + k)] * b[static_cast<std::size_t>(4 * k + j)];
      r[static_cast<std::size_t>(4 * i + j)] = s;
    }
  return r;
}

// A fresh store holds an all-zero matrix, which would send every point to the origin, so it is
// replaced by the identity here before use.
Scene_Store& store() {
  Scene_Store& s = Kit().scene;
  if (s.transform == Matrix4{}) s.transform = identity();
  return s;
}

// The new matrix goes on the right and so meets the point first: after Scene_Translate(5, 0, 0)
// and Scene_Scale(2, 2, 2), x = 1 becomes 2 and then 7.
void post(const Matrix4& m) { store().transform = multiply(store().transform, m); }

int parts_used(const Scene_Store& s) {
  return static_cast<int>(s.texts.size() + s.lines.size());
}

}  // namespace

const Scene_Store& Scene() { return store(); }

std::array<double, 3> Transform_Point(const Matrix4& m, double x, double y, double z) {
  double w = m[12] * x + m[13] * y + m[14] * z + m[15];
  if (w == 0) w = 1;
  return {(m[0] * x + m[1] * y + m[2] * z + m[3]) / w, (m[4] * x + m[5] * y + m[6] * z + m[7]) / w,
          (m[8] * x + m[9] * y + m[10] * z + m[11]) / w};
}

Matrix4 Scene_Transform() { return store().transform; }

void Scene_Setup(int max_vertices, int max_facets, int max_parts) {
  Scene_Store s;
  s.max_vertices = max_vertices;
  s.max_facets = max_facets;
  s.max_parts = max_parts;
  // Material colours and the edge colour are carried over and must be read before the old store is
  // replaced; the current material number goes back to 1.
  s.materials = Kit().scene.materials;
  s.edge_colour = Kit().scene.edge_colour;
  s.transform = identity();
  Kit().scene = std::move(s);
  Record("scene_setup", {max_vertices, max_facets, max_parts});
}

void Scene_Vertices(std::span<const double> x, std::span<const double> y,
                    std::span<const double> z) {
  Scene_Store& s = store();
  std::size_t n = std::min({x.size(), y.size(), z.size()});
  // A batch goes in whole or not at all: with room for 10 and 8 stored, 3 more add nothing.
  if (static_cast<int>(s.x.size() + n) > s.max_vertices) {
    s.overflow = true;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto p = Transform_Point(s.transform, x[i], y[i], z[i]);
    s.x.push_back(p[0]);
    s.y.push_back(p[1]);
    s.z.push_back(p[2]);
  }
}

void Scene_Facet_Add(std::span<const int> vertices) {
  Scene_Store& s = store();
  if (static_cast<int>(s.facets.size()) >= s.max_facets) {
    s.overflow = true;
    return;
  }
  // Built aside, so that a bad vertex number drops the whole facet.
  Scene_Facet f;
  f.material = s.material;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    int v = vertices[i];
    if (v < 1 || v > static_cast<int>(s.x.size())) {
      s.overflow = true;
      return;
    }
    if (i + 1 == vertices.size() && i > 0 && v == vertices[0]) break;  // closing repeat
    f.vertices.push_back(v - 1);
  }
  // Fewer than three corners make no facet, and this does not count as overflow.
  if (f.vertices.size() >= 3) s.facets.push_back(std::move(f));
}

void Scene_Line_Add(double x1, double y1, double z1, double x2, double y2, double z2) {
  Scene_Store& s = store();
  if (parts_used(s) >= s.max_parts) {
    s.overflow = true;
    return;
  }
  s.lines.push_back({Transform_Point(s.transform, x1, y1, z1),
                     Transform_Point(s.transform, x2, y2, z2), s.material});
}

void Scene_Material(int number) {
  Scene_Store& s = store();
  if (number >= 1 && number <= static_cast<int>(s.materials.size())) s.material = number;
}

// Facets, lines and texts hold the material's number, not its colour, so this recolours those
// already added.
void Scene_Material_Colour(int number, int rgb) {
  Scene_Store& s = store();
  if (number >= 1 && number <= static_cast<int>(s.materials.size()))
    s.materials[static_cast<std::size_t>(number - 1)] = rgb;
}

void Scene_Edge_Colour(int rgb) { store().edge_colour = rgb; }

void Scene_Reset_Transform() { store().transform = identity(); }

// Turns are right-handed: 90 degrees about axis 3 takes (1, 0, 0) to (0, 1, 0).
void Scene_Rotate(int axis, double degrees) {
  double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  Matrix4 m = identity();
  if (axis == 1) {
    m[5] = c, m[6] = -s, m[9] = s, m[10] = c;
  } else if (axis == 2) {
    m[0] = c, m[2] = s, m[8] = -s, m[10] = c;
  } else if (axis == 3) {
    m[0] = c, m[1] = -s, m[4] = s, m[5] = c;
  } else {
    return;
  }
  post(m);
}

void Scene_Translate(double x, double y, double z) {
  Matrix4 m = identity();
  m[3] = x, m[7] = y, m[11] = z;
  post(m);
}

void Scene_Scale(double x, double y, double z) {
  Matrix4 m = identity();
  m[0] = x, m[5] = y, m[10] = z;
  post(m);
}

void Scene_Revolve(std::span<const double> radii, std::span<const double> positions,
                   int segments) {
  Scene_Store& s = store();
  std::size_t n = std::min(radii.size(), positions.size());
  if (n < 2 || segments < 3) return;
  int base = static_cast<int>(s.x.size());
  std::size_t needed = n * static_cast<std::size_t>(segments);
  // Both limits are checked before anything is added, so no partial solid is left: 3 radii in 8
  // segments need 24 vertices and 16 facets.
  if (static_cast<int>(s.x.size() + needed) > s.max_vertices ||
      static_cast<int>(s.facets.size() + (n - 1) * static_cast<std::size_t>(segments)) > s.max_facets) {
    s.overflow = true;
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < segments; ++k) {
      double a = 2 * std::numbers::pi * k / segments;
      auto p = Transform_Point(s.transform, radii[i] * std::cos(a), positions[i], radii[i] * std::sin(a));
      s.x.push_back(p[0]);
      s.y.push_back(p[1]);
      s.z.push_back(p[2]);
    }
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (int k = 0; k < segments; ++k) {
      int k2 = (k + 1) % segments;
      int a = base + static_cast<int>(i) * segments;
      int b = a + segments;
      Scene_Facet f;
      f.material = s.material;
      // Positions count from 0 here. With base 0 and 4 segments, the last facet of the first band
      // is {3, 0, 4, 7}: k2 wraps to 0 and closes the ring.
      f.vertices = {a + k, a + k2, b + k2, b + k};
      s.facets.push_back(std::move(f));
    }
}

void Scene_Text_Add(std::string_view text, int style, int justify) {
  Scene_Store& s = store();
  if (parts_used(s) >= s.max_parts) {
    s.overflow = true;
    return;
  }
  s.texts.push_back({std::string(text), style, justify, s.transform, s.material});
}

Scene_Counts Scene_Count() {
  const Scene_Store& s = store();
  return {static_cast<int>(s.x.size()), static_cast<int>(s.facets.size()), s.max_vertices,
          s.max_facets};
}

void Scene_Draw(const Scene_View& view) {
  const Scene_Store& s = store();
  Record("scene_draw",
         {static_cast<int>(view.render), static_cast<int>(s.x.size()),
          static_cast<int>(s.facets.size()), Drawing_Target_Handle()});
  if (Kit().backend.scene_draw) Kit().backend.scene_draw(Drawing_Target_Handle(), view);
}

}  // namespace guikit
