// The external-condition lines of the bond-valence parameters: whatever the
// lines, Table_d0 keeps the order of the species and stays symmetric, every
// B0 stays a positive finite number and every d0 a finite one not below 0, and
// the message of an error fits its 150 characters.
// Links: orbelin_bondvalence
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbelin/bondvalence/bv_table.h"

using namespace orbelin::bondvalence;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t k = 0; k < size && lines.size() <= 32; ++k) {
    const char c = static_cast<char>(data[k]);
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  BV_Atoms_List list;
  list.species = {"FE+3", "FE+5", "MG+2", "F-1", "O-2"};
  list.ncations = 3;
  list.nanions = 2;
  list.nspecies = 5;
  list.radius.assign(5, 1.0f);

  Init_Err_BVS();
  Set_Table_d0(list, std::span<const std::string>(lines));
  if (BVS_Error.message.size() > 150) std::abort();
  if (Table_d0.order != 5) std::abort();
  for (std::size_t i = 0; i < 5; ++i)
    for (std::size_t j = 0; j < 5; ++j) {
      const float d0 = Table_d0.d0(i, j), b0 = Table_d0.b0(i, j);
      if (d0 != Table_d0.d0(j, i) || b0 != Table_d0.b0(j, i) ||
          Table_d0.ref(i, j) != Table_d0.ref(j, i))
        std::abort();
      if (!std::isfinite(d0) || d0 < 0.0f || !std::isfinite(b0) || !(b0 > 0.0f)) std::abort();
    }
  // The same lines once more on the table as it stands.
  Set_External_d0(list, static_cast<int>(lines.size()), lines);
  if (BVS_Error.message.size() > 150) std::abort();
  Release_BV_Table();
  return 0;
}
