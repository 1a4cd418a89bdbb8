#pragma once
// The magnetic space group as a magnetic CIF describes it: its numbers and
// symbols in the BNS and OG settings, the parent group and the setting
// transformations, every operator with its action on the moments and its
// time reversal, the centring and anti-centring translations, the irreducible
// representations and the propagation vectors named by the file; and the
// small operations on it: initial values, the orbit of a point, the check of
// the generators of a k-vector symmetry and the action of a magnetic
// operator on a Fourier coefficient.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/magnetic/magnetic_records.h"

namespace orbelin::magnetic {

// A default-constructed record is the reset record (numbers 0, texts and
// lists empty, every logical false); the operations that fill it start from
// there and apply Init_Magnetic_Spg.
struct Magnetic_Space_Group_Type {
  int Shubnikov_Number = 0;
  std::string BNS_Number;  // 15: "62.448"
  std::string OG_Number;   // 15
  std::string BNS_Symbol;  // 34
  std::string OG_Symbol;   // 34
  int Mag_Type = 0;
  int Parent_Number = 0;
  std::string Parent_Symbol;  // 20
  bool Standard_Setting = false;
  bool From_Mcif = false;           // the group is described as a magnetic CIF gives it
  bool Magnetic_Cell = false;       // the cell given is the magnetic cell
  bool Moment_Constraints = false;  // the symmetry constraints of the moments were given
  std::string Trn_From_Parent;  // 40: "a,b,c;0,0,0"
  std::string Trn_To_Standard;  // 40
  int Num_Lat = 0;   // centring translations, the null one included
  int Num_ALat = 0;  // anti-translations (with time reversal)
  std::vector<Vec3F> Latt_Trans;   // Num_Lat vectors, the first (0,0,0)
  std::vector<Vec3F> ALatt_Trans;  // Num_ALat vectors
  int Centred = 0;  // 0 centric off the origin, 1 acentric, 2 centric at the origin
  Vec3F Centre_Coord{};
  int Num_Ops = 0;  // the reduced set: no centring, no inversion
  int Multip = 0;   // operators of the full list
  int N_Kv = 0;
  int N_Irreps = 0;
  std::vector<int> Irrep_Dim, Small_Irrep_Dim, Irrep_Modes_Number;
  std::vector<std::string> Irrep_Id;                        // 15
  std::vector<std::string> Irrep_Direction, Irrep_Action;  // 20
  std::vector<std::string> Kv_Label;                        // 15
  std::vector<Vec3F> Kv;
  // Parallel lists of Multip entries; entry 0 is the identity.
  std::vector<std::string> Symop_Symbol;   // 40: "x,y+1/2,-z"
  std::vector<symmetry::Sym_Operator> Symop;
  std::vector<std::string> MSymop_Symbol;  // 40: "mx,my,-mz"
  std::vector<Magnetic_Operator> MSymop;   // phase: the time reversal, +1 or -1
};

// The initial scalar values (From_Mcif true, every other logical false,
// texts blank, numbers 0); the lists are not touched.
void Init_Magnetic_Spg(Magnetic_Space_Group_Type& group);

// Sets up a magnetic group by mode: "NUMBER", "BNSS", "BNSN", "OGS", "OGN"
// (the group named by its number or symbol) or "GEN" and "FIX" (from the
// generators given), any case, first 8 characters.  Neither the look-up of a
// magnetic group nor its building from generators is provided: every mode
// leaves the group reset and empty and sets Symm_Error, an accepted one with
// " Magnetic space groups by number, symbol or generators are not provided".
void Set_Magnetic_Space_Group(std::string_view symbol, std::string_view mode,
                              Magnetic_Space_Group_Type& group,
                              const std::vector<std::string>* generators = nullptr,
                              const int* generator_count = nullptr);

// The distinct positions equivalent to x (images that differ by an integer
// vector counted once; x itself first, not reduced, the others reduced into
// [0, 1)), with the 1-based number of the operator that gives each in
// operator_index when given.  Returns their number.
int Magnetic_Orbit(const Vec3F& x, const Magnetic_Space_Group_Type& group,
                   std::vector<Vec3F>& orbit, std::vector<int>* operator_index = nullptr);

// Resets group and checks that the operators of symmetry (with the inversion
// of a centric structure and its centring translations) generate a space
// group; a failure is left in Symm_Error.  Nothing of that group is kept.
void Check_K_Symmetry_Generators(const Magnetic_K_Symmetry& symmetry,
                                 Magnetic_Space_Group_Type& group);

// (R v) exp(2 pi i phase) for the rotation R and phase of the operator.
Vec3C Rotate_Fourier_Coefficient(const Magnetic_Operator& op, const Vec3C& v);

// The moment text of a moment rotation: "mx,-my,mz".
std::string Moment_Rotation_Text(const Mat3I& rotation);

}  // namespace orbelin::magnetic
