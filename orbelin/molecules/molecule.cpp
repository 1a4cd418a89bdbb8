/*
 * Keeps the per-atom arrays of a molecule in step with Natoms while it is reset, resized or
 * reordered. Resizing, moving and checking go through For_Each_Atom_Array, so an array listed
 * there is covered by all three. Copy_Atom names the arrays itself and needs its own line for a
 * new one.
 */
#include "orbelin/molecules/molecule.h"

#include <algorithm>

namespace orbelin::molecules {

void Init_Err_Molecule() { Molecule_Error.clear(); }

void Init_Molecule(Molecule_Type& molecule, int n) {
  // Emptying the arrays first makes every atom blank after the resize, which would otherwise keep
  // the old ones.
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

bool Atom_Arrays_Consistent(const Molecule_Type& m) {
  bool ok = m.Natoms >= 0;
  // Once ok is false the sizes are no longer compared, so a negative Natoms is never converted to
  // an unsigned size.
  For_Each_Atom_Array(
      m, [&](const auto& v) { ok = ok && v.size() == static_cast<std::size_t>(m.Natoms); });
  return ok;
}

void Move_Atom(Molecule_Type& m, int from, int to) {
  if (from == to) return;
  const auto f = static_cast<std::ptrdiff_t>(from);
  const auto t = static_cast<std::ptrdiff_t>(to);
  // With atoms a b c d e, moving 3 to 1 gives a d b c e, and moving 1 to 3 gives a c d b e.
  For_Each_Atom_Array(m, [&](auto& v) {
    if (f > t)
      std::rotate(v.begin() + t, v.begin() + f, v.begin() + f + 1);
    else
      std::rotate(v.begin() + f, v.begin() + f + 1, v.begin() + t + 1);
  });
}

void Resize_Atoms(Molecule_Type& m, int n) {
  // A negative n counts as 0; converted directly it would become a huge size.
  const auto size = static_cast<std::size_t>(std::max(n, 0));
  m.Natoms = static_cast<int>(size);
  For_Each_Atom_Array(m, [&](auto& v) { v.resize(size); });
}

}  // namespace detail

}  // namespace orbelin::molecules
