#pragma once
// The 2-D display: one layer of the reciprocal lattice seen along a*, b*,
// c* or a zone axis, with the reciprocal cell grid, the allowed and the
// systematically absent reflections, the intensity circles of the job's
// reflections, the resolution circles, the axis arrows and the caption.  The
// plane's reflections and their plot positions are built before
// (LIST_REFLEC_PLANE); everything is drawn in the units SET_SCALE_LIMITS set.
#include "orbelin/math/arrays.h"
#include "visualiser/state/quendra_state.h"

namespace visualiser::plot {

void DRAW_PLOT(state::Quendra_State& st);

void PLOT_RECCELL_GRID(const state::Quendra_State& st, const orbelin::Vec3F& u1,
                       const orbelin::Vec3F& u2, float d_min);
void PLOT_RECHKL_PLANE(const state::Quendra_State& st);
void PLOT_RECHKLABS_PLANE(const state::Quendra_State& st);
void PLOT_RESOLUTION_CIRCLES(const state::Quendra_State& st);
// Mode 2 keeps observed minus calculated in the work field Aux1 of the job's
// reflections.
void PLOT_INTENSITY_CIRCLES(state::Quendra_State& st, int mode);

// The indices of reflection p of the plane in the displayed layer: the index
// along the view direction replaced by the layer (view directions 1 to 3).
orbelin::Vec3I Layer_Indices(const state::Quendra_State& st, int p);

}  // namespace visualiser::plot
