#include "orbelin/molecules/molecule.h"

#include <algorithm>

namespace orbelin::molecules {

void Init_Err_Molecule() { Molecule_Error.clear(); }

void Init_Molecule(Molecule_Type& molecule, int n) {
  molecule = Molecule_Type{};
  if (n > 0) detail::Resize_Atoms(molecule, n);
}

namespace detail {

void Copy_Atom(const Molecule_Type& s, int from, Molecule_Type& t, int to) {
  const auto i = static_cast<std::size_t>(from);
  const auto k = static_cast<std::size_t>(to);
  t.Atom_Label[k] = s.Atom_Label[i];
  t.Atom_Type[k] = s.Atom_Type[i];
  t.Atom_Tag[k] = s.Atom_Tag[i];
  t.Atom_Tag_Pair[k] = s.Atom_Tag_Pair[i];
  t.Coor[k] = s.Coor[i];
  t.Coor_Vary[k] = s.Coor_Vary[i];
  t.Coor_Icode[k] = s.Coor_Icode[i];
  t.Biso[k] = s.Biso[i];
  t.Biso_Vary[k] = s.Biso_Vary[i];
  t.Biso_Icode[k] = s.Biso_Icode[i];
  t.Occ[k] = s.Occ[i];
  t.Occ_Vary[k] = s.Occ_Vary[i];
  t.Occ_Icode[k] = s.Occ_Icode[i];
  t.Atom_Mark[k] = s.Atom_Mark[i];
  t.Atom_Slots_A[k] = s.Atom_Slots_A[i];
  t.Atom_Slots_B[k] = s.Atom_Slots_B[i];
  t.Conn[k] = s.Conn[i];
}

void Resize_Atoms(Molecule_Type& m, int n) {
  const auto size = static_cast<std::size_t>(std::max(n, 0));
  m.Natoms = static_cast<int>(size);
  m.Atom_Label.resize(size);
  m.Atom_Type.resize(size);
  m.Atom_Tag.resize(size);
  m.Atom_Tag_Pair.resize(size);
  m.Coor.resize(size);
  m.Coor_Vary.resize(size);
  m.Coor_Icode.resize(size);
  m.Biso.resize(size);
  m.Biso_Vary.resize(size);
  m.Biso_Icode.resize(size);
  m.Occ.resize(size);
  m.Occ_Vary.resize(size);
  m.Occ_Icode.resize(size);
  m.Atom_Mark.resize(size);
  m.Atom_Slots_A.resize(size);
  m.Atom_Slots_B.resize(size);
  m.Conn.resize(size);
}

}  // namespace detail

}  // namespace orbelin::molecules
