// The TL eigen report and the derivative matrix of one group atom.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "engine/rigid_bodies/groups.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::rigid_bodies {

void Write_TL_Eigen_Report(std::string_view code, const std::array<float, 6>& T, const std::array<float, 6>& L,
                           int group, std::ostream& unit1, std::ostream* unit2, int key1, int key2) {
  using orbelin::text::Write_F;
  std::ostream* copy = key1 == key2 ? unit2 : nullptr;
  auto part = [&](const char* title, const std::array<float, 6>& v, float scale) {
    const Mat3F a = {{{v[0] * scale, v[3] * scale, v[4] * scale},
                      {v[3] * scale, v[1] * scale, v[5] * scale},
                      {v[4] * scale, v[5] * scale, v[2] * scale}}};
    Vec3F e{};
    Mat3F ev{};
    orbelin::math::Diagonalize_Sym3(a, e, ev);
    std::string c(code.substr(0, 2));
    c.resize(2, ' ');
    std::string text = std::string(title) + orbelin::text::Write_I(group, 2) + "(" + c + ")\n" +
                       "    Eigen Value ---->    Eigen vector(Orth. syst.)\n";
    for (int k = 0; k < 3; ++k) {
      text += "   " + Write_F(e[static_cast<std::size_t>(k)], 10, 4) + "   ----";
      for (int i = 0; i < 3; ++i) text += " " + Write_F(ev[i][k], 10, 5);
      text += '\n';
    }
    unit1 << text;
    if (copy) *copy << text;
  };
  if (copy) *copy << "\n => TL-tensors of RBG defined for the refined phase(s) below:\n\n";
  part(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", T, 100.0f);
  part(" => Diagonalization of L-tensor(degrees**2) of RBG no.", L, 3282.8064f);
  if (copy) *copy << " \n";
}

namespace {

// The rows of a Z-matrix group atom: its place x in the molecule frame
// (Rel_Cart = Rot x) turned by the angles, and moved by its own distance,
// bond angle and torsion as the placement builds it.  Returns false when
// the group is not a listed Z-matrix group.
bool zmatrix_atom_rows(run::Run_Context& rc, const RB_Group& g, int atom,
                       std::array<std::array<double, 3>, 6>& out) {
  const Rigid_Body_State& st = State(rc);
  for (const Molecule_Group_Entry& e : st.Molecule_Group_List) {
    if (e.First_Atom != g.First_Atom) continue;
    const auto k = static_cast<std::size_t>(atom - e.First_Atom);
    std::vector<orbelin::Vec3> x;
    std::vector<std::vector<std::array<orbelin::Vec3, 3>>> d;
    Zmatrix_Group_Positions(rc, e, x, &d);
    if (k >= x.size()) return false;
    const Mat3F* dR[3] = {&g.dRot_dTheta, &g.dRot_dPhi, &g.dRot_dChi};
    for (std::size_t q = 0; q < 3; ++q)
      for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 3; ++i) {
          out[q][c] += static_cast<double>((*dR[q])[c][i]) * x[k][i];
          out[3 + q][c] += static_cast<double>(g.Rot[c][i]) * d[k][k][q][i];
        }
    return true;
  }
  return false;
}

}  // namespace

std::array<std::array<double, 3>, 6> Group_Atom_Derivatives(run::Run_Context& rc, int group, int atom) {
  const Rigid_Body_State& st = State(rc);
  const RB_Group& g = st.group(group);
  const RB_Atom& ra = st.atom(atom);
  std::array<std::array<double, 3>, 6> out{};
  const model::Atom_Record& at = rc.Model.atom(atom);
  const int kind = const_cast<model::Atom_Record&>(at).KIND();
  if (std::abs(g.Kind) == 4 && zmatrix_atom_rows(rc, g, atom, out)) return out;
  const double r = ra.Int_R, t = ra.Int_Theta, p = ra.Int_Phi;
  const double v[3] = {r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p), r * std::cos(t)};
  const Mat3F* dR[3] = {&g.dRot_dTheta, &g.dRot_dPhi, &g.dRot_dChi};
  for (std::size_t q = 0; q < 3; ++q)
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t k = 0; k < 3; ++k) out[q][c] += static_cast<double>((*dR[q])[c][k]) * v[k];
  // The placement keeps the internal coordinates of a KIND 3 atom outside
  // a Z-matrix group: its slots 9-11 move nothing.
  if (kind == 3) return out;
  // J[j][k]: the derivative of component k of the internal vector by
  // internal coordinate j.
  double J[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (kind == 0) {
    const double rows[3][3] = {{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)},
                               {r * std::cos(t) * std::cos(p), r * std::cos(t) * std::sin(p), -r * std::sin(t)},
                               {-r * std::sin(t) * std::sin(p), r * std::sin(t) * std::cos(p), 0.0}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &J[0][0]);
  } else if (kind == 2) {
    const double rho = at.P_at(9), ph = at.P_at(10);
    const double rows[3][3] = {{std::cos(ph), std::sin(ph), 0}, {-rho * std::sin(ph), rho * std::cos(ph), 0}, {0, 0, 1}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &J[0][0]);
  }
  // d(Rot s)_c / dq_j = sum_k Rot(c, k) J(j, k).
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t k = 0; k < 3; ++k) out[3 + j][c] += static_cast<double>(g.Rot[c][k]) * J[j][k];
  return out;
}

}  // namespace engine::rigid_bodies
