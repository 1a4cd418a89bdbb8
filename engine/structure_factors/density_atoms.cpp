/*
 * Recognises atom types by their first four letters, in upper or lower case, and picks a frame
 * matrix, falling back on the unit matrix.
 */
#include "engine/structure_factors/density_atoms.h"

#include <algorithm>

#include "orbelin/text/string_utilities.h"

namespace engine::structure_factors {

bool Is_Density_Map_Type(const std::string& typ) {
  const std::string t = orbelin::text::Upper_Case(typ.substr(0, std::min<std::size_t>(4, typ.size())));
  return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "OCTU" || t == "DISP" || t == "MULT" || t == "MPOL";
}

std::array<float, 9> Local_Frame_Matrix(const model::PCR_Model& m, const model::Atom_Record& at) {
  // Spc is 1-based, so 1 reads record 0; zero, negative or too large values fall through to the
  // unit matrix.
  if (at.Spc >= 1 && at.Spc <= static_cast<int>(m.Local_Frames.size())) {
    const model::Local_Frame_Record& f = m.Local_Frames[static_cast<std::size_t>(at.Spc - 1)];
    if (std::any_of(f.Matrix.begin(), f.Matrix.end(), [](float v) { return v != 0.0f; })) return f.Matrix;
  }
  return {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

}  // namespace engine::structure_factors
