#pragma once
// Which atoms carry a magnetisation-density model, and the local frame of
// their density: what the form factors, the magnetisation-density map and
// the object factors (whose nucleus scatters as its species) all ask.
#include <array>
#include <string>

#include "engine/model/pcr_model.h"

namespace engine::structure_factors {

// True for the types that take part in the map (DIPO, QUAD, HXAP, OCTU, DISP,
// MULT, MPOL); only the first five of them and MULT have a density.
bool Is_Density_Map_Type(const std::string& typ);

// The local frame of a density atom, by columns (Matrix[3 j + i] = R(i, j)):
// the matrix of its density-species record (Spc), the unit matrix when it
// has none or it is all zero.  A Cartesian vector v of the cell has local
// components R v.
std::array<float, 9> Local_Frame_Matrix(const model::PCR_Model& m, const model::Atom_Record& at);

}  // namespace engine::structure_factors
