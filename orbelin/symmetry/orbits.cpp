/*
 * Builds the orbit as text: the position is parsed into an integer matrix and a shift, each
 * operator after the first is multiplied onto them, and the product is written back with
 * Coord_Text. Two images are the same when their texts match, directly or after a centring shift,
 * so translations must be reduced before they are written.
 */
#include "orbelin/symmetry/orbits.h"

#include <algorithm>
#include <cmath>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// For x of at least -10 the result lies in [0, 1): -0.25 becomes 9.75, then 0.75.
float Reduce_Unit(float x) {
  const float u = x + 10.0f;
  return u - std::trunc(u);
}

bool Stored(std::span<const std::string> texts, int count, const std::string& text) {
  for (int i = 0; i < count; ++i)
    if (texts[static_cast<std::size_t>(i)] == text) return true;
  return false;
}

}  // namespace

void Position_Orbit_Texts(const Spg_Record& spg, std::string_view position, int& count,
                          std::span<std::string> texts) {
  for (std::string& t : texts) t.clear();
  count = 0;
  const std::string_view pos = text::Trim(position);
  if (pos.empty()) return;
  if (texts.empty()) {
    Symm_Error.set(" No room for the orbit of " + std::string(pos));
    return;
  }
  count = 1;
  texts[0] = std::string(pos);

  Mat3I w{};
  Vec3F wt{};
  int start = 1;
  // A position is no operator (its determinant may be 0): what the reader
  // finds is all that counts, and the state is left clear.
  (void)detail::Parse_SymOp_Text(pos, start, w, &wt, false);
  Init_Err_Symm();

  // At least 1, so that a record without a lattice count does not divide by zero below.
  const int lattice = std::max(1, spg.Num_Lattice);
  const int m = std::min<int>(spg.Multiplicity / lattice, static_cast<int>(spg.Sym_Op.size()));
  if (m < 2) return;
  for (int k = 1; k < m; ++k) {
    const Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(k)];
    Mat3F wp{};
    Vec3F tp{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        int s = 0;
        for (int l = 0; l < 3; ++l) s += op.Rot[i][l] * w[l][j];
        wp[i][j] = static_cast<float>(s);
      }
      tp[i] = Reduce_Unit(static_cast<float>(op.Rot[i][0]) * wt[0] +
                          static_cast<float>(op.Rot[i][1]) * wt[1] +
                          static_cast<float>(op.Rot[i][2]) * wt[2] + op.Tr[i]);
    }
    const std::string image = Coord_Text(wp, tp);
    if (Stored(texts, count, image)) continue;
    bool dropped = false;
    // Starts at 1 because the unshifted image was compared above. With centring 1/2,1/2,0, the
    // image 3/4,3/4,0 of 1/4,1/4,0 shifts back onto it and is dropped.
    for (int j = 1; j < spg.Num_Lattice && j < static_cast<int>(spg.Centring_Vectors.size()); ++j) {
      const Vec3F& c = spg.Centring_Vectors[static_cast<std::size_t>(j)];
      const Vec3F shifted{Reduce_Unit(tp[0] + c[0]), Reduce_Unit(tp[1] + c[1]),
                          Reduce_Unit(tp[2] + c[2])};
      if (Stored(texts, count, Coord_Text(wp, shifted))) {
        dropped = true;
        break;
      }
    }
    if (dropped) continue;
    // Tested after the duplicate checks, so a full list fails only on a new image.
    if (count >= static_cast<int>(texts.size())) {
      Symm_Error.set(" Too many positions in the orbit of " + std::string(pos));
      return;
    }
    texts[static_cast<std::size_t>(count++)] = image;
  }
}

}  // namespace orbelin::symmetry
