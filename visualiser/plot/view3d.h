#pragma once
// The 3-D display: the reciprocal-lattice points (or the measured spots) as
// discs coloured by intensity in an orthographic view drawn back to front,
// the axes of the first cell and the grids of up to three cells, drawn into
// an off-screen bitmap and shown in one copy.  A point (x, y, z) is drawn at
// ((Shift_3D x + x) s, (Shift_3D y + y) s) with s = Plot_Scale; z orders the
// drawing only.
#include "orbelin/math/arrays.h"
#include "visualiser/state/quendra_state.h"

namespace visualiser::plot {

// Draws the picture into Bitmap_3D (made at the window's size when there is
// none) in the window's units, then copies it into the window.
void DRAW_PLOT_3D(state::Quendra_State& st);
// The axes a*, b*, c* of cell c (from 1) as turned for drawing; then
// GET_ROTCELL.
void PLOT_SYSTEM_3D(state::Quendra_State& st, int c);
// The grid of cell c (from 1) over its Cell_Range.
void PLOT_RECCELL_3D(const state::Quendra_State& st, int c);
// Rot_Matrix: the turn of the reciprocal-lattice points since the cells were
// built; Base_Matrix: the same of the drawn first cell (with its zoom).
void GET_ROTMAT(state::Quendra_State& st);
void GET_ROTCELL(state::Quendra_State& st);

}  // namespace visualiser::plot
