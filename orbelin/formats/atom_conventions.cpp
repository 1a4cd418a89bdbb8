#include "orbelin/formats/atom_conventions.h"

#include <algorithm>
#include <string>

#include "orbelin/crystal/metrics.h"

namespace orbelin::formats {

void Aniso_To_Beta(crystal::Atom_Record& atom, const crystal::Cell_Type& cell) {
  // The conversions are linear, so the uncertainties convert as the values.
  if (atom.Tensor_Kind == "u_ij") {
    atom.Aniso = crystal::U_To_Beta(atom.Aniso, cell);
    atom.Aniso_Sigma = crystal::U_To_Beta(atom.Aniso_Sigma, cell);
  } else if (atom.Tensor_Kind == "b_ij") {
    atom.Aniso = crystal::B_To_Beta(atom.Aniso, cell);
    atom.Aniso_Sigma = crystal::B_To_Beta(atom.Aniso_Sigma, cell);
  }
  atom.Tensor_Kind = "beta";
}

float Charge_From_Species(std::string_view species) {
  const std::string s(species.substr(0, std::min<std::size_t>(5, species.size())));
  auto digit_at = [&](std::size_t k) -> int {
    if (k >= s.size() || s[k] < '0' || s[k] > '9') return -1;
    return s[k] - '0';
  };
  // `at` is the 0-based position of the sign: the digit after a sign in
  // second place, before (or else after) one in third place, before one in
  // fourth place.
  auto charge_of = [&](std::size_t at) -> int {
    int d = -1;
    if (at == 1)
      d = digit_at(2);
    else if (at == 2)
      d = digit_at(1) >= 0 ? digit_at(1) : digit_at(3);
    else if (at == 3)
      d = digit_at(2);
    return std::max(d, 0);
  };
  const std::size_t plus = s.find('+');
  if (plus != std::string::npos) return static_cast<float>(charge_of(plus));
  const std::size_t minus = s.find('-');
  if (minus != std::string::npos) return -static_cast<float>(charge_of(minus));
  return 0.0f;
}

}  // namespace orbelin::formats
