#pragma once
// The displacement of an anisotropic atom as the structure factor applies
// it, for the writers that describe the refined model by U tensors.
#include "engine/model/records.h"
#include "orbelin/crystal/metrics.h"

namespace engine::outputs {

// The betas the structure factor applies to an atom: its own and, on top of
// them, its Biso as the tensor (Biso/4) g*_ij of the cell's reciprocal
// metric (exp(-Biso s^2) in the betas' form).  Only the betas when the
// Biso is 0.
orbelin::crystal::Tensor6 Applied_Betas(const model::Atom_Record& a, const orbelin::crystal::Cell_Type& cell);

}  // namespace engine::outputs
