#pragma once
// The 3-D store: vertices, facets, solids of revolution, lines and texts
// with their materials, built once and drawn as often as the view changes
// into a window of Content::Canvas_3D (or into the open hardcopy).
//
// Geometry is transformed when it is given, by the current model
// transformation: reset to the identity and then post-multiplied by each
// rotation (degrees about axis 1 = x, 2 = y, 3 = z), translation and scaling
// given, so that the last one given acts first on the object.  The y axis is
// up; the eye looks at the origin.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/scene3d_types.h"

namespace guikit {

// Empties the store and sizes it.
void Scene_Setup(int max_vertices, int max_facets, int max_parts);
// Appends vertices (transformed); facets number them from 1 in the order given.
void Scene_Vertices(std::span<const double> x, std::span<const double> y,
                    std::span<const double> z);
// A facet of vertex numbers (from 1; a closing repeat of the first is allowed)
// in the current material.
void Scene_Facet_Add(std::span<const int> vertices);
void Scene_Line_Add(double x1, double y1, double z1, double x2, double y2, double z2);
void Scene_Material(int number);
void Scene_Material_Colour(int number, int rgb);
void Scene_Edge_Colour(int rgb);
void Scene_Reset_Transform();
void Scene_Rotate(int axis, double degrees);
void Scene_Translate(double x, double y, double z);
void Scene_Scale(double x, double y, double z);
// A solid of revolution about the local y axis: radii at positions along it,
// with `segments` facets around.
void Scene_Revolve(std::span<const double> radii, std::span<const double> positions, int segments);
// Text in the local x-y plane, one unit high, justified 0 left, 1 centred,
// 2 right about the local origin.
void Scene_Text_Add(std::string_view text, int style, int justify);

struct Scene_Counts {
  int vertices = 0, facets = 0, max_vertices = 0, max_facets = 0;
};
Scene_Counts Scene_Count();

// Draws the store into the current target as seen from `eye` with the light
// at `light`.
void Scene_Draw(const Scene_View& view);

// The transformation in effect (for tests and renderers).
Matrix4 Scene_Transform();
std::array<double, 3> Transform_Point(const Matrix4& m, double x, double y, double z);

}  // namespace guikit
