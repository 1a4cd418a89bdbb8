/*
 * Converts a molecule between its coordinate forms with six direct routines, which start or end in
 * Cartesian coordinates, and six chained ones built from them. Each routine gives Run_Conversion
 * its messages and a lambda that edits a working copy in place, so a return halfway through may
 * leave that copy partly converted while the caller's input stays as it was. The chained lambdas
 * call the direct routines on the copy, whose letter passes through 'C' before the next step tests
 * it. Crystal placement (Centre, Orient, Orient_Matrix) matters to the steps between Cartesian and
 * fractional and to the step into a Z-matrix.
 */
#include "orbelin/molecules/conversions.h"

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/geometry/orientation.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/molecules/connectivity.h"
#include "orbelin/molecules/conversion_frame.h"
#include "orbelin/molecules/frame_geometry.h"
#include "orbelin/molecules/orientation.h"
#include "orbelin/molecules/reference_frame.h"

namespace orbelin::molecules {

using detail::Conversion_Messages;
using detail::Fail;
using detail::Run_Conversion;

namespace {

// The orientation matrix of a placed molecule, built and stored when the
// record does not hold it yet.
const Mat3F& orientation_of(Molecule_Type& m) {
  // A stored matrix takes precedence over Rot_Code and Orient, so new angles have no effect here
  // while Matrix_Set is up. The callers pass the working copy, so a matrix built here reaches the
  // caller's record just when the conversion succeeds.
  if (!m.Matrix_Set) {
    m.Orient_Matrix = Get_Orient_Matrix(m.Rot_Code, m.Orient);
    m.Matrix_Set = true;
  }
  return m.Orient_Matrix;
}

}  // namespace

bool Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Spherical_to_Cartesian",
      "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Cartesian: No atoms are defined", 'S', 'C'};
  return Run_Conversion(molecule, output, messages, [](Molecule_Type& w) {
    for (Vec3F& p : w.Coor) {
      const float r = p[0], theta = p[1], phi = p[2];
      // Theta is the angle from +z, so sin(theta) r is the length in the xy plane that phi then
      // splits. (1.5, 60, 30) gives 0.866 * 0.866 * 1.5 = 1.125, 0.866 * 0.5 * 1.5 = 0.6495 and
      // 0.5 * 1.5 = 0.75.
      p = {math::Sin_Deg(theta) * math::Cos_Deg(phi) * r,
           math::Sin_Deg(theta) * math::Sin_Deg(phi) * r, math::Cos_Deg(theta) * r};
    }
    return true;
  });
}

bool Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Cartesian_to_Spherical",
      "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Spherical: No atoms are defined", 'C', 'S'};
  return Run_Conversion(molecule, output, messages, [](Molecule_Type& w) {
    for (Vec3F& p : w.Coor) {
      float r = 0, theta = 0, phi = 0;
      // "D" asks for the angles in degrees, the unit Spherical_to_Cartesian feeds to Sin_Deg and
      // Cos_Deg on the way back.
      math::Vector_To_Spherical(p, r, theta, phi, "D");
      p = {r, theta, phi};
    }
    return true;
  });
}

bool Fractional_to_Cartesian(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Fractional_to_Cartesian",
      "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
      "Error in Fractional_to_Cartesian: No atoms are defined", 'F', 'C'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    if (w.In_Crystal) {
      // The transpose stands in for the inverse of the orientation, which holds as long as the
      // matrix is orthogonal. It is formed once, before the loop, since it is the same for every
      // atom.
      const Mat3F et = math::Transpose_R(orientation_of(w));
      for (Vec3F& p : w.Coor) {
        const Vec3F d{p[0] - w.Centre[0], p[1] - w.Centre[1], p[2] - w.Centre[2]};
        // The steps of Cartesian_to_Fractional in reverse order: centre off, cell to orthogonal
        // axes, orientation undone. In a cubic cell of edge 10 with centre 0.5 and no rotation, a
        // fractional 0.6 becomes 0.1 and then 1.
        p = math::Matrix_Vector_R(et, math::Matrix_Vector_R(cell.Cr_Orth_cel, d));
      }
      return true;
    }
    // Centre is not subtracted here, as it has no meaning for a molecule that is not placed. The
    // coordinates are still in the cell's orthogonal axes at this point, and the call below brings
    // them to the standard orientation.
    for (Vec3F& p : w.Coor) p = math::Matrix_Vector_R(cell.Cr_Orth_cel, p);
    // The standard orientation of the first three atoms; a failure (atoms
    // on top of each other or on one line) fails the conversion.
    return Fix_Orient_Cartesian(w);
  });
}

bool Cartesian_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Cartesian_to_Fractional",
      "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable", 'C', 'F'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    // Without a placement there is neither a centre nor an orientation to position the atoms in
    // the cell, so the request is refused rather than computed from unset fields.
    if (!w.In_Crystal)
      return Fail(
          "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    const Mat3F& e = orientation_of(w);
    for (Vec3F& p : w.Coor) {
      // The rotation comes first because the matrix acts on orthogonal axes, the cell matrix after
      // it. With a cubic edge of 10 and an orientation turning +x to +y, (1, 0, 0) becomes (0, 1,
      // 0), then (0, 0.1, 0), and a centre of 0.5 gives (0.5, 0.6, 0.5).
      const Vec3F f = math::Matrix_Vector_R(cell.Orth_Cr_cel, math::Matrix_Vector_R(e, p));
      // The sum is not wrapped into the range 0 to 1, so a molecule crossing a cell face stays in
      // one piece: 0.95 + 0.1 is stored as 1.05.
      p = {w.Centre[0] + f[0], w.Centre[1] + f[1], w.Centre[2] + f[2]};
    }
    return true;
  });
}

bool Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Zmatrix_to_Cartesian", "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
      "Error in Zmatrix_to_Cartesian: Not atoms are defined", 'Z', 'C'};
  return Run_Conversion(molecule, output, messages, [](Molecule_Type& w) {
    const std::string wrong = "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: ";
    const int n = w.Natoms;
    // The array is converted in place in ascending order: entries before the current atom are
    // already Cartesian, while the current and later ones still hold distance, angle and torsion.
    // The loop below depends on this order.
    std::vector<Vec3F>& x = w.Coor;
    x[0] = {0, 0, 0};
    w.Conn[0] = {0, 0, 0};
    if (n >= 2) {
      // The distance alone places atom 2; whatever its angle and torsion slots held is dropped.
      x[1] = {x[1][0], 0, 0};
      w.Conn[1] = {1, 0, 0};
    }
    if (n >= 3) {
      const float d = x[2][0], theta = x[2][1];
      // The stored N1 decides whether the angle of atom 3 has its vertex at atom 1 or at atom 2.
      // N2 is then the other of the two, so its stored value is not read.
      switch (w.Conn[2][0]) {
        case 1:
          w.Conn[2] = {1, 2, 0};
          x[2] = {d * math::Cos_Deg(theta), d * math::Sin_Deg(theta), 0};
          break;
        case 2:
          w.Conn[2] = {2, 1, 0};
          // Seen from atom 2, atom 1 lies towards -x, so the angle from +x is 180 - theta. With
          // atom 2 at 1.5, a distance of 1.2 and theta 120, x is 1.5 + 1.2 * cos(60) = 2.1 and y
          // is 1.039.
          x[2] = {x[1][0] + d * math::Cos_Deg(180.0f - theta), d * math::Sin_Deg(180.0f - theta),
                  0};
          break;
        default:
          return Fail(wrong + w.Atom_Label[2]);
      }
    }
    for (int k = 4; k <= n; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      const Vec3I& r = w.Conn[i];
      for (int ref : r)
        if (ref < 1 || ref >= k) return Fail(wrong + w.Atom_Label[i]);
      Vec3F placed{};
      const Vec3F &a = x[static_cast<std::size_t>(r[0] - 1)],
                  &b = x[static_cast<std::size_t>(r[1] - 1)],
                  &c = x[static_cast<std::size_t>(r[2] - 1)];
      // x[i] is still the internal triple here, so the position goes to a separate variable and is
      // stored once both fault tests have passed.
      auto fault = detail::Place_Zmatrix_Atom(x[i], a, b, c, placed);
      // Atoms all on one line so far: any turn about it is the same molecule.
      if (fault == detail::Frame_Fault::collinear &&
          detail::All_On_One_Line(std::span<const Vec3F>(x.data(), i)))
        fault = detail::Place_Zmatrix_Atom(x[i], a, b, c, placed, true);
      if (fault == detail::Frame_Fault::coincident)
        return Fail(
            "Error in Zmatrix_to_Cartesian: the reference atoms N1 and N2 coincide for "
            "atom: " +
            w.Atom_Label[i]);
      if (fault == detail::Frame_Fault::collinear)
        return Fail(
            "Error in Zmatrix_to_Cartesian: the reference atoms lie on one line for "
            "atom: " +
            w.Atom_Label[i]);
      x[i] = placed;
    }
    return true;
  });
}

bool Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type* output, const Cell_Type* cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
  static const Conversion_Messages messages{
      "Cartesian_to_Zmatrix",
      "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Zmatrix: Not atoms are defined", 'C', 'Z'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    using detail::Frame_Fault;
    if (w.Natoms < 3) return Fail("Error in Cartesian_to_Zmatrix: You need at least three atoms");
    // Stored references are taken as they are; otherwise Connectivity works them out and may also
    // renumber the atoms of the copy.
    if (!w.Conn_Set) {
      if (!Connectivity(w, dmin, dmax))
        return Fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      w.Conn_Set = true;
    }
    // Taken after Connectivity so that it has the final atom order, and kept apart because w.Coor
    // is overwritten with internal values while later atoms still need the Cartesian positions of
    // their references.
    const std::vector<Vec3F> x = w.Coor;
    const std::string coincident =
        "Error in Cartesian_to_Zmatrix: atoms at one position for atom: ";

    w.Coor[0] = {0, 0, 0};
    w.Conn[0] = {0, 0, 0};
    float d = geometry::Vector_Value_SMode(x[0], x[1]), angle = 0;
    // Written as a negated comparison so that a distance that is not a number is refused too.
    if (!(d > detail::Frame_Tolerance)) return Fail(coincident + w.Atom_Label[1]);
    w.Coor[1] = {d, 0, 0};
    w.Conn[1] = {1, 0, 0};
    // Any stored N1 other than 1, including 0, is read as a bond to atom 2, and the references are
    // rewritten to match the choice.
    const bool on_first = w.Conn[2][0] == 1;
    w.Conn[2] = on_first ? Vec3I{1, 2, 0} : Vec3I{2, 1, 0};
    const Frame_Fault third = on_first ? detail::Distance_And_Angle(x[2], x[0], x[1], d, angle)
                                       : detail::Distance_And_Angle(x[2], x[1], x[0], d, angle);
    if (third != Frame_Fault::none) return Fail(coincident + w.Atom_Label[2]);
    w.Coor[2] = {d, angle, 0};

    if (w.In_Crystal) {
      // R is taken by value and the copy's own fields are left alone until the new frame has
      // passed its tests.
      const Mat3F r = w.Matrix_Set ? w.Orient_Matrix : Get_Orient_Matrix(w.Rot_Code, w.Orient);
      Vec3F e1{}, e2{}, e3{};
      if (detail::Frame_Of_Points(x[0], x[1], x[2], e1, e2, e3) != Frame_Fault::none)
        return Fail("Error in Cartesian_to_Zmatrix: the first three atoms lie on one line");
      // The unit vectors form the columns, so F carries coordinates in the frame of the first
      // three atoms to the old Cartesian axes, and R F carries them on to the crystal's orthogonal
      // axes.
      const Mat3F f{{{e1[0], e2[0], e3[0]}, {e1[1], e2[1], e3[1]}, {e1[2], e2[2], e3[2]}}};
      const Mat3F rf = math::Matrix_Product_R(r, f);
      // Get_PhiTheChi leaves the angles untouched when it refuses the matrix.
      const float unset = std::numeric_limits<float>::quiet_NaN();
      Vec3F polar{unset, unset, unset};
      geometry::Get_PhiTheChi(rf, polar[0], polar[1], polar[2], "D");
      // One angle is enough to detect a refusal, since all three keep their starting value in that
      // case.
      if (std::isnan(polar[1]))
        return Fail("Error in Cartesian_to_Zmatrix: the orientation matrix is not orthogonal");
      // This is a squared distance: the limit of 0.00001 corresponds to about 0.0032 from the
      // origin. An offset within it is accepted without a cell and leaves Centre as it is.
      const float r2 = x[0][0] * x[0][0] + x[0][1] * x[0][1] + x[0][2] * x[0][2];
      if (cell) {
        // The new frame starts at atom 1: the centre moves by R x(1).
        const Vec3F shift =
            math::Matrix_Vector_R(cell->Orth_Cr_cel, math::Matrix_Vector_R(r, x[0]));
        for (int k = 0; k < 3; ++k) w.Centre[k] += shift[k];
      } else if (r2 > 0.00001f) {
        return Fail(
            "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be "
            "provided ");
      }
      // Matrix and angles are replaced together so that they describe the same orientation,
      // whichever of the two is read later.
      w.Orient_Matrix = rf;
      w.Matrix_Set = true;
      w.Orient = Orient_From_Polar(w.Rot_Code, polar);
    }

    const std::string wrong = "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: ";
    for (int k = 4; k <= w.Natoms; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      const Vec3I r = w.Conn[i];
      for (int ref : r)
        if (ref < 1 || ref >= k) return Fail(wrong + w.Atom_Label[i]);
      // A repeated reference defines no angle or torsion, so it is refused as wrong connectivity
      // before any geometry is computed.
      if (r[0] == r[1] || r[0] == r[2] || r[1] == r[2]) return Fail(wrong + w.Atom_Label[i]);
      Vec3F z{};
      const Frame_Fault fault = detail::Zmatrix_Values(x[i], x[static_cast<std::size_t>(r[0] - 1)],
                                                       x[static_cast<std::size_t>(r[1] - 1)],
                                                       x[static_cast<std::size_t>(r[2] - 1)], z);
      if (fault == Frame_Fault::coincident) return Fail(coincident + w.Atom_Label[i]);
      // A torsion about a line is free only while every earlier atom lies
      // on it.
      if (fault == Frame_Fault::collinear &&
          !detail::All_On_One_Line(std::span<const Vec3F>(x.data(), i)))
        return Fail(
            "Error in Cartesian_to_Zmatrix: the reference atoms lie on one line for atom: " +
            w.Atom_Label[i]);
      // Also reached with a collinear fault that was let through above, in which case the torsion
      // is an arbitrary choice about the line.
      w.Coor[i] = z;
    }
    return true;
  });
}

bool Spherical_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Spherical_to_Fractional",
      "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Fractional: No atoms are defined", 'S', 'F'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    // The step runs in place on the outer working copy and leaves its letter at 'C', as the next
    // step requires. A step's own message is replaced by one that tells which of the two failed.
    if (!Spherical_to_Cartesian(w))
      return Fail("Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
    if (!Cartesian_to_Fractional(w, cell))
      return Fail("Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
    return true;
  });
}

bool Zmatrix_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Zmatrix_to_Fractional",
      "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Fractional: No atoms found", 'Z', 'F'};
  // A failing step keeps its own message.
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    // The && stops after a failed first step, so the second cannot overwrite its message with a
    // complaint about the letter.
    return Zmatrix_to_Cartesian(w) && Cartesian_to_Fractional(w, cell);
  });
}

bool Fractional_to_Spherical(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Fractional_to_Spherical",
      "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Spherical: No atoms are defined", 'F', 'S'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    // For a molecule that is not placed this step also moves atom 1 to the origin, so its radius
    // comes out as zero and the other triples are measured from it.
    if (!Fractional_to_Cartesian(w, cell))
      return Fail("Error in Fractional_to_Spherical: Intermediate procedure fail (I)!");
    if (!Cartesian_to_Spherical(w))
      return Fail("Error in Fractional_to_Spherical: Intermediate procedure fail (II)!");
    return true;
  });
}

bool Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Zmatrix_to_Spherical",
      "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Spherical: No atoms are defined", 'Z', 'S'};
  return Run_Conversion(molecule, output, messages, [](Molecule_Type& w) {
    if (!Zmatrix_to_Cartesian(w))
      return Fail("Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
    if (!Cartesian_to_Spherical(w))
      return Fail("Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!");
    return true;
  });
}

bool Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type* output, const Cell_Type* cell) {
  static const Conversion_Messages messages{
      "Spherical_to_ZMatrix",
      "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_ZMatrix: No atoms are defined", 'S', 'Z'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    if (!Spherical_to_Cartesian(w))
      return Fail("Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
    // The null output means in place. The cell may be null as well, which suffices unless the
    // molecule is placed with its first atom away from the origin.
    if (!Cartesian_to_Zmatrix(w, nullptr, cell))
      return Fail("Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
    return true;
  });
}

bool Fractional_to_Zmatrix(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
  static const Conversion_Messages messages{
      "Fractional_to_Zmatrix",
      "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Zmatrix: No atoms are defined", 'F', 'Z'};
  return Run_Conversion(molecule, output, messages, [&](Molecule_Type& w) {
    if (!Fractional_to_Cartesian(w, cell))
      return Fail("Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!");
    // The cell lets the centre move to atom 1, so a placed molecule need not have that atom at its
    // centre.
    if (!Cartesian_to_Zmatrix(w, nullptr, &cell))
      return Fail("Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
    return true;
  });
}

}  // namespace orbelin::molecules
