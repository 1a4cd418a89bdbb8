#pragma once
// Changes of cell basis: a cell transformed by a matrix, the integer matrix
// between two cells, the primitive cell of a centred one, the two shortest
// lattice vectors normal to a zone axis, and the Niggli reduction with the
// matrix that takes the given basis to the reduced one.
//
// A transformation matrix is read with its rows as the new basis vectors on
// the old basis: a' = M[0][0] a + M[0][1] b + M[0][2] c, and so on.
#include <array>
#include <string_view>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"

namespace orbelin::crystal {

// The cell of the basis M (rows) of the given cell; with a convention
// beginning "it" or "IT" the columns of M are the new vectors.
void Transform_Cell(const Cell_Type& cell, const Mat3F& m, Cell_Type& new_cell,
                    std::string_view convention = {});

// Searches the integer matrices with entries -2..2 and determinant 1 for one
// that turns cell A into cell B (sum of the absolute differences of the six
// parameters below tol).  ok false when none does; M then holds the last one
// tried.
void Transformation_Between_Cells(const Cell_Type& cell_a, const Cell_Type& cell_b, Mat3F& m,
                                  bool& ok, float tol = 0.3f);

// The primitive cell of a centred cell of lattice letter A, B, C, I, R or F
// (first non-blank character, either case), and the matrix whose rows are the
// primitive basis on the centred one.  Any other letter copies the cell and
// gives the identity.
void Primitive_Cell_From_Centred(std::string_view lattice, const Cell_Type& cell,
                                 Cell_Type& primitive, Mat3F& m);

struct Zone_Basis {
  int Tag = 0;
  Vec3I Zone_Axis{};
  Vec3I Basis_1{};
  Vec3I Basis_2{};
};

// The two shortest lattice vectors t with t . z = 0: reciprocal vectors of
// d-spacing at least e (direct = false), or direct vectors no longer than e.
void Integer_Vector_Search(float e, const Vec3I& z, const Cell_Type& cell, Zone_Basis& basis,
                           bool& ok, bool direct = false);

// The Niggli matrix: row 0 holds A = a^2, B = b^2, C = c^2; row 1 holds
// b c cos(alpha), a c cos(beta), a b cos(gamma).
using Niggli_Matrix = std::array<Vec3F, 2>;
// A/C, B/C, xi/C, eta/C, zeta/C of the reduced cell.
using Niggli_Point = std::array<float, 5>;

// Krivy-Gruber reduction of N in place.  The optional outputs are the Niggli
// point, the reduced cell and the integer matrix M (as reals) of the reduction
// steps, with M G M^T the reduced metric and det M = 1.  Fails after 100
// cycles with Crystal_Metrics_Error set; the outputs are then not written.
void Niggli_Cell_NiggliMat(Niggli_Matrix& n, Niggli_Point* point = nullptr,
                           Cell_Type* reduced = nullptr, Mat3F* m = nullptr);

// Reduces the six parameters a, b, c, alpha, beta, gamma in place; they are
// left unchanged when the reduction fails.
void Niggli_From_Parameters(std::array<float, 6>& parameters, Niggli_Point* point = nullptr,
                            Cell_Type* reduced = nullptr, Mat3F* m = nullptr);

// Front ends that clear Crystal_Metrics_Error first.  Without a reduced
// argument the reduced cell replaces the six parameters (the cell); the
// vector form delivers only through its optional arguments.
void Niggli_From_Six_Parameters(float& a, float& b, float& c, float& alpha, float& beta,
                                float& gamma, Niggli_Point* point = nullptr,
                                Cell_Type* reduced = nullptr, Mat3F* m = nullptr);
void Niggli_From_Cell(Cell_Type& cell, Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                      Mat3F* m = nullptr);
void Niggli_From_Vectors(const Vec3F& va, const Vec3F& vb, const Vec3F& vc,
                         Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                         Mat3F* m = nullptr);

}  // namespace orbelin::crystal
