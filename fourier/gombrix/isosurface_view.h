#pragma once
// The isosurface view of the plot window (view mode 4): the surface where the
// density crosses one level in units of the map's standard deviation, seen
// along z and shaded by depth, with an optional cluster of atoms drawn as
// sticks from the atom-cluster file; its level and limits dialogs, its
// initialisation and the turning and zooming of the scene with the mouse.
#include <array>
#include <optional>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

inline constexpr int Dialog_Iso_Level = 120, Dialog_Iso_Limits = 121;
inline constexpr int Field_Iso_Sigma = 1256, Field_Iso_Range = 1260, Field_Iso_Centre = 1261;  // 1261..1263

// How a build sets the extent of the view (the 2-D box of the centred
// Cartesian frame).
enum class Iso_Extent {
  Widened,  // from the vertices, widened by 20 % a side, unless a limits box or a cluster holds it
  Exact,    // always: from the vertices, or from the cluster when one is loaded
};

void Enter_Isosurface_View(Gombrix& g);
// Rebuilds the surface over the box (fractions: x from, x to, y from, y to,
// z from, z to; absent: the whole cell), centres it and sets the extent.
void Build_Isosurface(Gombrix& g, const std::optional<std::array<float, 6>>& box, Iso_Extent extent);
void Draw_Iso_View(Gombrix& g);
// The four vertices of a quadrilateral in the turn about their centre, so
// that its sides do not cross.
void Convex_Order(std::array<double, 4>& x, std::array<double, 4>& y);
// Reads the atom-cluster file of the current input file (its name followed
// by ".enl"), when it has at least two lines.
void Read_Enl_File(Gombrix& g);
// Turns every vertex and atom position by the accumulated rotation.
void Rotate_Iso_Scene(Gombrix& g);
// The cluster's Cartesian positions again from its fractional ones, centred,
// with the box around them.
void Reset_Iso_Atoms(Gombrix& g);

// The commands of view mode 4.
void Define_Iso_Level(Gombrix& g);
void Define_Iso_Limits(Gombrix& g);
void Init_Iso_Graphics(Gombrix& g);
// A mouse move at a window position (fractions of the window): a drag
// across the whole view turns the scene by 45 degrees.
void Iso_Mouse_Move(Gombrix& g, double x, double y);

}  // namespace fourier::gombrix
