#pragma once
// Reflection records and lists, the module's error state, and the small
// operations on Miller indices: equality, symmetry equivalence, multiplicity,
// the list of equivalents, the action of one operator with its phase shift,
// the absence test of real-valued indices, the parity test against a
// propagation vector, sin(theta)/lambda and the Cartesian direction of the
// reciprocal vector.
//
// A reflection is a row vector: an operator with rotation R and translation
// t maps h to h R (h'_j = sum_i h_i R[i][j]) with the phase h . t.  Real
// indices are compared with the fixed tolerance 0.0002 per component.
#include <optional>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::reflections {

using crystal::Cell_Type;
using symmetry::Spg_Record;
using symmetry::Sym_Operator;

// Tolerance of the comparisons of real-valued indices.
inline constexpr float Hkl_Real_Tolerance = 0.0002f;

struct Refl_Record {
  Vec3I H{};
  int Mult = 0;
  float Fo = 0.0f;
  float Fc = 0.0f;
  float SFo = 0.0f;
  float S = 0.0f;  // sin(theta)/lambda, 1/Angstrom
  float Aux1 = 0.0f;
  float Phase = 0.0f;  // degrees, 0 <= Phase < 360
  float A = 0.0f;
  float B = 0.0f;
  float Aux2 = 0.0f;
  float Aux3 = 0.0f;
  friend bool operator==(const Refl_Record&, const Refl_Record&) = default;
};

// A reflection list: NRef records in Ref (Ref.size() == NRef).
struct Refl_Set {
  int NRef = 0;
  std::vector<Refl_Record> Ref;
};

// The short record of the caller-sized lists of the generators.
struct Hkl_Record {
  Vec3I H{};
  int Mult = 0;
  float S = 0.0f;
  friend bool operator==(const Hkl_Record&, const Hkl_Record&) = default;
};

// Propagation vectors: Vec[j] is vector j; Has_Fourth says whether the
// vectors carry a fourth component, Fourth[j].
struct K_Vector_Set {
  int N_Vec = 0;
  bool Active = false;
  std::vector<Vec3F> Vec;
  bool Has_Fourth = false;
  std::vector<float> Fourth;
};

// The state of the reflections module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Reflections_Module_State {
  // Error state of the reflections module.
  Error_State Reflections_Error;
};
inline Reflections_Module_State Reflections_Module;
inline Error_State& Reflections_Error = Reflections_Module.Reflections_Error;
void Init_Err_Reflections();

// Empties the set; with n > 0 gives it n cleared records.  A negative n
// leaves the set empty (NRef 0).
void Allocate_Refl_Set(Refl_Set& set, std::optional<int> n = std::nullopt);

bool Hkl_Equal(const Vec3I& h1, const Vec3I& h2);
bool Hkl_Equal_Real(const Vec3F& h1, const Vec3F& h2);

// h2 is an image of h1 under a point operation of the group (the reduced
// operators, with the centre in a centric group); with friedel true also
// when it is the negative of one.
bool Hkl_Equiv(const Vec3I& h1, const Vec3I& h2, const Spg_Record& spg, bool friedel = false);
bool Hkl_Equiv_Real(const Vec3F& h1, const Vec3F& h2, const Spg_Record& spg, bool friedel = false);

// Number of distinct equivalents of h.  In a centric group, or with friedel
// true, h' and -h' are counted as a pair; in an acentric group without
// Friedel's law every distinct image counts once.
int Hkl_Mult(const Vec3I& h, const Spg_Record& spg, bool friedel);
int Hkl_Mult_Real(const Vec3F& h, const Spg_Record& spg, bool friedel);

// The distinct equivalents of h, h first, the order of Hkl_Mult; list is
// resized to 2 Num_Ops entries (at least 1), the unused ones zero, and n
// is the number of equivalents written.
void Hkl_Equivalent_List(const Vec3I& h, const Spg_Record& spg, bool friedel, int& n,
                         std::vector<Vec3I>& list);
void Hkl_Equivalent_List_Real(const Vec3F& h, const Spg_Record& spg, bool friedel, int& n,
                              std::vector<Vec3F>& list);

Vec3I Hkl_Rotate(const Vec3I& h, const Sym_Operator& op);
Vec3F Hkl_Rotate_Real(const Vec3F& h, const Sym_Operator& op);

// h_out = h R; phase_out = phase - 360 h.t reduced by whole turns, keeping
// the sign of phase - 360 h.t + 3600.
void Hkl_Op_Phase(const Vec3I& h, float phase, const Sym_Operator& op, Vec3I& h_out,
                  float& phase_out);
void Hkl_Op_Phase_Real(const Vec3F& h, float phase, const Sym_Operator& op, Vec3F& h_out,
                       float& phase_out);

// Systematic absence of real-valued indices under every operator of the
// group, centring translations included.
bool Is_Hkl_Absent_Real(const Vec3F& h, const Spg_Record& spg);

// Parity of h against the first propagation vector of the set: with a
// fourth component <= 0, h . k integral; otherwise h . k a half-integer.
bool Hkl_K_Condition(const Vec3I& h, const K_Vector_Set& kset);

float Hkl_Sin_Theta_Lambda_Int(const Vec3I& h, const Cell_Type& cell);
float Hkl_Sin_Theta_Lambda(const Vec3F& h, const Cell_Type& cell);

// Unit vector of the reciprocal vector of h in the Cartesian frame of the
// cell; h must not be zero.
Vec3F Hkl_Reciprocal_Cart_Int(const Vec3I& h, const Cell_Type& cell);
Vec3F Hkl_Reciprocal_Cart(const Vec3F& h, const Cell_Type& cell);

// Number of point operations: 2 Num_Ops in a centric group, Num_Ops otherwise.
int Point_Operation_Count(const Spg_Record& spg);

}  // namespace orbelin::reflections
