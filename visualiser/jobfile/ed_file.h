#pragma once
// The electron-diffraction file of a visualiser job: the settings of the
// electron-diffraction cell search and the reciprocal planes measured in the
// diffraction patterns.
//
//   max_unindexed 2                     (keyword lines, any case)
//   camera_constant 1.02
//   angular_tolerance 0.8
//   reciprocal_length_tolerance 0.003
//   reciprocal_bases
//   u1 u2 angle [ref_angle [P|C|L]] [! label]   (one line a plane, at most 40)
//   end_reciprocal_bases
//
// A plane line without its reference angle takes the previous plane's plus
// 10 degrees (the first of a block 0).  Centred planes are stored as the
// primitive plane: C gives 2 u1, sqrt(u1^2 + u2^2) and atan(u2/u1), L gives
// 2 u1 with u2 and the angle kept.  Lengths are multiplied by the camera
// constant after reading; the planes are ordered by u1 and the leading run of
// equal u1 by u2.  Nothing in the file fails the reading: a value that cannot
// be read gets its fallback and a console line, a line that is not a plane
// ends the block.
#include <istream>
#include <ostream>

#include "visualiser/state/quendra_state.h"

namespace visualiser::jobfile {

// Reads the file from the stream to its end (or to an end_reciprocal_bases
// line outside a plane block) into Recip.Ed_Planes, Recip.N_Ed_Planes,
// ED_Plane_Labels and the four settings; messages go to `console`.
void READ_INPUT_ED(std::istream& in, state::Quendra_State& st, std::ostream& console);

}  // namespace visualiser::jobfile
