/*
 * Reorders a molecule so that three chosen atoms lead the list, then turns it into the frame they
 * define. Fix_Orient_Cartesian calls Fix_Reference first and relies on origin, X-axis and XY-plane
 * atoms being at indices 0, 1 and 2. Both build the result in a local copy and assign it at the
 * end, so a failed call has changed nothing in the input.
 */
#include "orbelin/molecules/reference_frame.h"

#include <string>

#include "orbelin/math/algebra3d.h"
#include "orbelin/molecules/frame_geometry.h"

namespace orbelin::molecules {

namespace {

bool fail(const std::string& message) {
  Molecule_Error.set(message);
  return false;
}

// Atom at position n to position k (both from 1, k < n), the atoms between
// one place back; references follow when the connectivity is valid.
void move_atom(Molecule_Type& m, int n, int k) {
  // Move_Atom takes indices from 0, while Conn holds numbers from 1.
  detail::Move_Atom(m, n - 1, k - 1);
  if (!m.Conn_Set) return;
  for (Vec3I& refs : m.Conn)
    for (int& r : refs) {
      // With n = 3 and k = 1, 3 becomes 1, 1 becomes 2 and 2 becomes 3; a 0 (no reference) stays,
      // since k is at least 1.
      if (r == n)
        r = k;
      else if (r >= k && r < n)
        ++r;
    }
}

}  // namespace

bool Fix_Reference(Molecule_Type& molecule, Molecule_Type* output, int origin, int x_axis,
                   int xy_plane) {
  // Without this, Init_Molecule would empty the input itself.
  if (output == &molecule) output = nullptr;
  if (output) Init_Molecule(*output);
  Init_Err_Molecule();
  if (x_axis == origin) return fail("The atom defining origin and X axis is the same");
  if (xy_plane == origin || xy_plane == x_axis)
    return fail("The atom defining the Plane XY is equal to the origin or that define the X axis");
  // A number that moves an atom must name one; the defaults move nothing.
  const int numbers[3] = {origin, x_axis, xy_plane};
  for (int k = 0; k < 3; ++k) {
    // Default numbers pass even beyond Natoms: 3 is accepted for a molecule of two atoms, because
    // no move follows.
    if (numbers[k] != k + 1 && (numbers[k] < 1 || numbers[k] > molecule.Natoms))
      return fail("Error in Fix_Reference: the atom number " + std::to_string(numbers[k]) +
                  " is not in the molecule");
  }
  if (!detail::Atom_Arrays_Consistent(molecule))
    return fail("Error in Fix_Reference: the atom arrays do not hold Natoms atoms");

  Molecule_Type work = molecule;
  // Each move shifts the atoms before it, so the numbers still to be used must follow. For 4, 2, 5
  // the first move turns x_axis into 3, the second leaves xy_plane at 5, and A B C D E F ends as D
  // B E A C F.
  if (origin != 1) {
    move_atom(work, origin, 1);
    if (x_axis < origin) ++x_axis;
    if (xy_plane < origin) ++xy_plane;
  }
  if (x_axis != 2) {
    move_atom(work, x_axis, 2);
    if (xy_plane < x_axis) ++xy_plane;
  }
  if (xy_plane != 3) move_atom(work, xy_plane, 3);

  if (output) {
    if (work.Natoms <= 0)
      return fail("Error in Fix_Reference: The optional variable was not dimensioned!");
    *output = std::move(work);
  } else {
    molecule = std::move(work);
  }
  return true;
}

bool Fix_Orient_Cartesian(Molecule_Type& molecule, Molecule_Type* output, int origin, int x_axis,
                          int xy_plane, Mat3F* frame) {
  if (output == &molecule) output = nullptr;
  if (output) Init_Molecule(*output);
  Molecule_Type work;
  // An empty molecule fails here because an output is passed, so Coor[0] below exists.
  if (!Fix_Reference(molecule, &work, origin, x_axis, xy_plane)) return false;

  const int n = work.Natoms;
  // A copy, since the loop zeroes Coor[0] first.
  const Vec3F p1 = work.Coor[0];
  for (Vec3F& p : work.Coor)
    for (int k = 0; k < 3; ++k) p[k] -= p1[k];

  Mat3F f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  if (n >= 2) {
    Vec3F e1{}, e2{}, e3{};
    const Vec3F zero{};
    if (n == 2) {
      if (detail::Frame_Axis(zero, work.Coor[1], e1) != detail::Frame_Fault::none)
        return fail(
            "Error in Fix_Orient_Cartesian: the atoms defining origin and X axis are "
            "at the same position");
      // Two atoms fix no plane, so e2 and e3 are chosen from e1 alone.
      detail::Frame_About_Axis(e1, e2, e3);
    } else {
      switch (detail::Frame_Of_Points(zero, work.Coor[1], work.Coor[2], e1, e2, e3)) {
        case detail::Frame_Fault::coincident:
          return fail(
              "Error in Fix_Orient_Cartesian: the atoms defining origin and X axis are "
              "at the same position");
        case detail::Frame_Fault::collinear:
          return fail("Error in Fix_Orient_Cartesian: the three reference atoms lie on one line");
        case detail::Frame_Fault::none:
          break;
      }
    }
    for (int i = 0; i < 3; ++i) {
      f[i][0] = e1[i];
      f[i][1] = e2[i];
      f[i][2] = e3[i];
    }
    // Projecting on the axes applies the transpose of f. Atom 0 is already at the origin, and p is
    // a copy because its components are overwritten one by one.
    for (int i = 1; i < n; ++i) {
      const Vec3F p = work.Coor[static_cast<std::size_t>(i)];
      const Vec3F* axes[3] = {&e1, &e2, &e3};
      for (int k = 0; k < 3; ++k) {
        const Vec3F& e = *axes[k];
        work.Coor[static_cast<std::size_t>(i)][k] = e[0] * p[0] + e[1] * p[1] + e[2] * p[2];
      }
    }
  }
  if (frame) *frame = f;
  if (output)
    *output = std::move(work);
  else
    molecule = std::move(work);
  return true;
}

}  // namespace orbelin::molecules
