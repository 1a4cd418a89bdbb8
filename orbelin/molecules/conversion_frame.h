#pragma once
// The frame every conversion of a molecule runs in (see conversions.h).
#include <string>
#include <string_view>
#include <utility>

#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules::detail {

struct Conversion_Messages {
  std::string_view routine;
  std::string_view wrong_type;
  std::string_view no_atoms;
  char source;
  char target;
};

// Sets Molecule_Error; returns false.
inline bool Fail(std::string_view message) {
  Molecule_Error.set(message);
  return false;
}

// Empties a given output, tests the input's letter and atoms, runs convert
// on a working copy (convert returns false with Molecule_Error set on
// failure) and places the copy, with the target letter, in the output or
// back into the input.
template <class Convert>
bool Run_Conversion(Molecule_Type& input, Molecule_Type* output, const Conversion_Messages& m,
                    Convert&& convert) {
  if (output == &input) output = nullptr;
  if (output) Init_Molecule(*output);
  if (input.Coor_Type != m.source) return Fail(m.wrong_type);
  if (input.Natoms <= 0) return Fail(m.no_atoms);
  if (!Atom_Arrays_Consistent(input))
    return Fail("Error in " + std::string(m.routine) +
                ": the atom arrays do not hold Natoms atoms");
  Molecule_Type work = input;
  if (!std::forward<Convert>(convert)(work)) return false;
  work.Coor_Type = m.target;
  if (output)
    *output = std::move(work);
  else
    input = std::move(work);
  return true;
}

}  // namespace orbelin::molecules::detail
