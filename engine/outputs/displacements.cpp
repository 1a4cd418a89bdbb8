/*
 * Adds an atom's isotropic displacement, converted through the cell, to its six stored betas.
 */
#include "engine/outputs/displacements.h"

namespace engine::outputs {

orbelin::crystal::Tensor6 Applied_Betas(const model::Atom_Record& a, const orbelin::crystal::Cell_Type& cell) {
  orbelin::crystal::Tensor6 beta{};
  // Relies on the six beta columns being consecutive from Beta11.
  for (int j = 0; j < 6; ++j) beta[static_cast<std::size_t>(j)] = a.P(model::Atom_Column::Beta11 + j);
  const float biso = a.P(model::Atom_Column::Biso);
  // Only exact zero skips the conversion; a negative Biso is still added.
  if (biso == 0.0f) return beta;
  const orbelin::crystal::Tensor6 iso = orbelin::crystal::Betas_From_Biso(biso, cell);
  for (std::size_t j = 0; j < 6; ++j) beta[j] += iso[j];
  return beta;
}

}  // namespace engine::outputs
