/*
 * Puts the module's error state, k-vector symmetry record and domain set back to their starting
 * values, which readers then fill in.
 */
#include "orbelin/magnetic/magnetic_records.h"

namespace orbelin::magnetic {

void Init_Err_Magnetic() { Magnetic_Error.clear(); }

void Init_Magnetic_K_Symmetry(Magnetic_K_Symmetry& s) {
  s.model_name = "Unnamed Model";
  s.coefficient_frame = "Crystal_Frame";
  s.bns_number.clear();
  s.og_number.clear();
  s.bns_symbol.clear();
  s.og_symbol.clear();
  s.parent_symbol.clear();
  s.irrep_id = {};
  s.irrep_direction = {};
  s.irrep_action = {};
  s.mag_type = 0;
  s.parent_number = 0;
  s.lattice_symbol = "P";
  s.irrep_count = 0;
  s.irrep_dim = {};
  s.small_irrep_dim = {};
  s.irrep_modes = {};
  s.msym_count = 0;
  s.centring_type = 1;
  s.magnetic_centring = 1;
  s.kvector_count = 0;
  s.kvectors = {};
  // The single translation counted is the null one, which the next line leaves in entry 0.
  s.lattice_count = 1;
  s.lattice_translations = {};
  s.op_count = 0;
  s.multiplicity = 0;
  s.basis_count = {};
  s.imag_indicator = {};
  for (auto& irrep : s.basis_functions)
    for (auto& op : irrep) op = {};
}

void Reset_Magnetic_Domain_Set(Magnetic_Domain_Set& d) {
  // Assigning a fresh record also drops old labels and flags; the lines after it add the one
  // identity domain.
  d = Magnetic_Domain_Set{};
  d.domain_count = 1;
  d.matrices[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  d.populations[0][0] = 1.0f;
}

}  // namespace orbelin::magnetic
