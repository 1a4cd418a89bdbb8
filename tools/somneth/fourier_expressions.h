#pragma once
// The Fourier coefficient Sk(j) of one atom as a linear combination of the
// basis functions of an irrep with free coefficients u, v, w, p, q ... (one
// letter per function), written as a text such as Sk(2): r0.(u,-v,w) or
// Sk(3): (r0+i.r1).(u,v,w) = (u,v,w) . exp{ 2.pi.i. 0.1666667}: a constant
// common to all terms of the vector is factored out, a real and an imaginary
// part that carry the same vector (or its negative) are joined into one
// complex factor, and such a factor is also shown as a phase.
#include <string>
#include <string_view>

#include "tools/somneth/irrep_basis.h"

namespace tools::somneth {

inline constexpr std::string_view Coef_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
inline constexpr std::string_view Constant_Names =
    "r0r1r2r3r4r5r6r7r8r9p0p1p2p3p4p5p6p7p8p9q0q1q2q3q4q5q6q7q8q9s0s1s2s3s4s5s6s7s8s9t0t1t2t3t4t5t6t7t8t9";

// The name of constant k (0-based).
std::string Constant_Name(std::size_t k);

// The three component texts of atom j from the real (or imaginary) parts of
// the functions; `any_term` tells whether a term was written.
struct Component_Texts {
  std::string x, y, z;
  bool any_term = false;
};
Component_Texts Components(const Irrep_Basis& basis, int j, bool imaginary);

// "(x,y,z)", or with a constant common to every term "r0.(x',y',z')".
std::string Vector_Expression(std::string_view x, std::string_view y, std::string_view z);

// The expression of atom j (0-based) without its leading blanks.
std::string Sk_Expression(const Irrep_Basis& basis, int j);

// The joining of a real-part text G and an imaginary-part text H, as the
// expression of an atom applies it.
std::string Join_Sk_Parts(std::string_view g, std::string_view h);

}  // namespace tools::somneth
