/*
 * Builds and draws the isosurface of the Fourier map, together with an optional cluster of atoms
 * and bonds taken from the ".enl" file beside the input file. Atoms are placed first, because
 * their mean becomes the scene centre that the surface is then shifted by; the surface is
 * contoured, made Cartesian and centred, and the drawing projects x and y and shades by z. Mouse
 * turns overwrite these coordinates in place, while the accumulated rotation is kept in the view
 * so that it can be applied again to freshly built ones. The scene centre and the plot extent are
 * shared by atoms and surface, so the order of placing, building, turning and drawing matters.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/isosurface_view.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "fourier/gombrix/section_text.h"
#include "fourier/gombrix/sections.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/contour/isosurface.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::gombrix {

namespace {

namespace gk = guikit;

// Also sizes the number buffers of Read_Enl_File: three leading numbers and ten bonded rows make
// at most 13 numbers a line.
constexpr int Max_Bonds = 10;

Vec3D To_D(const Vec3F& p) { return {p[0], p[1], p[2]}; }
Vec3F To_F(const Vec3D& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

Mat3F Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Applies a turn to every vertex, every cluster atom and the columns of the
// accumulated rotation.
template <class Turn>
void Turn_Scene(Gombrix& g, Turn turn, bool rotation_too) {
  // The coordinates are replaced, not kept beside the turned ones, so the unturned scene can only
  // be had by placing the cluster and building the surface again.
  Contour_View& v = g.view;
  for (int i = 0; i < v.vertex_count; ++i) {
    auto& p = v.vertex[static_cast<std::size_t>(i)];
    // Only the first three components are turned; the fourth carries the polygon code that
    // Draw_Iso_View reads and must stay as it is.
    const Vec3D q = turn(Vec3D{p[0], p[1], p[2]});
    p[0] = static_cast<float>(q[0]), p[1] = static_cast<float>(q[1]), p[2] = static_cast<float>(q[2]);
  }
  if (v.enl_loaded)
    for (auto& a : g.cluster) a.cart = To_F(turn(To_D(a.cart)));
  // Turning each column puts the new turn on the left of the matrix, so it holds the product of
  // the turns made so far. Callers pass false when the matrix already contains the turn, or when
  // the change is a scaling that would spoil it as a rotation.
  if (rotation_too) {
    Mat3F& r = v.rotation;
    for (int c = 0; c < 3; ++c) {
      const Vec3D q = turn(Vec3D{r[0][c], r[1][c], r[2][c]});
      for (int k = 0; k < 3; ++k) r[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] = static_cast<float>(q[static_cast<std::size_t>(k)]);
    }
  }
}

// The extent from points' x and y, widened by `margin` of each width on
// both sides.  Without points the extent stays (a unit box when it has none).
template <class Points>
void Extent_From(Contour_View& v, const Points& points, double margin) {
  if (points.empty()) {
    // The comparisons are negated so that a limit that is not a number also counts as no extent.
    if (!(v.x_max > v.x_min) || !(v.y_max > v.y_min)) v.x_min = v.y_min = -1, v.x_max = v.y_max = 1;
    return;
  }
  double x0 = points[0][0], x1 = x0, y0 = points[0][1], y1 = y0;
  for (const auto& p : points) {
    x0 = std::min<double>(x0, p[0]), x1 = std::max<double>(x1, p[0]);
    y0 = std::min<double>(y0, p[1]), y1 = std::max<double>(y1, p[1]);
  }
  // With a margin of 0.2, points from 2 to 6 give a width of 4 and an extent from 1.2 to 6.8.
  // Points that share one x give equal limits; Draw_Iso_View allows for that.
  const double wx = margin * std::fabs(x1 - x0), wy = margin * std::fabs(y1 - y0);
  v.x_min = x0 - wx, v.x_max = x1 + wx, v.y_min = y0 - wy, v.y_max = y1 + wy;
}

std::vector<Vec3D> Vertex_Points(const Contour_View& v) {
  std::vector<Vec3D> p;
  p.reserve(static_cast<std::size_t>(v.vertex_count));
  for (int i = 0; i < v.vertex_count; ++i) {
    const auto& q = v.vertex[static_cast<std::size_t>(i)];
    p.push_back({q[0], q[1], q[2]});
  }
  return p;
}

std::vector<Vec3D> Atom_Points(const Gombrix& g) {
  std::vector<Vec3D> p;
  for (const auto& a : g.cluster) p.push_back(To_D(a.cart));
  return p;
}

// The cluster's Cartesian positions from its fractional ones, centred on
// their mean, and the box around them (steps 4 and 5 of the reading).
void Place_Cluster(Gombrix& g) {
  Contour_View& v = g.view;
  if (g.cluster.empty()) return;
  Vec3D centre{};
  for (auto& a : g.cluster) {
    // The positions are worked out from the fractional ones each time, which drops every turn and
    // scaling made since.
    Vec3D c = Map_Frac_To_Cart(g.map, To_D(a.frac));
    for (double& x : c)
      if (std::fabs(x) <= 1.0e-4) x = 0;
    a.cart = To_F(c);
    for (int k = 0; k < 3; ++k) centre[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)];
  }
  for (double& x : centre) x /= static_cast<double>(g.cluster.size());
  for (auto& a : g.cluster)
    for (int k = 0; k < 3; ++k)
      a.cart[static_cast<std::size_t>(k)] -= static_cast<float>(centre[static_cast<std::size_t>(k)]);
  // Build_Isosurface subtracts this same centre from the vertices, which keeps the surface in
  // register with the atoms; the cluster therefore has to be placed before the surface is built.
  v.scene_centre = To_F(centre);
  Extent_From(v, Atom_Points(g), 0.2);
}

}  // namespace

void Read_Enl_File(Gombrix& g) {
  const std::string name = std::string(orbelin::text::Trim(g.map.input_file)) + ".enl";
  const int lines = orbelin::text::Count_File_Lines(name);
  if (lines < 2) return;
  orbelin::text::Text_Input in(name);
  if (!in) return;
  // One line is set aside for a heading, so a file of 12 lines gives 11 rows. Reading ends when
  // the rows are filled or the text runs out.
  g.cluster.assign(static_cast<std::size_t>(lines - 1), Cluster_Atom{});
  const auto& atoms = g.map.atoms;
  const auto& ops = g.map.spg.Sym_Op;
  std::size_t row = 0;
  std::string line;
  while (row < g.cluster.size() && orbelin::text::Read_Text_Line(in, line)) {
    if (!line.empty() && line[0] == '!') continue;
    std::array<float, 3 + Max_Bonds> reals{};
    std::array<int, 3 + Max_Bonds> numbers{};
    int count = 0;
    orbelin::text::GETNUM(line, reals, numbers, count);
    Cluster_Atom& a = g.cluster[row++];
    // A line "3 2 2 5 7" means atom 3 moved by operator 2, with two bonds, to rows 5 and 7. With
    // "3 2 4 5 7" the bond count is cut to the 2 numbers present, and "3 2" gives none.
    a.atom = count >= 1 ? numbers[0] : 0;
    const int op = count >= 2 ? numbers[1] : 0;
    // Bonds beyond the ten a row holds, or beyond the numbers given, are
    // not kept; references outside the atom or operator lists leave the
    // row at the origin.
    a.bonds = std::clamp(count >= 3 ? numbers[2] : 0, 0, std::min(Max_Bonds, std::max(count - 3, 0)));
    // Bonded numbers count the rows of the cluster from 1, not the atoms of the map; they are
    // checked against the cluster when drawn, as later rows are not yet read here.
    for (int b = 0; b < a.bonds; ++b) a.bonded[static_cast<std::size_t>(b)] = numbers[static_cast<std::size_t>(3 + b)];
    if (a.atom >= 1 && a.atom <= static_cast<int>(atoms.Atoms.size()) && op >= 1 && op <= static_cast<int>(ops.size()))
      a.frac = orbelin::symmetry::Apply_Sym_Op(ops[static_cast<std::size_t>(op - 1)],
                                               atoms.Atoms[static_cast<std::size_t>(a.atom - 1)].X);
  }
  Place_Cluster(g);
  // From here on Build_Isosurface leaves the centre to the cluster instead of taking the mean of
  // the vertices.
  g.view.enl_loaded = true;
}

// Brings the atoms back to their unturned places and also resets the scene centre and extent, so
// the surface has to be rebuilt afterwards to match.
void Reset_Iso_Atoms(Gombrix& g) { Place_Cluster(g); }

void Rotate_Iso_Scene(Gombrix& g) {
  // Meant for coordinates that have just been rebuilt: calling it on a scene already turned would
  // apply the rotation twice. The matrix itself is left alone, since it already holds this turn.
  const Mat3F r = g.view.rotation;
  Turn_Scene(
      g,
      [&](const Vec3D& p) {
        Vec3D q{};
        for (std::size_t i = 0; i < 3; ++i) q[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2];
        return q;
      },
      false);
}

void Build_Isosurface(Gombrix& g, const std::optional<std::array<float, 6>>& box, Iso_Extent extent) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  v.vertex.resize(static_cast<std::size_t>(Iso_Capacity));
  // The level is given in sigmas above the mean density: 3 sigmas with a sigma of 0.5 and a mean
  // of 0.1 contour at 1.6.
  const float level = v.iso_sigma * m.rho_sigma + m.rho_mean;
  std::array<int, 1> counts{};
  v.vertex_count = 0;
  // A map without points gives no vertices, and the steps below then leave the centre unchanged.
  if (m.rho.nx > 0 && m.rho.ny > 0 && m.rho.nz > 0) {
    const auto result = orbelin::contour::Calc_Isosurface(m.rho, m.grid, std::span<const float>(&level, 1), "TT", counts,
                                                          v.vertex, box, std::nullopt, Iso_Capacity);
    v.vertex_count = result.total;
  }
  Vec3D mean{};
  for (int i = 0; i < v.vertex_count; ++i) {
    auto& p = v.vertex[static_cast<std::size_t>(i)];
    // The contouring leaves fractional coordinates in the buffer; they become Cartesian in place,
    // and the fourth component is not touched.
    const Vec3D c = Map_Frac_To_Cart(m, Vec3D{p[0], p[1], p[2]});
    p[0] = static_cast<float>(c[0]), p[1] = static_cast<float>(c[1]), p[2] = static_cast<float>(c[2]);
    for (int k = 0; k < 3; ++k) mean[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)];
  }
  // Without vertices the centre stays where it was.
  if (!v.enl_loaded && v.vertex_count > 0) {
    for (double& x : mean) x /= v.vertex_count;
    v.scene_centre = To_F(mean);
  }
  // The centre is subtracted only after the whole mean is known. With a cluster it is the value
  // set by Place_Cluster or Define_Iso_Limits.
  for (int i = 0; i < v.vertex_count; ++i)
    for (int k = 0; k < 3; ++k) v.vertex[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] -= v.scene_centre[static_cast<std::size_t>(k)];
  if (extent == Iso_Extent::Widened) {
    // A cluster has already set the extent from its atoms, and limits chosen by the user keep
    // theirs, so only a free surface sets it here.
    if (!v.iso_box_set && !v.enl_loaded) Extent_From(v, Vertex_Points(v), 0.2);
  } else {
    Extent_From(v, v.enl_loaded ? Atom_Points(g) : Vertex_Points(v), 0.0);
  }
}

void Enter_Isosurface_View(Gombrix& g) {
  Contour_View& v = g.view;
  // Entering again while the view is shown does nothing, so the file is not read twice and the
  // present rotation survives.
  if (v.view_mode == 4) return;
  v.view_mode = 4;
  for (int id : {Cmd_Contour_2D, Cmd_Fill_2D, Cmd_Contour_3D}) gk::Menu_Set_Checked(id, false);
  gk::Menu_Set_Checked(Cmd_Isosurface, true);
  for (int id : {Cmd_Next_Axis, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Layer_Sum, Cmd_Simulation, Cmd_Pointer, Cmd_Show_Atoms,
                 Cmd_Export_ASCII, Cmd_Legends, Cmd_Plane, Cmd_Foreground})
    gk::Menu_Set_Enabled(id, false);
  gk::Status_Bar_Text(gk::Main_Window, 1, " ");
  Read_Enl_File(g);
  Build_Isosurface(g, std::nullopt, Iso_Extent::Widened);
  // The coordinates just built are unturned, so the accumulated rotation must start again from the
  // identity.
  v.rotation = Identity();
  gk::Report_Events(gk::Event_Kind::Mouse_Move, true);
  gk::Report_Events(gk::Event_Kind::Mouse_Up, true);
  Draw_Iso_View(g);
}

void Convex_Order(std::array<double, 4>& x, std::array<double, 4>& y) {
  // The four vertices of a quadrilateral of the surface lie on the edges of
  // one grid cube in no fixed turn: taken in the order written, two of its
  // sides can cross and the fill leaves the two wedges between them empty.
  // Ordered by their angle about the centre they bound the quadrilateral.
  const double cx = (x[0] + x[1] + x[2] + x[3]) / 4, cy = (y[0] + y[1] + y[2] + y[3]) / 4;
  std::array<int, 4> order{0, 1, 2, 3};
  std::array<double, 4> angle{};
  // For (0,0), (1,1), (1,0), (0,1) the angles are -135, 45, -45 and 135 degrees, giving the order
  // 0, 2, 1, 3 and so the sides of the square.
  for (std::size_t k = 0; k < 4; ++k) angle[k] = std::atan2(y[k] - cy, x[k] - cx);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return angle[static_cast<std::size_t>(a)] < angle[static_cast<std::size_t>(b)]; });
  // Copies are needed because x and y are overwritten while the new order is still being read from
  // them.
  const std::array<double, 4> x0 = x, y0 = y;
  for (std::size_t k = 0; k < 4; ++k) {
    x[k] = x0[static_cast<std::size_t>(order[k])];
    y[k] = y0[static_cast<std::size_t>(order[k])];
  }
}

void Draw_Iso_View(Gombrix& g) {
  Contour_View& v = g.view;
  const int target = v.view_bitmap > 0 ? v.view_bitmap : gk::Main_Window;
  gk::Select_Target(target);
  gk::Set_Area(0, 0, 1, 1);
  gk::Set_Units(0, 0, 1, 1);
  Set_Map_Font();
  gk::Set_Background(gk::Palette_Colour(Palette_Background));
  gk::Clear_Area();
  const double x0 = v.x_min, y0 = v.y_min;
  // A width or height of zero becomes 1, as with a single atom, so that the units never collapse.
  const double x1 = v.x_max > v.x_min ? v.x_max : v.x_min + 1, y1 = v.y_max > v.y_min ? v.y_max : v.y_min + 1;
  gk::Set_Units(x0, y0, x1, y1);
  v.plot_area = {0, 0, 1, 1};
  // Iso_Mouse_Move converts window positions with this area and these units, so they have to match
  // what was drawn.
  v.plot_units = {x0, y0, x1, y1};
  gk::Set_Colour_Index(Palette_Foreground);
  if (v.enl_loaded) {
    const auto& c = g.cluster;
    std::vector<std::size_t> order(c.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Rows go from the lowest z to the highest, so nearer bonds are drawn over farther ones.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c[a].cart[2] < c[b].cart[2]; });
    for (std::size_t r : order)
      for (int b = 0; b < c[r].bonds; ++b) {
        const int other = c[r].bonded[static_cast<std::size_t>(b)];
        if (other < 1 || other > static_cast<int>(c.size())) continue;
        const Cluster_Atom& o = c[static_cast<std::size_t>(other - 1)];
        // A bond is drawn from its lower end, so one listed by both atoms appears once; at equal z
        // it is merely drawn twice in the same place.
        if (c[r].cart[2] <= o.cart[2]) gk::Draw_Line(c[r].cart[0], c[r].cart[1], o.cart[0], o.cart[1]);
      }
  }
  if (v.vertex_count > 0) {
    // The z range of the whole surface scales the depth shading.
    float z0 = v.vertex[0][2], z1 = z0;
    for (int i = 0; i < v.vertex_count; ++i) {
      z0 = std::min(z0, v.vertex[static_cast<std::size_t>(i)][2]);
      z1 = std::max(z1, v.vertex[static_cast<std::size_t>(i)][2]);
    }
    gk::Set_Fill(gk::Fill::Solid);
    auto polygon = [&](int first, int count) {
      std::array<double, 4> x{}, y{};
      for (int k = 0; k < count; ++k) {
        const auto& p = v.vertex[static_cast<std::size_t>(first + k)];
        x[static_cast<std::size_t>(k)] = p[0], y[static_cast<std::size_t>(k)] = p[1];
      }
      // The order is found anew at each drawing because it depends on the projected x and y, which
      // change with every turn. Three points cannot cross, so triangles are left alone.
      if (count == 4) Convex_Order(x, y);
      gk::Draw_Polygon(std::span<const double>(x.data(), static_cast<std::size_t>(count)),
                       std::span<const double>(y.data(), static_cast<std::size_t>(count)));
    };
    // Polygons of each group code: first vertex and size.  The last four
    // vertices of a group of code 5 or 6 bound one quadrilateral of the
    // surface (drawn as a triangle and a line it left a hole).
    for (int i = 0; i < v.vertex_count;) {
      // The code is stored as a float in the group's first vertex, hence the rounding.
      const int code = static_cast<int>(std::lround(v.vertex[static_cast<std::size_t>(i)][3]));
      // Vertices per code, with index 0 unused: code 3 is a triangle and a quadrilateral, 3 + 4 =
      // 7, and code 4 is two triangles and a quadrilateral, 3 + 3 + 4 = 10.
      static constexpr int Sizes[] = {0, 3, 4, 7, 10, 4, 7};
      // An unknown code, or a group running past the last vertex, is passed over one vertex at a
      // time, so no polygon reads beyond the count.
      if (code < 1 || code > 6 || i + Sizes[code] > v.vertex_count) {
        ++i;
        continue;
      }
      // The whole group takes one shade, from the z of its first vertex.
      gk::Set_Colour_Index(Depth_Shade_Index(v.vertex[static_cast<std::size_t>(i)][2], z0, z1));
      switch (code) {
        case 1: polygon(i, 3); break;
        case 2:
        case 5: polygon(i, 4); break;
        case 3:
        case 6: polygon(i, 3), polygon(i + 3, 4); break;
        case 4: polygon(i, 3), polygon(i + 3, 3), polygon(i + 6, 4); break;
        default: break;
      }
      i += Sizes[code];
    }
    gk::Set_Fill(gk::Fill::Outline);
  }
  gk::Set_Colour_Index(Palette_Foreground);
  gk::Select_Target(gk::Main_Window);
  if (target != gk::Main_Window) gk::Bitmap_Put(target, gk::Main_Window);
}

// The isosurface level dialog, declared once.
void Declare_Iso_Level_Dialog() {
  if (!gk::Dialog_Description(Dialog_Iso_Level)) {
    gk::Dialog_Spec d{Dialog_Iso_Level, "IsoSurface Level", 0, 0, {}};
    d.controls.push_back({.id = Field_Iso_Sigma, .kind = gk::Control::Real, .label = "Sigma Level:", .format = "(F4.1)"});
    d.controls.push_back({.id = 1, .kind = gk::Control::Push_Button, .label = "OK"});
    d.controls.push_back({.id = 2, .kind = gk::Control::Push_Button, .label = "Cancel"});
    gk::Define_Dialog(d);
  }
}

void Define_Iso_Level(Gombrix& g) {
  Contour_View& v = g.view;
  Declare_Iso_Level_Dialog();
  gk::Dialog_Load(Dialog_Iso_Level);
  gk::Put_Real(Field_Iso_Sigma, v.iso_sigma, "(F4.1)");
  // Starts as the present level, so Cancel or an unreadable field counts as no change and ends at
  // the comparison below.
  float sigma = v.iso_sigma;
  if (gk::Dialog_Show(gk::Dialog_Mode::Modal) == 1) {
    gk::Info_Error();
    const double read = gk::Get_Real(Field_Iso_Sigma);
    if (gk::Info_Error() == gk::Error_None) sigma = static_cast<float>(read);
  }
  gk::Dialog_Unload(Dialog_Iso_Level);
  if (std::fabs(sigma - v.iso_sigma) < 1.0e-4f) return;
  v.iso_sigma = sigma;
  // Atoms and surface must both be back in their unturned state before Rotate_Iso_Scene; without
  // this reset the atoms would be turned a second time and leave the surface.
  if (v.enl_loaded) Reset_Iso_Atoms(g);
  Build_Isosurface(g, std::nullopt, Iso_Extent::Widened);
  Rotate_Iso_Scene(g);
  Draw_Iso_View(g);
}

// The isosurface limits dialog, declared once.
void Declare_Iso_Limits_Dialog() {
  if (!gk::Dialog_Description(Dialog_Iso_Limits)) {
    gk::Dialog_Spec d{Dialog_Iso_Limits, "IsoSurface Limits", 0, 0, {}};
    const char* labels[] = {"x/a", "y/b", "z/c"};
    for (int k = 0; k < 3; ++k)
      d.controls.push_back({.id = Field_Iso_Centre + k, .kind = gk::Control::Real, .label = labels[k], .format = "(F8.4)"});
    d.controls.push_back({.id = Field_Iso_Range, .kind = gk::Control::Real, .label = "Range (\xC3\x85)", .format = "(F4.2)"});
    d.controls.push_back({.id = 1, .kind = gk::Control::Push_Button, .label = "OK"});
    d.controls.push_back({.id = 2, .kind = gk::Control::Push_Button, .label = "Cancel"});
    gk::Define_Dialog(d);
  }
}

void Define_Iso_Limits(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  Declare_Iso_Limits_Dialog();
  gk::Dialog_Load(Dialog_Iso_Limits);
  for (int k = 0; k < 3; ++k) gk::Put_Real(Field_Iso_Centre + k, 0.0, "(F8.4)");
  gk::Put_Real(Field_Iso_Range, 3.0, "(F4.2)");
  if (gk::Dialog_Show(gk::Dialog_Mode::Modal) != 1) {
    gk::Dialog_Unload(Dialog_Iso_Limits);
    return;
  }
  gk::Info_Error();
  Vec3D centre{};
  for (int k = 0; k < 3; ++k) centre[static_cast<std::size_t>(k)] = gk::Get_Real(Field_Iso_Centre + k);
  const double range = gk::Get_Real(Field_Iso_Range);
  const bool bad = gk::Info_Error() != gk::Error_None;
  gk::Dialog_Unload(Dialog_Iso_Limits);
  if (bad) return;
  std::array<float, 6> box{};
  for (std::size_t k = 0; k < 3; ++k) {
    // The range in ångströms is the full edge of the box, so half of it goes to each side as a
    // fraction of the axis: 3 on an axis of 8 gives 0.1875.
    const double half = m.cell.Lengths[k] > 0 ? range / 2 / m.cell.Lengths[k] : 0.0;
    box[2 * k] = static_cast<float>(centre[k] - half);
    box[2 * k + 1] = static_cast<float>(centre[k] + half);
  }
  v.iso_box_set = true;
  const Vec3D c = Map_Frac_To_Cart(m, centre);
  if (v.enl_loaded && !g.cluster.empty()) {
    Reset_Iso_Atoms(g);
    // The reset atoms are relative to their own mean, still held in the scene centre; adding that
    // mean and taking away the chosen point makes them relative to the point.
    for (auto& a : g.cluster)
      for (std::size_t k = 0; k < 3; ++k) a.cart[k] += static_cast<float>(v.scene_centre[k] - c[k]);
    // With a cluster the box is the span of its fractional coordinates, which replaces the one
    // worked out from the range.
    for (std::size_t k = 0; k < 3; ++k) {
      float low = g.cluster[0].frac[k], high = low;
      for (const auto& a : g.cluster) low = std::min(low, a.frac[k]), high = std::max(high, a.frac[k]);
      box[2 * k] = low, box[2 * k + 1] = high;
    }
  }
  // Set only after the atoms are shifted, since the shift needs the old centre. Without a cluster,
  // Build_Isosurface replaces it by the mean of the vertices when there are some.
  v.scene_centre = To_F(c);
  Build_Isosurface(g, box, Iso_Extent::Exact);
  Draw_Iso_View(g);
}

void Init_Iso_Graphics(Gombrix& g) {
  Contour_View& v = g.view;
  // Cleared before building, so that the extent is again taken from the surface of the whole map.
  v.iso_box_set = false;
  if (v.enl_loaded) Reset_Iso_Atoms(g);
  Build_Isosurface(g, std::nullopt, Iso_Extent::Widened);
  Draw_Iso_View(g);
}

void Iso_Mouse_Move(Gombrix& g, double x, double y) {
  Contour_View& v = g.view;
  // The move in the plot units of the view (positions are kept in the
  // window's units, as the button press stores them).
  const auto& a = v.plot_area;
  const auto& u = v.plot_units;
  // With an area from 0 to 1 and units from -5 to 5, a move of 0.1 gives dx = 1; over a width of
  // 10 that makes ax = 4.5.
  const double dx = a[2] > a[0] ? (x - v.mouse_x) / (a[2] - a[0]) * (u[2] - u[0]) : 0.0;
  const double dy = a[3] > a[1] ? (y - v.mouse_y) / (a[3] - a[1]) * (u[3] - u[1]) : 0.0;
  // Stored whichever button is down, or none, so the next move is measured from here and the scene
  // does not jump.
  v.mouse_x = x, v.mouse_y = y;
  const double wx = v.x_max - v.x_min, wy = v.y_max - v.y_min;
  const double ax = wx > 0 ? 45.0 * dx / wx : 0.0, ay = wy > 0 ? 45.0 * dy / wy : 0.0;
  if (v.mouse_button == 1) {
    if (dx != 0) Turn_Scene(g, [&](const Vec3D& p) { return Rotate_About_Y(p, ax); }, true);
    if (dy != 0) Turn_Scene(g, [&](const Vec3D& p) { return Rotate_About_X(p, -ay); }, true);
    Draw_Iso_View(g);
  } else if (v.mouse_button == 2) {
    if (dx != 0) Turn_Scene(g, [&](const Vec3D& p) { return Rotate_About_Z(p, -ax); }, true);
    if (dy != 0) {
      // Each event scales by a fixed 5 per cent up or down; only the sign of dy counts. The
      // scaling is not recorded, so rebuilding the scene returns it to full size.
      const double s = dy > 0 ? 1.05 : 0.95;
      Turn_Scene(g, [&](const Vec3D& p) { return Vec3D{p[0] * s, p[1] * s, p[2] * s}; }, false);
    }
    Draw_Iso_View(g);
  }
}

}  // namespace fourier::gombrix
