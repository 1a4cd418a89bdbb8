#pragma once
// The symmetry of a benchmark's phase record as the set-up would give it:
// the operators the kernels sum (with their reference-rotation codes), the
// centric factor and the multiplicities.
#include "engine/model/pcr_model.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace bench_support {

inline void Set_Phase_Symmetry(engine::model::Phase_Record& ph, const orbelin::symmetry::Spg_Record& spg) {
  namespace sf = orbelin::structurefactors;
  const auto ops = sf::Summed_Operators(spg);
  ph.Nsym = static_cast<int>(ops.size());
  ph.Cen = sf::Centric_Factor(spg);
  ph.Mult_Real = static_cast<float>(ph.Cen * sf::Lattice_Points(spg));
  ph.Mult_Int = static_cast<int>(ph.Mult_Real * ph.Mult_Real);
  ph.Operators.clear();
  for (const auto& op : ops) {
    engine::model::Phase_Operator p;
    p.Rot_Code = orbelin::symmetry::Search_Reference_Rotation(op.Rot, 1, 36);
    p.Tr = op.Tr;
    ph.Operators.push_back(p);
  }
}

}  // namespace bench_support
