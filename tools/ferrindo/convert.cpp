/*
 * Converts each molecule of the input into fractional, spherical, Cartesian and Z-matrix form and
 * writes reports and rigid-body blocks. Convert_Molecules drives the loop. A molecule without a
 * frame line gets only a few conversions and a notice; one with a frame is first given its
 * orientation and centre, then goes through Convert_Placed_Molecule, the labels and the blocks.
 * The library reports failures in shared error objects, so these are cleared before a conversion
 * whose outcome counts. Messages go to the output, the screen or both.
 */
#include "tools/ferrindo/convert.h"

#include "orbelin/geometry/orientation.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/molecules/conversions.h"
#include "orbelin/molecules/molecule_report.h"
#include "orbelin/molecules/orientation.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace tools::ferrindo {

namespace mol = orbelin::molecules;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

// Copies the molecule into the slot of its own kind and fills the other three by conversion. A
// failure does not stop the rest: it is added to `failed`, and the caller leaves that description
// out.
Conversion_Result Convert_Placed_Molecule(mol::Molecule_Type& m,
                                          const orbelin::crystal::Cell_Type& cell,
                                          Work_Molecules& w) {
  Conversion_Result r;
  // The conversion runs as the argument, before this body, so the shared message read here is
  // still its own. The description is listed once, while each failure adds its message.
  auto step = [&](bool ok, int description) {
    if (ok) return;
    if (!Failed(r.failed, description)) r.failed.push_back(description);
    r.messages.emplace_back(Trim_Right(mol::Molecule_Error.message));
  };
  auto clear = [] { mol::Init_Err_Molecule(); };
  switch (m.Coor_Type) {
    case 'F':
      w.fractional = m;
      clear();
      // Has to come before the Cartesian step, which reads w.spherical and not m.
      step(mol::Fractional_to_Spherical(m, cell, &w.spherical), Spherical);
      clear();
      // The Cartesian form of a fractional molecule is made from its
      // spherical form.
      step(mol::Spherical_to_Cartesian(w.spherical, &w.cartesian), Cartesian);
      clear();
      step(mol::Fractional_to_Zmatrix(m, cell, &w.zmatrix), Zmatrix);
      break;
    case 'C':
      w.cartesian = m;
      clear();
      step(mol::Cartesian_to_Spherical(m, &w.spherical), Spherical);
      clear();
      step(mol::Cartesian_to_Fractional(m, cell, &w.fractional), Fractional);
      clear();
      // With the cell, a first atom away from the molecule's origin moves
      // the Z-matrix's centre onto it (the Z-matrix starts at its first atom).
      step(mol::Cartesian_to_Zmatrix(m, &w.zmatrix, &cell), Zmatrix);
      break;
    case 'S':
      w.spherical = m;
      clear();
      step(mol::Spherical_to_Fractional(m, cell, &w.fractional), Fractional);
      clear();
      step(mol::Spherical_to_Cartesian(m, &w.cartesian), Cartesian);
      clear();
      step(mol::Spherical_to_ZMatrix(m, &w.zmatrix), Zmatrix);
      break;
    // Any letter other than F, C and S is taken for a Z-matrix.
    default:  // 'Z'
      w.zmatrix = m;
      clear();
      step(mol::Zmatrix_to_Spherical(m, &w.spherical), Spherical);
      clear();
      step(mol::Zmatrix_to_Fractional(m, cell, &w.fractional), Fractional);
      clear();
      step(mol::Zmatrix_to_Cartesian(m, &w.cartesian), Cartesian);
      break;
  }
  return r;
}

namespace {

// Three fields of ten characters with five decimals, one 30-character column of the table of the
// frame.
std::string F3(const orbelin::Vec3F& v) {
  return Write_F(v[0], 10, 5) + Write_F(v[1], 10, 5) + Write_F(v[2], 10, 5);
}

void Refuse(int i, const std::string& why, std::ostream& out, std::ostream& screen) {
  for (std::ostream* s : {&out, &screen})
    *s << "\n => Molecule #" << Write_I(i, 2) << " is left out: " << why << "\n";
}

const char* Description_Name(char type) {
  switch (type) {
    case 'F': return "fractional coordinates";
    case 'C': return "Cartesian coordinates";
    case 'S': return "spherical coordinates";
    case 'Z': return "a Z-matrix";
    default: return "coordinates of no known kind";
  }
}

// A molecule without a frame line: what is missing for its blocks, and what
// its conversions took it to be when it was given otherwise.
void Say_No_Frame(int i, const mol::Molecule_Type& m, bool cell_given, std::ostream& out,
                  std::ostream& screen) {
  // Has to agree with the branch taken in Convert_Molecules: with a cell the conversions from
  // fractional coordinates are called, without one those from a Z-matrix.
  const char wanted = cell_given ? 'F' : 'Z';
  for (std::ostream* s : {&out, &screen}) {
    *s << " => No rigid-body block is written for molecule #" << i
       << ": the line after its atoms must be XYZ_Frame x1 y1 z1 x2 y2 z2 x3 y3 z3, the fractional "
          "coordinates of three points (P3 the body's centre, P1 on its z axis, P2 in its xz plane)\n";
    // A Cartesian molecule in an input with a cell, for example, gets this second notice, as 'C'
    // is not the 'F' wanted there.
    if (m.Coor_Type != wanted)
      *s << " => Molecule #" << i << " is given in " << Description_Name(m.Coor_Type)
         << ", but without a frame line it is read as " << Description_Name(wanted)
         << (cell_given ? " (the input has a cell)" : " (the input has no cell)")
         << ": the descriptions converted from it are empty\n";
  }
}

// The labels of the blocks, said when they are not the molecule's own: the
// reason on the screen and in the output, the label of each atom in the
// output.
void Say_Labels(int i, const mol::Molecule_Type& m, const Body_Labels& b, std::ostream& out,
                std::ostream& screen) {
  if (b.fault.empty()) return;
  for (std::ostream* s : {&out, &screen}) {
    *s << "\n => The labels of molecule #" << Write_I(i, 2) << " do not make one rigid body for the engine: "
       << b.fault << '\n';
    // A fault with no labels means that renumbering was impossible too, as for more than 999
    // atoms.
    if (b.labels.empty()) {
      *s << " => No rigid-body block is written for it\n";
      continue;
    }
    *s << " => Its blocks label the atoms " << b.labels.front() << " to " << b.labels.back()
       << " (a body is the atoms from a label numbered 1 on, whose labels carry the same letters and "
          "the numbers after it)\n";
  }
  if (b.labels.empty()) return;
  out << " => The molecule's labels and the blocks':\n";
  std::string line;
  for (std::size_t k = 0; k < b.labels.size(); ++k) {
    // An atom without a label of its own is shown blank, and one longer than six characters is
    // shown whole.
    std::string own = k < m.Atom_Label.size() ? m.Atom_Label[k] : std::string();
    if (own.size() < 6) own.resize(6, ' ');
    std::string to = b.labels[k];
    to.resize(6, ' ');
    line += "    " + own + " -> " + to;
    // Five pairs to a line, and the last atom closes a shorter one: 7 atoms give lines of 5 and 2.
    if (k % 5 == 4 || k + 1 == b.labels.size()) {
      out << Trim_Right(line) << '\n';
      line.clear();
    }
  }
}

}  // namespace

// Changes the molecules of `input`: one with a usable frame keeps the orientation, centre and
// matrix set here. The frames and frame flags are read at the molecule's own index, so the three
// lists have to run in step.
Convert_Outcome Convert_Molecules(Ferrindo_Input& input, std::ostream& out, std::ostream& screen) {
  Convert_Outcome outcome;
  // A reference, so that clearing it changes the returned outcome directly.
  bool& all_ok = outcome.ok;
  const auto& cell = input.cell;
  if (input.cell_given) orbelin::crystal::Report_Cell_Metric(cell, out);
  // One set of descriptions serves all molecules in turn. What a failed conversion leaves in it
  // need not belong to the present molecule, which is why placed molecules are reported with the
  // failed descriptions left out.
  Work_Molecules w;
  for (std::size_t k = 0; k < input.molecules.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    mol::Molecule_Type& m = input.molecules[k];
    // A missing frame alone does not clear `ok`; the molecule just gets no block and is not
    // counted in `bodies`.
    if (!input.frame_given[k]) {
      screen << "  => No XYZ_Frame instruction has been given for molecule #" << i << '\n';
      if (input.cell_given) {
        screen << "  => Transformation to Z-matrix of molecule #" << i << '\n';
        mol::Fractional_to_Cartesian(m, cell, &w.cartesian);
        mol::Fractional_to_Zmatrix(m, cell, &w.zmatrix);
        w.fractional = m;
        for (const auto* d : {&w.fractional, &w.cartesian, &w.zmatrix}) mol::Write_Molecule_Info(*d, out);
      } else {
        screen << "  => Transformation from Z-matrix to cartesian of molecule #" << i << '\n';
        mol::Zmatrix_to_Spherical(m, &w.spherical);
        mol::Zmatrix_to_Cartesian(m, &w.cartesian);
        for (const auto* d : {&m, &w.spherical, &w.cartesian}) mol::Write_Molecule_Info(*d, out);
      }
      Say_No_Frame(i, m, input.cell_given, out, screen);
      // Clears what these conversions may have left in the shared error before the next molecule.
      mol::Init_Err_Molecule();
      continue;
    }

    // A frame needs the cell: its points are fractional coordinates.
    if (!input.cell_given) {
      Refuse(i, "its XYZ_Frame needs the cell, which the input file does not give", out, screen);
      all_ok = false;
      continue;
    }
    const auto& p = input.frames[k];
    float phi = 0.0f, theta = 0.0f, chi = 0.0f;
    orbelin::Mat3F euler{};
    // The flag is shared, so one left from an earlier molecule would refuse this frame as well.
    orbelin::geometry::Reset_Geometry_Error();
    orbelin::geometry::Frame_Orientation_Angles(p[0], p[1], p[2], cell.Cr_Orth_cel, phi, theta, chi,
                                                &euler, "D");
    if (orbelin::geometry::Geometry_Error.flag) {
      Refuse(i, "the points of its XYZ_Frame define no frame", out, screen);
      all_ok = false;
      continue;
    }
    out << "\n => INPUT MOLECULE #" << Write_I(i, 2) << '\n';
    out << "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3\n";
    out << "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame \n\n";
    out << " => Euler Matrix (get_euler_from_fract)                      "
        << "Input Points                      Fractional to Cartesian\n";
    // Row r puts three things side by side: row r of the Euler matrix, point r of the frame and
    // row r of the cell's matrix.
    for (int r = 0; r < 3; ++r) {
      const orbelin::Vec3F cr{cell.Cr_Orth_cel[r][0], cell.Cr_Orth_cel[r][1], cell.Cr_Orth_cel[r][2]};
      out << std::string(10, ' ') << F3({euler[r][0], euler[r][1], euler[r][2]})
          << std::string(10, ' ') << F3(p[std::size_t(r)]) << std::string(10, ' ') << F3(cr) << '\n';
    }

    // Place the molecule: centre P3, the frame's angles, the matrix of its
    // rotation code.
    m.Orient = {phi, theta, chi};
    m.Centre = p[2];
    m.Orient_Matrix = mol::Get_Orient_Matrix(m.Rot_Code, phi, theta, chi);
    m.Matrix_Set = true;
    m.In_Crystal = true;
    mol::Write_Molecule_Info(m, out);

    // Only now, because the conversions start from the centre and orientation just stored in m.
    const Conversion_Result r = Convert_Placed_Molecule(m, cell, w);
    // One failure clears `ok` but keeps the rest: if only the Z-matrix fails, the other three
    // reports and the spherical and Cartesian blocks are still written.
    if (!r.failed.empty()) {
      all_ok = false;
      out << "\n => ERROR for Molecule #" << Write_I(i, 2) << '\n';
      screen << "\n => ERROR for Molecule #" << Write_I(i, 2) << '\n';
      for (const std::string& message : r.messages) {
        out << "   " << message << '\n';
        screen << "    " << message << '\n';
      }
      out << '\n';
      screen << '\n';
    }
    out << "\n => OUTPUT MOLECULE #" << Write_I(i, 2) << '\n';
    const std::pair<const mol::Molecule_Type*, int> reports[] = {
        {&w.spherical, Spherical}, {&w.fractional, Fractional}, {&w.cartesian, Cartesian},
        {&w.zmatrix, Zmatrix}};
    for (const auto& [d, description] : reports)
      if (!Failed(r.failed, description)) mol::Write_Molecule_Info(*d, out);
    // i also chooses the letters of new labels, so molecules 1 and 2 become MA and MB when both
    // are renumbered.
    const Body_Labels labels = Rigid_Body_Labels(m, i);
    Say_Labels(i, m, labels, out, screen);
    if (!labels.labels.empty()) {
      Write_Rigid_Body_Lines(w, r.failed, labels.labels, out);
      // Without fractional coordinates the call above writes only its notice, so no body is
      // counted.
      if (!Failed(r.failed, Fractional)) ++outcome.bodies;
    } else {
      // Reached for a molecule too large to number, and also for one with no atoms, about which
      // Say_Labels prints nothing.
      all_ok = false;
    }
    mol::Init_Err_Molecule();
  }
  return outcome;
}

}  // namespace tools::ferrindo
