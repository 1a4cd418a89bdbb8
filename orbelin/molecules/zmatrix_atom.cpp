/*
 * Turns the fault codes of the frame geometry routines into a bool and a Molecule_Error message,
 * for one atom in either direction. Neither function clears an earlier error, so a caller that
 * tests the flag must reset it first.
 */
#include "orbelin/molecules/zmatrix_atom.h"

#include "orbelin/molecules/frame_geometry.h"
#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

bool Atom_Zmatrix_to_Cartesian(const Vec3F& zvalues, Vec3F& x, const Vec3F& a, const Vec3F& b,
                               const Vec3F& c) {
  // x is passed straight on, so keeping it unchanged on a fault relies on Place_Zmatrix_Atom.
  switch (detail::Place_Zmatrix_Atom(zvalues, a, b, c, x)) {
    case detail::Frame_Fault::coincident:
      Molecule_Error.set(
          "Error in Atom_Zmatrix_to_Cartesian: the reference atoms A and B coincide");
      return false;
    case detail::Frame_Fault::collinear:
      Molecule_Error.set("Error in Atom_Zmatrix_to_Cartesian: the reference atoms lie on one line");
      return false;
    case detail::Frame_Fault::none:
      break;
  }
  return true;
}

bool Atom_Cartesian_to_Zmatrix(Vec3F& zvalues, const Vec3F& x, const Vec3F& a, const Vec3F& b,
                               const Vec3F& c) {
  // Values go to a local first, so zvalues keeps its contents when a fault is returned.
  Vec3F z{};
  switch (detail::Zmatrix_Values(x, a, b, c, z)) {
    case detail::Frame_Fault::coincident:
      Molecule_Error.set(
          "Error in Atom_Cartesian_to_Zmatrix: the atom or the reference B lies on "
          "the reference A");
      return false;
    case detail::Frame_Fault::collinear:
      Molecule_Error.set("Error in Atom_Cartesian_to_Zmatrix: the reference atoms lie on one line");
      return false;
    case detail::Frame_Fault::none:
      break;
  }
  zvalues = z;
  return true;
}

}  // namespace orbelin::molecules
