// The surface of a zone of the map: the mesh of its intensities in the 3-D
// store, and the view of it with its own message loop (the left button turns
// it, the wheel moves the eye nearer or farther).
#include <algorithm>
#include <cmath>
#include <limits>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/scene3d.h"
#include "orbelin/messages/message_windows.h"
#include "plotter/detector2d/detector2d.h"

namespace plotter::detector2d {

namespace {

// Column and row limits, both ends included. An end below its start means that no cell is left.
struct Zone_Cells {
  int c1 = 0, c2 = 0, r1 = 0, r2 = 0;
};

// The zone of Zoom_Box in image indices (from 1), cut to the image.
Zone_Cells zone_cells(const Detector2D_State& d) {
  const int nc = d.Reciprocal_View ? static_cast<int>(d.Image_X.size()) : d.Det_Nx;
  const int nr = d.Reciprocal_View ? static_cast<int>(d.Image_Y.size()) : d.Det_Ny;
  Zone_Cells z;
  if (d.Reciprocal_View && !d.Image_X.empty() && !d.Image_Y.empty()) {
    // Node coordinates to node indices of the plane shown.
    auto index = [](const std::vector<float>& q, float v) {
      // Takes the first node not below v, which needs ascending axes. On 0, 0.5, 1 the value 0.5
      // gives 2 and 0.6 gives 3; 1.2 gives 4, one past the end, which the cut below brings back to
      // 3 for an upper limit.
      return static_cast<int>(std::lower_bound(q.begin(), q.end(), v) - q.begin()) + 1;
    };
    z = {index(d.Image_X, d.Zoom_Box[0]), index(d.Image_X, d.Zoom_Box[1]),
         index(d.Image_Y, d.Zoom_Box[2]), index(d.Image_Y, d.Zoom_Box[3])};
  } else {
    z = {static_cast<int>(std::lround(d.Zoom_Box[0])), static_cast<int>(std::lround(d.Zoom_Box[1])),
         static_cast<int>(std::lround(d.Zoom_Box[2])), static_cast<int>(std::lround(d.Zoom_Box[3]))};
  }
  // Starts are only raised and ends only lowered. A zone wholly beyond the image therefore ends up
  // with its end below its start, and the vertex loops in build_mesh do not run.
  z.c1 = std::max(1, z.c1);
  z.c2 = std::min(z.c2, nc);
  z.r1 = std::max(1, z.r1);
  z.r2 = std::min(z.r2, nr);
  return z;
}

// Builds the vertices and, for a zone of at least three intervals each way,
// the facets; false (with the message) for a smaller zone.
bool build_mesh(const Detector2D_State& d, const Zone_Cells& z, double cx, double cy) {
  const int nc = static_cast<int>(d.Image_X.size());
  std::vector<double> x, y, h;
  for (int r = z.r1; r <= z.r2; ++r)
    for (int c = z.c1; c <= z.c2; ++c) {
      // Turns indices from 1 into an offset from 0: with ten columns, row 2 and column 3 give 12.
      // An offset past the stored counts gets height 0, so the grid of vertices stays complete.
      const std::size_t k = static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nc) + (c - 1);
      x.push_back(c - cx);
      y.push_back(r - cy);
      h.push_back(k < d.Image_Counts.size() ? d.Image_Counts[k] : 0.0);
    }
  // Counts intervals, not points: columns 1 to 4 and rows 1 to 4 make 16 vertices and 9 facets.
  // The inner limits stop a reversed range from giving a negative factor, and the setup call is
  // given at least one of each.
  const int cells = std::max(z.c2 - z.c1, 0) * std::max(z.r2 - z.r1, 0);
  guikit::Scene_Setup(std::max<int>(static_cast<int>(x.size()), 1), std::max(cells, 1), 1);
  guikit::Scene_Reset_Transform();
  guikit::Scene_Vertices(x, y, h);
  // Columns 1 to 3 are only two intervals and are refused. The vertices have been handed over by
  // then, but no facets.
  if (std::abs(z.c2 - z.c1) < 3 || std::abs(z.r2 - z.r1) < 3) {
    orbelin::messages::Info_Message_Box("You need to increase the zone to PLOT");
    return false;
  }
  const int row = z.c2 - z.c1 + 1;
  guikit::Scene_Material(1);
  for (int r = 0; r < z.r2 - z.r1; ++r)
    for (int c = 0; c < z.c2 - z.c1; ++c) {
      // Vertex numbers start at 1 and follow the order of the pushes above. With four vertices to
      // a row, r = 1 and c = 2 give the corners 7, 8, 12, 11, which run round the cell so that its
      // edges do not cross.
      const int v = r * row + c + 1;
      const int corners[4] = {v, v + 1, v + row + 1, v + row};
      guikit::Scene_Facet_Add(corners);
    }
  guikit::Scene_Material_Colour(1, guikit::Rgb(0, 0, 255));
  return true;
}

using Rotation = std::array<std::array<double, 3>, 3>;

// Returns the new turn multiplied onto the left of m, so it acts after the turns already gathered
// in m. Axis 1 turns about x, any other value about y.
Rotation rotate(const Rotation& m, int axis, double degrees) {
  const double a = degrees * std::acos(-1.0) / 180.0, c = std::cos(a), s = std::sin(a);
  Rotation r{};
  r[0][0] = r[1][1] = r[2][2] = 1;
  const int i = axis == 1 ? 1 : 0, j = axis == 1 ? 2 : 2;  // about x: y-z plane; about y: x-z plane
  r[i][i] = c;
  r[j][j] = c;
  r[i][j] = axis == 1 ? -s : s;
  r[j][i] = axis == 1 ? s : -s;
  Rotation out{};
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q)
      for (int k = 0; k < 3; ++k) out[p][q] += r[p][k] * m[k][q];
  return out;
}

// The mesh stays still and the eye moves: it sits along the third row of rot, at (0, 0, distance)
// for the identity. That row keeps unit length under rotation, so turning does not change the
// distance.
void render(const Detector2D_State& d, double distance, const Rotation& rot) {
  guikit::Select_Target(d.Win2D_GL);
  guikit::Scene_View view;
  view.eye = {distance * rot[2][0], distance * rot[2][1], distance * rot[2][2]};
  guikit::Scene_Draw(view);
}

}  // namespace

// Gives -1 when the mesh was built and 0 when the zone was too small. The zero centre leaves the
// vertices at their image indices, where Surface3D_View shifts them.
int Zone_Mesh3D(Detector2D_State& d) {
  const Zone_Cells z = zone_cells(d);
  return build_mesh(d, z, 0, 0) ? -1 : 0;
}

// Holds control in its own loop until a close request arrives, then closes the window and makes
// the graph the target again.
void Surface3D_View(Plotter_State&, Detector2D_State& d) {
  if (d.Win2D_GL <= 0 || !guikit::Window_Open(d.Win2D_GL)) return;
  guikit::Select_Target(d.Win2D_GL);
  const double width = std::max(guikit::Window_Size(d.Win2D_GL).width, 1);
  // A drag across the full width makes half a turn: at 600 pixels each pixel is 0.3 degrees. The
  // width is read once, so a later resize leaves the step as it is.
  const double step = 180.0 / width;
  const Zone_Cells z = zone_cells(d);
  // The eye looks at the centre of the zone.
  const double cx = d.Zoom_Box[0] + (d.Zoom_Box[1] - d.Zoom_Box[0]) * 0.5;
  const double cy = d.Zoom_Box[2] + (d.Zoom_Box[3] - d.Zoom_Box[2]) * 0.5;
  if (!build_mesh(d, z, cx, cy)) {
    guikit::Select_Target(d.Win2D_Graph);
    return;
  }
  double zmax = -std::numeric_limits<double>::max();
  // The peak of the whole image, not of the zone alone, sets the first distance: a peak of 50 puts
  // the eye at 150.
  for (float v : d.Image_Counts) zmax = std::max<double>(zmax, v);
  double distance = 3 * zmax;
  Rotation rot{};
  rot[0][0] = rot[1][1] = rot[2][2] = 1;
  d.View3D_Distance = distance;
  render(d, distance, rot);
  bool rotating = false;
  guikit::Point last{};
  auto pixels = [&](const guikit::Event& e) {
    // The conversion depends on the selected target, so the window of the event is selected first.
    guikit::Select_Target(e.window);
    return guikit::Units_To_Pixel(e.x, e.y);
  };
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    switch (e.kind) {
      case guikit::Event_Kind::Mouse_Down:
        if (e.values[0] == 1) {
          rotating = true;
          guikit::Report_Events(guikit::Event_Kind::Mouse_Up, true);
          last = pixels(e);
        } else if (e.values[0] == 4 || e.values[0] == 5) {
          // Button values 4 and 5 are the wheel. Each notch moves the eye by 5, and the limits
          // hold at the ends: from 12 a notch inwards stops at 10.
          distance = e.values[0] == 4 ? std::max(distance - 5, 10.0) : std::min(distance + 5, 500.0);
          render(d, distance, rot);
        }
        break;
      case guikit::Event_Kind::Mouse_Up:
        if (e.values[0] == 1) rotating = false;
        break;
      case guikit::Event_Kind::Mouse_Move:
        if (rotating) {
          const guikit::Point p = pixels(e);
          // Sideways movement turns about y first, then vertical movement about x. At 0.3 degrees
          // a pixel, 50 pixels to the left add 15 degrees about y.
          rot = rotate(rotate(rot, 2, (last.x - p.x) * step), 1, (p.y - last.y) * step);
          // Each move adds only the path since the previous one; without this update the earlier
          // part of the drag would be applied again.
          last = p;
          render(d, distance, rot);
        }
        break;
      case guikit::Event_Kind::Expose:
      case guikit::Event_Kind::Resize:
        render(d, distance, rot);
        break;
      default:
        break;
    }
    d.View3D_Distance = distance;
  }
  if (d.Win2D_GL > 0) guikit::Close_Window(d.Win2D_GL);
  // With -1 stored, the check at the top of this function turns away a further call until a new
  // window is set.
  d.Win2D_GL = -1;
  guikit::Select_Target(d.Win2D_Graph);
}

}  // namespace plotter::detector2d
