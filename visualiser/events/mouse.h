#pragma once
// The mouse in the visualiser: in the 2-D display the indices of the
// reflection under the pointer go to the status bar and the left button
// picks a reflection; in the 3-D display a drag turns, shifts or zooms the
// points and the cells by the mouse mode.  The left button drags everything,
// the right button the drawn cells only, the middle button the points and
// the base cells.
#include "orbelin/math/arrays.h"
#include "visualiser/events/session.h"

namespace visualiser::events {

// The reflections last picked and last under the pointer.
struct Mouse_Picks {
  orbelin::Vec3I Picked_HKL{};
  orbelin::Vec3I Hover_HKL{};
};

void EVENTO_MOUSEBUTDOWN(Session& s, Mouse_Picks& picks);
void EVENTO_MOUSEBUTUP(Session& s);
void EVENTO_MOUSEMOVE(Session& s, Mouse_Picks& picks);

// The reflection of the plane within 5 plot units of (gx, gy), the first in
// list order, with the layer's index along the view direction.
bool Hit_Test(const state::Quendra_State& st, double gx, double gy, orbelin::Vec3I& hkl);

}  // namespace visualiser::events
