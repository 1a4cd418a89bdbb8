/*
 * Resets magnetic atom records and sizes or empties their list, keeping Count equal to the number
 * of records.
 */
#include "orbelin/crystal/magnetic_atoms.h"

namespace orbelin::crystal {

void Clear_Magnetic_Atom_Record(Magnetic_Atom_Record& atom) { atom = Magnetic_Atom_Record{}; }

void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List& list, std::optional<float> field,
                                 const Vec3F* direction) {
  list.Field_Applied = false;
  list.Field_Value = 0.0f;
  list.Field_Dir = {0.0f, 0.0f, 1.0f};
  // Assigning replaces earlier records too, so nothing survives a second allocation; a negative n
  // is treated as 0.
  list.Atoms.assign(static_cast<std::size_t>(std::max(n, 0)), Magnetic_Atom_Record{});
  list.Count = std::max(n, 0);
  if (field) {
    list.Field_Applied = true;
    list.Field_Value = *field;
  }
  if (direction) list.Field_Dir = *direction;
}

void Release_Magnetic_Atom_List(Magnetic_Atom_List& list) {
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
  list.Count = 0;
}

}  // namespace orbelin::crystal
