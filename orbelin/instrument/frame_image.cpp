/*
 * Copies one column of counts into an image array by layout code and then, if asked, scales the
 * image by the detector efficiencies. The two steps are independent: a refused layout leaves the
 * image as the caller passed it, and the scaling still runs on it.
 */
#include "orbelin/instrument/frame_image.h"

#include <algorithm>
#include <cstddef>

#include "orbelin/instrument/current_instrument.h"

namespace orbelin::instrument {

namespace {

void lay_out(int frame, int layout, const SXtal_Numor_Type& numor, Column_Array<float>& image) {
  const int A = Current_Instrm.horiz_pixels, B = Current_Instrm.vert_pixels;
  if (A <= 0 || B <= 0 || layout < 1 || layout > 4) return;
  if (frame < 0 || frame >= numor.counts.cols() || image.rows() < A || image.cols() < B) return;
  // The product is formed in size_t because A * B could overflow an int.
  const std::size_t pixels = static_cast<std::size_t>(A) * static_cast<std::size_t>(B);
  if (static_cast<std::size_t>(numor.counts.rows()) < pixels) return;
  const std::span<const float> v = Column(numor.counts, frame);
  const auto at = [&](int k) { return v[static_cast<std::size_t>(k)]; };
  for (int j = 0; j < B; ++j)
    for (int i = 0; i < A; ++i) {
      switch (layout) {
        case 3:
          // With A = 2 and B = 3, v(0 .. 2) fills row 1 and v(3 .. 5) row 0.
          image(A - 1 - i, j) = at(j + i * B);
          break;
        case 4:
          image(A - 1 - i, B - 1 - j) = at(i + j * A);
          break;
        default:  // 1 and 2
          image(i, j) = at(i + j * A);
      }
    }
}

}  // namespace

void Get_Frame_Image(int frame, int layout, const SXtal_Numor_Type& numor, Column_Array<float>& image,
                     bool apply_efficiency) {
  lay_out(frame, layout, numor, image);
  if (!apply_efficiency) return;
  const Column_Array<float>& e = Current_Instrm.det_alphas;
  // Only the overlap of the two arrays is scaled, so their sizes may differ.
  const int rows = std::min(image.rows(), e.rows()), cols = std::min(image.cols(), e.cols());
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) image(i, j) *= e(i, j);
}

}  // namespace orbelin::instrument
