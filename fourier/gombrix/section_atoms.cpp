/*
 * Collects the atom positions near the current section or plane and draws each as a filled disc
 * with its label. Section_Atoms expands the atom list on first use, tests lattice translations of
 * the atoms against a three-axis window and hands the hits to Draw_Section_Atoms as plot
 * positions. The window is in fractions for an axis section but in the plane's own rotated frame
 * in plane mode, so both share one loop with different units.
 */
#include "fourier/gombrix/section_atoms.h"

#include <algorithm>
#include <cmath>

#include "fourier/gombrix/sections.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

namespace {

constexpr double T = Section_Tolerance;

// The tolerance widens the upper bound alone; the lower bound is exact.
bool Inside(double x, double low, double high) { return x >= low && x <= high + T; }

}  // namespace

std::vector<Section_Atom> Section_Atoms(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  // The expanded list is reused while the flag is set, so a change to m.atoms or m.spg shows up
  // only once the flag is cleared.
  if (!v.atoms_expanded) {
    orbelin::crystal::Atoms_In_Cell(m.spg, m.atoms, g.expanded_atoms, true);
    v.atoms_expanded = true;
  }
  const Section_Axes ax = Axes_Of(v.section_axis);
  const bool oblique = !v.plane_mode && m.oblique[static_cast<std::size_t>(std::clamp(v.section_axis, 1, 3) - 1)];
  const int layer = Current_Layer(v);
  // The window along the section's axes (or the plane's), lower and upper.
  std::array<double, 3> low{}, high{};
  if (v.plane_mode) {
    low = {v.plane_u_from, v.plane_v_from, v.plane_offset - 0.1};
    high = {v.plane_u_to, v.plane_v_to, v.plane_offset + 0.1};
  } else {
    low[static_cast<std::size_t>(ax.h)] = v.h_min, high[static_cast<std::size_t>(ax.h)] = v.h_max;
    low[static_cast<std::size_t>(ax.v)] = v.v_min, high[static_cast<std::size_t>(ax.v)] = v.v_max;
    if (v.layer_sum) {
      low[static_cast<std::size_t>(ax.s)] = v.sum_from, high[static_cast<std::size_t>(ax.s)] = v.sum_to;
    } else {
      // One layer step to either side: with s_min 0, step 0.25 and layer 2 the window runs from 0
      // to 0.5.
      low[static_cast<std::size_t>(ax.s)] = v.s_min + (layer - 2) * v.s_step;
      high[static_cast<std::size_t>(ax.s)] = v.s_min + layer * v.s_step;
    }
  }
  std::array<int, 3> t_from{-1, -1, -1}, t_to{1, 1, 1};
  if (!v.plane_mode)
    for (std::size_t a = 0; a < 3; ++a) {
      // Limits 0 to 1 give translations -1 to 1, so an atom at x = 0 is also found at x = 1.
      t_from[a] = static_cast<int>(std::lround(m.limits[2 * a])) - 1;
      t_to[a] = static_cast<int>(std::lround(m.limits[2 * a + 1]));
    }
  std::vector<Section_Atom> out;
  for (int i = 0; i < g.expanded_atoms.Count; ++i) {
    const auto& atom = g.expanded_atoms.Atoms[static_cast<std::size_t>(i)];
    if (!v.peaks_shown && orbelin::text::Upper_Case(atom.Label.substr(0, 2)) == "PK") continue;
    for (int tx = t_from[0]; tx <= t_to[0]; ++tx)
      for (int ty = t_from[1]; ty <= t_to[1]; ++ty)
        for (int tz = t_from[2]; tz <= t_to[2]; ++tz) {
          const Vec3D p{atom.X[0] + tx, atom.X[1] + ty, atom.X[2] + tz};
          Vec3D q = p;
          if (v.plane_mode) q = View_Rotate_ZY(v, Map_Frac_To_Cart(m, p));
          bool inside = true;
          for (std::size_t a = 0; a < 3 && inside; ++a) inside = Inside(q[a], low[a], high[a]);
          if (!inside) continue;
          Section_Atom s;
          double d = 0;
          if (v.plane_mode) {
            s.x = q[0], s.y = q[1];
            d = q[2] - v.plane_offset;
          } else {
            // The window test used fractions even for an oblique section; the Cartesian conversion
            // is for the plot position alone.
            const Vec3D c = oblique ? Map_Frac_To_Cart(m, p) : p;
            s.x = c[static_cast<std::size_t>(ax.h)], s.y = c[static_cast<std::size_t>(ax.v)];
            // Measured from the current layer even under a layer sum: z = 0.375 against layer 2 at
            // 0.25 gives 0.125, coloured as above.
            d = p[static_cast<std::size_t>(ax.s)] - v.s_min - (layer - 1) * v.s_step;
          }
          s.colour = std::fabs(d) <= T ? Palette_Atom_On : d < 0 ? Palette_Atom_Below : Palette_Atom_Above;
          s.label = std::string(orbelin::text::Trim_Right(atom.Label.substr(0, 20)));
          out.push_back(std::move(s));
        }
  }
  return out;
}

void Draw_Section_Atoms(Gombrix& g) {
  for (const Section_Atom& a : Section_Atoms(g)) {
    const guikit::Point p = guikit::Units_To_Pixel(a.x, a.y);
    // Fifteen pixels turned into plot units, so the disc keeps its pixel radius when the plot
    // scale changes.
    const double radius = std::fabs(guikit::Pixel_To_Units(p.x + 15, p.y).x - a.x);
    guikit::Set_Fill(guikit::Fill::Solid);
    guikit::Set_Colour_Index(a.colour);
    guikit::Draw_Circle(a.x, a.y, radius);
    guikit::Set_Fill(guikit::Fill::Outline);
    guikit::Set_Colour_Index(Palette_Foreground);
    guikit::Draw_Text(a.x, a.y, a.label);
  }
}

}  // namespace fourier::gombrix
