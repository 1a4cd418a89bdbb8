// The Z-matrix (kind 4) groups: their molecule records, their placement and
// the derivatives of the placement by the Z-matrix values.
#include <cmath>

#include "engine/rigid_bodies/groups.h"
#include "engine/run/boxes.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"

namespace engine::rigid_bodies {

using run::Run_Context;

namespace {

// Angle slots hold radians, while the Z-matrix rows and the molecule record take degrees: a bond
// angle of 1.9 becomes about 108.86.
constexpr double to_degrees = 57.29577951308232;

// Cuts as well as pads: with n = 4, "Pb" gains two blanks, and a longer string loses its tail.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The Z-matrix rows of a group (degrees) and its references, as the record
// takes them.
void zmatrix_rows(const model::PCR_Model& m, const Molecule_Group_Entry& e, std::vector<orbelin::Vec3>& z,
                  std::vector<std::array<int, 3>>& conn) {
  // A negative count gives empty tables instead of wrapping to a huge unsigned size.
  const auto n = static_cast<std::size_t>(std::max(e.Count, 0));
  z.assign(n, orbelin::Vec3{});
  conn.assign(n, std::array<int, 3>{});
  for (std::size_t k = 0; k < n; ++k) {
    const model::Atom_Record& at = m.atom(e.First_Atom + static_cast<int>(k));
    z[k] = {at.P_at(9), static_cast<double>(at.P_at(10)) * to_degrees, static_cast<double>(at.P_at(11)) * to_degrees};
    // The first atom has no references, and its slots 7 and 8 hold the group's Theta and Phi, so
    // its row must stay zero.
    if (k > 0)
      for (int j = 0; j < 3; ++j) conn[k][static_cast<std::size_t>(j)] = orbelin::math::Nint(at.P_at(6 + j));
  }
}

}  // namespace

// Fills the group's record, converts a copy from Z-matrix to Cartesian to fractional coordinates,
// and writes the results back to the atoms. The group's Rot is read here, not computed, so it must
// already match the first atom's angles.
void Place_Zmatrix_Group(Run_Context& rc, int phase, std::size_t p, std::ostream* listing) {
  Rigid_Body_State& st = State(rc);
  model::PCR_Model& m = rc.Model;
  if (p >= st.Molecule_Group_List.size()) return;
  // Molecules runs parallel to Molecule_Group_List by index. Growing it can move the records, so
  // the reference mol is taken only afterwards.
  if (st.Molecules.size() < st.Molecule_Group_List.size()) st.Molecules.resize(st.Molecule_Group_List.size());
  const orbelin::crystal::Cell_Type& cell = m.phase(phase).Cell;
  const Molecule_Group_Entry& e = st.Molecule_Group_List[p];
  const int f = e.First_Atom, n = e.Count;
  Engine_Molecule& mol = st.Molecules[p];
  // A record follows its group's atom count (another control file in the
  // same program run may give the entry another group).
  if (!mol.allocated() || mol.N_Atoms != n) Allocate_Engine_Molecule(mol, n);
  const model::Atom_Record& first = m.atom(f);
  const RB_Group& g = st.group(st.atom(f).Group);
  mol.Mol_Name = "RGB_" + st.atom(f).Label_Symbol;
  mol.Coord_Type = 'Z';
  mol.Conn_Set = true;
  mol.Tensor_Flags = "ISO";
  mol.Centre = {first.P_at(12), first.P_at(13), first.P_at(14)};
  // The order is Phi, Theta, Chi, which is why slot 8 comes before slot 7.
  mol.Orient_Angles = {static_cast<float>(first.P_at(8) * to_degrees), static_cast<float>(first.P_at(7) * to_degrees),
                       static_cast<float>(first.P_at(15) * to_degrees)};
  mol.Euler_Matrix = g.Rot;  // Rz(Phi) Ry(Theta) Rz(Chi) from the same slots
  mol.In_Crystal = true;
  std::vector<orbelin::Vec3> z;
  std::vector<std::array<int, 3>> conn;
  zmatrix_rows(m, e, z, conn);
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    const model::Atom_Record& at = m.atom(f + static_cast<int>(k));
    mol.Atom_Label[k] = padded(at.Label, 6);
    mol.Atom_Type[k] = padded(at.Typ, 4);
    mol.Atom_Coord[k] = {static_cast<float>(z[k][0]), static_cast<float>(z[k][1]), static_cast<float>(z[k][2])};
    mol.Atom_Biso[k] = at.P_at(4);
    mol.Atom_Occ[k] = at.P_at(5);
    mol.Atom_Conn[k] = conn[k];
  }
  // The conversions overwrite Atom_Coord, so they run on a copy and the stored record keeps its
  // internal coordinates, in line with Coord_Type 'Z'.
  Engine_Molecule work = mol;
  if (listing) Write_Engine_Molecule(work, *listing);
  Engine_Zmatrix_to_Cartesian(work);
  if (listing) Write_Engine_Molecule(work, *listing);
  for (int k = 0; k < n; ++k) {
    RB_Atom& ra = st.atom(f + k);
    const orbelin::Vec3F& x = work.Atom_Coord[static_cast<std::size_t>(k)];
    // Rel_Cart is the rotated offset without the group's origin. It has to be taken now, while
    // work still holds Cartesian coordinates.
    orbelin::Vec3F w{};
    for (int i = 0; i < 3; ++i)
      w[static_cast<std::size_t>(i)] = g.Rot[i][0] * x[0] + g.Rot[i][1] * x[1] + g.Rot[i][2] * x[2];
    ra.Rel_Cart = w;
    orbelin::math::Vector_To_Spherical(w, ra.Int_R, ra.Int_Theta, ra.Int_Phi);
  }
  Engine_Cartesian_to_Fractional(work, cell);
  for (int k = 0; k < n; ++k) {
    model::Atom_Record& at = m.atom(f + k);
    // Slots 1 to 3 are derived values for these atoms: each placement overwrites them from the
    // Z-matrix slots 9 to 11.
    for (int c = 0; c < 3; ++c) at.P_at(1 + c) = work.Atom_Coord[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
  }
  if (listing) Write_Engine_Molecule(work, *listing);
}

void Setup_RGB_Molecules(Run_Context& rc, int phase) {
  Rigid_Body_State& st = State(rc);
  const auto H = static_cast<std::size_t>(phase - 1);
  if (H >= st.Phase_Molecule_Groups.size() || st.Phase_Molecule_Groups[H] <= 0) return;
  std::size_t p = 0;
  // Groups of successive phases lie one after another in the list. With counts 2, 1, 3, the third
  // phase starts at index 3 and ends before 6.
  for (std::size_t q = 0; q < H; ++q) p += static_cast<std::size_t>(st.Phase_Molecule_Groups[q]);
  // A null listing silences the placement, so the molecules are printed only while the setup count
  // is 1.
  std::fstream* listing = st.Last_Setup_Count == 1 ? run::Channel_Stream(rc, run::Listing_Channel) : nullptr;
  const std::size_t end = std::min(st.Molecule_Group_List.size(), p + static_cast<std::size_t>(st.Phase_Molecule_Groups[H]));
  for (; p < end; ++p) Place_Zmatrix_Group(rc, phase, p, listing);
}

// Works from the current slots without the group's rotation or origin, and stores nothing in the
// run's state. Either derivative table is computed only when its pointer is given.
void Zmatrix_Group_Positions(const Run_Context& rc, const Molecule_Group_Entry& e, std::vector<orbelin::Vec3>& s,
                             std::vector<std::vector<std::array<orbelin::Vec3, 3>>>* d,
                             std::vector<Zmatrix_Step>* steps) {
  std::vector<orbelin::Vec3> z;
  std::vector<std::array<int, 3>> conn;
  zmatrix_rows(rc.Model, e, z, conn);
  s = Zmatrix_Positions(z, conn);
  if (d) *d = Zmatrix_Position_Derivatives(z, conn);
  if (steps) *steps = Zmatrix_Step_Derivatives(z, conn);
}

}  // namespace engine::rigid_bodies
