#pragma once
// The rigid-body group model of a Jbt 4 phase and its set-up.
//
// A phase of rigid-body groups names its atoms by label: a label without a
// digit is a free atom, a label whose number is 1 starts a group, any other
// number adds a member to the group started last in the same phase, and
// every member carries the symbol of the group's first atom.  The first
// atom's P6 gives the group's kind (its integer part: 1 standard, 2
// satellite, 3 generated from three points, 4 molecule, 5 TLS; negative
// asks for the detailed report) and its option (the two decimals: IPG 1
// asks for the mass and centre of mass; a satellite's main group).  The
// first atom's slots carry Theta, Phi (7, 8) and Chi (15) in radians, the
// origin (12-14, fractional) and, for a satellite, the reference atoms in
// slot 16; every group atom carries its internal coordinates in slots 9-11,
// read by its KIND (0 spherical r, theta, phi; 1 Cartesian; 2 cylindrical
// rho, phi, z).
//
// The set-up places every group atom, Rel_Cart = Rz(Phi) Ry(Theta) Rz(Chi) s
// with s the internal vector, at Origin + A Rel_Cart (A: Cartesian to
// fractional), writes the fractional positions back into slots 1-3, and
// keeps what the structure-factor kernel needs per reflection.  All of it
// lives in the run's state (Rigid_Body_State), made anew for every job.
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rigid_bodies/molecule.h"
#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"

namespace engine::rigid_bodies {

using orbelin::Mat3F;
using orbelin::Vec3F;

constexpr int Max_Groups = 90;
constexpr int Max_Phase_Atoms = 830;
constexpr int TLS_Slot_Base = 97;  // the first TLS block of a phase starts at phase slot 98

struct RB_Group {
  int Kind = 0;    // signed kind, 1..5 or -1..-5
  int Option = 0;  // IPG, or a satellite's main group (number within the phase)
  std::string Symbol;
  float Theta = 0.0f, Phi = 0.0f, Chi = 0.0f;  // radians
  Vec3F Origin{};
  Mat3F Rot_ThetaPhi{}, Rot_Chi{}, Rot{}, dRot_dTheta{}, dRot_dPhi{}, dRot_dChi{};
  int Ref_Group = 0;  // satellite: global number of the main group (0: a main group)
  int Ref_Atom1 = 0, Ref_Atom2 = 0;  // satellite: global atom numbers (Ref_Atom2 0: none)
  Vec3F Ref_Point1{}, Ref_Point2{};
  float Mass = 0.0f;
  Vec3F Centre_Of_Mass{};  // Cartesian, relative to the group origin
  std::array<float, 6> TLS_T{};  // T11 T22 T33 T12 T13 T23 (A^2)
  std::array<float, 6> TLS_L{};  // L11 L22 L33 L12 L13 L23 (rad^2)
  std::array<float, 9> TLS_S{};  // S11 S22 S33 S12 S13 S23 S21 S31 S32 (rad A)
  bool Has_TLS = false;
  int TLS_Block = 0;   // first phase slot of the group's TLS block (TLS groups)
  int First_Atom = 0;  // global number of the group's first atom
  bool Generated = false;  // given by three points (kind 3) in this set-up
};

struct RB_Atom {
  std::string Label_Symbol;  // 2 characters
  int Label_Number = 0;      // 0 free, 1 first atom of a group, else a member
  int Group = 0;             // global group number of a group atom, 0 for a free atom
  float Int_R = 0.0f, Int_Theta = 0.0f, Int_Phi = 0.0f;  // internal spherical coordinates
  Vec3F Rel_Cart{};  // group atom: Cartesian position from the group origin; free atom: P x
};

// A Z-matrix (kind 4) group: its first atom (global number) and its atom
// count, the first atom included; its atoms follow one another.
struct Molecule_Group_Entry {
  int First_Atom = 0;
  int Count = 0;
};

// The rigid-body state of a job: rc.State<Rigid_Body_State>().
struct Rigid_Body_State {
  std::vector<RB_Atom> Atoms;    // global atom a at a - 1
  std::vector<RB_Group> Groups;  // global group g at g - 1
  // Per phase (phase k at k - 1).
  std::vector<char> Setup_Done;
  std::vector<int> Groups_After_Phase;
  std::vector<int> Phase_Molecule_Groups;
  std::vector<Molecule_Group_Entry> Molecule_Group_List;  // the kind 4 groups in phase order
  std::vector<Engine_Molecule> Molecules;                  // one record per entry of the list
  int Last_Setup_Count = 0;
  bool Ort_File_Written = false;
  // The groups of phase k: Groups_After_Phase[k - 2] + 1 .. Groups_After_Phase[k - 1].
  int first_group(int phase) const {
    return phase <= 1 ? 1 : Groups_After_Phase[static_cast<std::size_t>(phase - 2)] + 1;
  }
  int last_group(int phase) const { return Groups_After_Phase[static_cast<std::size_t>(phase - 1)]; }
  RB_Group& group(int g) { return Groups[static_cast<std::size_t>(g - 1)]; }
  const RB_Group& group(int g) const { return Groups[static_cast<std::size_t>(g - 1)]; }
  RB_Atom& atom(int a) { return Atoms[static_cast<std::size_t>(a - 1)]; }
  const RB_Atom& atom(int a) const { return Atoms[static_cast<std::size_t>(a - 1)]; }
  // Sizes the per-phase and per-atom tables for the model (keeping what
  // they hold).
  void fit(int phases, int atoms);
};

Rigid_Body_State& State(run::Run_Context& rc);

// The symbol (the characters before the first digit, cut or blank-padded to
// 2; blank when the label begins with a digit) and the number that follows
// it (0 without a digit).
void Split_Atom_Label(std::string_view label, std::string& symbol, int& number);

// A group's P6: kind = its integer part (truncated towards zero), option =
// the nearest integer to 100 |P6 - kind|.  So 2.55 is a satellite of group
// 55 and -1.02 a reported standard group with option 2.
struct P6_Code {
  int Kind = 0;
  int Option = 0;
};
P6_Code Decode_P6(float p6);

// The matrices of a group from its angles.
void Set_Group_Rotations(RB_Group& g);

// Builds the groups of the phase (atoms atom_offset + 1 .. atom_offset +
// n_atoms), places their atoms and writes the positions back into the
// model; the TLS tensors are taken from the phase's slots of the pattern.
// A bad group stops the run with a message naming the phase and the atom.
void Setup_Rigid_Body_Groups(run::Run_Context& rc, int pattern, int phase, int n_atoms, int atom_offset);

// Places the atoms of the phase's Z-matrix (kind 4) groups: each group's
// record is filled from its atoms' slots (reference atoms N1 N2 N3 in slots
// 6-8, distance, bond angle and torsion in 9-11, radians; the first atom's
// origin and angles), converted to Cartesian coordinates in the group's
// frame, turned by Rz(Phi) Ry(Theta) Rz(Chi) and placed in the cell; the
// fractional positions go back into slots 1-3, the turned vectors into
// Rel_Cart.  In the first cycle of a job each group is listed three times
// (Z-matrix, Cartesian, fractional).  Called after the set-up of a phase
// that has such groups.
void Setup_RGB_Molecules(run::Run_Context& rc, int phase);

// Places the Z-matrix group of entry p of Molecule_Group_List (its atoms'
// places into slots 1-3 and Rel_Cart), listing it to listing when given.
// The set-up places a group early when a satellite hangs on one of its
// atoms, so that the satellite starts from the atom's current place.
void Place_Zmatrix_Group(run::Run_Context& rc, int phase, std::size_t p, std::ostream* listing);

// The molecule-frame positions of the Z-matrix group of the given entry from
// its atoms' slots, and their derivatives by every atom's slots 9-11:
// d[k][q][c] is the derivative of atom k's position by slot 9 + c of the
// group's atom q (0-based within the group; angles in radians).
// steps, when given, gets the same derivatives one placement step at a time
// (Zmatrix_Step_Derivatives).
void Zmatrix_Group_Positions(const run::Run_Context& rc, const Molecule_Group_Entry& e,
                             std::vector<orbelin::Vec3>& s,
                             std::vector<std::vector<std::array<orbelin::Vec3, 3>>>* d = nullptr,
                             std::vector<Zmatrix_Step>* steps = nullptr);

// The principal axes of a group's T (as 100 T, A^2) and L (in degrees^2)
// tensors, each given as 11 22 33 12 13 23 (T in A^2, L in rad^2): titles
// naming the group and its code, one line per eigenvalue with its
// eigenvector (in the order the diagonalisation returns them).  The same
// lines go to unit2 when it is given and key1 equals key2, headed there by
// " => TL-tensors of RBG defined for the refined phase(s) below:".
void Write_TL_Eigen_Report(std::string_view code, const std::array<float, 6>& T, const std::array<float, 6>& L,
                           int group, std::ostream& unit1, std::ostream* unit2 = nullptr, int key1 = 0,
                           int key2 = 1);

// The derivatives of a group atom's Cartesian place (Rel_Cart) by the
// group's Theta, Phi, Chi (rows 0-2) and by the atom's internal
// coordinates in slots 9, 10, 11 read by its KIND (rows 3-5; 0 spherical,
// 1 Cartesian, 2 cylindrical): out[p][c] is the derivative of component c.
// An atom of a Z-matrix group gets the rows of its own distance, bond angle
// and torsion (the atoms it is built on move it too: see
// Zmatrix_Group_Positions); a KIND 3 atom of another group keeps its
// internal coordinates, so its rows 3-5 are zero.
std::array<std::array<double, 3>, 6> Group_Atom_Derivatives(run::Run_Context& rc, int group, int atom);

// The TLS displacement (Cartesian U, as xx yy zz xy xz yz) of an atom at r
// from the group's TLS centre: U = T + W L W' + W S + S' W' with
// W = [0, z, -y; -z, 0, x; y, -x, 0].
std::array<double, 6> TLS_U(const RB_Group& g, const orbelin::Vec3& r);

// The vector of a TLS atom from the TLS centre of its group (the centre of
// mass, the group origin without IPG 1), and the TLS group G whose tensors
// it takes (its own group, or a satellite's main group); 0 when the atom
// is not a TLS atom.
int TLS_Group_Of(const Rigid_Body_State& s, int atom, orbelin::Vec3& r);

}  // namespace engine::rigid_bodies
