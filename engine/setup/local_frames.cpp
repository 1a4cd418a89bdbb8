// The local Cartesian frames of atoms with a density model: from the line
// of four atoms of the control file, or from an angle and axis of rotation.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/setup/setup_internal.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/text/string_utilities.h"

namespace engine::setup::detail {

namespace {

using orbelin::Vec3F;

// Multiplies the column x by M, so row i of M yields Cartesian component i. The sum relies on c
// starting at zero.
Vec3F to_cartesian(const orbelin::Mat3F& M, const Vec3F& x) {
  Vec3F c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[static_cast<std::size_t>(i)] += M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
  return c;
}

float norm(const Vec3F& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

orbelin::Mat3F unit() {
  orbelin::Mat3F m{};
  for (std::size_t i = 0; i < 3; ++i) m[i][i] = 1.0f;
  return m;
}

}  // namespace

// Builds a matrix whose columns are the local axes: Ia numbers the axis along Atom1 to Atom2, Ip
// the one in the plane with Atom3 to Atom4, and the remaining axis is normal to both. An unusable
// line gives a warning and the unit matrix, so the run goes on.
orbelin::Mat3F Set_Local_Frame_Matrix(Run_Context& rc, int offset, int phase, std::string_view line) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  auto refuse = [&](const std::string& why) {
    put(rc, listing, "");
    put(rc, listing,
        "  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
    put(rc, listing, "     The input line is:" + std::string(orbelin::text::Trim(line)) +
                         " -> The rotation matrix is fixed to be the unit matrix" + why);
    put(rc, listing, "");
    return unit();
  };
  std::istringstream in{std::string(line)};
  std::vector<std::string> w;
  // Items past the sixth are ignored, and each is cut to six characters to match the cut made on
  // the atom labels below.
  for (std::string s; in >> s && w.size() < 6;) w.push_back(s.substr(0, 6));
  int ia = 0, ip = 0;
  if (w.size() < 6) return refuse(" (six items are needed: Ia Ip Atom1 Atom2 Atom3 Atom4)");
  try {
    ia = std::stoi(w[0]);
    ip = std::stoi(w[1]);
  } catch (...) {
    return refuse(" (Ia and Ip must be integers)");
  }
  if (ia < 1 || ia > 3 || ip < 1 || ip > 3 || ia == ip) return refuse("");
  // The axis numbers 1, 2 and 3 add up to 6, so Ia 1 and Ip 3 leave 2 for the normal.
  const int t = 6 - ia - ip;
  // Every label must name an atom of the phase.
  std::array<Vec3F, 4> x{};
  for (int e = 0; e < 4; ++e) {
    const std::string& label = w[static_cast<std::size_t>(e + 2)];
    bool found = false;
    // The search stays within the atoms of this phase, and the first atom with the label wins.
    for (int a = offset + 1; a <= offset + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a) {
      const model::Atom_Record& at = m.atom(a);
      if (orbelin::text::Trim(at.Label.substr(0, 6)) != label) continue;
      x[static_cast<std::size_t>(e)] = {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)};
      found = true;
      break;
    }
    if (!found) return refuse(" (atom " + label + " is not an atom of phase " + std::to_string(phase) + ")");
  }
  const orbelin::Mat3F& M = ph.Cell.Cr_Orth_cel;
  // Differences of fractional coordinates are taken first and then made Cartesian; angles and
  // lengths have no direct meaning in the fractional axes of an oblique cell.
  Vec3F u = to_cartesian(M, {x[1][0] - x[0][0], x[1][1] - x[0][1], x[1][2] - x[0][2]});
  const Vec3F wv = to_cartesian(M, {x[3][0] - x[2][0], x[3][1] - x[2][1], x[3][2] - x[2][2]});
  const float nu = norm(u);
  // Atom1 and Atom2 coincide, so there is no direction to normalise.
  if (nu < 1.0e-7f) return refuse("");
  for (float& c : u) c /= nu;
  Vec3F c = orbelin::math::Vector_Cross_R(u, wv);
  const float nc = norm(c);
  // The product vanishes when the second vector is zero or parallel to the first, and then no
  // plane is defined.
  if (nc < 1.0e-7f) return refuse("");
  for (float& e : c) e /= nc;
  // This is the part of the second vector perpendicular to u, already of unit length because c and
  // u are unit and perpendicular.
  const Vec3F v = orbelin::math::Vector_Cross_R(c, u);
  orbelin::Mat3F R{};
  // Ia, Ip and the third number in cyclic order give determinant +1; an odd order such as 2 1
  // gives -1.
  for (std::size_t i = 0; i < 3; ++i) {
    R[i][static_cast<std::size_t>(ia - 1)] = u[i];
    R[i][static_cast<std::size_t>(ip - 1)] = v[i];
    R[i][static_cast<std::size_t>(t - 1)] = c[i];
  }
  return R;
}

// Rodrigues' formula for the axis made Cartesian by cr_orth. A zero axis becomes z instead of
// being divided by its length.
orbelin::Mat3F Rotation_About_Axis(const orbelin::Mat3F& cr_orth, const Vec3F& axis, float angle_deg) {
  Vec3F u = to_cartesian(cr_orth, axis);
  const float n = norm(u);
  if (n < 1.17549435e-38f)
    u = {0.0f, 0.0f, 1.0f};
  else
    for (float& e : u) e /= n;
  // The sign is reversed: 90 degrees about z gives R[1][0] = -1.
  const double a = -angle_deg * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  orbelin::Mat3F R{};
  const double k[3][3] = {{0, -u[2], u[1]}, {u[2], 0, -u[0]}, {-u[1], u[0], 0}};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      R[i][j] = static_cast<float>((i == j ? c : 0.0) + (1.0 - c) * u[i] * u[j] + s * k[i][j]);
  return R;
}

void Local_Frame_Report(Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(k);
  const int offset = m.atoms_before(k);
  for (int a = offset + 1; a <= offset + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a) {
    const model::Atom_Record& at = m.atom(a);
    const std::string key = orbelin::text::Upper_Case(at.Typ.substr(0, 4));
    if (key != "MULT" && key != "DIPO" && key != "QUAD" && key != "HXAP" && key != "DISP") continue;
    // Spc is the 1-based number of the frame; an atom without a valid one is passed over.
    if (at.Spc < 1 || at.Spc > static_cast<int>(m.Local_Frames.size())) continue;
    model::Local_Frame_Record& f = m.Local_Frames[static_cast<std::size_t>(at.Spc - 1)];
    const orbelin::Mat3F R = f.By_Atoms ? Set_Local_Frame_Matrix(rc, offset, k, f.Frame_Text)
                                    : Rotation_About_Axis(ph.Cell.Cr_Orth_cel, f.Axis, f.Angle);
    // Matrix is filled column by column, so its first three numbers are the first local axis; the
    // listing prints the same order, one axis per row.
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) f.Matrix[3 * j + i] = R[i][j];
    put(rc, listing, "");
    put(rc, listing, " => Rotation matrix to local cartesian axis for atom: " + at.Label + "  " + at.Typ.substr(0, 4));
    for (std::size_t j = 0; j < 3; ++j)
      putf(rc, listing, "(3F12.4)", {R[0][j], R[1][j], R[2][j]});
  }
}

}  // namespace engine::setup::detail
