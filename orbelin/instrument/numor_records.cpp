/*
 * Brings powder and single-crystal numor records to a defined start, one at a time or as a whole
 * list. The list functions build fresh records and pass each through the matching Init function,
 * and both kinds share one template for counts and arrays.
 */
#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {

void Init_Err_Instrm() { Instrm_Error.clear(); }

namespace {

// An absent count is stored as 0. An array is sized only when both its dimensions are positive: 3
// angles, no pixels and 10 frames give frame_values 3 by 10 and leave counts alone.
template <class Record>
void init_sizes(Record& numor, std::optional<int> n_angles, std::optional<int> n_pixels,
                std::optional<int> n_frames) {
  numor.n_angles = n_angles.value_or(0);
  numor.n_pixels = n_pixels.value_or(0);
  numor.n_frames = n_frames.value_or(0);
  if (!n_frames || *n_frames <= 0) return;
  if (n_angles && *n_angles > 0) numor.frame_values.resize(*n_angles, *n_frames);
  if (n_pixels && *n_pixels > 0) numor.counts.resize(*n_pixels, *n_frames);
}

}  // namespace

void Init_Powder_Numor(Powder_Numor_Type& numor, std::optional<int> n_angles,
                       std::optional<int> n_pixels, std::optional<int> n_frames) {
  // Replacing the whole record first drops old values and arrays, which init_sizes would not
  // always resize.
  numor = Powder_Numor_Type{};
  init_sizes(numor, n_angles, n_pixels, n_frames);
}

void Init_SXtal_Numor(SXtal_Numor_Type& numor, std::optional<int> n_angles,
                      std::optional<int> n_pixels, std::optional<int> n_frames) {
  numor = SXtal_Numor_Type{};
  init_sizes(numor, n_angles, n_pixels, n_frames);
}

// Takes pixels before angles, while Init_Powder_Numor takes angles first.
void Allocate_Powder_Numors(int n, int n_pixels, int n_angles, int n_frames,
                            std::vector<Powder_Numor_Type>& list) {
  list.clear();
  list.shrink_to_fit();
  list.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (auto& numor : list) Init_Powder_Numor(numor, n_angles, n_pixels, n_frames);
}

void Allocate_SXtal_Numors(int n, int n_pixels, int n_angles, int n_frames,
                           std::vector<SXtal_Numor_Type>& list) {
  list.clear();
  list.shrink_to_fit();
  // A negative n gives an empty list; cast directly it would become a huge size.
  list.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (auto& numor : list) Init_SXtal_Numor(numor, n_angles, n_pixels, n_frames);
}

}  // namespace orbelin::instrument
