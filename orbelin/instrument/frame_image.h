#pragma once
// One frame of a single-crystal numor laid out as the image of the current
// instrument's detector: A = horiz_pixels rows (first index) and
// B = vert_pixels columns (second index) of Current_Instrm, from the column
// `frame` (0-based) of the record's counts, v(0 .. A B - 1), by the layout
// code of the detector:
//   1, 2  image(i, j) = v(i + j A)                 (v reshaped column by column)
//   3     image(A - 1 - i, j) = v(j + i B)         (runs of B values fill the
//                                                   rows, from the last up)
//   4     image(A - 1 - i, B - 1 - j) = v(i + j A) (code 1 turned by 180 degrees)
// Any other code, A or B not above 0, a frame the record does not hold, a
// frame of fewer than A B counts or an image of fewer than A rows or B
// columns lays nothing out.  Then, whatever the code, with apply_efficiency
// every element of the image that the detector efficiencies det_alphas
// cover is multiplied by the efficiency at its position.
#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {

void Get_Frame_Image(int frame, int layout, const SXtal_Numor_Type& numor, Column_Array<float>& image,
                     bool apply_efficiency = false);

}  // namespace orbelin::instrument
