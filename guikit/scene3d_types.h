#pragma once
// The records of the 3-D store of scene3d.h, shared with the kit's model
// (backend.h).  Programs include scene3d.h.
#include <array>
#include <string>
#include <vector>

namespace guikit {

enum class Render {
  Wireframe, Hidden_Lines, Solid, Lit_Flat, Lit_Gouraud, Lit_Phong
};

using Matrix4 = std::array<double, 16>;  // row-major

struct Scene_Facet {
  std::vector<int> vertices{};  // 0-based positions in Scene_Store::x, y, z
  int material = 1;
};
struct Scene_Line {
  std::array<double, 3> from{}, to{};
  int material = 1;
};
struct Scene_Text {
  std::string text{};
  int style = 0;
  int justify = 0;  // 0 left, 1 centred, 2 right
  Matrix4 transform{};  // from the text's frame (1 unit high) to the scene
  int material = 1;
};

struct Scene_Store {
  int max_vertices = 0, max_facets = 0, max_parts = 0;
  std::vector<double> x, y, z{};
  std::vector<Scene_Facet> facets{};
  std::vector<Scene_Line> lines{};
  std::vector<Scene_Text> texts{};
  std::vector<int> materials = std::vector<int>(16, 0xC0C0C0);  // RGB by number, from 1
  int material = 1;
  int edge_colour = 0;
  Matrix4 transform{};
  bool overflow = false;  // something did not fit the sizes given to Scene_Setup
};

struct Scene_View {
  std::array<double, 3> eye{0, 0, 20}, light{0, 10, 10};
  Render render = Render::Lit_Gouraud;
  int background = 0xC0C0C0;
};

}  // namespace guikit
