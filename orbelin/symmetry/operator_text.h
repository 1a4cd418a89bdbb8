#pragma once
// Symmetry operators as texts in the x,y,z notation and back: the operator
// reader and writer, the check of a generator text, coordinate triples of
// real maps, Seitz and axis symbols of the reference rotations, operators
// with their action on magnetic moments, transformation and translation
// texts, magnetic operator texts and site-symmetry codes.
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Reads an operator text ("x+1/2,-y,z", "-y,x-y,z+1/3") from the 1-based
// position `start` into rot and, when given, tr (both zeroed first).  On
// return `start` is the position after the last character read.  Clears
// Symm_Error first; a text it cannot read, or (with check on) a rotation of
// determinant 0, sets it.  Denominators are read whole ("x+1/12").
void Parse_SymOp_Text(std::string_view text, int& start, Mat3I& rot, Vec3F* tr = nullptr,
                      bool check = true);
// The same from the first character into an operator.
void Parse_SymOp_Text(std::string_view text, Sym_Operator& op, bool check = true);

// The same for the library's own use: the failure is returned and Symm_Error
// left as it is.
namespace detail {
Status Parse_SymOp_Text(std::string_view text, int& start, Mat3I& rot, Vec3F* tr = nullptr,
                        bool check = true);
Status Parse_SymOp_Text(std::string_view text, Sym_Operator& op, bool check = true);
}  // namespace detail

// The operator as a text "x,-y,z+1/2" (translations unreduced, as fractions).
std::string SymOp_To_Text(const Mat3I& rot, const Vec3F& tr);
inline std::string SymOp_To_Text(const Sym_Operator& op) { return SymOp_To_Text(op.Rot, op.Tr); }

// Checks a generator text: ok is true for an integral matrix of determinant
// +-1; symbol, when given, receives the kind of its rotation.  Clears
// Symm_Error first.
void SymOp_Element_Symbol(std::string_view text, bool& ok, std::string* symbol = nullptr);

// The text of the real map x -> m x + t, e.g. "x,2x,1/4".
std::string Coord_Text(const Mat3F& m, const Vec3F& t);

namespace detail {
// SymOp_Element_Symbol for the library's own use (Symm_Error left alone).
Status SymOp_Element_Symbol(std::string_view text, bool& ok, std::string* symbol = nullptr);
}  // namespace detail

// Seitz symbol "{-x,-y, z|  0   0  1/2}" of reference rotation n (1-based,
// cubic or, with Current_Hexagonal, hexagonal list); returns the 1-based
// position of the closing brace.
int Seitz_Text(int n, const Vec3F& t, std::string& text);

// "(4x|1/2,0,0)" of reference rotation n; a time reversal of -1 appends "'".
std::string Rotation_Axis_Label(int n, int time_reversal, const Vec3F& t);

// "(x,-y,z+1/2;-u,v,-w)", or with `flagged` "-x,-y,z -mx,-my,mz +1".
std::string SymOp_Moment_Text(const Mat3I& rot, const Mat3I& mom, const Vec3F& t,
                              bool flagged = false);

// "(0,0,1/2; a,b,c)": an origin shift and a matrix in the letters a, b, c.
std::string SymOp_Text_Letters(const Mat3I& matrix, const Vec3F& origin);

// "( 1/2,0, 1/4)": a translation with a blank where each "+" stood.
std::string Translation_Text(const Vec3F& t);

// Reads a magnetic operator "u,-v,w,0.5" (optionally after "MSYM " or
// "DSYM ") into a rotation of -1/0/+1 and the phase after the last comma.
// Clears Symm_Error first.
void Read_SymOp_Checked(std::string_view text, Mat3I& rot, float& phase, bool check = false);

// Reads a site-symmetry code "_3.556" into the operator number and the
// lattice translation (operator 1, no translation for a blank code).
void Read_Site_Symmetry_Code(std::string_view code, int& op_number, Vec3F& translation);

}  // namespace orbelin::symmetry
