#pragma once
// Reduction of a list of symmetry operators (generators or a whole group, as a
// CIF gives it, possibly with the centring translations and the inversion) to
// the description the Hall-symbol reader gives: lattice and centring vectors,
// centrosymmetry code and centre, and the reduced operators of the group.
#include <span>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::symmetry {

// The first count entries of rot and tr are the operators given; on return
// they hold the reduced set (at most 24 operators, the identity first, one per
// coset of the centring translations, without the products with the
// inversion), completed into a group.  Outputs: crystal-system kind,
// centrosymmetry code (0 off the origin, 1 acentric, 2 at the origin),
// lattice kind (1..8 for P A B C I R F Z), the two-letter lattice symbol, the
// centre, the number of operators left to seed the completion, the lattice
// letter, and when both are given the centring vectors (without the null
// vector) and their count.  Sets Current_Lattice; failures set Symm_Error.
void Reduced_Set_From_Operators(int& crystal_system, int& centre_code, int& lattice_kind,
                                int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                                std::string& lattice_symbol, Vec3F& centre,
                                int& generator_count, std::string& lattice_letter,
                                int* centring_count = nullptr,
                                std::vector<Vec3F>* centring_vectors = nullptr);

namespace detail {
// The same for the library's own use: the failure is returned and Symm_Error
// left as it is.
Status Reduced_Set_From_Operators(int& crystal_system, int& centre_code, int& lattice_kind,
                                  int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                                  std::string& lattice_symbol, Vec3F& centre,
                                  int& generator_count, std::string& lattice_letter,
                                  int* centring_count = nullptr,
                                  std::vector<Vec3F>* centring_vectors = nullptr);
}  // namespace detail

}  // namespace orbelin::symmetry
